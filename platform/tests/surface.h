// Small work surfaces for the platform tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include "platform/gdi.h"

namespace testing_platform {

// Gives platform tests small bitmaps to draw on and a fixture that checks for leaks. A Surface
// builds a bitmap of the requested Kind, selects it into its own memory DC, and then reads and
// writes pixels through that DC. PlatformTest records the layer's live counts before each test and
// compares them afterwards, so a Surface must be destroyed before TearDown runs, as a local in the
// test body is.
enum class Kind { Colour, Mono, Dib24 };

inline const char* KindName(Kind k) {
  switch (k) {
    case Kind::Colour:
      return "colour";
    case Kind::Mono:
      return "mono";
    case Kind::Dib24:
      return "dib24";
  }
  return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Kind.
inline void PrintTo(Kind k, std::ostream* os) { *os << KindName(k); }

// A memory DC with a fresh bitmap of the given kind selected.
struct Surface {
  platform::MemorySurface s;
  // Set only for Dib24; stays null for the other kinds.
  void* dibBits = nullptr;
  int w = 0, h = 0;

  Surface(Kind kind, int width, int height) : w(width), h(height) {
    HBITMAP bmp = nullptr;
    switch (kind) {
      case Kind::Colour:
        bmp = CreateCompatibleBitmap(nullptr, width, height);
        break;
      case Kind::Mono:
        bmp = CreateBitmap(width, height, 1, 1, nullptr);
        break;
      case Kind::Dib24: {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes the DIB bottom-up, so dibBits starts at the bottom row. Rows are
        // padded to four bytes: width 3 takes 9 bytes, stored as 12.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &dibBits, nullptr, 0);
        break;
      }
    }
    // A failure here is recorded but does not stop the test.
    EXPECT_TRUE(s.Attach(CreateCompatibleDC(nullptr), bmp));
  }
  HDC dc() const { return s.hdc(); }
  COLORREF at(int x, int y) const { return GetPixel(dc(), x, y); }
  void set(int x, int y, COLORREF c) const { SetPixel(dc(), x, y, c); }
  void fill(const std::function<COLORREF(int, int)>& f) const {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) set(x, y, f(x, y));
  }
  PlatformBitmapInfo info() const {
    PlatformBitmapInfo i{};
    PlatformGetBitmapInfo(PlatformGetSelectedBitmap(dc()), &i);
    return i;
  }
};

// Colours that differ in every channel, so a pixel read back names its own position.
inline COLORREF CoordColour(int x, int y) { return RGB(x * 7 + 1, y * 11 + 2, (x + y) * 3 + 5); }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = 0;

// Every test leaves the layer as it found it.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A derived fixture that overrides SetUp must call this one, or TearDown compares against
    // zeros.
    objects_ = PlatformLiveObjectCount();
    dcs_ = PlatformLiveDCCount();
    blocks_ = PlatformLiveGlobalBlockCount();
  }
  void TearDown() override {
    // Done here because a failed ASSERT leaves the test body early, and these settings would
    // otherwise reach the next test.
    PlatformUseRopFastPaths(TRUE);
    PlatformFailAllocationAfter(0);
    EXPECT_EQ(PlatformLiveObjectCount(), objects_);
    EXPECT_EQ(PlatformLiveDCCount(), dcs_);
    EXPECT_EQ(PlatformLiveGlobalBlockCount(), blocks_);
  }

 private:
  int objects_ = 0, dcs_ = 0, blocks_ = 0;
};

}  // namespace testing_platform
