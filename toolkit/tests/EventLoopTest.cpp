// The timers and DoEvents work through the event loop whoever sets the program up installs (a web
// backend's, a test's): what is pending is handled by it, and on the real clock its loop runs with
// one wake-up, set for the next due timer.
#include "toolkit/EventLoop.h"

#include <optional>
#include <vector>

#include "toolkit/testing/TestMain.h"

namespace {

// Records what the scheduler asks; its loop runs `inside` and ends with 7.
class RecordingLoop final : public forms::EventLoop {
 public:
  void HandlePending() override { ++pending; }
  int Run(DWORD untilMs, const std::function<void()>& due, const std::function<void()>& entered) override {
    runUntil = untilMs;
    running = true;
    entered();
    if (inside) inside(due);
    running = false;
    return 7;
  }
  void WakeIn(std::optional<int32_t> ms) override { wakes.push_back(ms); }
  bool Running() const override { return running; }

  int pending = 0;
  DWORD runUntil = 0;
  bool running = false;
  std::vector<std::optional<int32_t>> wakes;
  std::function<void(const std::function<void()>&)> inside;
};

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::SetEventLoop(&loop); }
  void TearDown() override {
    forms::SetEventLoop(nullptr);
    PlatformUseVirtualClock(TRUE, 0);
  }
  RecordingLoop loop;
};

TEST_F(EventLoopTest, DoEventsHandlesWhatIsPendingThroughIt) {
  const uint64_t rounds = forms::App::EventRounds();
  forms::App::DoEvents();
  forms::App::DoEvents();
  EXPECT_EQ(loop.pending, 2);
  EXPECT_EQ(forms::App::EventRounds(), rounds + 2);
  EXPECT_TRUE(loop.wakes.empty());  // no loop runs: nothing to wake
}

TEST_F(EventLoopTest, OnTheRealClockItsLoopRunsWokenForTheNextDueTimer) {
  PlatformUseVirtualClock(FALSE, 0);
  forms::Timer soon(u"soon", 40), later(u"later", 100000);
  soon.SetEnabled(true);
  later.SetEnabled(true);
  EXPECT_TRUE(loop.wakes.empty());  // outside the loop timers set no wake-up
  int ticks = 0;
  soon.Tick = [&] { ++ticks; };
  loop.inside = [&](const std::function<void()>& due) {
    ASSERT_EQ(loop.wakes.size(), 1u);
    ASSERT_TRUE(loop.wakes[0].has_value());
    EXPECT_GE(*loop.wakes[0], 0);
    EXPECT_LE(*loop.wakes[0], 40);  // the earlier of the two
    Sleep(41);                      // the virtual clock is off: this is real time
    due();
    EXPECT_EQ(ticks, 1);
    ASSERT_EQ(loop.wakes.size(), 2u);  // set again after the tick, for the next one
    ASSERT_TRUE(loop.wakes[1].has_value());
    EXPECT_LE(*loop.wakes[1], 40);
    soon.SetEnabled(false);
    later.SetEnabled(false);
    ASSERT_EQ(loop.wakes.size(), 4u);
    EXPECT_EQ(loop.wakes[3], std::nullopt);  // nothing left to wait for
  };
  EXPECT_EQ(forms::App::Run(5000), 7);
  EXPECT_EQ(loop.runUntil, 5000u);
}

}  // namespace
