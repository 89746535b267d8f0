// The message window: typing with line breaks, colour marks and wrapping; fast text; the "$"
// substitution; NAME and TEXTSIZE; the page marker on the timers; the darkened, framed panels.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/frmMain.h"
#include "message/MessageWindow.h"
#include "platform/win.h"
#include "toolkit/qt/PictureQt.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kPurple = RGB(128, 0, 128);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Where start-up puts the windows on a 640x480 screen.
constexpr int kTextLeft = 16, kTextTop = 312, kNameTop = 270, kSelectTop = 105;

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayerState();
    Player().strPlayerName = u"健汰";
    CreateMainWindow();
    frmMain_t& f = frmMain();
    f.MainPicture.Move(0, 0, 640, 480);
    f.PicText.Move(kTextLeft, kTextTop, 608, 120);
    f.PicName.Move(kTextLeft, kNameTop, 155, 35);
    f.PicSelect.Move(kTextLeft, kSelectTop, 608, 120);
    f.lblAddText.Move(9, 9, 599, 111);
    InitMessageWindow();
  }
  void TearDown() override { DestroyMainWindow(); }

  static frmMain_t& F() { return frmMain(); }

  // Fills MainPicture with colour(x, y).
  template <typename Fn>
  static void PaintScene(Fn colour) {
    QImage view = coreqt::ToQImage(F().MainPicture.ImageView());
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) view.setPixel(x, y, colour(x, y));
  }

  static void TypeAll() {
    for (int guard = 0; guard < 10000 && Player().intTextPos > 0; ++guard) TypeNextChar();
  }
};

// Pixels (0x00RRGGBB, top byte ignored) that differ between two pictures of the same size.
int DifferingPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) n += ((ra[x] ^ rb[x]) & 0x00FFFFFFu) != 0;
  }
  return n;
}

// ---- typing ----------------------------------------------------------------------------------------

// A run of characters that lands on one line in one colour.
struct TextRun {
  const char* text;
  int line;
  COLORREF colour;
};

