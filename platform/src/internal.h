// Internal object model of the platform layer: bitmaps, brushes, device contexts and the registry
// that owns them. Handles given out are the addresses of these objects; every entry point looks a
// handle up in the registry first, so a stale or foreign handle fails instead of touching memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win.h"

namespace plat {

enum class Format : uint8_t { Mono, Rgb32, Bgr24 };

// Pixel memory of a bitmap. Rgb32: one 0x00RRGGBB word per pixel, top-down; Mono: one byte per
// pixel, 0 or 1, top-down; Bgr24: blue, green, red bytes, rows padded to 4 bytes, bottom-up when
// bottomUp is set.
struct Surface {
  Format format = Format::Rgb32;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool bottomUp = false;
  uint8_t* bits = nullptr;

  uint8_t* Row(int y) const {
    const int stored = bottomUp ? height - 1 - y : y;
    return bits + static_cast<ptrdiff_t>(stored) * stride;
  }
};

// 8x8 brush pattern. Colour brushes hold 0x00RRGGBB pixels; one-bit brushes hold 0 or 1.
struct BrushPattern {
  bool mono = false;
  std::array<uint32_t, 64> px{};
};

// Colour arithmetic. Readers ignore the top byte of stored pixels: text drawn through a QImage
// leaves 0xFF there.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;
constexpr uint32_t PixelFromColor(COLORREF c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorFromPixel(uint32_t p) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
// How a colour lands on a one-bit surface: white is 1, every other colour 0.
constexpr uint8_t MonoFromPixel(uint32_t p) { return (p & kRgbMask) == kRgbMask ? 1 : 0; }

}  // namespace plat

struct PlatformGdiObject {
  enum class Kind : uint8_t { Bitmap, Brush };
  Kind kind = Kind::Bitmap;
  bool stock = false;  // shared default objects: never freed, selectable anywhere

  // Bitmap
  plat::Surface surface;
  std::vector<uint32_t> storage;  // words, so 32-bit pixels are aligned; byte access is allowed
  HDC selectedIn = nullptr;

  // Brush
  plat::BrushPattern pattern;
  int selectCount = 0;
};

struct PlatformDC {
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  COLORREF bkColor = 0x00FFFFFFu;
  COLORREF textColor = 0;
  COLORREF fillColor = 0;
};

struct PlatformWindow {
  PlatformRepaintFn repaint = nullptr;
  void* context = nullptr;
  bool dirty = false;
  bool dirtyAll = false;
  RECT dirtyRect{};
};

namespace plat {

struct GlobalBlock;  // never defined: GlobalAlloc blocks are plain heap memory

struct Registry {
  std::mutex mutex;
  std::unordered_map<PlatformGdiObject*, std::unique_ptr<PlatformGdiObject>> objects;
  std::unordered_map<PlatformDC*, std::unique_ptr<PlatformDC>> dcs;
  std::unordered_map<PlatformWindow*, std::unique_ptr<PlatformWindow>> windows;
  // GlobalAlloc blocks, keyed by a type of our own so the map stays out of the export table.
  std::unordered_map<GlobalBlock*, size_t> blocks;
  std::unique_ptr<PlatformGdiObject> stockBitmap;  // the 1x1 one-bit bitmap of a fresh memory DC
  std::unique_ptr<PlatformGdiObject> stockBrush;   // white, the brush of a fresh memory DC
  int failCountdown = 0;
};

// Never destroyed: objects owned by static instances elsewhere may be released after our own
// statics would have gone.
Registry& Reg();

// Looks the handles up; nullptr when they are not live. Callers hold no lock afterwards.
PlatformDC* FindDC(HDC hdc);
PlatformGdiObject* FindObject(HGDIOBJ obj);
// The surface of the bitmap selected into the DC.
Surface* DCSurface(PlatformDC* dc);
const BrushPattern& DCBrush(PlatformDC* dc);

// Failure injection for the allocating calls: true when this allocation is the one to fail.
bool TakeAllocationFailure();

// ---- raster engine (raster.cpp) ----
struct BlitColors {
  uint32_t destBk = 0x00FFFFFFu;  // one-bit 1 into colour
  uint32_t destText = 0;          // one-bit 0 into colour
  uint32_t srcBk = 0x00FFFFFFu;   // colour equal to this becomes 1 in one-bit
};

// Applies the ROP3 code over the destination rectangle (x, y, w, h) with the source rectangle of
// the same size at (sx, sy), scaled when sw/sh differ from w/h. Clips against both surfaces.
// src may be null when the code reads no source; pattern may be null when it reads no pattern.
bool RasterOp(Surface& dst, int x, int y, int w, int h, const Surface* src, int sx, int sy, int sw, int sh,
              const BrushPattern* pattern, const BlitColors& colors, DWORD rop);

// The pair RasterOp(mask, SRCAND) then RasterOp(src, rop) over one destination rectangle, both
// unscaled, in one pass; rop is SRCINVERT or SRCPAINT. False, with nothing drawn, where the pass
// cannot give exactly the pair's pixels (other formats or codes, a source that is the
// destination, sources that clip differently): the caller then runs the pair.
bool KeyedRasterOp(Surface& dst, int x, int y, int w, int h, const Surface& mask, int mx, int my,
                   const Surface& src, int sx, int sy, const BlitColors& colors, DWORD rop);

// Whether the ROP3 code reads the pattern / the source / the destination.
constexpr uint8_t RopTable(DWORD rop) { return static_cast<uint8_t>(rop >> 16); }
constexpr bool RopUsesPattern(uint8_t t) { return ((t ^ (t >> 4)) & 0x0F) != 0; }
constexpr bool RopUsesSource(uint8_t t) { return ((t ^ (t >> 2)) & 0x33) != 0; }
constexpr bool RopUsesDest(uint8_t t) { return ((t ^ (t >> 1)) & 0x55) != 0; }

void SetRopFastPaths(bool on);

}  // namespace plat
