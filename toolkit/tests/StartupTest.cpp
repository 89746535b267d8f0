// The start-up layout and the one shutdown path.
#include "toolkit/testing/TestMain.h"
#include "engine/PlayerState.h"
#include "shell/app/Startup.h"

namespace {

using tiru_testing::EndCodeOf;
using tiru_testing::TraceDetails;

using LayoutTest = tiru_testing::MainWindowTest;

// In the label pairs listed below, element 1 sits two pixels left of and above element 0, so
// moving one of a pair means moving the other.
TEST_F(LayoutTest, PlacesTheControlsFromTheGameScreensSize) {
  frmMain_t& m = f();
  LayoutMainWindow();
  const forms::Label& exit0 = m.lblExit[0];
  // Read after the layout has run; the same 192 pixels centre the exit label in the table: (640 -
  // 192) / 2 = 224 across, and (480 - 25) / 2 = 227 down, since the integer division drops the
  // half.
  const int exitWidth = exit0.CaptionWidth();
  // "ゲームを終了する" is eight full-width characters of 24 px in the fixed-pitch face.
  EXPECT_EQ(exitWidth, 8 * 24);
  struct Case {
    const forms::Control* c;
    QRect expected;  // inside its parent
  };
  const Case cases[] = {
      {&m.MainPicture, {0, 0, 640, 480}},
      {&m.Brush, {0, 0, 8, 8}},
      {&m.PicText, {16, 312, 608, 120}},
      {&m.PicSelect, {16, 105, 608, 120}},
      {&m.PicName, {16, 270, 155, 35}},
      {&m.lblSelect1[0], {9, 16, 608, 25}},
      {&m.lblSelect1[1], {7, 14, 608, 25}},
      {&m.lblSelect2[0], {9, 48, 608, 25}},
      {&m.lblSelect2[1], {7, 46, 608, 25}},
      {&m.lblSelect3[0], {9, 80, 608, 25}},
      {&m.lblSelect3[1], {7, 78, 608, 25}},
      {&m.lblAddText, {9, 9, 599, 111}},
      {&m.lblPicName[1], {3, 3, 152, 32}},
      {&m.lblPicName[0], {5, 5, 152, 32}},
      {&m.lblExit[0], {(640 - 192) / 2, (480 - 25) / 2, 192, 25}},
      {&m.lblExit[1], {(640 - 192) / 2 - 2, (480 - 25) / 2 - 2, 192, 25}},
      {&m.PicDate, {520, 10, 110, 60}},
      {&m.lblDate, {-5, 4, 110, 60}},
      {&m.lblYoubi, {-5, 29, 110, 27}},
      {&m.lblNext[0], {576, 88, 25, 25}},
      {&m.lblNext[1], {574, 86, 25, 25}},
      {&m.lblPrev[1], {16, 398, 81, 33}},
      {&m.lblPrev[0], {18, 400, 81, 33}},
      {&m.PicLeft[0], {0, 0, 8, 119}},
      {&m.PicRight[1], {600, 0, 8, 119}},
      {&m.PicTop[0], {8, 0, 600, 8}},
      {&m.PicUnder[1], {8, 111, 600, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRect(c.c->Left, c.c->Top, c.c->Width(), c.c->Height()), c.expected) << c.c->Name.toUtf8();
  }
  // Only the position is checked here, so a change of this control's size does not fail the test.
  EXPECT_EQ(m.PicMapText.Left, 430);
  EXPECT_EQ(m.PicMapText.Top, 353);
}

using ShutdownTest = tiru_testing::MainWindowTest;

TEST_F(ShutdownTest, TheQuitQuestionCanKeepTheProgramRunning) {
  f().Unload = UnloadMainWindow;
  // A live device context shows which path ran: it must outlast the cancelled close and be null
  // after the confirmed one.
  Player().hBackDC = CreateCompatibleDC(f().MainPicture.hDC());
  // The answers are used up in order, Cancel by the first Close and OK by the second.
  tiru_testing::AnswerMessageBoxes({forms::vbCancel, forms::vbOK});
  EXPECT_EQ(EndCodeOf([&] { f().Close(); }), std::nullopt);
  EXPECT_NE(Player().hBackDC, nullptr) << "Cancel leaves everything as it was";
  EXPECT_EQ(EndCodeOf([&] { f().Close(); }), 0);
  EXPECT_EQ(Player().hBackDC, nullptr);
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            (std::vector<QString>{QStringLiteral("none 終了しますか？ -> Cancel"),
                                  QStringLiteral("none 終了しますか？ -> OK")}));
  // One entry for two calls of Close: the cancelled one must not record an end.
  EXPECT_EQ(TraceDetails(QStringLiteral("end")), std::vector<QString>{QStringLiteral("0")});
}

TEST_F(ShutdownTest, AForcedCloseAsksNothingAndEndsWithItsCode) {
  f().Unload = UnloadMainWindow;
  // With this flag set the question is skipped, so no answer is prepared, and the 1 given to Close
  // comes back as the end code.
  frmMain().blnForceQuit = true;
  EXPECT_EQ(EndCodeOf([&] { f().Close(1); }), 1);
  EXPECT_TRUE(TraceDetails(QStringLiteral("msgbox")).empty());
}

TEST_F(ShutdownTest, ACloseDuringTheQuestionIsIgnored) {
  int unloads = 0;
  // The handler closes the window from inside its own call. Were the inner Close not ignored, it
  // would enter the handler again and recurse; the count of 1 rules that out, and cancel then
  // makes the outer Close return without ending the program.
  f().Unload = [&](bool& cancel) {
    ++unloads;
    f().Close();  // e.g. the close box pressed again while the question is open
    cancel = true;
  };
  EXPECT_EQ(EndCodeOf([&] { f().Close(); }), std::nullopt);
  EXPECT_EQ(unloads, 1);
}

}  // namespace
