// The opening sequence and the title under the virtual clock: what each presented frame shows,
// when, and with which pointer; the demo timer after it; the LOGO command; a missing picture.
#include <QFile>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "message/tests/PlayFixture.h"
#include "screens/Screens.h"
#include "toolkit/qt/CoreQt.h"

namespace play_test {
namespace {

constexpr uint32_t kWarning = 0xC0C0C0;
constexpr uint32_t kLogo = 0xE06020;

struct Shown {
  DWORD at;
  uint32_t rgb;  // the game screen's pixel (5, 5)
  int pointer;
};

class LogoTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    WritePicture(QStringLiteral("warning.bmp"), kWarning);
    WritePicture(QStringLiteral("logo.bmp"), kLogo);
    WritePicture(QStringLiteral("title.bmp"), kTitleColour);
    forms::Screen::Instance().AddPresenter([this](const core::Picture& frame) {
      const core::Point at = frmMain().MainPicture.FramePos() + core::Point(5, 5);
      shown_.push_back({timeGetTime(), frame.pixel(at.x, at.y) & 0xFFFFFFu, forms::MousePointer()});
    });
  }

  std::vector<Shown> shown_;  // every presented frame, in order
};

TEST_F(LogoTest, WarningThenLogoFadedInAndOutThenTitleThenTheDemoTimer) {
  Start({QStringLiteral("HOGE:1"), QStringLiteral("HOGE:2"), QStringLiteral("HOGE:3")});
  const DWORD t0 = timeGetTime();
  StartLogo();
  // The frames by phase: when they were shown and with which pointer.
  std::vector<Shown> warning, logo, fadeOut, title;
  for (const Shown& s : shown_) {
    if (s.at == t0) {
      warning.push_back(s);
    } else if (s.at == t0 + 300) {
      logo.push_back(s);
    } else if (s.at == t0 + 600 && s.pointer == forms::vbHourglass) {
      fadeOut.push_back(s);
    } else if (s.at == t0 + 600) {
      title.push_back(s);
    } else {
      ADD_FAILURE() << "a frame at " << s.at;
    }
  }
  for (const auto* phase : {&warning, &logo, &fadeOut, &title}) ASSERT_FALSE(phase->empty());
  // The warning stays 300 ms before the logo is drawn; the logo fades in from black to its own
  // colour and is held 300 ms before it fades out to black; then the title fades in and stays.
  for (const Shown& s : warning) EXPECT_EQ(s.rgb, kWarning);
  EXPECT_EQ(logo.front().rgb, 0u);
  EXPECT_EQ(logo.back().rgb, kLogo);
  EXPECT_NE(fadeOut.front().rgb, kLogo);
  EXPECT_EQ(fadeOut.back().rgb, 0u);
  EXPECT_NE(title.front().rgb, kTitleColour);
  EXPECT_EQ(title.back().rgb, kTitleColour);
  // The hourglass from the warning until the logo has faded out; the normal pointer after.
  for (const auto* phase : {&warning, &logo, &fadeOut})
    for (const Shown& s : *phase) EXPECT_EQ(s.pointer, forms::vbHourglass);
  const size_t before = warning.size() + logo.size() + fadeOut.size();
  for (size_t i = 0; i < shown_.size(); ++i)
    EXPECT_EQ(shown_[i].pointer, i < before ? forms::vbHourglass : forms::vbDefault) << "frame " << i;
  EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
  EXPECT_EQ(Player().intLogoState, 1);

  // The demo timer: the first line 2000 ms after the title, then one request every 2000 ms.
  EXPECT_TRUE(frmMain().tmrDemo.Enabled());
  RunFor(1999);
  EXPECT_TRUE(Commands().empty());
  RunFor(1);
  EXPECT_EQ(Commands(), std::vector<QString>{QStringLiteral("HOGE:1")});
  EXPECT_EQ(timeGetTime(), t0 + 2600);
  RunFor(2000);
  EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(LogoTest, AMissingPictureEndsTheProgramThere) {
  ASSERT_TRUE(QFile::remove(content_.filePath(QStringLiteral("logo.bmp"))));
  EXPECT_TRUE(tiru_testing::EndCodeOf([] { StartLogo(); }).has_value());
  EXPECT_EQ(Boxes(), std::vector<QString>{QStringLiteral("error ファイル logo.bmp が見つかりません -> OK")});
  ASSERT_FALSE(shown_.empty());
  for (const Shown& s : shown_) EXPECT_NE(s.rgb, kTitleColour) << "the sequence goes no further";
  EXPECT_FALSE(frmMain().tmrDemo.Enabled());
}

TEST_F(LogoTest, TheLogoCommandShowsTheTitleAtOnceAndRestartsTheOpening) {
  WriteScenario(QStringLiteral("OPEN.SCN"), {QStringLiteral("HOGE:open1"), QStringLiteral("HOGE:open2")});
  Start({QStringLiteral("HOGE:before"), QStringLiteral("LOGO:")});
  frmMain_t& f = frmMain();
  Player().intLogoState = 1;
  Player().bytFlag[3] = 9;
  const uint8_t day = Player().bytFlag[255];
  f.tmrDemo.SetEnabled(true);
  RunFor(2000);  // HOGE:before
  RunFor(700);
  shown_.clear();
  ReadNextLine();  // LOGO, 700 ms into the timer's period
  const DWORD logoAt = timeGetTime();
  ASSERT_FALSE(shown_.empty());
  for (const Shown& s : shown_) EXPECT_EQ(s.rgb, kTitleColour) << "no fade";
  EXPECT_EQ(Commands(), (std::vector<QString>{QStringLiteral("HOGE:before"), QStringLiteral("LOGO:"),
                                              QStringLiteral("SCN:OPEN.SCN"), QStringLiteral("HOGE:open1")}));
  RunFor(1999);
  EXPECT_EQ(Commands().size(), 4u);
  RunFor(1);
  EXPECT_EQ(Commands().back(), QStringLiteral("HOGE:open2"));
  EXPECT_EQ(timeGetTime(), logoAt + 2000);
  EXPECT_EQ(Player().intLogoState, 1);
  EXPECT_EQ(Player().bytFlag[3], 9);
  EXPECT_EQ(Player().bytFlag[255], day);
}

}  // namespace
}  // namespace play_test
