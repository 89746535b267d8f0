// Shared set-up of the graphics tests: a fresh main window with its surfaces, a back buffer the size
// of the screen, a temporary content directory for generated pictures, and every presented frame
// of MainPicture recorded with the virtual time it was shown at.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/testing/TestMain.h"
#include "toolkit/frmMain.h"
#include "platform/win.h"

namespace gfxtest {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;
using PixelFn = std::function<Rgb(int x, int y)>;

// The 16 dither patterns as the artwork defines them: eight rows each, bit 7 the leftmost pixel, a
// set bit black.
inline constexpr std::array<std::array<uint8_t, 8>, 16> kPatternRows = {{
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

// True where pattern k is black at (x, y) of a tiling that starts at (0, 0).
inline bool PatternBlack(int k, int x, int y) {
  const int u = ((x % 8) + 8) % 8;
  const int v = ((y % 8) + 8) % 8;
  return ((kPatternRows[k][v] >> (7 - u)) & 1) != 0;
}

// Writes a 24-bit bottom-up .bmp of the given pixels.
void WriteBmp(const QString& path, int width, int height, const PixelFn& pixel);

// The pixel of an image as 0xRRGGBB.
inline Rgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
// Number of pixels of the image that differ from `expected`; the first few are printed.
int Mismatches(const QImage& image, const PixelFn& expected, const char* what = "");
// Fills a surface through its DC.
void Paint(HDC dc, int width, int height, const PixelFn& pixel);
// A copy of a DC's w x h image (read with GetPixel, so it goes through the platform).
QImage Grab(HDC dc, int width, int height);

struct Frame {
  QImage screen;  // MainPicture's image when it was presented
  DWORD at;       // virtual time
  int left, top;  // MainPicture's place
};

class GraphicsTest : public tiru_testing::MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sizes MainPicture (and the back buffer with it) and paints it.
  void UseScreen(int width, int height, const PixelFn& pixel);
  // Writes a picture into the content directory (name with extension).
  void AddPicture(const QString& name, int width, int height, const PixelFn& pixel);

  QImage ScreenImage() { return coreqt::ToQImage(frmMain().MainPicture.ImageView()).copy(); }
  QImage BackBuffer();

  QTemporaryDir content_;
  std::vector<Frame> frames_;
  // Called for every presented frame after it is recorded (clock moves, throws...).
  std::function<void(const Frame&)> onFrame_;
  bool recordFrames_ = true;
  HBITMAP ownBackBitmap_ = nullptr;
  HGDIOBJ oldBackBitmap_ = nullptr;
};

}  // namespace gfxtest
