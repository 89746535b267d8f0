// The five pixel effects. Each call borrows the caller's window and dc, builds its own work
// memory and frees all of it before returning. If any allocation fails, the caller's image is
// left as it was.
#include "Vexel32.h"

#include <cstring>

#include "platform/gdi.h"

namespace {

using platform::MemorySurface;
using platform::UniqueGlobal;

constexpr int kSteps = 18;
constexpr int kFadeStep = 15;
constexpr size_t kHeaderBlockBytes = 44;  // BITMAPINFOHEADER plus 4 bytes that stay zero

// A 24-bit bottom-up copy of the dc's (0,0)-(w,h) image in a DIB section.
struct WorkImage {
  UniqueGlobal header;
  MemorySurface surface;
  uint8_t* bits = nullptr;
  int32_t width = 0, height = 0;
  size_t stride = 0;

  // False when anything could not be made; the dc has not been touched then.
  bool Build(HDC hdc, int32_t w, int32_t h) {
    width = w;
    height = h;
    header.reset(GlobalAlloc(GMEM_ZEROINIT, kHeaderBlockBytes));
    if (!header) return false;
    auto* info = static_cast<BITMAPINFO*>(header.get());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = w;
    info->bmiHeader.biHeight = h;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP dib = CreateDIBSection(hdc, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!surface.Attach(CreateCompatibleDC(hdc), dib) || !pixels) return false;
    bits = static_cast<uint8_t*>(pixels);
    stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    BitBlt(surface.hdc(), 0, 0, w, h, hdc, 0, 0, SRCCOPY);
    return true;
  }

  size_t Bytes() const { return stride * static_cast<size_t>(height); }
  size_t RowBytes() const { return static_cast<size_t>(width) * 3; }
  uint8_t* Row(int32_t y) const { return bits + stride * static_cast<size_t>(y); }

  // Every channel byte of every pixel, row by row; the fill bytes at the row ends are skipped.
  template <class F>
  void ForEachRow(F f) const {
    for (int32_t y = 0; y < height; ++y) f(Row(y), RowBytes(), y);
  }

  // Copies the image back and has the window repaint from the dc at once.
  void Show(HWND hwnd, HDC hdc) const {
    BitBlt(hdc, 0, 0, width, height, surface.hdc(), 0, 0, SRCCOPY);
    const RECT r{0, 0, width, height};
    InvalidateRect(hwnd, &r, FALSE);
    UpdateWindow(hwnd);
  }
};

// The pixel loops are plain byte loops; built for wider vector units too and picked at load time.
// (x86 only: other targets have no clones.)
#if defined(__x86_64__) || defined(__i386__)
#define VEXEL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VEXEL_VECTOR_CLONES
#endif

// The step time is a floor: sleep only what is left of it.
void WaitRemainder(DWORD t0, DWORD stepMs) {
  const DWORD elapsed = timeGetTime() - t0;
  if (elapsed < stepMs) Sleep(stepMs - elapsed);
}

VEXEL_VECTOR_CLONES void FadeOutStep(uint8_t* p, size_t n, bool toBlack) {
  if (toBlack) {
    for (size_t i = 0; i < n; ++i) p[i] = p[i] >= kFadeStep ? static_cast<uint8_t>(p[i] - kFadeStep) : 0;
  } else {
    for (size_t i = 0; i < n; ++i)
      p[i] = p[i] <= 255 - kFadeStep ? static_cast<uint8_t>(p[i] + kFadeStep) : 255;
  }
}

// Step i of the fade in: from black the level is L = 15 i and a goal value v shows when v < L + 15,
// otherwise L; from white L = 255 - 15 i and v shows when v > L - 15.
VEXEL_VECTOR_CLONES void FadeInStep(uint8_t* out, const uint8_t* goal, size_t n, int step, bool fromBlack) {
  if (fromBlack) {
    const int level = kFadeStep * step;
    const int below = level + kFadeStep;
    if (below > 255) {
      std::memcpy(out, goal, n);
      return;
    }
    const auto t = static_cast<uint8_t>(below), l = static_cast<uint8_t>(level);
    for (size_t i = 0; i < n; ++i) out[i] = goal[i] < t ? goal[i] : l;
  } else {
    const int level = 255 - kFadeStep * step;
    const int above = level - kFadeStep;
    if (above < 0) {
      std::memcpy(out, goal, n);
      return;
    }
    const auto t = static_cast<uint8_t>(above), l = static_cast<uint8_t>(level);
    for (size_t i = 0; i < n; ++i) out[i] = goal[i] > t ? goal[i] : l;
  }
}

VEXEL_VECTOR_CLONES void Darken(uint8_t* p, size_t n, uint8_t a) {
  for (size_t i = 0; i < n; ++i) p[i] = p[i] >= a ? static_cast<uint8_t>(p[i] - a) : 0;
}

}  // namespace

