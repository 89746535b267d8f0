// The map: hover rectangles at their inclusive edges, the caption laid over the map, the key
// route, and the picks by key and by mouse.
#include "engine/PlayerState.h"
#include "screens/ScreensInternal.h"
#include "shell/app/Startup.h"
#include "engine/operations.h"
#include "screens/tests/ScreensFixture.h"
#include "toolkit/qt/PictureQt.h"

namespace screens_test {
namespace {

constexpr gfxtest::Rgb kMap = 0x204060;
constexpr gfxtest::Rgb kKey = 0xFF00FF;  // the captions' transparent colour
struct Piece {
  const char* name;
  gfxtest::Rgb colour;
};
constexpr std::array<Piece, 3> kViews{{{"m_town", 0xC00000}, {"m_kaihin", 0x00C000}, {"m_campus", 0x0000C0}}};
constexpr std::array<Piece, 3> kCaptions{
    {{"b_town", 0xE0E000}, {"b_kaihin", 0x00E0E0}, {"b_campus", 0xE000E0}}};

class MapTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    LayoutMainWindow();  // places the caption box in the lower right corner
    AddPlain(QStringLiteral("map.bmp"), 640, 480, kMap);
    for (const Piece& p : kViews) AddPlain(QString::fromLatin1(p.name) + ".bmp", 205, 155, p.colour);
    for (const Piece& p : kCaptions) {
      const gfxtest::Rgb c = p.colour;
      // Lettering in a block in the middle, the key colour around it.
      AddPicture(QString::fromLatin1(p.name) + ".bmp", 200, 117,
                 [c](int x, int y) { return x >= 50 && x < 150 && y >= 40 && y < 80 ? c : kKey; });
    }
    for (const char* s : {"town", "kaihin", "campus"}) {
      WriteScenario(QString::fromLatin1(s) + ".scn", {QStringLiteral("ARRIVED:") + QString::fromLatin1(s)});
    }
    core::String none;
    RunCommand(u"MAP", none);
  }
  // The destination lit now: -1 none, else its row.
  int Lit() {
    frmMain_t& m = f();
    if (!m.PicMapView.Visible()) return -1;
    for (size_t i = 0; i < kDestinations.size(); ++i) {
      if (m.PicMapView.Left == kDestinations[i].viewLeft && m.PicMapView.Top == kDestinations[i].viewTop &&
          m.PicMapView.Point(5, 5) ==
              RGB(kViews[i].colour >> 16, (kViews[i].colour >> 8) & 0xFF, kViews[i].colour & 0xFF)) {
        return static_cast<int>(i);
      }
    }
    return -2;  // shown, but not as any destination
  }
};

TEST_F(MapTest, MapWaitsWithNothingLit) {
  EXPECT_TRUE(Player().blnMapMode());
  EXPECT_EQ(Player().bytKeySel, 0);
  EXPECT_EQ(Player().intTextPos, 0);
  EXPECT_EQ(gfxtest::At(ScreenImage(), 320, 240), kMap);
  EXPECT_EQ(Lit(), -1);
  // Enter with nothing chosen: still waiting, no scenario started.
  MapKeyPick();
  EXPECT_TRUE(Player().blnMapMode());
  for (const QString& c : Commands()) EXPECT_FALSE(c.startsWith(QStringLiteral("SCN:")));
}

