// The ending under the virtual clock: the fade, the roll's frames and their floor, the staff
// column with its dither band, the ending pictures at their roll positions, and the click back to
// the title.
#include "engine/PlayerState.h"
#include "shell/app/InputRoutes.h"
#include "screens/tests/ScreensFixture.h"
#include "toolkit/qt/PictureQt.h"

namespace screens_test {
namespace {

constexpr int W = 160, H = 120, Ws = 16;
constexpr gfxtest::Rgb kWhite = 0xFFFFFF;

// Staff row r is coloured by r, so every frame tells which rows stand where.
gfxtest::Rgb StaffRow(int r) { return 0x000040u | (uint32_t(r & 0xFF) << 16) | (uint32_t(r >> 8) << 8); }

struct EndingPicture {
  int at;
  const char* name;
};
constexpr std::array<EndingPicture, 6> kPictures{{{10, "ed_chikage"},
                                                  {400, "ed_nanami"},
                                                  {800, "ed_lena"},
                                                  {1200, "ed_shizuku"},
                                                  {1600, "ed_kurata"},
                                                  {2000, "ed_hazuki"}}};
gfxtest::Rgb PictureColour(size_t k) { return 0x101010u * uint32_t(k + 1); }

class EndingTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    UseScreen(W, H, [](int, int) { return 0x336699u; });
    WriteFile(Dir() + "endroll.mid", QByteArray("MThd"));
  }
  void AddStaff(int height) {
    AddPicture(QStringLiteral("staff.bmp"), Ws, height, [](int, int y) { return StaffRow(y); });
  }
  void AddEndingPictures(size_t count) {
    for (size_t k = 0; k < count; ++k) {
      const gfxtest::Rgb c = PictureColour(k);
      AddPicture(QString::fromLatin1(kPictures[k].name) + ".bmp", 40, 30, [c](int, int) { return c; });
    }
  }
  void End() {
    core::String none;
    RunCommand(u"END", none);
  }
  // The roll's frames: those presented after the 18 steps of the fade to white.
  std::vector<gfxtest::Frame> Roll() const {
    return frames_.size() > 18 ? std::vector<gfxtest::Frame>(frames_.begin() + 18, frames_.end())
                               : std::vector<gfxtest::Frame>{};
  }
};

TEST_F(EndingTest, RollRisesTwoPixelsAFrameAtEightyMillisecondsEach) {
  AddStaff(60);
  AddEndingPictures(1);  // a = 60 + 40: only the picture at 10 is reached
  int stateDuringRoll = -1;
  onFrame_ = [&](const gfxtest::Frame&) { stateDuringRoll = Player().intLogoState; };
  f().tmrMidiChk.SetEnabled(true);
  End();
  EXPECT_EQ(stateDuringRoll, 1);
  EXPECT_EQ(Player().intLogoState, 2);
  EXPECT_FALSE(f().tmrMidiChk.Enabled());

  // The fade ends white before the first roll frame.
  ASSERT_GE(frames_.size(), 18u);
  EXPECT_EQ(gfxtest::At(frames_[17].screen, 10, 100), kWhite);
  const std::vector<gfxtest::Frame> roll = Roll();
  const int a = 60 + H / 3;
  ASSERT_EQ(roll.size(), size_t(a / 2 + 1));
  for (size_t j = 1; j < roll.size(); ++j) EXPECT_EQ(roll[j].at - roll[j - 1].at, 80u) << j;

  const int x = W - Ws;
  for (size_t j = 0; j < roll.size(); ++j) {
    const int i = int(j) * 2;
    const QImage& s = roll[j].screen;
    // Below the band: staff row y - (H - i) where the picture has it, white where it has not
    // come yet. Under a picture that has passed, the rows it left behind (its last two rows).
    for (int y = 40; y < H; ++y) {
      const int r = y - (H - i);
      const gfxtest::Rgb want = r < 0 ? kWhite : r < 60 ? StaffRow(r) : StaffRow(58 + (r - 60) % 2);
      ASSERT_EQ(gfxtest::At(s, x + 3, y), want) << "frame " << j << " row " << y;
    }
    // The first ending picture comes with the sixth frame (i = 10).
    EXPECT_EQ(gfxtest::At(s, 1, 1), j >= 5 ? PictureColour(0) : kWhite) << j;
  }
  // The staff picture ends one third of the screen above the bottom.
  const QImage& last = roll.back().screen;
  EXPECT_EQ(gfxtest::At(last, x + 3, H - H / 3 - 1), StaffRow(59));
}

