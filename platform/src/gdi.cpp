// Device contexts, bitmaps, brushes, pixels, blits and boxes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "internal.h"

namespace plat {
namespace {

// A value whose destructor never runs: a union does not destroy its members by itself, and the
// empty destructor leaves this one alone. Reg() keeps the registry in it, so handles can still be
// looked up while other static objects are destroyed at exit.
template <class T>
union NoDestroy {
  NoDestroy() : value() {}
  ~NoDestroy() {}
  T value;
};

// Largest pixel memory we hand out; keeps size arithmetic far from overflow.
constexpr size_t kMaxBitmapBytes = size_t{1} << 31;

// Builds a bitmap with zeroed pixels that no table knows yet; Register turns it into a handle.
// Negative sizes, too many bytes and a failed pixel allocation give null. A zero width or height
// is accepted and gives a surface without pixels.
std::unique_ptr<PlatformGdiObject> MakeSurfaceObject(plat::Format format, int width, int height,
                                                     bool bottomUp) {
  if (width < 0 || height < 0) return nullptr;
  int64_t stride = 0;
  switch (format) {
    case Format::Mono:
      // Mono spends a whole byte on each pixel, not a bit, so rows can be indexed by x and filled
      // with memset.
      stride = width;
      break;
    case Format::Rgb32:
      stride = int64_t{width} * 4;
      break;
    case Format::Bgr24:
      // Rows are rounded up to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3)
      // & ~3 gives 16.
      stride = (int64_t{width} * 3 + 3) & ~int64_t{3};
      break;
  }
  const int64_t bytes = stride * height;
  if (bytes > static_cast<int64_t>(kMaxBitmapBytes)) return nullptr;
  auto obj = std::make_unique<PlatformGdiObject>();
  obj->kind = PlatformGdiObject::Kind::Bitmap;
  try {
    // The size is counted in four-byte units, rounded up: a 3 by 3 Mono bitmap of 9 bytes takes 3
    // units.
    obj->storage.assign(static_cast<size_t>((bytes + 3) / 4), 0u);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  Surface& s = obj->surface;
  s.format = format;
  s.width = width;
  s.height = height;
  s.stride = static_cast<int>(stride);
  s.bottomUp = bottomUp;
  // The surface points into the object's own storage, so the storage must not be resized
  // afterwards. Moving the unique_ptr around is fine, as the object itself stays where it is.
  s.bits = reinterpret_cast<uint8_t*>(obj->storage.data());
  return obj;
}

// Takes the registry as an argument because it runs while Reg() initialises its static; calling
// Reg() from here would re-enter that initialisation. The stock objects stay out of r.objects, so
// they are neither counted nor erased with the others.
Registry& MakeRegistry(Registry& r) {
  r.stockBitmap = MakeSurfaceObject(Format::Mono, 1, 1, false);
  r.stockBitmap->stock = true;
  r.stockBrush = std::make_unique<PlatformGdiObject>();
  r.stockBrush->kind = PlatformGdiObject::Kind::Brush;
  r.stockBrush->stock = true;
  r.stockBrush->pattern.px.fill(kRgbMask);
  return r;
}

// Takes ownership and uses the object's own address as both key and handle. Null passes straight
// through, so a creator can hand over MakeSurfaceObject's result unchecked.
HGDIOBJ Register(std::unique_ptr<PlatformGdiObject> obj) {
  if (!obj) return nullptr;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  PlatformGdiObject* raw = obj.get();
  r.objects.emplace(raw, std::move(obj));
  return raw;
}

bool IsBitmap(const PlatformGdiObject* o) { return o && o->kind == PlatformGdiObject::Kind::Bitmap; }

Surface* SurfaceOf(HDC hdc) {
  PlatformDC* dc = FindDC(hdc);
  return dc ? DCSurface(dc) : nullptr;
}

// The 8x8 pattern from the top-left of a bitmap; smaller bitmaps repeat.
BrushPattern PatternFromBitmap(const Surface& s) {
  // The bitmap must not be empty, since its sizes are used as divisors; CreatePatternBrush checks
  // that. A bitmap 3 pixels wide fills the eight columns from 0 1 2 0 1 2 0 1.
  BrushPattern b;
  // Mono patterns keep the stored byte instead of a colour, and this flag tells the two kinds
  // apart.
  b.mono = s.format == Format::Mono;
  for (int y = 0; y < 8; ++y) {
    const uint8_t* row = s.Row(y % s.height);
    for (int x = 0; x < 8; ++x) {
      const int sx = x % s.width;
      uint32_t v = 0;
      switch (s.format) {
        case Format::Mono:
          v = row[sx];
          break;
        case Format::Rgb32:
          // The top byte of a 32-bit pixel carries no colour and may hold anything CreateBitmap
          // copied in, so it is masked off.
          v = reinterpret_cast<const uint32_t*>(row)[sx] & kRgbMask;
          break;
        case Format::Bgr24:
          v = row[3 * sx] | (uint32_t{row[3 * sx + 1]} << 8) | (uint32_t{row[3 * sx + 2]} << 16);
          break;
      }
      b.px[static_cast<size_t>(y * 8 + x)] = v;
    }
  }
  return b;
}

// Brings the three formats to one pixel layout, with a set Mono pixel read as white. There is no
// bounds check here: GetPixel and SetPixel test the coordinates first.
uint32_t ReadPixel(const Surface& s, int x, int y) {
  const uint8_t* row = s.Row(y);
  switch (s.format) {
    case Format::Mono:
      return row[x] ? kRgbMask : 0;
    case Format::Rgb32:
      return reinterpret_cast<const uint32_t*>(row)[x] & kRgbMask;
    case Format::Bgr24:
      return row[3 * x] | (uint32_t{row[3 * x + 1]} << 8) | (uint32_t{row[3 * x + 2]} << 16);
  }
  return 0;
}

// Fills the clipped rectangle [x0, x1) x [y0, y1) with a pixel value.
void FillRect(Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t pixel) {
  // Coordinates are 64-bit so that callers can add 1 or a line width to any int without overflow.
  // Clipping comes before the narrowing casts below: x from -3 to 4 on a surface 10 wide becomes 0
  // to 4, four pixels.
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, s.width);
  y1 = std::min<int64_t>(y1, s.height);
  // Must precede the computation of n, where a negative width would turn into a huge size_t.
  if (x1 <= x0 || y1 <= y0) return;
  const auto n = static_cast<size_t>(x1 - x0);
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* row = s.Row(static_cast<int>(y));
    switch (s.format) {
      case Format::Mono:
        std::memset(row + x0, MonoFromPixel(pixel), n);
        break;
      case Format::Rgb32:
        std::fill_n(reinterpret_cast<uint32_t*>(row) + x0, n, pixel & kRgbMask);
        break;
      case Format::Bgr24:
        for (size_t i = 0; i < n; ++i) {
          uint8_t* q = row + 3 * (static_cast<size_t>(x0) + i);
          // Lowest byte first, the order ReadPixel puts together again.
          q[0] = static_cast<uint8_t>(pixel);
          q[1] = static_cast<uint8_t>(pixel >> 8);
          q[2] = static_cast<uint8_t>(pixel >> 16);
        }
        break;
    }
  }
}

}  // namespace

