// The dither strips, and the character compositing of GRP, CHR, CCHR and CHRGCLS, checked pixel by
// pixel on a 16x16 screen against what the pattern table says each step must show.
#include <set>
#include <utility>

#include "engine/operations.h"
#include "graphics/Surfaces.h"
#include "graphics/tests/GraphicsFixture.h"

namespace gfxtest {
namespace {

constexpr Rgb kKey = 0x00FF00;
constexpr std::array<int, 6> kSteps = {0, 3, 6, 9, 12, 15};

// Screen, clean background and two figures with colours that never coincide.
Rgb Screen16(int x, int y) { return 0x080000u * (1 + x) + 0x1000u * (2 + y) + 0xC0u; }
Rgb Background16(int x, int y) {
  if (x == 9 && y == 9) return Background16(0, 0);  // the key colour of Master also inside it
  return 0x300000u + 0x40000u * x + 0x5000u + 0x400u * y + 0x90u;
}
// The key colour is the top-left pixel; it also stands inside the figure, where it is transparent too.
const std::set<std::pair<int, int>> kHoles = {{0, 0}, {3, 3}, {6, 1}, {1, 2}};
Rgb Figure(int u, int v) {
  return kHoles.count({u, v}) != 0 ? kKey : 0x800000u + 0x10000u * u + 0x4000u + 0x100u * v + 0x11u;
}
bool FigureOpaque(int u, int v) { return u >= 0 && u < 8 && v >= 0 && v < 8 && kHoles.count({u, v}) == 0; }
// A second figure keyed on white, opaque everywhere else.
Rgb Figure2(int u, int v) {
  return (u == 0 && v == 0) || (u == 7 && v == 7) ? 0xFFFFFF : 0x2000E0u + 0x100u * (u + 8 * v);
}
bool Figure2Opaque(int u, int v) { return u >= 0 && u < 8 && v >= 0 && v < 8 && Figure2(u, v) != 0xFFFFFF; }

class CompositingTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    AddPicture("fig.bmp", 8, 8, Figure);
    AddPicture("fig2.bmp", 8, 8, Figure2);
    AddPicture("bg.bmp", 16, 16, Background16);
    UseScreen(16, 16, Screen16);
  }
};

TEST_F(CompositingTest, PatternStripsHoldTheNestedPatternsAndTheirInverse) {
  const QImage pattern = coreqt::ToQImage(f().Pattern.ImageView());
  const QImage masking = coreqt::ToQImage(f().Masking.ImageView());
  ASSERT_EQ(pattern.size(), QSize(128, 16));
  ASSERT_EQ(masking.size(), QSize(128, 16));
  for (int k = 0; k < 16; ++k) {
    int black = 0;
    for (int v = 0; v < 8; ++v) {
      for (int u = 0; u < 8; ++u) {
        const Rgb p = At(pattern, 8 * k + u, v);
        const Rgb m = At(masking, 8 * k + u, v);
        ASSERT_EQ(p, PatternBlack(k, u, v) ? 0x000000u : 0xFFFFFFu) << "k " << k << " at " << u << "," << v;
        ASSERT_EQ(m, p ^ 0xFFFFFFu) << "k " << k << " at " << u << "," << v;
        if (p == 0) ++black;
        // Each pattern keeps every black pixel of the one before it.
        if (k > 0 && PatternBlack(k - 1, u, v)) {
          EXPECT_TRUE(PatternBlack(k, u, v)) << k << " " << u << "," << v;
        }
      }
    }
    EXPECT_EQ(black, 4 * (k + 1)) << "pattern " << k;
  }
}

