// Every graphics command that names a picture ends the program before it draws anything when the
// picture is missing; an empty name means ".bmp", which is missing too.
#include "engine/operations.h"
#include "graphics/tests/GraphicsFixture.h"

namespace gfxtest {
namespace {

struct Case {
  const char* what;
  std::function<void()> run;
};

Rgb Screen(int x, int y) { return 0x102030u + static_cast<Rgb>(x + 16 * y); }
Rgb Saved(int x, int y) { return 0x605040u + static_cast<Rgb>(x ^ y); }

class MissingPictureTest : public GraphicsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MissingPictureTest, EndsTheProgramWithScreenAndSavedScreenUntouched) {
  UseScreen(16, 16, Screen);
  Paint(f().hBackDC, 16, 16, Saved);
  f().PicText.SetVisible(true);
  EXPECT_THROW(GetParam().run(), forms::ProgramEnded);
  EXPECT_TRUE(frames_.empty());
  EXPECT_EQ(0, Mismatches(ScreenImage(), Screen));
  EXPECT_EQ(0, Mismatches(BackBuffer(), Saved, "saved screen"));
  EXPECT_EQ(f().intGclsType, 0);
  EXPECT_FALSE(f().tmrGcls.Enabled());
  EXPECT_TRUE(f().PicText.Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MissingPictureTest,
    ::testing::Values(
        Case{"GRP", [] { GrpCommand("absent"); }}, Case{"CHR", [] { ChrCommand("absent", 0, 0); }},
        Case{"CHR_empty", [] { ChrCommand("", 0, 0); }},
        Case{"CCHR", [] { CchrCommand("absent.bmp", 0, 0); }}, Case{"GCLS2", [] { GclsCommand("2", ""); }},
        Case{"GCLS4", [] { GclsCommand("4", "absent"); }}, Case{"GCLS5", [] { GclsCommand("5", ""); }},
        Case{"GCLS6", [] { GclsCommand("6", "absent"); }}, Case{"SCROLL", [] { ScrollCommand(0, "", true); }},
        Case{"SLID", [] { SlideInPicture("", 1); }}, Case{"SLID_other", [] { SlideInPicture("absent", 9); }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace gfxtest