Registry& Reg() {
  static NoDestroy<Registry> storage;
  // Initialised once, on the first call, so the stock objects exist before any handle is looked up
  // or any DC is made.
  static Registry& r = MakeRegistry(storage.value);
  return r;
}

// Only compares the address with the table and never reads through it, so an unknown or deleted
// handle yields null. It takes the registry lock itself; functions already holding the lock, such
// as SelectObject, search r.dcs directly.
PlatformDC* FindDC(HDC hdc) {
  if (!hdc) return nullptr;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return r.dcs.count(hdc) ? hdc : nullptr;
}

PlatformGdiObject* FindObject(HGDIOBJ obj) {
  if (!obj) return nullptr;
  Registry& r = Reg();
  // Stock objects are not in r.objects and have to be recognised by address.
  if (obj == r.stockBitmap.get() || obj == r.stockBrush.get()) return obj;
  std::lock_guard lock(r.mutex);
  return r.objects.count(obj) ? obj : nullptr;
}

// A DC has a bitmap at all times: CreateCompatibleDC starts it with the stock one, and
// SelectObject only swaps one for another.
Surface* DCSurface(PlatformDC* dc) { return &dc->bitmap->surface; }

const BrushPattern& DCBrush(PlatformDC* dc) { return dc->brush->pattern; }

