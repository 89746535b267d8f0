// Window repaint hooks, the millisecond clock and global memory blocks.
#include <sched.h>
#include <time.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "internal.h"

using namespace plat;

namespace {

// Keeps window repaint state, a millisecond clock and counted heap blocks behind C entry points.
// Windows and blocks sit in one registry and are reached under its mutex, while the repaint hook
// runs after that mutex is released. InvalidateRect gathers damage into one bounding rectangle,
// which UpdateWindow takes, clears and passes to the hook. The clock reads either monotonic time
// or a counter moved by Sleep and PlatformAdvanceClock, and both of these hand the new virtual
// time to CheckDeadline.
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{0};
std::atomic<DWORD> g_sleepCount{0};
std::atomic<PlatformSleepHookFn> g_sleepHook{nullptr};
std::atomic<void*> g_sleepHookContext{nullptr};

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The real clock counts from the program's start (the library's load), so trace times and
// replayed input mean the same in a window as on the virtual clock; only differences of it are
// ever taken, and they stay what they were.
const uint64_t g_realStartMs = MonotonicMs();

}  // namespace

extern "C" {

// ---- windows -------------------------------------------------------------------------------------

HWND PlatformCreateWindowHandle(PlatformRepaintFn repaint, void* context) {
  auto w = std::make_unique<PlatformWindow>();
  w->repaint = repaint;
  w->context = context;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Taken before the move empties `w`; the address is both the registry key and the handle.
  PlatformWindow* raw = w.get();
  r.windows.emplace(raw, std::move(w));
  return raw;
}

void PlatformDestroyWindowHandle(HWND hwnd) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.windows.erase(hwnd);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  (void)erase;  // windows repaint from persistent images; there is no background to erase
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(hwnd);
  if (it == r.windows.end()) return FALSE;
  PlatformWindow& w = *it->second;
  if (!rect) {
    w.dirty = true;
    w.dirtyAll = true;
    return TRUE;
  }
  // An empty or inverted rectangle succeeds but leaves the window as clean or dirty as it was.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  // The first rectangle since the last repaint replaces the old one, which UpdateWindow leaves in
  // place. Later ones widen it to the bounding box, unless the whole window is already due.
  if (!w.dirty) {
    w.dirtyRect = *rect;
  } else if (!w.dirtyAll) {
    w.dirtyRect.left = std::min(w.dirtyRect.left, rect->left);
    w.dirtyRect.top = std::min(w.dirtyRect.top, rect->top);
    w.dirtyRect.right = std::max(w.dirtyRect.right, rect->right);
    w.dirtyRect.bottom = std::max(w.dirtyRect.bottom, rect->bottom);
  }
  w.dirty = true;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  PlatformRepaintFn fn = nullptr;
  void* context = nullptr;
  RECT dirty{};
  bool all = false;
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(hwnd);
    if (it == r.windows.end()) return FALSE;
    PlatformWindow& w = *it->second;
    if (!w.dirty) return TRUE;
    // Clear first: the hook may draw and invalidate again.
    w.dirty = false;
    all = w.dirtyAll;
    w.dirtyAll = false;
    dirty = w.dirtyRect;
    fn = w.repaint;
    context = w.context;
  }
  // Called without the registry lock, because the hook may call InvalidateRect, which takes it.
  // The rectangle is a local copy that lives only for this call; null means the whole window.
  if (fn) fn(hwnd, all ? nullptr : &dirty, context);
  return TRUE;
}

// ---- clock ---------------------------------------------------------------------------------------

DWORD timeGetTime(void) {
  // The cast wraps after 2^32 ms, about 49.7 days; unsigned differences still come out right
  // across the wrap.
  if (g_virtual.load(std::memory_order_acquire)) return static_cast<DWORD>(g_virtualNow.load());
  return static_cast<DWORD>(MonotonicMs() - g_realStartMs);
}