TEST_F(CompositingTest, SurfacesGetTheirSizesBackColoursAndSizing) {
  struct Row {
    const forms::PictureBox* box;
    bool autoSize;
    COLORREF back;
  };
  const std::array<Row, 8> rows = {{
      {&f().MainPicture, false, forms::vbWhite},
      {&f().Master, true, forms::vbWhite},
      {&f().PicChr, true, forms::vbWhite},
      {&f().PicScroll, true, forms::vbWhite},
      {&f().Brush, false, forms::vbWhite},
      {&f().PicEndBrush, false, forms::vbWhite},
      {&f().PicEndMask, false, forms::vbWindowBackground},
      {&f().Pattern, false, f().Pattern.BackColor},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.box->Name.toUtf8());
    EXPECT_EQ(row.box->AutoSize, row.autoSize);
    EXPECT_EQ(row.box->BackColor, row.back);
  }
  EXPECT_EQ(f().Brush.Width(), 8);
  EXPECT_EQ(f().Brush.Height(), 8);
  EXPECT_EQ(f().tmrGcls.Interval(), 40);
  EXPECT_FALSE(f().tmrGcls.Enabled());
  EXPECT_TRUE(static_cast<bool>(f().tmrGcls.Tick));
}

TEST_F(CompositingTest, FadeInShowsFourMoreOfEverySixtyFourFigurePixelsPerPatternStep) {
  f().PicText.SetVisible(true);
  f().PicName.SetVisible(true);
  const DWORD start = timeGetTime();
  ChrCommand("fig", 5, 3);
  EXPECT_FALSE(f().PicText.Visible());
  EXPECT_FALSE(f().PicName.Visible());
  ASSERT_EQ(frames_.size(), 6u);
  for (size_t j = 0; j < kSteps.size(); ++j) {
    const int k = kSteps[j];
    SCOPED_TRACE("step " + std::to_string(j));
    // The brush tiles from the figure's own corner, so the shown pixels follow the figure.
    EXPECT_EQ(0, Mismatches(frames_[j].screen, [k](int x, int y) {
                const int u = x - 5, v = y - 3;
                return FigureOpaque(u, v) && PatternBlack(k, u, v) ? Figure(u, v) : Screen16(x, y);
              }));
    EXPECT_EQ(frames_[j].at - start, 30 * j);
  }
  EXPECT_EQ(timeGetTime() - start, 180u);
}

TEST_F(CompositingTest, FadedFiguresPileUpAndAreCutAtTheScreenEdges) {
  ChrCommand("fig2", 0, 0);
  ChrCommand("fig", 12, 12);  // only its top-left 4x4 lies on the screen
  EXPECT_EQ(0, Mismatches(ScreenImage(), [](int x, int y) {
              if (FigureOpaque(x - 12, y - 12)) return Figure(x - 12, y - 12);
              if (Figure2Opaque(x, y)) return Figure2(x, y);
              return Screen16(x, y);
            }));
}

TEST_F(CompositingTest, DissolveReplacesTheRectangleWithBackgroundAndFigureThroughBothTilings) {
  GrpCommand("bg");
  ChrCommand("fig2", 2, 2);
  const PixelFn before = [](int x, int y) {
    return Figure2Opaque(x - 2, y - 2) ? Figure2(x - 2, y - 2) : Background16(x, y);
  };
  ASSERT_EQ(0, Mismatches(ScreenImage(), before, "after CHR"));
  frames_.clear();

  const int x0 = 4, y0 = 2;  // not multiples of 8: the two tilings differ
  const auto patch = [&](int x, int y) {
    const int u = x - x0, v = y - y0;
    return FigureOpaque(u, v) ? Figure(u, v) : Background16(x, y);
  };
  const auto inRect = [&](int x, int y) { return x >= x0 && x < x0 + 8 && y >= y0 && y < y0 + 8; };
  // Per pixel: the screen keeps its old value where the screen-tiled pattern is white, and takes the
  // finished patch where the patch-tiled pattern is black; the two are ORed.
  std::array<std::array<Rgb, 16>, 16> expect{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) expect[y][x] = before(x, y);

  const DWORD start = timeGetTime();
  CchrCommand("fig", x0, y0);
  ASSERT_EQ(frames_.size(), 6u);
  for (size_t j = 0; j < kSteps.size(); ++j) {
    const int k = kSteps[j];
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (!inRect(x, y)) continue;
        const Rgb old = PatternBlack(k, x, y) ? 0 : expect[y][x];
        const Rgb add = PatternBlack(k, x - x0, y - y0) ? patch(x, y) : 0;
        expect[y][x] = old | add;
      }
    }
    SCOPED_TRACE("step " + std::to_string(j));
    EXPECT_EQ(0, Mismatches(frames_[j].screen, [&](int x, int y) { return expect[y][x]; }));
    EXPECT_EQ(frames_[j].at - start, 40 * j);
  }
  // The last pattern is solid: exactly the patch inside, the earlier figure's rest outside.
  EXPECT_EQ(
      0, Mismatches(ScreenImage(), [&](int x, int y) { return inRect(x, y) ? patch(x, y) : before(x, y); }));
}

