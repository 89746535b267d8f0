// Owning wrappers for the platform handles, for C++ callers.
#pragma once

#include <utility>

#include "platform/win.h"

namespace platform {

// Owns a handle and releases it with Free on destruction; move-only.
template <class Handle, auto Free>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  Handle release() { return std::exchange(h_, nullptr); }
  void reset(Handle h = nullptr) {
    Handle old = std::exchange(h_, h);
    if (old) Free(old);
  }

 private:
  Handle h_ = nullptr;
};

namespace detail {
inline void FreeDC(HDC h) { DeleteDC(h); }
inline void FreeObject(HGDIOBJ h) { DeleteObject(h); }
inline void FreeGlobal(HGLOBAL h) { GlobalFree(h); }
inline void FreeWindow(HWND h) { PlatformDestroyWindowHandle(h); }
}  // namespace detail

using UniqueDC = UniqueHandle<HDC, detail::FreeDC>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, detail::FreeObject>;
using UniqueGlobal = UniqueHandle<HGLOBAL, detail::FreeGlobal>;
using UniqueWindow = UniqueHandle<HWND, detail::FreeWindow>;

// Selects an object into a DC for its lifetime and selects the previous one back. Declare it after
// the UniqueGdiObject it selects, so the object is deselected before it is deleted.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(dc && obj ? SelectObject(dc, obj) : nullptr) {}
  ~SelectGuard() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

  // False when the selection failed (nothing will be restored).
  bool ok() const { return old_ != nullptr; }
  HGDIOBJ previous() const { return old_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A memory DC with its own bitmap selected: the usual work surface.
struct MemorySurface {
  UniqueDC dc;
  UniqueGdiObject bitmap;
  HGDIOBJ oldBitmap = nullptr;

  MemorySurface() = default;
  MemorySurface(MemorySurface&&) = delete;
  ~MemorySurface() {
    if (oldBitmap) SelectObject(dc.get(), oldBitmap);
  }
  // Takes ownership of both; selects the bitmap. False (and nothing kept selected) on failure.
  bool Attach(HDC memDc, HBITMAP bmp) {
    dc.reset(memDc);
    bitmap.reset(bmp);
    if (!dc || !bitmap) return false;
    oldBitmap = SelectObject(dc.get(), bitmap.get());
    return oldBitmap != nullptr;
  }
  HDC hdc() const { return dc.get(); }
};

}  // namespace platform
