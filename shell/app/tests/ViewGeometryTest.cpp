// Where the game screen stands in the view, and the one mapping between view points and game
// pixels, in a window and full screen.
#include <QImage>

#include "toolkit/testing/TestMain.h"
#include "shell/app/MainWindow.h"

namespace {

// Checks the arithmetic that places a 640x480 game picture in a view, and the pixel copying that
// enlarges it. ComputeViewGeometry turns a view size, a device pixel ratio and the scaling options
// into a ViewGeometry, which ViewToGamePixel and GamePixelToView then use to go between view
// points and game pixels. ScaleWhole and ScaleNearest are tested apart from it, on tiny images
// whose colours tell their pixels apart. The tests share no state, and the geometry ones run
// through tables of worked cases.
TEST(ViewGeometry, PlacesTheGameScreen) {
  struct Case {
    const char* what;
    bool full;
    QSizeF view;
    double dpr;
    int windowScale;
    bool fill;
    QRectF game;
    double scale;
  };
  // Sizes are in view units, so the pixel ratio enters twice: 1280x720 at ratio 2 has 2560x1440
  // device pixels, 3 is the largest whole factor that fits, and 3 / 2 gives scale 1.5, a 960x720
  // game and (1280 - 960) / 2 = 160 on the left.
  const Case cases[] = {
      {"window", false, {}, 1.0, 1, false, {0, 0, 640, 480}, 1},
      {"window 3x", false, {}, 1.0, 3, false, {0, 0, 1920, 1440}, 3},
      {"window on a 2x screen: Qt doubles it", false, {}, 2.0, 1, false, {0, 0, 640, 480}, 1},
      {"1920x1080: 2x, centred", true, {1920, 1080}, 1.0, 1, false, {320, 60, 1280, 960}, 2},
      {"1024x768: 1x, centred", true, {1024, 768}, 1.0, 1, false, {192, 144, 640, 480}, 1},
      {"2560x1440: 3x fills the height", true, {2560, 1440}, 1.0, 1, false, {320, 0, 1920, 1440}, 3},
      {"1280x720 at ratio 2: 3 device pixels each",
       true,
       {1280, 720},
       2.0,
       1,
       false,
       {160, 0, 960, 720},
       1.5},
      {"1920x1080 filling the height", true, {1920, 1080}, 1.0, 1, true, {240, 0, 1440, 1080}, 2.25},
      {"a screen smaller than the game", true, {600, 400}, 1.0, 1, false, {33, 0, 533.333, 400}, 400.0 / 480},
  };
  for (const Case& c : cases) {
    // The window cases pass an empty view, so their size comes from windowScale alone: 3 gives
    // 1920x1440 at the origin.
    const ViewGeometry g = ComputeViewGeometry(c.full, c.view, c.dpr, c.windowScale, c.fill, false);
    EXPECT_NEAR(g.scale, c.scale, 1e-9) << c.what;
    // The looser tolerance allows for widths written as 533.333. It doesn't hide the left edge of
    // the 600x400 case: half the rest is 33.33, yet 33 is expected, so the edge must land on a
    // whole pixel.
    EXPECT_NEAR(g.game.left(), c.game.left(), 1e-3) << c.what;
    EXPECT_NEAR(g.game.top(), c.game.top(), 1e-3) << c.what;
    EXPECT_NEAR(g.game.width(), c.game.width(), 1e-3) << c.what;
    EXPECT_NEAR(g.game.height(), c.game.height(), 1e-3) << c.what;
  }
}

TEST(ViewGeometry, MapsPointsBothWaysInFullScreen) {
  struct Case {
    QSizeF screen;
    QPointF view;
    QPoint pixel;
  };
  const Case cases[] = {
      // 1920x1080: game at (320, 60), 2 screen pixels per game pixel.
      {{1920, 1080}, {320, 60}, {0, 0}},
      {{1920, 1080}, {321.9, 61.9}, {0, 0}},
      {{1920, 1080}, {322, 62}, {1, 1}},
      {{1920, 1080}, {1599, 1019}, {639, 479}},
      {{1920, 1080}, {319, 60}, {-1, 0}},  // the margin left of the game
      {{1920, 1080}, {1600, 1020}, {640, 480}},
      {{1920, 1080}, {100, 0}, {-110, -30}},
      // 1024x768: game at (192, 144), 1:1.
      {{1024, 768}, {192, 144}, {0, 0}},
      {{1024, 768}, {500, 300}, {308, 156}},
      {{1024, 768}, {191, 143}, {-1, -1}},
  };
  for (const Case& c : cases) {
    const ViewGeometry g = ComputeViewGeometry(true, c.screen, 1.0, 1, false, false);
    // The division has to round down, not towards zero: view x 319 gives (319 - 320) / 2 = -0.5,
    // which must become -1. Truncation would make it 0 and count the margin as the game's first
    // column.
    EXPECT_EQ(ViewToGamePixel(g, c.view), c.pixel) << c.view.x() << "," << c.view.y();
  }
  // A game pixel goes to the middle of its screen pixels, and comes back as itself.
  for (const QSizeF screen : {QSizeF(1920, 1080), QSizeF(1024, 768), QSizeF(1280, 720)}) {
    // Filling gives fractional factors such as 2.25 for 1920x1080, where a round trip could slip
    // to a neighbouring pixel.
    const ViewGeometry g = ComputeViewGeometry(true, screen, 1.0, 1, true, false);
    for (const QPoint p : {QPoint(0, 0), QPoint(639, 479), QPoint(123, 45)})
      EXPECT_EQ(ViewToGamePixel(g, GamePixelToView(g, p)), p) << screen.width();
  }
  const ViewGeometry two = ComputeViewGeometry(true, {1920, 1080}, 1.0, 1, false, false);
  // (10 + 0.5) * 2 + 320 = 341 and (20 + 0.5) * 2 + 60 = 101.
  EXPECT_EQ(GamePixelToView(two, {10, 20}), QPointF(341, 101));
}

TEST(ViewGeometry, AResizedWindowKeepsTheShapeAndMapsPointsBothWays) {
  struct Case {
    const char* what;
    QSizeF view;
    int windowScale;
    bool smooth;
    QRectF game;  // worked out by hand: the factor that fits, the rest split on both sides
  };
  // Without smoothing the factor is the largest whole one that fits: 1400x1000 allows 2.08, so 2
  // is used and the rest, 120 by 40, leaves margins of 60 and 20. The window scale doesn't hold a
  // smaller window to its factor: 700x500 at scale 2 drops to 1x.
  const Case cases[] = {
      {"at its size: as before", {640, 480}, 1, false, {0, 0, 640, 480}},
      {"at the window scale's size", {1280, 960}, 2, false, {0, 0, 1280, 960}},
      {"a little larger: 1x, centred", {800, 600}, 1, false, {80, 60, 640, 480}},
      {"twice and a bit: 2x", {1400, 1000}, 1, false, {60, 20, 1280, 960}},
      {"tall and narrow", {1000, 2000}, 1, false, {180, 760, 640, 480}},
      {"wide and low", {2000, 500}, 1, false, {680, 10, 640, 480}},
      {"window scale 2, made smaller", {700, 500}, 2, false, {30, 10, 640, 480}},
      {"smooth: any factor", {1000, 750}, 1, true, {0, 0, 1000, 750}},
      {"smooth, wider than 4:3", {1400, 1000}, 1, true, {33, 0, 1333.333, 1000}},
  };
  for (const Case& c : cases) {
    const ViewGeometry g = ComputeViewGeometry(false, c.view, 1.0, c.windowScale, false, c.smooth);
    EXPECT_NEAR(g.game.left(), c.game.left(), 1e-3) << c.what;
    EXPECT_NEAR(g.game.top(), c.game.top(), 1e-3) << c.what;
    EXPECT_NEAR(g.game.width(), c.game.width(), 1e-3) << c.what;
    EXPECT_NEAR(g.game.height(), c.game.height(), 1e-3) << c.what;
    // Width to height must stay 4:3, tested by cross-multiplying so that no division blurs the
    // result.
    EXPECT_NEAR(g.game.width() * 3, g.game.height() * 4, 1e-6) << c.what;
    // Every game pixel comes back as itself; the game screen's corners are its corner pixels and
    // the black beside it lies outside the game screen.
    for (const QPoint p : {QPoint(0, 0), QPoint(639, 479), QPoint(123, 45), QPoint(320, 240), QPoint(639, 0)})
      EXPECT_EQ(ViewToGamePixel(g, GamePixelToView(g, p)), p) << c.what;
    EXPECT_EQ(ViewToGamePixel(g, g.game.topLeft()), QPoint(0, 0)) << c.what;
    // The bottom right of a QRectF is left + width and top + height, already one past the last
    // pixel, hence the small step back inside.
    EXPECT_EQ(ViewToGamePixel(g, g.game.bottomRight() - QPointF(0.01, 0.01)), QPoint(639, 479)) << c.what;
    // Only cases with a margin can be probed outside the game. One unit is enough at any factor,
    // since even a small negative fraction rounds down to -1.
    if (g.game.left() >= 1) EXPECT_LT(ViewToGamePixel(g, {g.game.left() - 1, g.game.center().y()}).x(), 0);
    if (g.game.top() >= 1) EXPECT_LT(ViewToGamePixel(g, {g.game.center().x(), g.game.top() - 1}).y(), 0);
  }
}

TEST(ViewGeometry, WholeFactorScalingRepeatsEachPixel) {
  // Red carries the column and green the row, so a wrongly sampled pixel shows. Blue stays 7, so
  // no frame pixel can equal the magenta that marks untouched output.
  QImage frame(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) frame.setPixel(x, y, qRgb(x * 60, y * 100, 7));
  for (int k : {1, 2, 3, 5}) {
    QImage out(4 * k, 3 * k, QImage::Format_RGB32);
    out.fill(Qt::magenta);
    // The part is given in game pixels, not output pixels: with k = 2 it covers output columns and
    // rows 2 to 5.
    ScaleWhole(frame, QRect(1, 1, 2, 2), k, out);  // only this part
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) {
        // QRect(1, 1, 2, 2) spans pixels 1 and 2 both ways; x / k is the game pixel that an output
        // column belongs to.
        const bool inside = x / k >= 1 && x / k <= 2 && y / k >= 1 && y / k <= 2;
        const QRgb want = inside ? frame.pixel(x / k, y / k) : QColor(Qt::magenta).rgb();
        ASSERT_EQ(out.pixel(x, y), want) << "k " << k << " at " << x << "," << y;
      }
    }
  }
}