TEST_F(EndingTest, BandThinsTheColumnIntoWhiteTowardsTheTop) {
  AddStaff(200);
  AddEndingPictures(1);
  End();
  const std::vector<gfxtest::Frame> roll = Roll();
  // A frame where the picture covers the whole column: i = 160, staff row y + 40 at screen row y.
  const QImage& s = roll[80].screen;
  const int x = W - Ws;
  int mismatches = 0;
  for (int y = 0; y < 40; ++y) {
    const int k = 3 * (y / 8);
    for (int u = 0; u < Ws; ++u) {
      const gfxtest::Rgb want = gfxtest::PatternBlack(k, u, y) ? StaffRow(y + 40) : kWhite;
      if (gfxtest::At(s, x + u, y) != want && mismatches++ < 5) ADD_FAILURE() << "(" << u << ", " << y << ")";
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Rows 0-7 show 4 of every 64 staff pixels, rows 32-39 show 52.
  int shownTop = 0, shownLow = 0;
  for (int y = 0; y < 8; ++y)
    for (int u = 0; u < 8; ++u) {
      shownTop += gfxtest::At(s, x + u, y) != kWhite ? 1 : 0;
      shownLow += gfxtest::At(s, x + u, y + 32) != kWhite ? 1 : 0;
    }
  EXPECT_EQ(shownTop, 4);
  EXPECT_EQ(shownLow, 52);
}

TEST_F(EndingTest, EndingPicturesAppearAtTheirRollPositions) {
  recordFrames_ = false;
  std::vector<std::pair<int, gfxtest::Rgb>> corner;  // roll position, pixel (1, 1)
  int frame = -18;
  onFrame_ = nullptr;
  forms::Screen::Instance().AddPresenter([&](const core::Picture&) {
    if (frame >= 0)
      corner.emplace_back(frame * 2, gfxtest::At(coreqt::ToQImage(f().MainPicture.ImageView()), 1, 1));
    ++frame;
  });
  AddStaff(1990);  // a = 2030: all six are reached
  AddEndingPictures(6);
  End();
  ASSERT_EQ(corner.size(), size_t(2030 / 2 + 1));
  size_t shown = 0;
  for (const auto& [i, pixel] : corner) {
    while (shown < kPictures.size() && kPictures[shown].at <= i) ++shown;
    const gfxtest::Rgb want = shown == 0 ? kWhite : PictureColour(shown - 1);
    ASSERT_EQ(pixel, want) << "roll position " << i;
  }
  EXPECT_EQ(shown, 6u);
}

TEST_F(EndingTest, TheClickAfterTheEndingReturnsToTheTitle) {
  AddStaff(20);
  AddEndingPictures(1);
  AddPlain(QStringLiteral("title.bmp"), W, H, 0x0A0B0C);
  WriteScenario(QStringLiteral("OPEN.SCN"), {QStringLiteral("FIRST:line")});
  Player().bytFlag.fill(9);
  End();
  ASSERT_EQ(Player().intLogoState, 2);
  ::testing::TraceLines().clear();
  GoOn();
  EXPECT_EQ(Player().intLogoState, 0);
  EXPECT_EQ(Player().bytFlag[0], 0);
  EXPECT_EQ(Player().bytFlag[255], 1);  // cleared, then the date step
  EXPECT_EQ(gfxtest::At(ScreenImage(), 80, 60), 0x0A0B0Cu);
  EXPECT_EQ(Commands(), (std::vector<QString>{QStringLiteral("SCN:OPEN.SCN"), QStringLiteral("FIRST:line")}));
}

TEST_F(EndingTest, AMissingStaffPictureEndsTheProgram) {
  EXPECT_EQ(tiru_testing::EndCodeOf([&] { End(); }), 1);
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("error")), std::vector<QString>{"file staff.bmp"});
}

}  // namespace
}  // namespace screens_test
