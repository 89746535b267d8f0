// The off-screen surfaces of the main window, the dither pattern strips, and the shared helpers of
// every dissolve: work surfaces, the colour-key mask and the pattern brush.
#include "graphics/Surfaces.h"

#include <array>

#include "toolkit/frmMain.h"

namespace {

// The 16 nested dither patterns, eight rows each, bit 7 the leftmost pixel, a set bit black.
// Pattern k has 4(k+1) black pixels and keeps every black pixel of pattern k-1.
constexpr std::array<std::array<uint8_t, 8>, 16> kDitherPatterns = {{
    {0x00, 0x40, 0x00, 0x01, 0x00, 0x00, 0x80, 0x10},
    {0x00, 0x44, 0x00, 0x11, 0x00, 0x04, 0x80, 0x11},
    {0x08, 0x54, 0x00, 0x15, 0x00, 0x44, 0x80, 0x11},
    {0x08, 0x54, 0x00, 0x15, 0xA0, 0x44, 0x8A, 0x11},
    {0x88, 0x54, 0x22, 0x15, 0xA0, 0x44, 0xAA, 0x11},
    {0x8A, 0x54, 0x22, 0x55, 0xA8, 0x44, 0xAA, 0x15},
    {0x8A, 0x55, 0xA2, 0x55, 0xA8, 0x45, 0xAA, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x57, 0xBA, 0x55, 0xEA, 0x5D, 0xAA, 0x55},
    {0xAA, 0xD7, 0xBA, 0x55, 0xEF, 0x5D, 0xAA, 0x75},
    {0xBB, 0xF7, 0xBA, 0x55, 0xFF, 0x5D, 0xAA, 0x75},
    {0xBB, 0xF7, 0xBE, 0xD5, 0xFF, 0x5F, 0xEA, 0x75},
    {0xBF, 0xF7, 0xBE, 0xF5, 0xFF, 0x5F, 0xFE, 0x75},
    {0xBF, 0xF7, 0xBE, 0xF7, 0xFF, 0x7F, 0xFE, 0xF7},
    {0xFF, 0xF7, 0xBE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF7},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
}};

constexpr int kPatternSize = 8;
constexpr int kStripWidth = kPatternSize * 16;
constexpr int kStripHeight = 16;  // rows 8-15 are never read

// Draws the strip: pattern k at x = 8k in the top eight rows; `inverse` swaps black and white
// (Masking). The unused lower rows get the strip's "white" so nothing there looks like a pattern.
void DrawPatternStrip(forms::PictureBox& strip, bool inverse) {
  strip.Resize(kStripWidth, kStripHeight);
  const HDC dc = strip.hDC();
  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = 0; x < kStripWidth; ++x) {
      bool black = false;
      if (y < kPatternSize) {
        const uint8_t row = kDitherPatterns[x / kPatternSize][y];
        black = ((row >> (7 - x % kPatternSize)) & 1) != 0;
      }
      SetPixel(dc, x, y, black != inverse ? forms::vbBlack : forms::vbWhite);
    }
  }
}

}  // namespace

// ---- WorkSurface -----------------------------------------------------------------------------------

WorkSurface::WorkSurface(HDC like, int width, int height, Kind kind) {
  surface_.Attach(CreateCompatibleDC(like), kind == Kind::Mono ? CreateBitmap(width, height, 1, 1, nullptr)
                                                               : CreateCompatibleBitmap(like, width, height));
}

void DrawKeyMask(const WorkSurface& mask, HDC picture, int width, int height) {
  const COLORREF previous = SetBkColor(picture, GetPixel(picture, 0, 0));
  BitBlt(mask.dc(), 0, 0, width, height, picture, 0, 0, SRCCOPY);
  SetBkColor(picture, previous);
}

// ---- PatternBrush ----------------------------------------------------------------------------------

namespace {
HBRUSH BrushFromPattern(const forms::PictureBox& strip, int k, bool inverted) {
  forms::PictureBox& brush = frmMain().Brush;
  BitBlt(brush.hDC(), 0, 0, kPatternSize, kPatternSize, strip.hDC(), kPatternSize * k, 0,
         inverted ? NOTSRCCOPY : SRCCOPY);
  return CreatePatternBrush(brush.hBitmap());
}
}  // namespace

PatternBrush::PatternBrush(HDC target, const forms::PictureBox& strip, int k, bool inverted)
    : brush_(BrushFromPattern(strip, k, inverted)), selected_(target, brush_.get()) {}

// ---- set-up ----------------------------------------------------------------------------------------

void InitSurfaces() {
  frmMain_t& f = frmMain();
  f.MainPicture.BackColor = forms::vbWhite;
  for (forms::PictureBox* box : {&f.Master, &f.PicChr, &f.PicScroll}) {
    box->BackColor = forms::vbWhite;
    box->AutoSize = true;
  }
  f.PicEndBrush.BackColor = forms::vbWhite;
  f.PicEndMask.BackColor = forms::vbWindowBackground;

  f.Brush.BackColor = forms::vbWhite;
  f.Brush.Resize(kPatternSize, kPatternSize);
  f.Brush.Cls();
  DrawPatternStrip(f.Pattern, false);
  DrawPatternStrip(f.Masking, true);

  // Only the game screen is ever shown; the rest are drawing surfaces.
  for (forms::PictureBox* box : {&f.Master, &f.PicChr, &f.Brush, &f.Pattern, &f.Masking, &f.PicScroll,
                                 &f.PicEndBrush, &f.PicEndMask}) {
    box->SetVisible(false);
  }

  f.tmrGcls.SetEnabled(false);
  f.tmrGcls.SetInterval(40);
  f.tmrGcls.Tick = GclsTimerTick;
}
