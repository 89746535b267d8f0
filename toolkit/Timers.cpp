// Timers and the event loop. One scheduler serves every enabled timer on the UI thread, on the
// real clock (one Qt timer set for the next due time, so an idle window sleeps until then) or on
// the virtual clock (time jumps to the next due timer).
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/forms.h"

namespace forms {
namespace {

std::vector<Timer*>& Registry() {
  static std::vector<Timer*> timers;
  return timers;
}

bool Alive(const Timer* t) {
  const auto& all = Registry();
  return std::find(all.begin(), all.end(), t) != all.end();
}

bool Waiting(const Timer* t) { return t->Enabled() && !t->Paused() && !t->running && t->Interval() > 0; }

// Clears `running` however the handler leaves (a test's end handler throws through it).
class RunningMark {
 public:
  explicit RunningMark(Timer* t) : t_(t) { t_->running = true; }
  ~RunningMark() {
    if (Alive(t_)) t_->running = false;
  }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  Timer* t_;
};

// Fires every waiting timer that is due now, earliest first; equal times in creation order.
void FireDue() {
  const DWORD now = timeGetTime();
  std::vector<Timer*> due;
  for (Timer* t : Registry()) {
    if (Waiting(t) && static_cast<int32_t>(now - t->due) >= 0) due.push_back(t);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const Timer* a, const Timer* b) { return static_cast<int32_t>(a->due - b->due) < 0; });
  for (Timer* t : due) {
    // An earlier handler may have disabled, restarted or destroyed this one.
    if (!Alive(t) || !Waiting(t) || static_cast<int32_t>(timeGetTime() - t->due) < 0) continue;
    // The next period counts from this one's due time; a tick that comes late (a long handler
    // ran) is not made up for with a burst of catch-up ticks.
    const DWORD current = timeGetTime();
    DWORD next = t->due + DWORD(t->Interval());
    if (static_cast<int32_t>(next - current) <= 0) next = current + DWORD(t->Interval());
    t->due = next;
    {
      RunningMark mark(t);
      if (t->Tick) t->Tick();
    }
    Screen::Instance().PresentIfDirty();
  }
}

// `skipIdle`: leave out the timers whose ticks would do nothing now (the real clock's wake-ups).
std::optional<DWORD> EarliestDue(bool skipIdle = false) {
  std::optional<DWORD> best;
  for (const Timer* t : Registry()) {
    if (!Waiting(t)) continue;
    if (skipIdle && t->Idle && t->Idle()) continue;
    if (!best || static_cast<int32_t>(t->due - *best) < 0) best = t->due;
  }
  return best;
}

uint64_t g_eventRounds = 0;
int g_eventDepth = 0;

// The real-clock scheduler's one Qt timer while the event loop runs; null otherwise.
QTimer* g_pump = nullptr;

// Sets the pump for the earliest due timer, or stops it when none waits.
void Rearm() {
  if (g_pump == nullptr) return;
  const std::optional<DWORD> next = EarliestDue(true);
  if (!next) {
    g_pump->stop();
    return;
  }
  const int32_t wait = static_cast<int32_t>(*next - timeGetTime());
  g_pump->start(std::max<int32_t>(0, wait));
}

void ProcessQtEvents() {
  ++g_eventRounds;
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

Timer::Timer(core::String name, int intervalMs) : Name(std::move(name)), interval_(std::max(0, intervalMs)) {
  Registry().push_back(this);
}

Timer::~Timer() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Timer*>& Timer::All() { return Registry(); }

void Timer::Wake() { Rearm(); }

void Timer::SetInterval(int ms) {
  ms = std::max(0, ms);
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) due = timeGetTime() + DWORD(interval_);
  Rearm();
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) due = timeGetTime() + DWORD(interval_);
  Rearm();
}

void Timer::Pause() {
  if (paused_) return;
  paused_ = true;
  const int32_t left = static_cast<int32_t>(due - timeGetTime());
  left_ = DWORD(std::max<int32_t>(0, left));
  Rearm();
}

void Timer::Resume() {
  if (!paused_) return;
  paused_ = false;
  due = timeGetTime() + left_;
  Rearm();
}

uint64_t App::EventRounds() { return g_eventRounds; }

int App::EventDepth() { return g_eventDepth; }

void App::DoEvents() {
  // Counted down however the handlers leave (a test's end handler throws through them).
  struct Depth {
    Depth() { ++g_eventDepth; }
    ~Depth() { --g_eventDepth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  ProcessQtEvents();
  FireDue();
  Screen::Instance().PresentIfDirty();
  Rearm();
}

int App::Run(DWORD untilMs) {
  if (PlatformIsVirtualClock()) {
    for (;;) {
      ProcessQtEvents();
      Screen::Instance().PresentIfDirty();
      const DWORD now = timeGetTime();
      const std::optional<DWORD> next = EarliestDue();
      const bool pastLimit = next && untilMs != 0 && static_cast<int32_t>(*next - untilMs) > 0;
      if (!next || pastLimit) {
        // Nothing more happens before the limit: let the clock reach it and stop.
        if (untilMs != 0 && static_cast<int32_t>(untilMs - now) > 0) PlatformAdvanceClock(untilMs - now);
        return 0;
      }
      if (static_cast<int32_t>(*next - now) > 0) PlatformAdvanceClock(*next - now);
      FireDue();
    }
  }
  // Real clock: one precise single-shot timer, set for the next due timer each time, drives the
  // scheduler inside Qt's own loop; between timers the thread sleeps in the loop.
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return 0;
  QTimer pump;
  pump.setTimerType(Qt::PreciseTimer);
  pump.setSingleShot(true);
  QObject::connect(&pump, &QTimer::timeout, [] {
    FireDue();
    Screen::Instance().PresentIfDirty();
    Rearm();
  });
  QTimer limit;
  if (untilMs != 0) {
    limit.setTimerType(Qt::PreciseTimer);
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [untilMs, &limit] {
      const int32_t left = static_cast<int32_t>(untilMs - timeGetTime());
      if (left <= 0) {
        QCoreApplication::exit(0);
      } else {
        limit.start(left);
      }
    });
    limit.start(std::max<int32_t>(0, static_cast<int32_t>(untilMs - timeGetTime())));
  }
  QTimer* const outer = std::exchange(g_pump, &pump);
  Rearm();
  const int code = QCoreApplication::exec();
  g_pump = outer;
  return code;
}

}  // namespace forms