// Reports true once, when the countdown reaches zero. Armed with 3, two calls return false and
// leave 2 and 1, the third returns true, and later calls return false because the counter stays at
// 0.
bool TakeAllocationFailure() {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  if (r.failCountdown <= 0) return false;
  return --r.failCountdown == 0;
}

}  // namespace plat

using namespace plat;

extern "C" {

// ---- device contexts and bitmaps ------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !FindDC(hdc)) return nullptr;
  Registry& r = Reg();
  auto dc = std::make_unique<PlatformDC>();
  // A new DC therefore draws on a 1 by 1 Mono surface until a bitmap is selected.
  dc->bitmap = r.stockBitmap.get();
  dc->brush = r.stockBrush.get();
  std::lock_guard lock(r.mutex);
  PlatformDC* raw = dc.get();
  r.dcs.emplace(raw, std::move(dc));
  return raw;
}

BOOL DeleteDC(HDC hdc) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  auto it = r.dcs.find(hdc);
  if (it == r.dcs.end()) return FALSE;
  PlatformDC* dc = it->second.get();
  // The selections must be given back before the DC goes, or DeleteObject would refuse these
  // objects from then on. The objects themselves live on.
  if (!dc->bitmap->stock) dc->bitmap->selectedIn = nullptr;
  if (!dc->brush->stock) --dc->brush->selectCount;
  r.dcs.erase(it);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Format format = Format::Rgb32;
  if (hdc) {
    PlatformDC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    // The format follows the bitmap selected at the moment, so a fresh DC with its stock bitmap
    // yields Mono. A 24-bit selection or a null DC yields Rgb32.
    if (dc->bitmap->surface.format == Format::Mono) format = Format::Mono;
  }
  // Tested before the countdown, so that a call with bad arguments does not use up an armed
  // failure.
  if (width < 0 || height < 0) return nullptr;
  if (TakeAllocationFailure()) return nullptr;
  return Register(MakeSurfaceObject(format, width, height, false));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) || width < 0 || height < 0) return nullptr;
  if (TakeAllocationFailure()) return nullptr;
  const Format format = bitsPerPixel == 1 ? Format::Mono : Format::Rgb32;
  auto obj = MakeSurfaceObject(format, width, height, false);
  if (!obj) return nullptr;
  if (bits) {
    const auto* in = static_cast<const uint8_t*>(bits);
    Surface& s = obj->surface;
    if (format == Format::Mono) {
      // Packed rows, most significant bit leftmost, each row padded to 16 bits.
      const int inStride = ((width + 15) / 16) * 2;
      // The input stride counts whole 16-bit units: a width of 17 takes ((17 + 15) / 16) * 2 = 4
      // bytes per row.
      for (int y = 0; y < height; ++y) {
        const uint8_t* src = in + static_cast<ptrdiff_t>(y) * inStride;
        uint8_t* row = s.Row(y);
        // Spreads the bits out to one byte each: x = 10 reads src[1] and shifts it by 7 - 2 = 5.
        for (int x = 0; x < width; ++x) row[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
      }
    } else {
      // Rgb32 rows have no padding, so one copy does for all; the caller's buffer must hold width
      // * height * 4 bytes.
      std::memcpy(s.bits, in, static_cast<size_t>(s.stride) * static_cast<size_t>(height));
    }
  }
  return Register(std::move(obj));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  (void)offset;
  // Cleared first, so that each failure below leaves the caller with null and not an old pointer.
  if (bits) *bits = nullptr;
  if (hdc && !FindDC(hdc)) return nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Only uncompressed 24-bit images are taken. The lowest LONG is refused as a height because it
  // has no positive counterpart and negating it below would overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 24 ||
      h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == std::numeric_limits<LONG>::min()) {
    return nullptr;
  }
  if (TakeAllocationFailure()) return nullptr;
  // The sign of the height gives the row order: 10 means ten rows stored from the bottom up, -10
  // ten rows from the top down.
  const bool bottomUp = h.biHeight > 0;
  auto obj = MakeSurfaceObject(Format::Bgr24, h.biWidth, bottomUp ? h.biHeight : -h.biHeight, bottomUp);
  if (!obj) return nullptr;
  // Read before the object is moved into the registry. The address stays valid until DeleteObject
  // erases the bitmap.
  void* memory = obj->surface.bits;
  HBITMAP handle = Register(std::move(obj));
  if (bits) *bits = memory;
  return handle;
}

