/*
 * Checks how an integer rectangle derives its edges, clips and moves, and how a colour packs its
 * channels into one number, partly at compile time through static_assert.
 */
#include "toolkit/core/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, RectanglesNameTheirLastPixel) {
  constexpr core::Rect r(10, 20, 30, 40);
  // The last pixel is start plus size minus one: 10 + 30 - 1 = 39.
  static_assert(r.right() == 39 && r.bottom() == 59);
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_TRUE(r.contains({39, 59}));
  EXPECT_FALSE(r.contains({40, 59}));
  EXPECT_FALSE(core::Rect(0, 0, 0, 5).contains({0, 0}));
  EXPECT_EQ(r.intersected({30, 50, 100, 100}), core::Rect(30, 50, 10, 10));
  EXPECT_TRUE(r.intersected({40, 20, 5, 5}).isEmpty());  // touching is not overlapping
  EXPECT_FALSE(r.intersects({40, 20, 5, 5}));
  EXPECT_EQ(r.translated(-10, 5), core::Rect(0, 25, 30, 40));
}

TEST(Geometry, ColoursAreBitmapPixels) {
  constexpr core::Color c(255, 128, 1);
  static_assert(c.rgb == 0xFF8001);
  EXPECT_EQ(c.red(), 255);
  EXPECT_EQ(c.green(), 128);
  EXPECT_EQ(c.blue(), 1);
  EXPECT_EQ(core::Color(0xAB123456u).rgb, 0x123456u);  // no alpha
}

}  // namespace
