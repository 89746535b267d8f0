/*
 * Exercises the 32-bit picture through three kinds of ownership: a bitmap it allocated, a view
 * into another picture's rows, and a deep copy. The tests write through one object and read
 * through another, so shared and separate memory show up as equal or differing pixels. Clipping,
 * null results and moves are checked the same way.
 */
#include "toolkit/core/Picture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "platform/gdi.h"

namespace {

using core::Picture;
using core::Rect;

TEST(Picture, IsThePlatformBitmapThatDeviceContextsDrawOn) {
  Picture p(6, 4);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p.size(), core::Size(6, 4));
  EXPECT_GE(p.stride(), 6 * 4);
  EXPECT_EQ(p.pixel(5, 3), 0u);  // fresh pixels are black
  // What the platform draws into the bitmap is in the picture's rows, top row first.
  platform::UniqueDC dc(CreateCompatibleDC(nullptr));
  platform::SelectGuard select(dc.get(), p.bitmap());
  ASSERT_TRUE(select.ok());
  // The box starts at x 1 and is two wide and one high, so only (1, 0) and (2, 0) change. RGB()
  // keeps red in the low byte, while the picture reads the same colour as 0x112233.
  ASSERT_TRUE(PlatformFillBox(dc.get(), 1, 0, 2, 1, RGB(0x11, 0x22, 0x33)));
  for (const auto& [x, y, want] :
       {std::tuple{1, 0, 0x112233u}, {2, 1, 0x112233u}, {0, 0, 0u}, {3, 0, 0u}, {1, 2, 0u}}) {
    // Only the colour is compared; the top byte may hold anything after platform drawing.
    EXPECT_EQ(p.pixel(x, y) & 0xFFFFFFu, want) << x << "," << y;
  }
}

TEST(Picture, EmptySizesGiveNullPictures) {
  for (const auto& [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 3}, {0, 0}}) {
    const Picture p(w, h);
    EXPECT_TRUE(p.isNull()) << w << "x" << h;
    EXPECT_EQ(p.size(), core::Size()) << w << "x" << h;
  }
  EXPECT_TRUE(Picture::Wrap(nullptr, 3, 3, 12).isNull());
}

TEST(Picture, AViewSharesThePixelsAndACopyOwnsItsOwn) {
  Picture p(8, 8);
  p.fill(0x000000FFu);
  Picture part = p.view(Rect(2, 3, 4, 2));
  ASSERT_EQ(part.size(), core::Size(4, 2));
  EXPECT_EQ(part.bitmap(), nullptr);
  part.setPixel(0, 0, 0x00ABCDEFu);
  EXPECT_EQ(p.pixel(2, 3), 0x00ABCDEFu);     // through the view into the picture
  // In the view's 4 x 2 area only (3, 1) is left of this rectangle, which is (2 + 3, 3 + 1) = (5,
  // 4) in p.
  part.fill(Rect(3, 1, 5, 5), 0x00010203u);  // clipped to the view: only its last pixel
  EXPECT_EQ(p.pixel(5, 4), 0x00010203u);
  EXPECT_EQ(p.pixel(6, 4), 0x000000FFu);
  EXPECT_EQ(p.pixel(5, 5), 0x000000FFu);

  const Picture copied = part;  // a copy of a view is a picture of its own
  EXPECT_TRUE(copied.ownsPixels());
  EXPECT_FALSE(part.ownsPixels());
  part.setPixel(1, 1, 0x00777777u);
  EXPECT_EQ(copied.pixel(1, 1), 0x000000FFu);
  EXPECT_EQ(copied.pixel(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(copied.pixel(3, 1), 0x00010203u);
}

TEST(Picture, PartsAreClippedToThePicture) {
  Picture p(5, 5);
  for (int y = 0; y < 5; ++y) {
    // The value names its own place, since x stays below 10: 23 can only be column 3 of row 2.
    for (int x = 0; x < 5; ++x) p.setPixel(x, y, uint32_t(y * 10 + x));
  }
  struct Case {
    Rect asked;
    Rect got;  // within p
  };
  // A rectangle from -2 with size 4 covers -2 to 1, so 0 and 1 remain; one from 3 with width 10
  // keeps columns 3 and 4.
  for (const Case& c : {Case{{-2, -2, 4, 4}, {0, 0, 2, 2}}, Case{{3, 1, 10, 2}, {3, 1, 2, 2}},
                        Case{{5, 0, 2, 2}, {}}, Case{{1, 1, 0, 3}, {}}}) {
    const Picture view = p.view(c.asked);
    const Picture copy = p.copy(c.asked);
    EXPECT_EQ(view.size(), c.got.size());
    EXPECT_EQ(copy.size(), c.got.size());
    for (int y = 0; y < c.got.height; ++y) {
      for (int x = 0; x < c.got.width; ++x) {
        const uint32_t want = uint32_t((c.got.y + y) * 10 + c.got.x + x);
        EXPECT_EQ(view.pixel(x, y), want);
        EXPECT_EQ(copy.pixel(x, y), want);
      }
    }
  }
}

TEST(Picture, MovingHandsThePixelsOver) {
  Picture p(3, 3);
  p.setPixel(2, 2, 42);
  const uint32_t* bits = p.bits();
  Picture q = std::move(p);
  EXPECT_TRUE(p.isNull());  // NOLINT: a moved-from picture is null
  // The same address shows that the move handed the memory over and copied no pixels.
  EXPECT_EQ(q.bits(), bits);
  EXPECT_EQ(q.pixel(2, 2), 42u);
  Picture r(1, 1);
  r = std::move(q);
  EXPECT_EQ(r.size(), core::Size(3, 3));
  EXPECT_EQ(r.pixel(2, 2), 42u);
}

}  // namespace
