// The choice window with real mouse and key events: the rows SELECT prepares, the pointer sync
// when it opens, the keyboard selection moving the pointer, the highlight and the pick's jump.
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "message/tests/PlayFixture.h"
#include "toolkit/qt/PictureQt.h"

namespace play_test {
namespace {

constexpr COLORREF kHighlight = RGB(255, 128, 128);

// Where start-up puts the choice window: (16, 105), 608 x 120. Rows on the screen (shadow label
// tops 16, 48, 80 plus the window's 105, 25 high): y 121..146, 153..178, 185..210.
const QPoint kRowPoint[] = {{0, 0}, {200, 130}, {200, 160}, {200, 195}};
// Where the keys put the pointer: 19 pixels into the row's shadow label.
const QPoint kRowPointer[] = {{0, 0}, {16 + 9 + 19, 105 + 16 + 19}, {44, 105 + 48 + 19}, {44, 105 + 80 + 19}};

QString Move(QPoint p) { return QStringLiteral("move %1,%2").arg(p.x()).arg(p.y()); }
QString Click(QPoint p) { return QStringLiteral("click left %1,%2").arg(p.x()).arg(p.y()); }

class ChoicesTest : public PlayTest {
 protected:
  // Three rows (the second without a caption), each to a branch that says which it is.
  void OpenChoices() {
    Start({QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:|no"), QStringLiteral("本文"),
           QStringLiteral("SELECT3:さあ|maybe"), QStringLiteral("*:yes"), QStringLiteral("MEMO:yes"),
           QStringLiteral("止まる"), QStringLiteral("*:no"), QStringLiteral("MEMO:no"),
           QStringLiteral("止まる"), QStringLiteral("*:maybe"), QStringLiteral("MEMO:maybe"),
           QStringLiteral("止まる")});
    Player().intTextPos = 0;
    ReadNextLine();  // SELECT1, SELECT2 and the text line
    ASSERT_FALSE(frmMain().PicSelect.Visible()) << "the rows are prepared silently";
    Player().intTextPos = -1;
    ReadNextLine();  // SELECT3
    ASSERT_TRUE(Player().blnSelecting());
  }

  // The branch the pick went to, "" when nothing was picked.
  static QString Picked() {
    for (const QString& c : Commands()) {
      if (c.startsWith(QLatin1String("MEMO:"))) return c.mid(5);
    }
    return {};
  }