TEST_F(CompositingTest, ChrGclsDissolvesEveryFigureAwayBackToMaster) {
  GrpCommand("bg");
  ChrCommand("fig", 1, 1);
  CchrCommand("fig2", 7, 6);
  f().PicText.SetVisible(true);
  f().PicName.SetVisible(true);
  frames_.clear();
  const DWORD start = timeGetTime();
  ChrGclsCommand();
  EXPECT_EQ(frames_.size(), 6u);
  EXPECT_EQ(timeGetTime() - start, 240u);
  // Master's key colour also stands at (9, 9): it must come back too.
  EXPECT_EQ(0, Mismatches(ScreenImage(), Background16));
  EXPECT_FALSE(f().PicText.Visible());
  EXPECT_FALSE(f().PicName.Visible());
}

TEST_F(CompositingTest, GrpShowsTheBackgroundAtOnceAndHidesTheMessageWindow) {
  f().PicText.SetVisible(true);
  f().PicName.SetVisible(true);
  GrpCommand("BG");  // names match without regard to case
  EXPECT_EQ(0, Mismatches(ScreenImage(), Background16));
  EXPECT_EQ(f().Master.Width(), 16);
  EXPECT_FALSE(f().PicText.Visible());
  EXPECT_FALSE(f().PicName.Visible());
}

TEST_F(CompositingTest, StepsKeepFloorsNotPeriods) {
  struct Row {
    bool dissolve;
    DWORD workMs;  // virtual time each step's drawing takes
    DWORD elapsed;
    DWORD sleeps;
  };
  const std::array<Row, 8> rows = {{
      {false, 0, 180, 6},
      {false, 12, 180, 6},
      {false, 30, 180, 0},
      {false, 45, 270, 0},
      {true, 0, 240, 6},
      {true, 39, 240, 6},
      {true, 40, 240, 0},
      {true, 55, 330, 0},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dissolve ? "dissolve" : "fade") + " work " + std::to_string(row.workMs));
    onFrame_ = [&row](const Frame&) { PlatformAdvanceClock(row.workMs); };
    const DWORD start = timeGetTime();
    const DWORD sleeps = PlatformSleepCount();
    if (row.dissolve) {
      CchrCommand("fig", 3, 3);
    } else {
      ChrCommand("fig", 3, 3);
    }
    EXPECT_EQ(timeGetTime() - start, row.elapsed);
    EXPECT_EQ(PlatformSleepCount() - sleeps, row.sleeps);
  }
}

TEST_F(CompositingTest, WorkObjectsAreFreedAlsoWhenTheProgramEndsMidway) {
  struct Row {
    bool dissolve;
    int endAtFrame;  // 0: runs to its end
  };
  const std::array<Row, 4> rows = {{{false, 0}, {false, 3}, {true, 0}, {true, 1}}};
  GrpCommand("bg");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dissolve ? "dissolve" : "fade") + " ending at " +
                 std::to_string(row.endAtFrame));
    frames_.clear();
    onFrame_ = [this, &row](const Frame&) {
      if (static_cast<int>(frames_.size()) == row.endAtFrame) throw forms::ProgramEnded{0};
    };
    const int objects = PlatformLiveObjectCount();
    const int dcs = PlatformLiveDCCount();
    const auto run = [&] {
      if (row.dissolve) {
        CchrCommand("fig", 2, 5);
      } else {
        ChrCommand("fig", 2, 5);
      }
    };
    if (row.endAtFrame == 0) {
      run();
    } else {
      EXPECT_THROW(run(), forms::ProgramEnded);
    }
    EXPECT_EQ(PlatformLiveObjectCount(), objects);
    EXPECT_EQ(PlatformLiveDCCount(), dcs);
  }
}

}  // namespace
}  // namespace gfxtest
