// The picture type of the game code: a 32-bit platform bitmap (0x00RRGGBB words, top-down rows)
// behind a small value type, or a view of someone else's pixels (a part of a frame, a picture
// box's persistent image). The top byte of a pixel is not colour: frames carry 0xFF there, as the
// desktop's images do, bitmaps 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/win.h"
#include "toolkit/core/Geometry.h"

namespace core {

class Picture {
 public:
  Picture() = default;
  // A picture of its own, every pixel 0; a null picture when the size is empty or the bitmap
  // cannot be had.
  Picture(int width, int height);
  // A view of pixels it does not own: `strideBytes` from one row to the next. The pixels must
  // outlive the view.
  static Picture Wrap(uint32_t* bits, int width, int height, ptrdiff_t strideBytes);
  // A picture of its own whose pixels are not set, for one whose every pixel is written before any
  // is read (a composed frame, a decoded file, a copy): plain memory, no platform bitmap.
  static Picture Uninitialised(int width, int height);
  ~Picture();

  // Copying copies the pixels into a picture of its own (a copy of a view owns its pixels).
  Picture(const Picture& other);
  Picture& operator=(const Picture& other);
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;

  bool isNull() const { return bits_ == nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return {width_, height_}; }
  Rect rect() const { return {0, 0, width_, height_}; }
  ptrdiff_t stride() const { return stride_; }  // bytes from one row to the next

  uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(bits_) + y * stride_); }
  const uint32_t* row(int y) const {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(bits_) + y * stride_);
  }
  const uint32_t* constRow(int y) const { return row(y); }
  uint32_t* bits() { return bits_; }
  const uint32_t* bits() const { return bits_; }
  uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void setPixel(int x, int y, uint32_t p) { row(y)[x] = p; }

  // The platform bitmap holding the pixels, for selecting into a device context; null for a view.
  HBITMAP bitmap() const { return bitmap_; }
  bool ownsPixels() const { return bitmap_ != nullptr || heap_ != nullptr; }

  // A view of `part` (clipped to the picture), sharing these pixels.
  Picture view(const Rect& part);
  // A picture of its own holding `part` (clipped to the picture).
  Picture copy(const Rect& part) const;
  Picture copy() const { return Picture(*this); }
  void fill(uint32_t pixel);
  // Every pixel of `part` (clipped) set to `pixel`.
  void fill(const Rect& part, uint32_t pixel);

 private:
  void Release();
  HBITMAP bitmap_ = nullptr;
  std::unique_ptr<uint32_t[]> heap_;
  uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  ptrdiff_t stride_ = 0;
};

}  // namespace core
