// Every graphics command that names a picture ends the program before it draws anything when the
// picture is missing; an empty name means ".bmp", which is missing too. A picture that is there but
// does not decode ends it the same way.
#include <QFile>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "graphics/tests/GraphicsFixture.h"

namespace gfxtest {
namespace {

struct Case {
  const char* what;
  std::function<void()> run;
};
// GoogleTest finds this by argument lookup and prints the short name instead of the object's raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// x + 16 * y gives each pixel of a 16x16 screen its own colour, from 0x102030 to 0x10212F. Saved
// stays within 0x605040 to 0x60504F, so the two pictures share no colour and copying one over the
// other would show everywhere.
Rgb Screen(int x, int y) { return 0x102030u + static_cast<Rgb>(x + 16 * y); }
Rgb Saved(int x, int y) { return 0x605040u + static_cast<Rgb>(x ^ y); }

// GraphicsTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MissingPictureTest : public GraphicsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MissingPictureTest, EndsTheProgramWithScreenAndSavedScreenUntouched) {
  UseScreen(16, 16, Screen);
  // This has to follow UseScreen, which selects a new bitmap into the back buffer and would lose
  // anything painted earlier. The different picture also reveals a command that saves the screen
  // before it looks for its file.
  Paint(Player().hBackDC, 16, 16, Saved);
  f().PicText.SetVisible(true);
  EXPECT_THROW(GetParam().run(), forms::ProgramEnded);
  EXPECT_TRUE(frames_.empty());
  EXPECT_EQ(0, Mismatches(ScreenImage(), Screen));
  EXPECT_EQ(0, Mismatches(BackBuffer(), Saved, "saved screen"));
  // Type 0 and a stopped timer show that no transition was left half started.
  EXPECT_EQ(Player().intGclsType, 0);
  EXPECT_FALSE(f().tmrGcls.Enabled());
  EXPECT_TRUE(f().PicText.Visible());
}

// The last argument turns each name into part of the test's name, so the names must be unique and
// hold only letters, digits and underscores.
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

// ---- pictures that exist but cannot be read ----

// A good 4x2 24-bit picture, then damaged: each is refused whole by the loader.
QByteArray GoodBmp() {
  // Two rows of four 3-byte pixels make 24 bytes. A row is 12 bytes, already a multiple of four,
  // so no padding is needed and the file is 78 bytes long.
  QByteArray b(14 + 40 + 8 * 3 + 2 * 0, '\0');
  const auto put32 = [&b](int at, uint32_t v) {
    // Lowest byte first, as .bmp headers are little-endian: put32(10, 54) stores 54, 0, 0, 0.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 4);  // width
  put32(22, 2);  // height
  b[26] = 1;     // planes
  b[28] = 24;    // bits per pixel
  for (int i = 54; i < b.size(); ++i) b[i] = static_cast<char>(0x40 + i);
  return b;
}

struct Damage {
  const char* what;
  // A plain function pointer is enough, as the lambdas below capture nothing; each call builds a
  // new damaged file.
  QByteArray (*make)();
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

// The first entry cuts the file to 60 bytes, which leaves both headers but only 6 of the 24 pixel
// bytes.
const Damage kDamages[] = {
    {"truncated", [] { return GoodBmp().left(60); }},
    {"pixels_past_the_end",
     [] {
       QByteArray b = GoodBmp();
       // The offset's low byte goes from 54 to 240, while the file has only 78 bytes.
       b[10] = static_cast<char>(0xF0);  // pixel data offset beyond the file
       return b;
     }},
    {"nonsense_size",
     [] {
       QByteArray b = GoodBmp();
       // Byte 21 is the top byte of the width that starts at 18, so 4 becomes 0x7F000004. The sign
       // bit stays clear: the width is huge, not negative.
       b[21] = 0x7F;  // width of about two thousand million
       return b;
     }},
    {"not_a_bmp", [] { return QByteArray("GIF89a this is no bitmap at all"); }},
};

class BrokenPictureTest : public GraphicsTest,
                          public ::testing::WithParamInterface<std::tuple<Case, Damage>> {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    QFile file(content_.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The damage varies but the name does not: the commands and the expected messages below all
    // rely on broken.bmp.
    file.write(std::get<1>(GetParam()).make());
  }
};

TEST_P(BrokenPictureTest, EndsTheProgramAsForAMissingFileAndSaysItExists) {
  UseScreen(16, 16, Screen);
  Paint(Player().hBackDC, 16, 16, Saved);
  AddPicture(QStringLiteral("old.bmp"), 4, 4, Saved);
  ASSERT_TRUE(f().Master.LoadPicture(content_.filePath(QStringLiteral("old.bmp"))));
  f().PicText.SetVisible(true);
  EXPECT_EQ(tiru_testing::EndCodeOf(std::get<0>(GetParam()).run), 1);
  EXPECT_TRUE(frames_.empty());
  EXPECT_EQ(0, Mismatches(ScreenImage(), Screen));
  EXPECT_EQ(0, Mismatches(BackBuffer(), Saved, "saved screen"));
  EXPECT_EQ(f().Master.Width(), 4);
  EXPECT_TRUE(f().PicText.Visible());
  // Comparing whole lists also demands exactly one entry each, so a second report would fail. The
  // trace says that the file exists, while the message box tells the player that it cannot be
  // found.
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("error")),
            std::vector<QString>{QStringLiteral("file broken.bmp exists but cannot be read")});
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("msgbox")),
            std::vector<QString>{QStringLiteral("error ファイル broken.bmp が見つかりません -> OK")});
}

// Combine pairs each of the nine commands with each of the four damages, which makes 36 tests.
INSTANTIATE_TEST_SUITE_P(
    Commands, BrokenPictureTest,
    ::testing::Combine(::testing::Values(Case{"GRP", [] { GrpCommand("broken"); }},
                                         Case{"CHR", [] { ChrCommand("broken", 0, 0); }},
                                         Case{"CCHR", [] { CchrCommand("broken.bmp", 0, 0); }},
                                         Case{"GCLS2", [] { GclsCommand("2", "broken"); }},
                                         Case{"GCLS4", [] { GclsCommand("4", "broken"); }},
                                         Case{"GCLS5", [] { GclsCommand("5", "broken"); }},
                                         Case{"GCLS6", [] { GclsCommand("6", "broken"); }},
                                         Case{"SCROLL", [] { ScrollCommand(0, "broken", true); }},
                                         Case{"SLID", [] { SlideInPicture("broken", 1); }}),
                       ::testing::ValuesIn(kDamages)),
    [](const ::testing::TestParamInfo<std::tuple<Case, Damage>>& info) {
      // Both names are needed to keep the test names unique, as in CHR_truncated.
      return std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what;
    });

}  // namespace
}  // namespace gfxtest