extern "C" {

int32_t VxlFeedOut(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs, int32_t toBlack) {
  WorkImage img;
  if (!img.Build(hdc, width, height)) return 0;
  for (int step = 0; step < kSteps; ++step) {
    const DWORD t0 = timeGetTime();
    img.ForEachRow([&](uint8_t* row, size_t n, int32_t) { FadeOutStep(row, n, toBlack != 0); });
    img.Show(hwnd, hdc);
    WaitRemainder(t0, stepMs);
  }
  return 0;
}

int32_t VxlFeedIn(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs, int32_t fromBlack) {
  WorkImage img;
  if (!img.Build(hdc, width, height)) return 0;
  UniqueGlobal goalBlock(GlobalAlloc(GMEM_ZEROINIT, img.Bytes()));
  if (!goalBlock) return 0;
  auto* goal = static_cast<uint8_t*>(goalBlock.get());
  std::memcpy(goal, img.bits, img.Bytes());
  for (int step = 0; step < kSteps; ++step) {
    const DWORD t0 = timeGetTime();
    img.ForEachRow([&](uint8_t* row, size_t n, int32_t y) {
      FadeInStep(row, goal + img.stride * static_cast<size_t>(y), n, step, fromBlack != 0);
    });
    img.Show(hwnd, hdc);
    WaitRemainder(t0, stepMs);
  }
  return 0;
}

int32_t VxlMono(HWND hwnd, HDC hdc, int32_t width, int32_t height) {
  WorkImage img;
  if (!img.Build(hdc, width, height)) return 0;
  img.ForEachRow([](uint8_t* row, size_t n, int32_t) {
    for (size_t i = 0; i + 2 < n; i += 3) {
      const double b = row[i], g = row[i + 1], r = row[i + 2];
      // Summed in this order and truncated: a neutral 128 comes out as 127.
      const auto grey = static_cast<uint8_t>(static_cast<int>(0.59 * g + 0.30 * r + 0.11 * b));
      row[i] = row[i + 1] = row[i + 2] = grey;
    }
  });
  img.Show(hwnd, hdc);
  return 0;
}

int32_t VxlColorBlt(HWND hwnd, HDC hdc, int32_t width, int32_t height, int32_t amount) {
  WorkImage img;
  if (!img.Build(hdc, width, height)) return 0;
  const auto a = static_cast<uint8_t>(amount & 0xFF);
  img.ForEachRow([a](uint8_t* row, size_t n, int32_t) { Darken(row, n, a); });
  img.Show(hwnd, hdc);
  return 0;
}

int32_t VxlTransBlt(HDC dest, HDC background, int32_t width, int32_t height, int32_t x, int32_t y,
                    HDC picture, int32_t pictureWidth, int32_t pictureHeight) {
  // Everything is made before anything is drawn, so a failure leaves the destination alone.
  MemorySurface mask, inverse, patch, figure;
  if (!mask.Attach(CreateCompatibleDC(picture), CreateBitmap(pictureWidth, pictureHeight, 1, 1, nullptr)) ||
      !inverse.Attach(CreateCompatibleDC(picture),
                      CreateBitmap(pictureWidth, pictureHeight, 1, 1, nullptr)) ||
      !patch.Attach(CreateCompatibleDC(background), CreateCompatibleBitmap(background, width, height)) ||
      !figure.Attach(CreateCompatibleDC(picture),
                     CreateCompatibleBitmap(picture, pictureWidth, pictureHeight))) {
    return 0;
  }
  // Key mask: 1 where the picture has the colour of its top-left pixel.
  const COLORREF oldBk = SetBkColor(picture, GetPixel(picture, 0, 0));
  BitBlt(mask.hdc(), 0, 0, pictureWidth, pictureHeight, picture, 0, 0, SRCCOPY);
  SetBkColor(picture, oldBk);
  BitBlt(inverse.hdc(), 0, 0, pictureWidth, pictureHeight, mask.hdc(), 0, 0, NOTSRCCOPY);
  // The figure, black where transparent.
  BitBlt(figure.hdc(), 0, 0, pictureWidth, pictureHeight, picture, 0, 0, SRCCOPY);
  BitBlt(figure.hdc(), 0, 0, pictureWidth, pictureHeight, inverse.hdc(), 0, 0, SRCAND);
  // The background patch, black under the figure, and the figure laid into it.
  BitBlt(patch.hdc(), 0, 0, width, height, background, x, y, SRCCOPY);
  PlatformKeyedBlt(patch.hdc(), 0, 0, pictureWidth, pictureHeight, mask.hdc(), 0, 0, figure.hdc(), 0, 0,
                   SRCINVERT);
  BitBlt(dest, 0, 0, width, height, patch.hdc(), 0, 0, SRCCOPY);
  return 0;
}

}  // extern "C"