  static COLORREF Front(int row) {
    frmMain_t& f = frmMain();
    return (row == 1 ? f.lblSelect1 : row == 2 ? f.lblSelect2 : f.lblSelect3)[1].ForeColor;
  }
};

TEST_F(ChoicesTest, SelectThreeOpensTheWindowWithTheRowsCaptionsAndWaits) {
  OpenChoices();
  frmMain_t& f = frmMain();
  EXPECT_TRUE(f.PicSelect.Visible());
  EXPECT_FALSE(f.PicName.Visible());
  EXPECT_EQ(Player().intTextPos, 0);
  EXPECT_EQ(coreqt::ToQString(Player().strSelLabel2), QStringLiteral("no"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(coreqt::ToQString(f.lblSelect1[i].Caption()), QStringLiteral("はい"));
    EXPECT_EQ(coreqt::ToQString(f.lblSelect2[i].Caption()), QString());
    EXPECT_EQ(coreqt::ToQString(f.lblSelect3[i].Caption()), QStringLiteral("さあ"));
  }
  // The runner waits: the demo timer's request reads nothing.
  const size_t read = Commands().size();
  ReadNextLine();
  EXPECT_EQ(Commands().size(), read);
}

TEST_F(ChoicesTest, ThePointerRestingOnARowWhenTheWindowOpensIsTheSelection) {
  Do({Move(kRowPoint[2])});
  OpenChoices();
  EXPECT_EQ(Player().bytKeySel, 3);
  Do({QStringLiteral("key Enter")});
  EXPECT_EQ(Picked(), QStringLiteral("no")) << "a row without a caption can be picked";
  EXPECT_FALSE(Player().blnSelecting());
  EXPECT_FALSE(frmMain().PicSelect.Visible());
}

TEST_F(ChoicesTest, WithNoRowSelectedEnterWaitsAndDownGoesToTheFirstRow) {
  Do({Move({320, 60})});
  OpenChoices();
  EXPECT_EQ(Player().bytKeySel, 0);
  Do({QStringLiteral("key Enter"), QStringLiteral("key Space")});
  EXPECT_EQ(Picked(), QString());
  Do({QStringLiteral("key Down")});
  EXPECT_EQ(Player().bytKeySel, 2);
  EXPECT_EQ(forms::PointerPos(), kRowPointer[1]);
  Settle();  // the pointer's move arrives: the row lights up under it
  EXPECT_EQ(Front(1), kHighlight);
  Do({QStringLiteral("key Space")});
  EXPECT_EQ(Picked(), QStringLiteral("yes"));
}

TEST_F(ChoicesTest, UpAndDownStepThroughTheRowsAndWrap) {
  struct Case {
    int from;  // row selected before, 0 none
    const char* key;
    int to;
  };
  const Case cases[] = {
      {0, "Up", 1},   {1, "Up", 3},   {2, "Up", 1},   {3, "Up", 2},
      {0, "Down", 1}, {1, "Down", 2}, {2, "Down", 3}, {3, "Down", 1},
  };
  OpenChoices();
  const uint8_t keySel[] = {0, 2, 3, 1};  // bytKeySel of rows 0 (none) to 3
  for (const Case& c : cases) {
    Player().bytKeySel = keySel[c.from];
    Do({QStringLiteral("key ") + QLatin1String(c.key)});
    EXPECT_EQ(Player().bytKeySel, keySel[c.to]) << c.from << " " << c.key;
    EXPECT_EQ(forms::PointerPos(), kRowPointer[c.to]) << c.from << " " << c.key;
  }
  EXPECT_EQ(Picked(), QString());
}

TEST_F(ChoicesTest, NumberKeysPickTheirRowWhateverIsHighlighted) {
  struct Case {
    const char* key;
    const char* branch;
  };
  const Case cases[] = {{"1", "yes"},    {"2", "no"},    {"3", "maybe"},
                        {"Num1", "yes"}, {"Num2", "no"}, {"Num3", "maybe"}};
  for (const Case& c : cases) {
    OpenChoices();
    Do({Move(kRowPoint[1])});
    ::testing::TraceLines().clear();
    Do({QStringLiteral("key ") + QLatin1String(c.key)});
    EXPECT_EQ(Picked(), QLatin1String(c.branch)) << c.key;
  }
}

TEST_F(ChoicesTest, TheHighlightFollowsTheMouseOnlyAndClicksPickRows) {
  OpenChoices();
  frmMain_t& f = frmMain();
  Do({Move(kRowPoint[3])});
  EXPECT_EQ(Front(3), kHighlight);
  EXPECT_EQ(Front(1), forms::vbWhite);
  EXPECT_EQ(Front(2), forms::vbWhite);
  EXPECT_EQ(f.lblSelect3[0].ForeColor, forms::vbBlack) << "shadows never change";
  EXPECT_EQ(Player().bytKeySel, 0) << "the highlight does not select";
  // Between the rows and on the frame nothing happens: the highlight stays.
  Do({Click({200, 149}), Move({18, 150})});
  EXPECT_EQ(Front(3), kHighlight);
  EXPECT_EQ(Picked(), QString());
  // Off the window on the game screen every row turns white.
  Do({Move({320, 60})});
  EXPECT_EQ(Front(3), forms::vbWhite);
  Do({Click(kRowPoint[3])});
  EXPECT_EQ(Picked(), QStringLiteral("maybe"));
}

// The window's border strips (8 pixels on every side, on the screen x 16..23 and 616..623, y
// 105..112 and 216..223) take no clicks even where a row's labels reach under them; just inside
// them a click picks the row at its height.
TEST_F(ChoicesTest, ClicksOnTheBorderStripsPickNothing) {
  struct Case {
    QPoint at;
    const char* picked;
  };
  const Case cases[] = {
      {{620, 130}, ""}, {{23, 130}, ""},    {{616, 160}, ""},    {{16, 195}, ""},    {{300, 108}, ""},
      {{300, 220}, ""}, {{24, 130}, "yes"}, {{615, 130}, "yes"}, {{615, 160}, "no"}, {{24, 195}, "maybe"},
  };
  for (const Case& c : cases) {
    OpenChoices();
    ::testing::TraceLines().clear();
    Do({Click(c.at)});
    EXPECT_EQ(Picked(), QLatin1String(c.picked)) << c.at.x() << "," << c.at.y();
    // Closed again for the next case, as a pick would.
    frmMain().PicSelect.SetVisible(false);
    Player().Leave(Screen::choosing);
  }
}

// A caption longer than the window ends under the right strip: the strip looks as it does above
// an empty row.
TEST_F(ChoicesTest, ALongCaptionIsNotDrawnOverTheRightStrip) {
  frmMain_t& f = frmMain();
  const auto stripWith = [&f, this](const QString& caption) {
    Start({QStringLiteral("SELECT1:") + caption + QStringLiteral("|a"), QStringLiteral("SELECT2:|b"),
           QStringLiteral("SELECT3:|c")});
    Player().intTextPos = 0;
    ReadNextLine();
    EXPECT_TRUE(Player().blnSelecting());
    const QRect strip(f.PicSelect.Left + f.PicRight[1].Left, f.PicSelect.Top + f.PicRight[1].Top,
                      f.PicRight[1].Width(), f.PicRight[1].Height());
    const QImage shown = coreqt::ToQImage(forms::Screen::Instance().Compose()).copy(strip);
    f.PicSelect.SetVisible(false);
    Player().Leave(Screen::choosing);
    return shown;
  };
  const QImage plain = stripWith(QString());
  EXPECT_EQ(stripWith(QString(40, QChar(0x25A0))), plain);
}

// A controller's directions and A are the arrow keys and Enter: each way through the rows ends
// in the same branch by either.
struct PadCase {
  QStringList pad, keys;
  const char* branch;
};
const PadCase kPadCases[] = {
    {{"pad Down", "pad A"}, {"key Down", "key Enter"}, "yes"},
    {{"pad Down", "pad Down", "pad A"}, {"key Down", "key Down", "key Enter"}, "no"},
    {{"pad Up", "pad A"}, {"key Up", "key Enter"}, "yes"},
    {{"pad Up", "pad Up", "pad A"}, {"key Up", "key Up", "key Enter"}, "maybe"},
    {{"pad Left", "pad Right", "pad A"}, {"key Left", "key Right", "key Enter"}, ""},
    {{"pad A"}, {"key Enter"}, ""},
};

class ChoicesByPad : public ChoicesTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(ChoicesByPad, PicksAsTheKeysDo) {
  const auto [index, byPad] = GetParam();
  const PadCase& c = kPadCases[index];
  Do({Move({320, 60})});  // off the rows: nothing is selected when they open
  OpenChoices();
  Do(byPad ? c.pad : c.keys);
  EXPECT_EQ(Picked(), QString::fromUtf8(c.branch));
}

INSTANTIATE_TEST_SUITE_P(Ways, ChoicesByPad,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kPadCases))),
                                            ::testing::Bool()));

}  // namespace
}  // namespace play_test
