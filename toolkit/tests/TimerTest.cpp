// Timers on the virtual clock (order, periods, restarts, no re-entry) and the real-clock loop.
#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "toolkit/testing/TestMain.h"

namespace {

using forms::App;
using forms::Timer;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { DestroyMainWindow(); }  // only this test's timers exist
  void Log(const char* name) {
    log.push_back(QString::fromLatin1(name) + QLatin1Char('@') + QString::number(timeGetTime()));
  }
  std::vector<QString> log;
};

std::vector<QString> L(std::initializer_list<const char*> items) {
  std::vector<QString> out;
  for (const char* i : items) out.push_back(QString::fromLatin1(i));
  return out;
}

TEST_F(TimerTest, FireInTimeOrderAndTiesInCreationOrder) {
  Timer a(u"a", 30), b(u"b", 20);
  a.Tick = [&] { Log("a"); };
  b.Tick = [&] { Log("b"); };
  a.SetEnabled(true);
  b.SetEnabled(true);
  EXPECT_EQ(App::Run(100), 0);
  EXPECT_EQ(log, L({"b@20", "a@30", "b@40", "a@60", "b@60", "b@80", "a@90", "b@100"}));
  EXPECT_EQ(timeGetTime(), 100u);
}

TEST_F(TimerTest, RunStopsAtTheLimitWhenNothingIsDue) {
  Timer idle(u"idle", 0);  // interval 0 never fires
  idle.Tick = [&] { Log("idle"); };
  idle.SetEnabled(true);
  EXPECT_EQ(App::Run(250), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(timeGetTime(), 250u);
}

TEST_F(TimerTest, ARunningTimerIsNotEnteredAgainFromDoEvents) {
  Timer a(u"a", 10), b(u"b", 15);
  int depth = 0, deepest = 0;
  bool first = true;
  a.Tick = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    Log("a");
    if (std::exchange(first, false)) {
      Sleep(25);  // t = 35: a (due 20) and b (due 15, 30) are both overdue
      App::DoEvents();
    }
    --depth;
  };
  b.Tick = [&] { Log("b"); };
  a.SetEnabled(true);
  b.SetEnabled(true);
  App::Run(50);
  // Inside a's first tick only b fires, once (a late tick is not made up for). a's overdue tick
  // comes when it has returned; then both go on a period after their late ticks.
  EXPECT_EQ(log, L({"a@10", "b@35", "a@35", "a@45", "b@50"}));
  EXPECT_EQ(deepest, 1);
}

TEST_F(TimerTest, EnablingAfreshOrANewIntervalRestartsThePeriod) {
  struct Case {
    const char* what;
    std::function<void(Timer&)> at70;
    const char* firstTick;
  };
  const Case cases[] = {
      {"off and on again",
       [](Timer& t) {
         t.SetEnabled(false);
         t.SetEnabled(true);
       },
       "t@170"},
      {"on while on", [](Timer& t) { t.SetEnabled(true); }, "t@100"},
      {"a new interval", [](Timer& t) { t.SetInterval(60); }, "t@130"},
      {"the same interval", [](Timer& t) { t.SetInterval(100); }, "t@100"},
  };
  for (const Case& c : cases) {
    PlatformUseVirtualClock(TRUE, 0);
    log.clear();
    Timer t(u"t", 100);
    t.Tick = [&] {
      Log("t");
      t.SetEnabled(false);
    };
    t.SetEnabled(true);
    PlatformAdvanceClock(70);
    c.at70(t);
    App::Run(300);
    EXPECT_EQ(log, L({c.firstTick})) << c.what;
  }
}

TEST_F(TimerTest, AHandlerCanStopOrRetimeTimers) {
  Timer a(u"a", 10), b(u"b", 10);
  a.Tick = [&] {
    Log("a");
    b.SetEnabled(false);  // b is due at the same time but must not fire now
    a.SetInterval(25);    // the next period counts from now
  };
  b.Tick = [&] { Log("b"); };
  a.SetEnabled(true);
  b.SetEnabled(true);
  App::Run(60);
  EXPECT_EQ(log, L({"a@10", "a@35", "a@60"}));
}

TEST_F(TimerTest, AnEndInsideATickLeavesTheTimerUsable) {
  Timer a(u"a", 10);
  int ticks = 0;
  a.Tick = [&] {
    if (++ticks == 1) App::EndProcess(3);
  };
  a.SetEnabled(true);
  EXPECT_EQ(tiru_testing::EndCodeOf([] { App::Run(15); }), 3);
  EXPECT_FALSE(a.running);
  App::Run(30);  // the period goes on: ticks at 20 and 30
  EXPECT_EQ(ticks, 3);
}

// The end flushes what the program writes, not every stream of the process: another thread
// reading a file holds that file's lock for as long as its read takes (the soundfont loader in
// FluidSynth's fread), and the end must not wait for it.
TEST(EndProcessTest, AnEndDoesNotWaitForAFileAnotherThreadHolds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        App::SetEndHandler(nullptr);
        std::FILE* file = std::tmpfile();
        std::fputc('x', file);  // something to flush
        std::atomic<bool> held{false};
        std::thread([file, &held] {
          flockfile(file);
          held = true;
          std::this_thread::sleep_for(std::chrono::seconds(20));
          _exit(3);  // still here: the end waited
        }).detach();
        while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        App::EndProcess(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// On the real clock the loop sleeps until the next due timer: a timer enabled from an event
// outside any tick (a click, say), while no other timer waits, must still be woken for, and so
// must one whose first tick comes from a timer that the first one starts.
TEST(RealClockTimerTest, TimersEnabledFromEventsAndTicksAreWokenFor) {
  DestroyMainWindow();
  PlatformUseVirtualClock(FALSE, 0);
  std::vector<std::string> log;
  Timer first(u"first", 5), second(u"second", 5);
  first.Tick = [&] {
    log.push_back("first");
    first.SetEnabled(false);
    second.SetEnabled(true);
  };
  second.Tick = [&] {
    log.push_back("second");
    second.SetEnabled(false);
    QCoreApplication::exit(7);  // the loop ends here, long before the limit
  };
  QTimer::singleShot(0, [&] { first.SetEnabled(true); });
  EXPECT_EQ(App::Run(timeGetTime() + 20000), 7);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  PlatformUseVirtualClock(TRUE, 0);
}

}  // namespace