TEST_F(MapTest, HoverRectanglesHoldTheirEdges) {
  struct Case {
    int x, y, lit;
  };
  const std::vector<Case> cases{
      {33, 39, 0},    {233, 189, 0},  {234, 189, -1}, {32, 39, -1},   {33, 38, -1},
      {233, 190, -1}, {430, 118, 1},  {630, 268, 1},  {631, 268, -1}, {429, 200, -1},
      {630, 269, -1}, {78, 238, 2},   {359, 388, 2},  {100, 300, 2},  {300, 300, 2},
      {77, 300, -1},  {360, 238, -1}, {200, 389, -1}, {100, 200, -1}, {0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    MapHover(0, 0);
    MapHover(c.x, c.y);
    EXPECT_EQ(Lit(), c.lit);
    frmMain_t& m = f();
    EXPECT_EQ(m.PicMapText.Visible(), c.lit >= 0);
    EXPECT_EQ(Player().blnTownHover, c.lit == 0);
    EXPECT_EQ(Player().blnKaihinHover, c.lit == 1);
    EXPECT_EQ(Player().blnCampusHover, c.lit == 2);
  }
}

TEST_F(MapTest, CaptionLetsTheMapShowThroughItsKeyColour) {
  MapHover(530, 193);
  frmMain_t& m = f();
  EXPECT_EQ(m.PicMapText.Left, 640 - 210);
  EXPECT_EQ(m.PicMapText.Top, 480 - 127);
  const QImage frame = coreqt::ToQImage(forms::Screen::Instance().Compose());
  EXPECT_EQ(gfxtest::At(frame, m.PicMapText.Left + 5, m.PicMapText.Top + 5), kMap);
  EXPECT_EQ(gfxtest::At(frame, m.PicMapText.Left + 100, m.PicMapText.Top + 60), kCaptions[1].colour);
  EXPECT_EQ(gfxtest::At(frame, 428 + 10, 116 + 10), kViews[1].colour);
}

// A pointer that jumps from one rectangle into another without passing between them.
TEST_F(MapTest, JumpingBetweenDestinationsLightsEachInTurn) {
  MapHover(100, 100);
  EXPECT_EQ(Lit(), 0);
  MapHover(100, 300);
  EXPECT_EQ(Lit(), 2);
  MapHover(100, 100);
  EXPECT_EQ(Lit(), 0);
}

TEST_F(MapTest, ArrowKeysStepTownSeasideCampusAndRound) {
  const std::vector<std::pair<uint8_t, int>> route{{2, 0}, {1, 1}, {3, 2}, {2, 0}, {1, 1}};
  for (const auto& [key, lit] : route) {
    MapKeyStep();
    EXPECT_EQ(Player().bytKeySel, key);
    EXPECT_EQ(Lit(), lit);
  }
}

TEST_F(MapTest, EnterPicksTheKeyChoiceWhateverTheMouseLit) {
  MapKeyStep();
  MapKeyStep();  // the seaside
  MapHover(100, 100);
  EXPECT_EQ(Lit(), 0);  // the mouse lights the town
  MapKeyPick();
  frmMain_t& m = f();
  EXPECT_FALSE(Player().blnMapMode());
  EXPECT_FALSE(m.PicMapView.Visible());
  EXPECT_FALSE(m.PicMapText.Visible());
  const std::vector<QString> cmds = Commands();
  ASSERT_GE(cmds.size(), 2u);
  EXPECT_EQ(cmds[cmds.size() - 2], QStringLiteral("SCN:kaihin.scn"));
  EXPECT_EQ(cmds.back(), QStringLiteral("ARRIVED:kaihin"));
}

TEST_F(MapTest, PressingTheLitPieceStartsItsScenario) {
  frmMain_t& m = f();
  MapHover(258, 263);
  ASSERT_EQ(Lit(), 2);
  m.PicMapView.MouseDown(forms::vbRightButton, 0, 5, 5);
  EXPECT_TRUE(Player().blnMapMode());
  m.PicMapView.MouseDown(forms::vbLeftButton, 0, 5, 5);
  EXPECT_FALSE(Player().blnMapMode());
  EXPECT_EQ(Commands().back(), QStringLiteral("ARRIVED:campus"));
  // Once the map is gone a press on the (hidden) piece does nothing.
  ::testing::TraceLines().clear();
  m.PicMapView.MouseDown(forms::vbLeftButton, 0, 5, 5);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MapTest, MissingHoverPicturesAreSkippedSilently) {
  MapHover(100, 100);  // the town's pictures are in the boxes now
  QFile::remove(Dir() + "m_kaihin.bmp");
  QFile::remove(Dir() + "b_kaihin.bmp");
  MapHover(0, 0);
  MapHover(530, 193);
  EXPECT_TRUE(Boxes().empty());
  frmMain_t& m = f();
  EXPECT_TRUE(Player().blnKaihinHover);
  EXPECT_EQ(m.PicMapView.Left, 428);
  EXPECT_EQ(m.PicMapView.Point(5, 5), RGB(0xC0, 0, 0));  // still the town's picture
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

// The screens' own pictures go the way of the script's: one that is there but does not decode
// ends the program with the missing-file report, the trace saying it exists.
TEST_F(ScreensTest, AScreenPictureThatDoesNotDecodeEndsTheProgram) {
  struct Case {
    const char* picture;
    void (*open)();
  };
  const Case cases[] = {
      {"map.bmp", [] { ShowMap(); }},
      {"tirumap.bmp", [] { ShowBookmarkScreen(); }},
      {"title.bmp", [] { ShowLinerNotes(); }},
  };
  for (const Case& c : cases) {
    ::testing::TraceLines().clear();
    frmMain().blnForceQuit = false;
    WriteFile(Dir() + QString::fromLatin1(c.picture), "BM but nothing a picture needs");
    EXPECT_EQ(tiru_testing::EndCodeOf(c.open), 1) << c.picture;
    EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("error")),
              std::vector<QString>{QStringLiteral("file ") + QString::fromLatin1(c.picture) +
                                   QStringLiteral(" exists but cannot be read")})
        << c.picture;
  }
}

}  // namespace
}  // namespace screens_test