struct TypingCase {
  const char* name;
  const char* message;
  int typingTicks;  // ticks that consume characters; the tick after them completes the message
  std::vector<TextRun> drawn;
  COLORREF finalColour;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class TypingTest : public MessageWindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, TypesDrawsAndCompletes) {
  const TypingCase& c = GetParam();
  PaintScene([](int x, int y) { return qRgb(120 + x % 50, 160, 200 - y % 60); });
  ShowMessage(core::String::fromUtf8(c.message));
  forms::PictureBox& pic = F().PicText;
  ASSERT_EQ(Player().intTextPos, 1);

  // The expected picture: the opened window with every drawn character and its shadow, placed
  // from the font's own advances, one line height per line.
  forms::PictureBox ref(u"ref", 608, 120);
  BitBlt(ref.hDC(), 0, 0, 608, 120, pic.hDC(), 0, 0, SRCCOPY);
  ref.Font = pic.Font;
  const double lineHeight = pic.TextHeight();
  std::vector<double> penX(8, 9.0);
  double endX = 9, endY = 9;
  for (const TextRun& run : c.drawn) {
    for (QChar ch : QString::fromUtf8(run.text)) {
      const double x = penX[size_t(run.line)], y = 9 + run.line * lineHeight;
      ref.DrawText(x + 2, y + 2, QString(ch), kBlack);
      ref.DrawText(x, y, QString(ch), run.colour);
      penX[size_t(run.line)] = x + pic.TextWidth(QString(ch));
      endX = penX[size_t(run.line)];
      endY = y;
    }
  }

  for (int i = 1; i <= c.typingTicks; ++i) {
    TypeNextChar();
    ASSERT_GT(Player().intTextPos, 0) << "completed early, after tick " << i;
  }
  TypeNextChar();
  EXPECT_EQ(Player().intTextPos, -1);
  EXPECT_EQ(DifferingPixels(coreqt::ToQImage(pic.ImageView()), coreqt::ToQImage(ref.ImageView())), 0);
  EXPECT_DOUBLE_EQ(pic.CurrentX, endX);
  EXPECT_DOUBLE_EQ(pic.CurrentY, endY);
  EXPECT_EQ(pic.ForeColor, c.finalColour);

  // Once complete, further ticks change nothing.
  TypeNextChar();
  EXPECT_EQ(Player().intTextPos, -1);
  EXPECT_EQ(DifferingPixels(coreqt::ToQImage(pic.ImageView()), coreqt::ToQImage(ref.ImageView())), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, TypingTest,
    ::testing::Values(
        TypingCase{"Plain", "abc", 3, {{"abc", 0, kWhite}}, kWhite},
        TypingCase{"LineBreak", "a;b", 3, {{"a", 0, kWhite}, {"b", 1, kWhite}}, kWhite},
        TypingCase{"TwoBreaks", ";;a", 3, {{"a", 2, kWhite}}, kWhite},
        TypingCase{"ColourWordAnyCase", "<red>x", 1, {{"x", 0, kRed}}, kRed},
        TypingCase{"MarkAfterMarkIsText", "<RED><BLUE>x", 7, {{"<BLUE>x", 0, kRed}}, kRed},
        TypingCase{"BreakAfterMarkIsText", "<RED>;", 1, {{";", 0, kRed}}, kRed},
        TypingCase{"UnclosedMarkIsText", "x<y", 3, {{"x<y", 0, kWhite}}, kWhite},
        TypingCase{"UnknownWordSwallowed", "x<y>z", 2, {{"xz", 0, kWhite}}, kWhite},
        TypingCase{"UnknownWordKeepsColour", "<Purple>q<bogus>r", 2, {{"qr", 0, kPurple}}, kPurple},
        TypingCase{"MarkAtTheEnd", "a<RED>", 2, {{"a", 0, kWhite}}, kRed},
        TypingCase{
            "FullWidthAndBreak", "<yellow>あい;う", 4, {{"あい", 0, kYellow}, {"う", 1, kYellow}}, kYellow},
        // Every colour word of the table takes effect (the ones above: red, blue, yellow, purple).
        TypingCase{"GreenWord", "<Green>g", 1, {{"g", 0, kGreen}}, kGreen},
        TypingCase{"BlueWord", "<BLUE>b", 1, {{"b", 0, kBlue}}, kBlue},
        TypingCase{
            "WhiteWordAfterAnother", "<green>a<white>b", 2, {{"a", 0, kGreen}, {"b", 0, kWhite}}, kWhite}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// The words of a colour mark: the six of the table in any letter case, by Unicode's upper case
// (a dotless i is an I there); nothing else, not even a word with a space or in full-width letters.
TEST(ColourWordTest, TheTableInAnyCaseAndNothingElse) {
  struct Case {
    const char* word;
    std::optional<COLORREF> colour;
  };
  const Case cases[] = {
      {"WHITE", kWhite},       {"white", kWhite},
      {"wHiTe", kWhite},       {"wh\xC4\xB1te", kWhite},  // U+0131
      {"Blue", kBlue},         {"green", kGreen},
      {"yellow", kYellow},     {"red", kRed},
      {"purple", kPurple},     {"PURPLE", kPurple},
      {"", std::nullopt},      {" red", std::nullopt},
      {"red ", std::nullopt},  {"REDS", std::nullopt},
      {"re", std::nullopt},    {"\xEF\xBC\xB2\xEF\xBC\xA5\xEF\xBC\xA4", std::nullopt},  // ＲＥＤ
      {"black", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourOfWord(core::String::fromUtf8(c.word)), c.colour) << "\"" << c.word << "\"";
  }
}

// The pen's x is taken to the nearest pixel before each character, a half to even: faces drawn
// without hinting advance by fractions of a pixel, so the pen can stand at a half.
TEST_F(MessageWindowTest, ThePenIsRoundedToTheNearestPixelWithHalvesToEven) {
  struct Case {
    double pen;
    int drawnAt;
  };
  const Case cases[] = {{20.5, 20}, {21.5, 22}, {20.4, 20}, {20.6, 21}, {-0.5, 0}, {33.0, 33}};
  forms::PictureBox& pic = F().PicText;
  const double w = pic.TextWidth(QStringLiteral("a"));
  for (const Case& c : cases) {
    ShowMessage(u"a");
    pic.CurrentX = c.pen;
    forms::PictureBox ref(u"ref", 608, 120);
    BitBlt(ref.hDC(), 0, 0, 608, 120, pic.hDC(), 0, 0, SRCCOPY);
    ref.Font = pic.Font;
    ref.DrawText(c.drawnAt + 2, 9 + 2, QStringLiteral("a"), kBlack);
    ref.DrawText(c.drawnAt, 9, QStringLiteral("a"), pic.ForeColor);
    TypeNextChar();
    EXPECT_DOUBLE_EQ(pic.CurrentX, c.drawnAt + w) << "pen at " << c.pen;
    EXPECT_EQ(DifferingPixels(coreqt::ToQImage(pic.ImageView()), coreqt::ToQImage(ref.ImageView())), 0)
        << "pen at " << c.pen;
  }
}

TEST_F(MessageWindowTest, ColourStaysForLaterMessages) {
  ShowMessage(u"<blue>x");
  TypeAll();
  ShowMessage(u"y");
  EXPECT_EQ(F().PicText.ForeColor, kBlue);
  TypeNextChar();
  // The front copy of y is blue: some pixel of the first character cell is pure blue.
  const forms::PictureBox& pic = F().PicText;
  int blue = 0;
  for (int y = 9; y < 9 + int(pic.TextHeight()); ++y)
    for (int x = 9; x < 9 + int(pic.TextWidth(QStringLiteral("y"))); ++x) blue += pic.Point(x, y) == kBlue;
  EXPECT_GT(blue, 0);
}

TEST_F(MessageWindowTest, EachMessageStartsAtTheMarginAndClearsTheOldOne) {
  PaintScene([](int, int) { return qRgb(180, 180, 180); });
  ShowMessage(u"first;line");
  TypeAll();
  ShowMessage(u"z");
  const forms::PictureBox& pic = F().PicText;
  EXPECT_EQ(pic.CurrentX, 9);
  EXPECT_EQ(pic.CurrentY, 9);
  // Nothing of the first message is left: the whole window is the darkened scene again.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 608; ++x) ASSERT_EQ(pic.Point(x, y), RGB(80, 80, 80)) << x << "," << y;
}

// A run wider than the window goes onto the next line before the character whose right edge
// would reach x = 599. Full-width characters of the monospaced message font measure one em.
TEST_F(MessageWindowTest, WrapsBeforeTheCharacterThatReachesTheRightMargin) {
  forms::PictureBox& pic = F().PicText;
  ASSERT_DOUBLE_EQ(pic.TextWidth(QStringLiteral("あ")), 24.0) << "18 pt at 96 dpi is 24 pixels";
  const double lineHeight = pic.TextHeight();
  ShowMessage(core::String(30, char16_t(0x3042)));
  // 24 characters end at 9 + 24 * 24 = 585; the 25th would end at 609.
  for (int i = 0; i < 24; ++i) TypeNextChar();
  EXPECT_DOUBLE_EQ(pic.CurrentX, 585);
  EXPECT_DOUBLE_EQ(pic.CurrentY, 9);
  TypeNextChar();
  EXPECT_DOUBLE_EQ(pic.CurrentX, 9 + 24);
  EXPECT_DOUBLE_EQ(pic.CurrentY, 9 + lineHeight);
}

TEST_F(MessageWindowTest, WrapsWhenTheRightEdgeLandsExactlyOnTheMargin) {
  forms::PictureBox& pic = F().PicText;
  TextSizeCommand(7.5f);  // 10 pixels
  ASSERT_DOUBLE_EQ(pic.TextWidth(QStringLiteral("あ")), 10.0);
  const double lineHeight = pic.TextHeight();
  ShowMessage(core::String(60, char16_t(0x3042)));
  // 58 characters end at 589; the 59th would end exactly at 599, which already wraps.
  for (int i = 0; i < 58; ++i) TypeNextChar();
  EXPECT_DOUBLE_EQ(pic.CurrentX, 589);
  EXPECT_DOUBLE_EQ(pic.CurrentY, 9);
  TypeNextChar();
  EXPECT_DOUBLE_EQ(pic.CurrentX, 19);
  EXPECT_DOUBLE_EQ(pic.CurrentY, 9 + lineHeight);
}

TEST_F(MessageWindowTest, TypesACharacterBeyondTheBasicPlaneInOneTick) {
  // Only a player's name can bring one in; both halves are one character.
  Player().strPlayerName = core::String::fromUtf8("\xF0\xA0\x80\x8B");  // U+2000B
  ShowMessage(u"$x");
  ASSERT_EQ(Player().strMessage.size(), 3);
  TypeNextChar();
  EXPECT_EQ(Player().intTextPos, 3);
  TypeNextChar();
  TypeNextChar();
  EXPECT_EQ(Player().intTextPos, -1);
}

// ---- the "$" substitution ----------------------------------------------------------------------

struct SubstitutionCase {
  const char* id;
  const char* name;
  const char* line;
  const char* expected;
};

void PrintTo(const SubstitutionCase& c, std::ostream* os) { *os << c.id; }

class SubstitutionTest : public MessageWindowTest, public ::testing::WithParamInterface<SubstitutionCase> {};

TEST_P(SubstitutionTest, PutsTheNameInOnceForEachDollar) {
  Player().strPlayerName = core::String::fromUtf8(GetParam().name);
  ShowMessage(core::String::fromUtf8(GetParam().line));
  EXPECT_EQ(coreqt::ToQString(Player().strMessage), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SubstitutionTest,
    ::testing::Values(SubstitutionCase{"NameWithDollar", "A$B", "$", "A$B"},
                      SubstitutionCase{"TwoDollars", "A$B", "x$y$", "xA$ByA$B"},
                      SubstitutionCase{"InJapanese", "健汰", "「$くん」", "「健汰くん」"},
                      SubstitutionCase{"EmptyName", "", "a$b", "ab"},
                      SubstitutionCase{"NoDollar", "健汰", "no name;here", "no name;here"}),
    [](const auto& info) { return std::string(info.param.id); });

// ---- fast text ---------------------------------------------------------------------------------------

TEST_F(MessageWindowTest, FastTextShowsTheLineAtOnceWithMarksLiterally) {
  ToggleFastText();
  ASSERT_TRUE(F().mnuTxtSpeed.Checked);
  ShowMessage(u"<RED>hi;there");
  EXPECT_EQ(coreqt::ToQString(F().lblAddText.Caption()), QStringLiteral("<RED>hi\nthere"));
  EXPECT_EQ(coreqt::ToQString(Player().strMessage), QStringLiteral("<RED>hi;there"));
  EXPECT_EQ(Player().intTextPos, 0);

  const QImage before = coreqt::ToQImage(F().PicText.ImageView()).copy();
  for (int i = 0; i < 5; ++i) TypeNextChar();
  EXPECT_EQ(DifferingPixels(before, coreqt::ToQImage(F().PicText.ImageView())), 0) << "nothing is typed";
  EXPECT_EQ(F().PicText.ForeColor, kWhite) << "the mark is not interpreted";
  for (int i = 0; i < 3; ++i) {
    BlinkPageMarker();
    EXPECT_FALSE(F().lblNext[0].Visible());
    EXPECT_FALSE(F().lblNext[1].Visible());
  }
}

TEST_F(MessageWindowTest, FastTextOnOpensAnEmptyWindowAndOffTypesTheMessageAgain) {
  PaintScene([](int, int) { return qRgb(150, 150, 150); });
  // On the title, before any message: an empty window over the scene.
  ToggleFastText();
  EXPECT_TRUE(F().mnuTxtSpeed.Checked);
  EXPECT_TRUE(F().lblAddText.Enabled);
  EXPECT_TRUE(F().PicText.Visible());
  EXPECT_FALSE(F().PicName.Visible());
  EXPECT_EQ(F().PicText.Point(300, 60), RGB(50, 50, 50));
  ToggleFastText();

  ShowMessage(u"ab");
  TypeAll();
  ToggleFastText();  // on: typing and the marker stop, the message is not shown again
  EXPECT_EQ(Player().intTextPos, 0);
  EXPECT_EQ(coreqt::ToQString(F().lblAddText.Caption()), QString());
  F().lblAddText.SetCaption(u"shown");
  ToggleFastText();  // off
  EXPECT_FALSE(F().mnuTxtSpeed.Checked);
  EXPECT_FALSE(F().lblAddText.Enabled);
  EXPECT_EQ(coreqt::ToQString(F().lblAddText.Caption()), QString());
  EXPECT_EQ(Player().intTextPos, 1);
  TypeNextChar();
  EXPECT_EQ(Player().intTextPos, 2);
  EXPECT_DOUBLE_EQ(F().PicText.CurrentX, 9 + F().PicText.TextWidth(QStringLiteral("a")));
}

TEST_F(MessageWindowTest, InitWiresTheMenuItemAndTheTimers) {
  ASSERT_TRUE(F().mnuTxtSpeed.Click);
  F().mnuTxtSpeed.Click();
  EXPECT_TRUE(F().mnuTxtSpeed.Checked);
  EXPECT_TRUE(F().tmrText.Enabled());
  EXPECT_TRUE(F().tmrNext.Enabled());
  EXPECT_EQ(F().tmrText.Interval(), 3);
  EXPECT_EQ(F().tmrNext.Interval(), 300);
}

// ---- the timers: typing every 3 ms, the marker every 300 ms (virtual clock) ----------------------

TEST_F(MessageWindowTest, TimersTypeTheMessageAndBlinkTheMarker) {
  ASSERT_TRUE(PlatformIsVirtualClock());
  frmMain_t& f = F();
  ShowMessage(u"abc");
  const DWORD t0 = timeGetTime();
  for (forms::Timer* t : {&f.tmrText, &f.tmrNext}) {  // both periods start now
    t->SetEnabled(false);
    t->SetEnabled(true);
  }
  forms::App::Run(t0 + 9);  // three ticks: a, b, c
  EXPECT_EQ(Player().intTextPos, 4);
  forms::App::Run(t0 + 12);  // the fourth completes the message
  EXPECT_EQ(Player().intTextPos, -1);

  struct Probe {
    DWORD at;
    bool shown;
  };
  for (const Probe& p : std::vector<Probe>{
           {299, false}, {300, true}, {599, true}, {600, false}, {899, false}, {900, true}, {1200, false}}) {
    forms::App::Run(t0 + p.at);
    EXPECT_EQ(f.lblNext[0].Visible(), p.shown) << "at " << p.at << " ms";
    EXPECT_EQ(f.lblNext[1].Visible(), p.shown) << "at " << p.at << " ms";
  }

  // A new message hides the marker at its first tick and keeps it hidden while typing.
  forms::App::Run(t0 + 1500);
  ASSERT_TRUE(f.lblNext[1].Visible());
  ShowMessage(core::String(200, u'x'));
  forms::App::Run(t0 + 1503);
  EXPECT_FALSE(f.lblNext[0].Visible());
  EXPECT_FALSE(f.lblNext[1].Visible());
  forms::App::Run(t0 + 1800);
  EXPECT_GT(Player().intTextPos, 0);
  EXPECT_FALSE(f.lblNext[1].Visible());
}

// ---- NAME and TEXTSIZE ---------------------------------------------------------------------------------

struct NameCase {
  const char* id;
  const char* argument;
  bool shown;
  const char* caption;  // when shown
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.id; }

class NameTest : public MessageWindowTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, ShowsOrHidesThePlate) {
  F().PicName.SetVisible(!GetParam().shown);
  NameCommand(core::String::fromUtf8(GetParam().argument));
  EXPECT_EQ(F().PicName.Visible(), GetParam().shown);
  if (GetParam().shown) {
    EXPECT_EQ(coreqt::ToQString(F().lblPicName[0].Caption()), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(coreqt::ToQString(F().lblPicName[1].Caption()), QString::fromUtf8(GetParam().caption));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, NameTest,
    ::testing::Values(NameCase{"Off", "OFF", false, ""}, NameCase{"OffLower", "off", false, ""},
                      NameCase{"OffMixed", "oFf", false, ""}, NameCase{"Dollar", "$", true, "健汰"},
                      NameCase{"DollarWithMore", "$くん", true, "$くん"},
                      NameCase{"Literal", "美咲", true, "美咲"}, NameCase{"Empty", "", true, ""},
                      NameCase{"SpaceBeforeOff", " OFF", true, " OFF"}),
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(MessageWindowTest, TextSizeSetsTheWindowAndTheFastTextLabel) {
  TextSizeCommand(22.0f);
  EXPECT_EQ(F().PicText.Font.Size, 22.0);
  EXPECT_EQ(F().lblAddText.Font.Size, 22.0);
  EXPECT_EQ(coreqt::ToQString(F().PicText.Font.Name), QStringLiteral("ＭＳ ゴシック"))
      << "only the size changes";
  // The next characters measure in the new size: 22 pt is 29 pixels (rounded from 29.33).
  EXPECT_DOUBLE_EQ(F().PicText.TextWidth(QStringLiteral("あ")), 29.0);
}

TEST_F(MessageWindowTest, TextSizeTheToolkitRefusesIsAScriptError) {
  for (float bad : {0.0f, -4.0f, 2161.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(TextSizeCommand(bad), forms::ProgramEnded) << bad;
    EXPECT_TRUE(frmMain().blnForceQuit);
    frmMain().blnForceQuit = false;
  }
  EXPECT_EQ(F().PicText.Font.Size, 18.0);
}

// Through the runner: TEXTSIZE without a number is 18, NAME and TEXTSIZE read on, the text line
// waits with its name put in.
TEST_F(MessageWindowTest, ScenarioLinesReachTheWindow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("T.SCN"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // "TEXTSIZE:", "NAME:$", "$です" in CP932 with CR LF.
  file.write("TEXTSIZE:\r\nNAME:$\r\n$\x82\xC5\x82\xB7\r\nNAME:off\r\nEXIT:\r\n");
  file.close();
  F().PicText.Font.Size = 30;
  F().lblAddText.Font.Size = 30;
  OpenScenarioFile(coreqt::ToCore(path));
  ReadNextLine();
  EXPECT_EQ(F().PicText.Font.Size, 18.0);
  EXPECT_EQ(F().lblAddText.Font.Size, 18.0);
  EXPECT_TRUE(F().PicName.Visible());
  EXPECT_EQ(coreqt::ToQString(F().lblPicName[1].Caption()), QStringLiteral("健汰"));
  EXPECT_EQ(coreqt::ToQString(Player().strMessage), QStringLiteral("健汰です"));
  EXPECT_EQ(Player().intTextPos, 1);
  EXPECT_TRUE(F().PicText.Visible());
  ReadNextLine();  // gated while typing
  EXPECT_TRUE(F().PicName.Visible());
  CloseScenarioFile();
}

// ---- the darkened panels ---------------------------------------------------------------------------------

TEST_F(MessageWindowTest, OpeningCopiesTheSceneUnderTheWindowDarkenedBy100) {
  PaintScene([](int x, int y) { return qRgb((x * 7) % 256, (y * 3) % 256, 130); });
  F().lblAddText.SetCaption(u"old");
  OpenMessageWindow();
  const forms::PictureBox& pic = F().PicText;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 608; ++x) {
      const int sx = kTextLeft + x, sy = kTextTop + y;
      const COLORREF want = RGB(std::max((sx * 7) % 256 - 100, 0), std::max((sy * 3) % 256 - 100, 0), 30);
      ASSERT_EQ(pic.Point(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(coreqt::ToQString(F().lblAddText.Caption()), QString());
  EXPECT_EQ(pic.CurrentX, 9);
  EXPECT_EQ(pic.CurrentY, 9);
  EXPECT_TRUE(pic.Visible());
  EXPECT_FALSE(F().PicName.Visible()) << "only NAME shows the plate";
  // The plate was repainted all the same: its inside is the darkened scene under it.
  // (76 * 7) % 256 = 20 and (285 * 3) % 256 = 87: both floor at 0.
  EXPECT_EQ(F().PicName.Point(60, 15), RGB(0, 0, 30));
}

struct FramePixel {
  int x, y;
  char kind;  // 'W' white line, 'B' black line, 'D' the darkened scene
};

// A frame line of width 2 is a band centred on its edge, the extra pixel on the top or left
// side: an edge at e covers e-1 and e. The black box (2,2)-(w-1,h-1) is drawn first, then the
// white box (0,0)-(w-4,h-4) over it.
TEST_F(MessageWindowTest, FramedWindowDrawsAWhiteBoxWithABlackShadow) {
  PaintScene([](int, int) { return qRgb(200, 190, 180); });
  const COLORREF dark = RGB(100, 90, 80);
  struct Window {
    forms::PictureBox* box;
    std::vector<FramePixel> probes;
  };
  const std::vector<Window> windows{
      // 155 x 35: white on rows 0, 30-31 and columns 0, 150-151; black on rows 1-2, 33-34 and
      // columns 1-2, 153-154.
      {&F().PicName,
       {{0, 0, 'W'},    {1, 0, 'W'},    {0, 1, 'W'},    {1, 1, 'B'},    {2, 2, 'B'},    {1, 2, 'B'},
        {3, 3, 'D'},    {10, 0, 'W'},   {10, 1, 'B'},   {10, 2, 'B'},   {10, 3, 'D'},   {149, 10, 'D'},
        {150, 10, 'W'}, {151, 10, 'W'}, {152, 10, 'D'}, {153, 10, 'B'}, {154, 10, 'B'}, {10, 29, 'D'},
        {10, 30, 'W'},  {10, 31, 'W'},  {10, 32, 'D'},  {10, 33, 'B'},  {10, 34, 'B'},  {0, 31, 'W'},
        {0, 32, 'D'},   {0, 33, 'D'},   {1, 34, 'B'},   {2, 33, 'B'},   {153, 0, 'D'},  {152, 1, 'B'},
        {151, 31, 'W'}, {152, 32, 'D'}, {152, 33, 'B'}, {154, 34, 'B'}, {77, 17, 'D'}}},
      // 608 x 120: white ends on columns 603-604 and rows 115-116, black on 606-607 and 118-119.
      {&F().PicSelect,
       {{0, 0, 'W'},
        {602, 60, 'D'},
        {603, 60, 'W'},
        {604, 116, 'W'},
        {605, 117, 'D'},
        {606, 118, 'B'},
        {607, 119, 'B'},
        {605, 2, 'B'},
        {605, 3, 'D'},
        {606, 3, 'B'},
        {1, 118, 'B'},
        {0, 118, 'D'},
        {300, 60, 'D'}}},
  };
  for (const Window& w : windows) {
    DrawFramedWindow(*w.box);
    for (const FramePixel& p : w.probes) {
      const COLORREF want = p.kind == 'W' ? kWhite : p.kind == 'B' ? kBlack : dark;
      EXPECT_EQ(w.box->Point(p.x, p.y), want) << w.box->Name.toUtf8() << " " << p.x << "," << p.y;
    }
  }
}

TEST_F(MessageWindowTest, FramedWindowCopiesFromItsOwnPlace) {
  PaintScene([](int x, int y) { return qRgb(x % 100 + 120, y % 100 + 120, 255); });
  DrawFramedWindow(F().PicSelect);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {300, 60}, {600, 110}})
    EXPECT_EQ(F().PicSelect.Point(x, y), RGB((kTextLeft + x) % 100 + 20, (kSelectTop + y) % 100 + 20, 155))
        << x << "," << y;
}

// ---- the border artwork
// ------------------------------------------------------------------------------------

TEST_F(MessageWindowTest, BorderStripsAreBevelledBlueInBothWindows) {
  frmMain_t& f = F();
  const auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  for (size_t i = 0; i < 2; ++i) {
    for (forms::PictureBox* strip : {&f.PicLeft[i], &f.PicRight[i], &f.PicTop[i], &f.PicUnder[i]}) {
      const bool vertical = strip->Height() > strip->Width();
      ASSERT_EQ(vertical ? strip->Width() : strip->Height(), 8) << strip->Name.toUtf8();
      const int length = vertical ? strip->Height() : strip->Width();
      std::vector<COLORREF> middle;
      for (int along = 0; along < length; ++along) {
        const auto at = [&](int across) {
          return vertical ? strip->Point(across, along) : strip->Point(along, across);
        };
        int lightEdge = 3 * 255, darkEdge = 0, midMin = 3 * 255, midMax = 0;
        for (int a : {0, 1}) lightEdge = std::min(lightEdge, brightness(at(a)));
        for (int a : {6, 7}) darkEdge = std::max(darkEdge, brightness(at(a)));
        for (int a = 2; a < 6; ++a) {
          const COLORREF c = at(a);
          midMin = std::min(midMin, brightness(c));
          midMax = std::max(midMax, brightness(c));
          ASSERT_GT(GetBValue(c), GetRValue(c));
          ASSERT_GT(GetBValue(c), GetGValue(c));
          middle.push_back(c);
        }
        ASSERT_GT(lightEdge, midMax) << strip->Name.toUtf8() << " at " << along;
        ASSERT_LT(darkEdge, midMin) << strip->Name.toUtf8() << " at " << along;
      }
      std::sort(middle.begin(), middle.end());
      EXPECT_GT(std::unique(middle.begin(), middle.end()) - middle.begin(), 4)
          << "a texture, not a flat fill";
    }
    // The choice window's set is the same picture as the message window's.
    EXPECT_EQ(DifferingPixels(coreqt::ToQImage(f.PicLeft[0].ImageView()),
                              coreqt::ToQImage(f.PicLeft[1].ImageView())),
              0);
    EXPECT_EQ(DifferingPixels(coreqt::ToQImage(f.PicTop[0].ImageView()),
                              coreqt::ToQImage(f.PicUnder[1].ImageView())),
              0);
  }
}

// ---- the date plate -------------------------------------------------------------------------------

// DATEON shows the plate with the date and weekday legible in the composed frame, over a white
// scene as over any other; DATEUP changes the text that shows.
TEST_F(MessageWindowTest, TheDatePlateShowsItsTextReadablyOverTheScene) {
  frmMain_t& f = F();
  f.PicDate.Move(640 - 110 - 10, 10);
  PaintScene([](int, int) { return qRgb(255, 255, 255); });
  Player().bytFlag.fill(0);
  StepDate();  // day 1, as start-up leaves it
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("D.SCN"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("DATEON:\r\nx\r\nDATEUP:\r\ny\r\nEXIT:\r\n");
  file.close();
  OpenScenarioFile(coreqt::ToCore(path));

  const QRect plate(530, 10, 110, 60);
  // The plate's own pixels and those of its text, told apart by brightness.
  struct Counts {
    int bright = 0, dark = 0;
  };
  const auto count = [](const QImage& frame, const QRect& area) {
    Counts c;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = frame.pixel(x, y);
        const int light = qRed(p) + qGreen(p) + qBlue(p);
        if (light >= 3 * 230) ++c.bright;
        if (light <= 3 * 110) ++c.dark;
      }
    }
    return c;
  };

  ReadNextLine();  // DATEON reads on to the text line
  ASSERT_TRUE(f.PicDate.Visible());
  const QImage day1 = coreqt::ToQImage(forms::Screen::Instance().Compose());
  // Mostly a dark plate, where the white scene was ...
  const Counts whole = count(day1, plate);
  EXPECT_GT(whole.dark, plate.width() * plate.height() / 2);
  // ... with bright text in the date row (" 8月 1日" from the left) and the weekday row ("日曜日"
  // on the right): every glyph of the 27-pixel font has well over 10 lit pixels.
  const QRect dateRow(plate.left(), plate.top() + 4, plate.width(), 25);
  const QRect weekdayRow(plate.left() + 30, plate.top() + 29, plate.width() - 30, 27);
  EXPECT_GT(count(day1, dateRow).bright, 5 * 10);
  EXPECT_GT(count(day1, weekdayRow).bright, 3 * 10);

  Player().intTextPos = 0;
  ReadNextLine();  // DATEUP: 2 August, a Monday
  const QImage day2 = coreqt::ToQImage(forms::Screen::Instance().Compose());
  EXPECT_EQ(coreqt::ToQString(f.lblDate.Caption()), QStringLiteral(" 8月 2日"));
  EXPECT_GT(DifferingPixels(day1.copy(dateRow), day2.copy(dateRow)), 10);
  EXPECT_GT(DifferingPixels(day1.copy(weekdayRow), day2.copy(weekdayRow)), 10);
  CloseScenarioFile();
}

}  // namespace