TEST(ViewGeometry, FractionalScalingSamplesThePixelUnderEachCentre) {
  QImage frame(4, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) frame.setPixel(x, y, qRgb(x * 60, y * 100, 7));
  // 2.25 device pixels per game pixel: column x shows pixel floor((x + 0.5) / 2.25), so columns
  // 0-1 pixel 0, 2-3 pixel 1, 4-6 pixel 2 (4.5 / 2.25 is exactly 2), 7-8 pixel 3.
  QImage out(9, 4, QImage::Format_RGB32);
  out.fill(Qt::magenta);
  ScaleNearest(frame, out.rect(), 2.25, out);
  const int want[9] = {0, 0, 1, 1, 2, 2, 2, 3, 3};
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(out.pixel(x, 0), frame.pixel(want[x], 0)) << x;
    // Rows follow the same rule as columns: (3 + 0.5) / 2.25 = 1.56, so output row 3 shows frame
    // row 1.
    EXPECT_EQ(out.pixel(x, 3), frame.pixel(want[x], 1)) << x;
  }
  // Only the part asked for changes.
  out.fill(Qt::magenta);
  // Unlike ScaleWhole, the part here is in output pixels: columns 3 and 4 of row 1.
  ScaleNearest(frame, QRect(3, 1, 2, 1), 2.25, out);
  EXPECT_EQ(out.pixel(2, 1), QColor(Qt::magenta).rgb());
  // Sampling still counts from the image's origin, not the part's corner: 3.5 / 2.25 gives column
  // 1 and 1.5 / 2.25 gives row 0.
  EXPECT_EQ(out.pixel(3, 1), frame.pixel(1, 0));
  EXPECT_EQ(out.pixel(3, 2), QColor(Qt::magenta).rgb());
}

}  // namespace
