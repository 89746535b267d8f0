// ZOOM, SCROLL, SLID and PUNCH: positions of every frame, frame counts and timing in virtual time.
#include <optional>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "graphics/Surfaces.h"
#include "graphics/tests/GraphicsFixture.h"

namespace gfxtest {
namespace {

// Every pixel tells where it came from: x and y in red and green, their high bits in blue.
Rgb Coord(int x, int y) {
  // Red and green hold the low bytes, blue holds x >> 8 in its high nibble and y >> 8 in its low
  // one, so a colour names one source pixel as long as x and y stay below 4096. Coord(1279, 5) is
  // 0xFF0540.
  return (static_cast<Rgb>(x & 0xFF) << 16) | (static_cast<Rgb>(y & 0xFF) << 8) |
         static_cast<Rgb>(((x >> 8) << 4) | (y >> 8));
}
// Coord yields one of these eight colours only at x = 1056 with y = 48 plus a multiple of 256,
// which lies outside the pictures used here, so leftover screen pixels can't pass for picture
// pixels.
Rgb Old(int x, int y) { return 0x203040u + static_cast<Rgb>((x ^ y) & 7); }

class CameraTest : public GraphicsTest {};

TEST_F(CameraTest, ZoomStretchesTheSavedScreenTwiceThenThriceTowardsItsFixedPoint) {
  struct Row {
    uint8_t kind;
    int x2, y2, x3, y3;  // placement of the twofold and threefold copies on 640x480
  };
  // A copy placed at x2 shows source column (x - x2) / 2 at screen column x, so the column that
  // stays put is -x2, and -x3 / 2 for the threefold copy. Kind 0 gives 320 both times, the centre;
  // the others hold one corner each.
  const std::array<Row, 5> rows = {{
      {0, -320, -240, -640, -480},
      {1, 0, 0, 0, 0},
      {2, -640, 0, -1280, 0},
      {3, -640, -480, -1280, -960},
      {4, 0, -480, 0, -960},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE("ZOOM " + std::to_string(row.kind));
    UseScreen(640, 480, Coord);
    ZoomScreen(row.kind);
    ASSERT_EQ(frames_.size(), 2u);
    EXPECT_EQ(0, Mismatches(
                     frames_[0].screen,
                     [&](int x, int y) { return Coord((x - row.x2) / 2, (y - row.y2) / 2); }, "twofold"));
    // The threefold frame is compared with the original coordinates, so it has to be stretched
    // from the saved screen and not from the twofold frame.
    EXPECT_EQ(0, Mismatches(
                     frames_[1].screen,
                     [&](int x, int y) { return Coord((x - row.x3) / 3, (y - row.y3) / 3); }, "threefold"));
    EXPECT_EQ(0, Mismatches(BackBuffer(), Coord, "saved screen"));
  }
}

TEST_F(CameraTest, ZoomBeyondFourOnlySavesTheScreen) {
  for (const uint8_t kind : {5, 255}) {
    SCOPED_TRACE(kind);
    UseScreen(64, 48, Coord);
    // The back buffer starts with different pixels, so finding Coord there afterwards proves that
    // ZoomScreen saved the screen even though it drew nothing.
    Paint(Player().hBackDC, 64, 48, Old);
    ZoomScreen(kind);
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(0, Mismatches(ScreenImage(), Coord));
    EXPECT_EQ(0, Mismatches(BackBuffer(), Coord, "saved screen"));
  }
}

TEST_F(CameraTest, ScrollPansFourPixelsPerEightyMillisecondFrameToTheEdge) {
  struct Row {
    uint8_t kind;
    int masterWidth, masterHeight;
    int firstOffset, step, frames;  // source offset of each frame along the pan
  };
  // The screen is 640x8; kinds 0 and 1 move along x, 2 and 3 along y.
  const std::array<Row, 5> rows = {{
      {0, 1280, 8, 0, 4, 161},
      {1, 1280, 8, 640, -4, 161},
      {2, 640, 8, 0, 4, 1},     // as tall as the screen: one frame
      {3, 640, 20, 12, -4, 4},  // from the bottom edge up
      {2, 640, 22, 0, 4, 5},    // the last frame overshoots the edge by 2 rows
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE("SCROLL " + std::to_string(row.kind) + " over " + std::to_string(row.masterHeight) +
                 " rows");
    UseScreen(640, 8, Old);
    AddPicture("pan.bmp", row.masterWidth, row.masterHeight, Coord);
    const DWORD start = timeGetTime();
    ScrollCommand(row.kind, "pan", true);
    ASSERT_EQ(static_cast<int>(frames_.size()), row.frames);
    for (int j = 0; j < row.frames; ++j) {
      const int offset = row.firstOffset + row.step * j;
      const bool alongX = row.kind <= 1;
      const QImage& frame = frames_[j].screen;
      int bad = 0;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 640; ++x) {
          const int sx = alongX ? x + offset : x;
          const int sy = alongX ? y : y + offset;
          // Pixels whose source lies beyond Master are left out of the comparison; this matters
          // only for the row that overshoots.
          if (sx < row.masterWidth && sy < row.masterHeight && At(frame, x, y) != Coord(sx, sy)) ++bad;
        }
      }
      EXPECT_EQ(bad, 0) << "frame " << j << " at offset " << offset;
      EXPECT_EQ(frames_[j].at - start, 80u * j);
    }
    // The last frame is followed by a full 80 ms wait as well, so the total is one wait per frame.
    EXPECT_EQ(timeGetTime() - start, 80u * row.frames);
    EXPECT_FALSE(Player().blnScrolling);
    // The position counts upwards for the backward kinds too and ends one step past the last frame
    // drawn: 161 frames leave 644.
    EXPECT_EQ(Player().lngScrollPos, 4 * row.frames);
  }
  // SCROLL 0 over 1280 ended on the right half exactly (checked above as its last frame at 640).
}

TEST_F(CameraTest, ScrollStartedFromTheEventsOfARunningPanGoesOnFromItsOffset) {
  struct Row {
    uint8_t outerKind;
    bool outerDrawsExtraFrame;
  };
  // Kind 9 draws no frames of its own, yet its position still advances and events are still
  // handled, so the inner pan starts above 0 there too.
  for (const Row row : {Row{0, true}, Row{9, false}}) {
    SCOPED_TRACE("outer SCROLL " + std::to_string(row.outerKind));
    UseScreen(640, 8, Old);
    AddPicture("pan.bmp", 1280, 8, Coord);
    f().Master.LoadPicture(content_.filePath("pan.bmp"));
    std::optional<int32_t> innerStart;
    forms::Timer demo(u"tmrTest", 1000);
    demo.Tick = [&] {
      // Switched off before the inner pan starts, because that pan handles events as well and
      // would otherwise run this handler again.
      demo.SetEnabled(false);
      innerStart = Player().lngScrollPos;
      ScrollCommand(0, core::String(), false);
    };
    demo.SetEnabled(true);
    ScrollCommand(row.outerKind, core::String(), false);
    ASSERT_TRUE(innerStart.has_value());
    EXPECT_GT(*innerStart, 0);
    // The inner pan draws from where the outer one stood to the edge at 640; then the outer loop
    // runs once more and, panning itself, draws offset 644.
    const int inner = (640 - *innerStart) / 4 + 1;
    // Frame i of the outer pan is at offset 4i, so a start of 52 would mean 13 outer frames, then
    // (640 - 52) / 4 + 1 = 148 inner ones.
    const int outerBefore = row.outerKind == 0 ? *innerStart / 4 : 0;
    ASSERT_EQ(static_cast<int>(frames_.size()), outerBefore + inner + (row.outerDrawsExtraFrame ? 1 : 0));
    EXPECT_EQ(At(frames_[outerBefore].screen, 0, 0), Coord(*innerStart, 0));
    EXPECT_EQ(At(frames_[outerBefore + inner - 1].screen, 0, 0), Coord(640, 0));
    EXPECT_FALSE(Player().blnScrolling);
    if (row.outerDrawsExtraFrame) {
      // 636 columns from 644 on, the last four left from the frame at 640.
      EXPECT_EQ(0, Mismatches(ScreenImage(),
                              [](int x, int y) { return x < 636 ? Coord(644 + x, y) : Coord(640 + x, y); }));
    }
  }
}

TEST_F(CameraTest, SlideBringsThePictureInFortyPixelsPerFrame) {
  struct Row {
    int16_t kind;
    int masterHeight;
    int frames;
    bool eventsHandled;
  };
  const std::array<Row, 5> rows = {{
      {0, 480, 13, true},
      {1, 480, 13, true},
      {2, 480, 17, false},
      {3, 480, 17, true},
      {0, 470, 12, true},  // 470 is no multiple of 40: the last 30 rows never come in
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE("SLID " + std::to_string(row.kind) + " of a 640x" + std::to_string(row.masterHeight) +
                 " picture");
    UseScreen(640, 480, Old);
    AddPicture("slide.bmp", 640, row.masterHeight, Coord);
    const int mh = row.masterHeight;
    int ticks = 0;
    forms::Timer other(u"tmrTest", 1);
    other.Tick = [&] { ++ticks; };
    other.SetEnabled(true);
    // Moving the clock 1 ms per frame makes the other timer due during the slide, so its ticks
    // show whether the slide handles events.
    onFrame_ = [](const Frame&) { PlatformAdvanceClock(1); };
    SlideInPicture("slide", row.kind);
    other.SetEnabled(false);
    ASSERT_EQ(static_cast<int>(frames_.size()), row.frames);
    for (int j = 0; j < row.frames; ++j) {
      // Frame 0 has d = 0 and still shows the untouched old screen, hence 480 / 40 + 1 = 13
      // frames.
      const int d = 40 * j;
      SCOPED_TRACE("d " + std::to_string(d));
      EXPECT_EQ(0, Mismatches(frames_[j].screen, [&](int x, int y) {
                  switch (row.kind) {
                    case 0:
                      // The picture enters from the top with its lower edge first: at d = 40
                      // screen row 0 shows picture row 440.
                      return y < d ? Coord(x, mh - d + y) : Old(x, y);
                    case 1:
                      return y >= mh - d && y < mh ? Coord(x, y - (mh - d)) : Old(x, y);
                    case 2:
                      return x < d ? Coord(640 - d + x, y) : Old(x, y);
                    default:
                      return x >= 640 - d ? Coord(x - (640 - d), y) : Old(x, y);
                  }
                }));
    }
    // Kind 2 must run to its end without a single tick, while the other kinds let timers in.
    EXPECT_EQ(ticks > 0, row.eventsHandled) << ticks << " ticks";
  }
}

TEST_F(CameraTest, SlideOfAnotherKindLoadsThePictureAndDrawsNothing) {
  for (const int16_t kind : {4, -1, 300}) {
    SCOPED_TRACE(kind);
    UseScreen(64, 48, Old);
    AddPicture("slide.bmp", 32, 24, Coord);
    SlideInPicture("slide", kind);
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(0, Mismatches(ScreenImage(), Old));
    EXPECT_EQ(0, Mismatches(coreqt::ToQImage(f().Master.ImageView()), Coord, "Master"));
  }
}

TEST_F(CameraTest, PunchShakesAroundItsPlaceAndReturnsThere) {
  for (const QPoint place : {QPoint(0, 0), QPoint(100, 60)}) {
    SCOPED_TRACE(place.x());
    UseScreen(64, 48, Old);
    f().MainPicture.Move(place.x(), place.y());
    // The second round would start from the wrong place if the first left any offset behind.
    for (int round = 0; round < 2; ++round) {
      frames_.clear();
      const DWORD start = timeGetTime();
      PunchScreen();
      const std::array<QPoint, 6> moves = {QPoint(-20, 0), QPoint(20, 0), QPoint(0, 0),
                                           QPoint(0, -20), QPoint(0, 20), QPoint(0, 0)};
      // Moves 2 and 3 share time 100: the shake goes from the centre into the vertical part
      // without a wait, and no wait follows the last move.
      const std::array<DWORD, 6> times = {0, 50, 100, 100, 150, 200};
      ASSERT_EQ(frames_.size(), moves.size());
      for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(QPoint(frames_[i].left, frames_[i].top), place + moves[i]) << "move " << i;
        EXPECT_EQ(frames_[i].at - start, times[i]) << "move " << i;
      }
      EXPECT_EQ(QPoint(f().MainPicture.Left, f().MainPicture.Top), place);
      EXPECT_EQ(timeGetTime() - start, 200u);
    }
    EXPECT_EQ(0, Mismatches(ScreenImage(), Old));
  }
}

}  // namespace
}  // namespace gfxtest