// Returns the object that was selected before, for the caller to put back later, or null with
// nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  // Looked up before the lock below is taken, because FindObject takes the same lock.
  PlatformGdiObject* o = FindObject(obj);
  if (!o) return nullptr;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  auto it = r.dcs.find(hdc);
  if (it == r.dcs.end()) return nullptr;
  PlatformDC* dc = it->second.get();
  if (o->kind == PlatformGdiObject::Kind::Bitmap) {
    HBITMAP old = dc->bitmap;
    // Must come before the test of selectedIn, which would refuse a bitmap that is already in this
    // very DC.
    if (old == o) return old;
    // A bitmap lives in one DC at a time, as on the desktop.
    if (!o->stock && o->selectedIn) return nullptr;
    // Stock objects are shared by all DCs, so they carry no owner and no count.
    if (!old->stock) old->selectedIn = nullptr;
    if (!o->stock) o->selectedIn = hdc;
    dc->bitmap = o;
    return old;
  }
  // Unlike a bitmap, a brush may be in several DCs at once, hence a count instead of an owner.
  HBRUSH old = dc->brush;
  if (old == o) return old;
  if (!old->stock) --old->selectCount;
  if (!o->stock) ++o->selectCount;
  dc->brush = o;
  return old;
}

BOOL DeleteObject(HGDIOBJ obj) {
  Registry& r = Reg();
  // Deleting a stock object reports success but does nothing, as DCs go on pointing to it.
  if (obj && (obj == r.stockBitmap.get() || obj == r.stockBrush.get())) return TRUE;
  std::lock_guard lock(r.mutex);
  auto it = r.objects.find(obj);
  if (it == r.objects.end()) return FALSE;
  const PlatformGdiObject* o = it->second.get();
  // Erasing a selected object would leave its DC with a dangling pointer. Select something else or
  // delete the DC first.
  if (o->selectedIn || o->selectCount > 0) return FALSE;
  r.objects.erase(it);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  PlatformDC* dc = FindDC(hdc);
  if (!dc) return 0;
  switch (index) {
    case BITSPIXEL:
      return 32;  // every DC here is made from the screen, which is 32 bits deep
    case PLANES:
      return 1;
    case HORZRES:
      // The size is that of the selected bitmap, so it changes with SelectObject and is 1 by 1 for
      // a new DC.
      return dc->bitmap->surface.width;
    case VERTRES:
      return dc->bitmap->surface.height;
    default:
      return 0;
  }
}

// ---- brushes and colours --------------------------------------------------------------------------

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  PlatformGdiObject* b = FindObject(bitmap);
  // Empty bitmaps are refused because PatternFromBitmap divides by their size. The pattern is a
  // copy, so the bitmap may be changed or deleted afterwards.
  if (!IsBitmap(b) || b->surface.width <= 0 || b->surface.height <= 0) return nullptr;
  auto obj = std::make_unique<PlatformGdiObject>();
  obj->kind = PlatformGdiObject::Kind::Brush;
  obj->pattern = PatternFromBitmap(b->surface);
  return Register(std::move(obj));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto obj = std::make_unique<PlatformGdiObject>();
  obj->kind = PlatformGdiObject::Kind::Brush;
  // A solid brush is a pattern with the same colour in each cell, so blits need no separate case
  // for it.
  obj->pattern.px.fill(PixelFromColor(colour));
  return Register(std::move(obj));
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
  PlatformDC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  // The mask also keeps a stored colour from ever equalling CLR_INVALID, which is left to mean
  // failure.
  return std::exchange(dc->bkColor, colour & kRgbMask);
}

COLORREF GetBkColor(HDC hdc) {
  PlatformDC* dc = FindDC(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  PlatformDC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->textColor, colour & kRgbMask);
}

