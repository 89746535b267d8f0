/*
 * Manages 32-bit pixels held in one of three ways: a platform bitmap, plain heap memory, or
 * someone else's buffer. At most one of bitmap_ and heap_ is set, and both are null for a view, so
 * Release frees just what the picture owns. Drawing and copying go through bits_ and stride_ and
 * need not know which kind it is.
 */
#include "toolkit/core/Picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace core {

Picture::Picture(int width, int height) {
  if (width <= 0 || height <= 0) return;
  const HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  if (bitmap == nullptr) return;
  PlatformBitmapInfo info{};
  // Rows are addressed downwards in 32-bit words, so any other layout is given back and the
  // picture stays null.
  if (!PlatformGetBitmapInfo(bitmap, &info) || info.bitsPerPixel != 32 || info.bottomUp) {
    DeleteObject(bitmap);
    return;
  }
  bitmap_ = bitmap;
  bits_ = static_cast<uint32_t*>(info.bits);
  width_ = info.width;
  height_ = info.height;
  stride_ = info.stride;
}

Picture Picture::Wrap(uint32_t* bits, int width, int height, ptrdiff_t strideBytes) {
  Picture p;
  if (bits == nullptr || width <= 0 || height <= 0) return p;
  p.bits_ = bits;
  p.width_ = width;
  p.height_ = height;
  p.stride_ = strideBytes;
  return p;
}

Picture Picture::Uninitialised(int width, int height) {
  Picture p;
  if (width <= 0 || height <= 0) return p;
  // Not value-initialised: the pixels are left as the allocator gives them.
  p.heap_.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
  if (p.heap_ == nullptr) return p;
  p.bits_ = p.heap_.get();
  p.width_ = width;
  p.height_ = height;
  p.stride_ = ptrdiff_t(width) * 4;
  return p;
}

Picture::~Picture() { Release(); }

// Resets every field, leaving a null picture that can be released again or refilled.
void Picture::Release() {
  // A bitmap still selected into a device context is not deleted by the platform; whoever selected
  // it selects it out before the picture goes.
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  heap_.reset();
  bits_ = nullptr;
  width_ = height_ = 0;
  stride_ = 0;
}

// The rectangle form of copy builds on Uninitialised, so a copy lives on the heap and its bitmap()
// is null, even when the source had one.
Picture::Picture(const Picture& other) : Picture(other.copy(other.rect())) {}

// The new pixels are complete before the old ones are released, so a named view into this same
// picture can be the source.
Picture& Picture::operator=(const Picture& other) {
  if (this != &other) *this = other.copy(other.rect());
  return *this;
}

Picture::Picture(Picture&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      heap_(std::move(other.heap_)),
      bits_(std::exchange(other.bits_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  // Without this test, Release would free the pixels about to be taken over.
  if (this != &other) {
    Release();
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    heap_ = std::move(other.heap_);
    bits_ = std::exchange(other.bits_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
  }
  return *this;
}

Picture Picture::view(const Rect& part) {
  const Rect r = part.intersected(rect());
  if (r.isEmpty()) return {};
  // The parent's stride is kept, since rows of the part still lie a full parent row apart.
  return Wrap(row(r.y) + r.x, r.width, r.height, stride_);
}

Picture Picture::copy(const Rect& part) const {
  const Rect r = part.intersected(rect());
  if (r.isEmpty()) return {};
  Picture out = Uninitialised(r.width, r.height);
  if (out.isNull()) return out;
  // Copied row by row because the source's stride may be wider than the part, while the copy's
  // rows are packed.
  for (int y = 0; y < r.height; ++y) std::memcpy(out.row(y), row(r.y + y) + r.x, size_t(r.width) * 4);
  return out;
}

void Picture::fill(uint32_t pixel) { fill(rect(), pixel); }

void Picture::fill(const Rect& part, uint32_t pixel) {
  const Rect r = part.intersected(rect());
  for (int y = r.y; y < r.y + r.height; ++y) std::fill(row(y) + r.x, row(y) + r.x + r.width, pixel);
}

}  // namespace core
