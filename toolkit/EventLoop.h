// The window system's side of the event loop, under the toolkit's timers and DoEvents: handling
// what is pending, and on the real clock the loop itself with one wake-up for the next due timer.
// A backend implements it (the desktop's on Qt's loop, toolkit/qt/EventLoop.cpp) and is the
// default once linked in; whoever sets the program up may install another. Without either nothing
// is ever pending and the real clock's loop ends at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/win.h"

namespace forms {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Handles whatever the window system has pending (input, repaints), without waiting.
  virtual void HandlePending() = 0;
  // Real clock: runs the window system's loop until the program quits (its exit code) or the clock
  // reaches `untilMs` (0: no limit; then 0). `entered` is called once, inside, before the loop first
  // waits; `due` each time the wake-up set with WakeIn comes. Runs may nest: a wake-up belongs to
  // the innermost.
  virtual int Run(DWORD untilMs, const std::function<void()>& due, const std::function<void()>& entered) = 0;
  // Inside Run: `due` in `ms` milliseconds (0: as soon as the loop turns), in place of any earlier
  // wake-up; none at all for std::nullopt. Outside Run: nothing.
  virtual void WakeIn(std::optional<int32_t> ms) = 0;
  virtual bool Running() const = 0;  // inside Run
};

// The loop in use: the one installed, else the backend's default, else one without a window
// system.
EventLoop& Loop();
// Installs `loop` (not owned; it must outlive its use); null goes back to the default.
void SetEventLoop(EventLoop* loop);
// A backend's default, set once as the backend is loaded.
void SetDefaultEventLoop(EventLoop* loop);

}  // namespace forms