COLORREF GetTextColor(HDC hdc) {
  PlatformDC* dc = FindDC(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  const Surface* s = SurfaceOf(hdc);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
  return ColorFromPixel(ReadPixel(*s, x, y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  Surface* s = SurfaceOf(hdc);
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
  // Widened before adding 1, so the exclusive edge cannot overflow.
  FillRect(*s, x, y, int64_t{x} + 1, int64_t{y} + 1, PixelFromColor(colour));
  // Read back instead of returning the argument: a Mono surface keeps only black or white, and the
  // caller gets what was really stored.
  return ColorFromPixel(ReadPixel(*s, x, y));
}

// ---- blits ---------------------------------------------------------------------------------------

namespace {

BlitColors ColorsFor(const PlatformDC* dst, const PlatformDC* src) {
  BlitColors c;
  c.destBk = PixelFromColor(dst->bkColor);
  c.destText = PixelFromColor(dst->textColor);
  // Without a source DC the source background counts as white.
  c.srcBk = PixelFromColor(src ? src->bkColor : 0x00FFFFFFu);
  return c;
}

// The common path of BitBlt, StretchBlt and PatBlt. The raster operation decides which inputs are
// needed, and only those are looked up.
BOOL DoBlit(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, int ws, int hs, DWORD rop) {
  PlatformDC* dst = FindDC(hdcDest);
  if (!dst) return FALSE;
  const uint8_t t = RopTable(rop);
  PlatformDC* src = nullptr;
  // A source handle is ignored when the operation does not use it, so a plain fill works with a
  // null hdcSrc.
  if (RopUsesSource(t)) {
    src = FindDC(hdcSrc);
    if (!src) return FALSE;
  }
  const BrushPattern* pattern = RopUsesPattern(t) ? &DCBrush(dst) : nullptr;
  return RasterOp(*DCSurface(dst), x, y, w, h, src ? DCSurface(src) : nullptr, xs, ys, ws, hs, pattern,
                  ColorsFor(dst, src), rop)
             ? TRUE
             : FALSE;
}

}  // namespace

BOOL BitBlt(HDC hdcDest, int x, int y, int width, int height, HDC hdcSrc, int xSrc, int ySrc, DWORD rop) {
  return DoBlit(hdcDest, x, y, width, height, hdcSrc, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
  return DoBlit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL PlatformKeyedBlt(HDC hdcDest, int x, int y, int width, int height, HDC hdcMask, int xMask, int yMask,
                      HDC hdcSrc, int xSrc, int ySrc, DWORD rop) {
  PlatformDC* dst = FindDC(hdcDest);
  PlatformDC* mask = FindDC(hdcMask);
  PlatformDC* src = FindDC(hdcSrc);
  // Tries mask and source in a single pass. If a handle is unknown or KeyedRasterOp returns false,
  // the two blits below do the work, and BitBlt reports the unknown handle.
  if (dst && mask && src &&
      KeyedRasterOp(*DCSurface(dst), x, y, width, height, *DCSurface(mask), xMask, yMask, *DCSurface(src),
                    xSrc, ySrc, ColorsFor(dst, src), rop)) {
    return TRUE;
  }
  // The mask has to go first: it ANDs the destination, and the source is then combined with the
  // result.
  const BOOL masked = BitBlt(hdcDest, x, y, width, height, hdcMask, xMask, yMask, SRCAND);
  const BOOL laid = BitBlt(hdcDest, x, y, width, height, hdcSrc, xSrc, ySrc, rop);
  return masked && laid ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  // There is no source DC to read from, so an operation that needs one is refused here.
  if (RopUsesSource(RopTable(rop))) return FALSE;
  return DoBlit(hdc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

// ---- shapes --------------------------------------------------------------------------------------

BOOL PlatformDrawBox(HDC hdc, int left, int top, int right, int bottom, COLORREF colour, int lineWidth) {
  Surface* s = SurfaceOf(hdc);
  if (!s) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int64_t w = std::max(lineWidth, 1);
  // Each edge line carries a band w pixels wide, centred on it; an even width puts the extra
  // pixel on the top/left side: band [e - w/2, e - w/2 + w - 1].
  const int64_t o = w / 2;
  // With left 10, right 20 and a width of 3, o is 1, l is 9 and r is 22: the left band covers
  // columns 9 to 11, the right one 19 to 21.
  const int64_t l = int64_t{left} - o, t = int64_t{top} - o;
  const int64_t r = int64_t{right} - o + w, b = int64_t{bottom} - o + w;  // exclusive
  const uint32_t px = PixelFromColor(colour);
  // The bands overlap in the corners, which does no harm because they all write the same opaque
  // colour.
  FillRect(*s, l, t, r, t + w, px);                // top
  FillRect(*s, l, int64_t{bottom} - o, r, b, px);  // bottom
  FillRect(*s, l, t, l + w, b, px);                // left
  FillRect(*s, int64_t{right} - o, t, r, b, px);   // right
  return TRUE;
}

BOOL PlatformFillBox(HDC hdc, int left, int top, int right, int bottom, COLORREF colour) {
  Surface* s = SurfaceOf(hdc);
  if (!s) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Right and bottom belong to the box, hence the 1: from 2 to 5 fills four columns. RoundRect
  // leaves its right and bottom edges out.
  FillRect(*s, left, top, int64_t{right} + 1, int64_t{bottom} + 1, PixelFromColor(colour));
  return TRUE;
}

BOOL PlatformSetFillColor(HDC hdc, COLORREF colour) {
  PlatformDC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  // RoundRect fills with this colour, not with the selected brush.
  dc->fillColor = colour & kRgbMask;
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  PlatformDC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  Surface& s = *DCSurface(dc);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const uint32_t px = PixelFromColor(dc->fillColor);
  const int64_t height = int64_t{bottom} - top;
  const int64_t width = int64_t{right} - left;
  // The corner ellipse cannot be larger than the box.
  const double a = std::min<double>(std::max(cornerWidth, 0), static_cast<double>(width)) / 2.0;
  const double bRad = std::min<double>(std::max(cornerHeight, 0), static_cast<double>(height)) / 2.0;
  // Radii under half a pixel give a plain rectangle. This also keeps bRad from being zero where it
  // divides below.
  if (a < 0.5 || bRad < 0.5) {
    FillRect(s, left, top, right, bottom, px);
    return TRUE;
  }
  for (int64_t i = 0; i < height; ++i) {
    // Distance of this row's centre from the nearer straight part of the side edges.
    const double fromTop = static_cast<double>(i) + 0.5, fromBottom = static_cast<double>(height - i) - 0.5;
    // Positive only in rows within bRad of the top or bottom edge; taking the nearer edge makes
    // the two ends mirror each other.
    const double inCorner = bRad - std::min(fromTop, fromBottom);
    int64_t inset = 0;
    if (inCorner > 0) {
      const double q = inCorner / bRad;
      // The ellipse equation gives the indent. With both radii 4, row 0 has inCorner 3.5 and q
      // 0.875, so 4 - 4 * 0.484 is about 2.06 and the row starts 2 pixels in; row 3 comes to 0.03
      // and starts at the edge.
      inset = static_cast<int64_t>(std::lround(a - a * std::sqrt(std::max(0.0, 1.0 - q * q))));
    }
    FillRect(s, left + inset, top + i, right - inset, top + i + 1, px);
  }
  return TRUE;
}

// ---- raw access ----------------------------------------------------------------------------------

BOOL PlatformGetBitmapInfo(HBITMAP bitmap, PlatformBitmapInfo* info) {
  PlatformGdiObject* o = FindObject(bitmap);
  if (!IsBitmap(o) || !info) return FALSE;
  const Surface& s = o->surface;
  info->width = s.width;
  info->height = s.height;
  // Mono is reported as 1 bit although each pixel takes a byte in memory, so a reader must step by
  // bytes and by stride, not by bits.
  info->bitsPerPixel = s.format == Format::Mono ? 1 : s.format == Format::Rgb32 ? 32 : 24;
  info->stride = s.stride;
  info->bottomUp = s.bottomUp ? 1 : 0;
  // This is the bitmap's own memory, not a copy: writing through it changes the picture, and it
  // ends with the bitmap.
  info->bits = s.bits;
  return TRUE;
}

HBITMAP PlatformGetSelectedBitmap(HDC hdc) {
  PlatformDC* dc = FindDC(hdc);
  return dc ? dc->bitmap : nullptr;
}

void PlatformUseRopFastPaths(BOOL on) { SetRopFastPaths(on != FALSE); }

void PlatformFailAllocationAfter(int n) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // 1 makes the next bitmap creation fail; 0 or less disarms the countdown. Brushes and DCs do not
  // count towards it.
  r.failCountdown = std::max(n, 0);
}

int PlatformLiveObjectCount(void) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Stock objects are not included, so the count returns to 0 once everything created has been
  // deleted.
  return static_cast<int>(r.objects.size());
}

int PlatformLiveDCCount(void) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return static_cast<int>(r.dcs.size());
}

}  // extern "C"
