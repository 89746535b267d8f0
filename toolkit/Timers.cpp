// Timers and the event loop. One scheduler serves every enabled timer on the UI thread, on the
// real clock (the window system's loop wakes once for the next due time, so an idle window sleeps
// until then) or on the virtual clock (time jumps to the next due timer).
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/EventLoop.h"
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

// Sets the loop's wake-up for the earliest due timer, or clears it when none waits.
void Rearm() {
  EventLoop& loop = Loop();
  if (!loop.Running()) return;
  const std::optional<DWORD> next = EarliestDue(true);
  if (!next) {
    loop.WakeIn(std::nullopt);
    return;
  }
  const int32_t wait = static_cast<int32_t>(*next - timeGetTime());
  loop.WakeIn(std::max<int32_t>(0, wait));
}

void HandlePendingEvents() {
  ++g_eventRounds;
  Loop().HandlePending();
}

// Without a window system: nothing pending, no loop to run.
class NoEventLoop final : public EventLoop {
 public:
  void HandlePending() override {}
  int Run(DWORD, const std::function<void()>&, const std::function<void()>&) override { return 0; }
  void WakeIn(std::optional<int32_t>) override {}
  bool Running() const override { return false; }
};

// Plain pointers, constant-initialised: a backend may set its default during static
// initialisation, before any code of this file runs.
EventLoop* g_installedLoop = nullptr;
EventLoop* g_defaultLoop = nullptr;

}  // namespace

EventLoop& Loop() {
  if (g_installedLoop != nullptr) return *g_installedLoop;
  if (g_defaultLoop != nullptr) return *g_defaultLoop;
  static NoEventLoop none;
  return none;
}

void SetEventLoop(EventLoop* loop) { g_installedLoop = loop; }

void SetDefaultEventLoop(EventLoop* loop) { g_defaultLoop = loop; }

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
  HandlePendingEvents();
  FireDue();
  Screen::Instance().PresentIfDirty();
  Rearm();
}

int App::Run(DWORD untilMs) {
  if (PlatformIsVirtualClock()) {
    for (;;) {
      HandlePendingEvents();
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
  // Real clock: the window system's loop, woken for the next due timer each time, drives the
  // scheduler; between timers the thread sleeps in the loop.
  return Loop().Run(
      untilMs,
      [] {
        FireDue();
        Screen::Instance().PresentIfDirty();
        Rearm();
      },
      [] { Rearm(); });
}

}  // namespace forms