namespace {

// `armed` publishes the three plain fields: they are written while it is false and read after it
// is seen true.
struct ClockDeadline {
  std::atomic<bool> armed{false};
  uint64_t at = 0;
  PlatformClockDeadlineFn fn = nullptr;
  void* context = nullptr;
};

ClockDeadline& Deadline() {
  static ClockDeadline deadline;
  return deadline;
}

// Virtual time moved on to `now`: past an armed deadline, its hook runs once.
void CheckDeadline(uint64_t now) {
  ClockDeadline& d = Deadline();
  // Strictly past: a deadline of 1000 does not fire at 1000 but at 1001.
  if (!d.armed.load(std::memory_order_acquire) || now <= d.at) return;
  // The exchange lets one caller through when several advance the clock, and disarms before the
  // hook runs, so the hook can set a new deadline.
  if (!d.armed.exchange(false)) return;
  if (d.fn != nullptr) d.fn(d.context);
}

}  // namespace

// Replaces any earlier deadline; a null `fn` just disarms. The time is compared with the virtual
// clock only.
void PlatformSetClockDeadline(DWORD deadlineMs, PlatformClockDeadlineFn fn, void* context) {
  ClockDeadline& d = Deadline();
  d.armed.store(false);
  d.at = deadlineMs;
  d.fn = fn;
  d.context = context;
  if (fn != nullptr) d.armed.store(true, std::memory_order_release);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    if (!g_virtual.load(std::memory_order_acquire)) sched_yield();
    return;
  }
  g_sleepCount.fetch_add(1);
  if (g_virtual.load(std::memory_order_acquire)) {
    CheckDeadline(g_virtualNow.fetch_add(milliseconds) + milliseconds);
    return;
  }
#ifdef __EMSCRIPTEN__
  // On the browser's main thread nanosleep spins; this hands the thread back to the event loop.
  emscripten_sleep(milliseconds);
#else
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
#endif
  if (const PlatformSleepHookFn hook = g_sleepHook.load(std::memory_order_acquire))
    hook(g_sleepHookContext.load());
}

void PlatformSetSleepHook(PlatformSleepHookFn fn, void* context) {
  // The context goes first, so a Sleep that sees the new hook also sees its context.
  g_sleepHookContext.store(context);
  g_sleepHook.store(fn, std::memory_order_release);
}

void PlatformUseVirtualClock(BOOL on, DWORD startMs) {
  // Set before the mode, so a reader that sees the virtual clock switched on finds its start time.
  g_virtualNow.store(startMs);
  g_virtual.store(on != FALSE, std::memory_order_release);
}

BOOL PlatformIsVirtualClock(void) { return g_virtual.load(std::memory_order_acquire) ? TRUE : FALSE; }

void PlatformAdvanceClock(DWORD milliseconds) {
  if (g_virtual.load(std::memory_order_acquire))
    CheckDeadline(g_virtualNow.fetch_add(milliseconds) + milliseconds);
}

DWORD PlatformSleepCount(void) { return g_sleepCount.load(); }

// ---- global memory -------------------------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if (TakeAllocationFailure()) return nullptr;
  // A request for 0 bytes still gets a block of its own, while the registry records the size asked
  // for.
  const size_t n = std::max<size_t>(bytes, 1);
  void* p = (flags & GMEM_ZEROINIT) ? std::calloc(n, 1) : std::malloc(n);
  if (!p) return nullptr;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.blocks.emplace(static_cast<GlobalBlock*>(p), bytes);
  return p;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  Registry& r = Reg();
  {
    std::lock_guard lock(r.mutex);
    auto it = r.blocks.find(static_cast<GlobalBlock*>(block));
    if (it == r.blocks.end()) return block;  // not ours: report failure as the desktop does
    // Removed before the memory is freed: otherwise another thread could be given the same address
    // while its old entry still stood.
    r.blocks.erase(it);
  }
  std::free(block);
  return nullptr;
}

int PlatformLiveGlobalBlockCount(void) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return static_cast<int>(r.blocks.size());
}

}  // extern "C"
