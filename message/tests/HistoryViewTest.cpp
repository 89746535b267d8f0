// The text history's view on a shown main window: the picture it draws over the game screen for
// ordinary messages, and what one entry keeps of a message longer than the message window shows.
#include <QCryptographicHash>
#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "engine/TextLoad.h"
#include "message/Choices.h"
#include "message/History.h"
#include "message/MessageWindow.h"
#include "message/tests/PlayFixture.h"
#include "toolkit/forms.h"
#include "toolkit/qt/PictureQt.h"

namespace play_test {
namespace {

class HistoryViewTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // A scene with detail in every channel, so the darkening shows in every pixel.
    QImage view = coreqt::ToQImage(f().MainPicture.ImageView());
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) view.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    f().MainPicture.MarkDirty();
    Settle();
  }

  // A message shown and typed to its end (the history records it when it is shown).
  static void Show(const QString& text) {
    ShowMessage(coreqt::ToCore(text));
    Player().intTextPos = -1;
  }

  static std::string FrameHash() {
    const QImage frame =
        coreqt::ToQImage(forms::Screen::Instance().Compose()).convertToFormat(QImage::Format_RGB32);
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < frame.height(); ++y)
      h.addData(QByteArrayView(reinterpret_cast<const char*>(frame.constScanLine(y)), frame.width() * 4));
    return h.result().toHex().toStdString();
  }
};

// Ordinary messages, more of them than one screen holds: speakers and none, the player's name,
// line breaks, colour marks, a line that wraps, Latin text. The pictures are those the view drew
// before an entry kept only what the message window can show; nothing of them may move.
TEST_F(HistoryViewTest, OrdinaryMessagesLookAsBefore) {
  NameCommand(u"美咲");
  Show(QStringLiteral("おはよう、$くん。;今日もいい天気だね。"));
  NameCommand(u"OFF");
  Show(QStringLiteral("<red>赤い<white>屋根の家が、坂の下に小さく見えている。"));
  NameCommand(u"$");
  Show(QStringLiteral(
      "「あの家、昔は駄菓子屋だったんだよ。夏になると、かき氷を食べに毎日のように通っていたっけ。"
      "店のおばあちゃんは、いつもおまけをしてくれたんだ」"));
  NameCommand(u"美咲");
  Show(QStringLiteral("Hello! <YELLOW>Latin words<WHITE>, digits 0123456789 and (marks) wrap too."));
  Show(QStringLiteral("<blue>青;<green>緑;<purple>紫;<white>白"));
  for (int i = 1; i <= 6; ++i) Show(QStringLiteral("第%1の台詞。").arg(i));
  NameCommand(u"OFF");
  Show(QStringLiteral("そして、最後の一行。"));

  struct Case {
    const char* keys;
    const char* frame;
  };
  const std::vector<Case> cases{
      {"key PageUp", "03b989fe00f89578e542b26aa5cecfd335fa73e1"},  // the newest entry at the bottom
      {"key Up", "6e0e5bb6e796e6a4848c957b583aa8b54fbca3b5"},
      {"key Up", "9ca31ac5e869009711e37a82ccd43954cbbd7e14"},
      {"key Home", "c528bbaf0634b31cdd2a44963a3264edf74b9ba1"},  // the oldest entry at the top
      {"key End", "03b989fe00f89578e542b26aa5cecfd335fa73e1"},
  };
  for (const Case& c : cases) {
    Do({QString::fromLatin1(c.keys)});
    Settle();
    ASSERT_TRUE(HistoryOpen());
    EXPECT_EQ(FrameHash(), c.frame) << "after " << c.keys << ", top line " << HistoryTopLine();
  }
}

// A message that runs on below the message window: the entry keeps the start of it that typing
// puts inside the window, in the window's font of the moment; the rest is drawn where the window
// clips it away and was never seen. What the window shows is found by typing the message there.
TEST_F(HistoryViewTest, AnEntryKeepsWhatTheWindowShows) {
  const auto repeat = [](const QString& piece, int length) {
    QString text;
    while (text.size() < length) text += piece;
    return text.left(length);
  };
  struct Case {
    const char* what;
    QString message;
    float points;
  };
  const std::vector<Case> cases{
      {"a paragraph that wraps",
       repeat(QStringLiteral("坂の上から見る海は、夕日を映して金色に光っていた。"), 100000), 18},
      {"short lines", repeat(QStringLiteral("一行;"), 100000), 18},
      {"colour marks", repeat(QStringLiteral("<red>赤い<white>屋根と<BLUE>青い空。"), 100000), 18},
      {"a smaller size", repeat(QStringLiteral("The sea below the hill shone gold. "), 100000), 9},
      {"a larger size", repeat(QStringLiteral("海。"), 5000), 40},
      {"marks without an end", QStringLiteral("x") + repeat(QStringLiteral("<"), 50000), 18},
      {"a message that fits", QStringLiteral("<red>短い<white>台詞;二行目。"), 18},
  };
  forms::PictureBox& pic = f().PicText;
  for (const Case& c : cases) {
    TextSizeCommand(c.points);
    ShowMessage(coreqt::ToCore(c.message));
    qsizetype shown = c.message.size();
    while (Player().intTextPos > 0) {
      const int at = Player().intTextPos - 1;
      TypeNextChar();
      if (Player().intTextPos > 0 && c.message[at] != QLatin1Char(';') && pic.CurrentY >= pic.Height()) {
        shown = at;
        break;
      }
    }
    ASSERT_FALSE(History().empty());
    EXPECT_EQ(History().back().text, coreqt::ToCore(c.message.left(shown)))
        << c.what << ": " << History().back().text.size() << " characters kept of " << c.message.size()
        << ", " << shown << " shown";
  }
}

// Typing takes a colour mark together with the character right after it and draws that character
// as it is, whatever it is; the history shows such a message as the window did.
TEST_F(HistoryViewTest, TheCharacterAfterAColourMarkIsText) {
  // More lines than one screen holds, so that the lines of the last entry move the last top line.
  const auto linesAbove = [](const QString& last) {
    ClearHistory();
    for (int i = 0; i < 30; ++i) Show(QStringLiteral("台詞。"));
    Show(last);
    Do({QStringLiteral("key PageUp")});
    EXPECT_TRUE(HistoryOpen());
    const int top = HistoryLastTopLine();
    Do({QStringLiteral("key Escape")});
    return top;
  };
  // "<RED>;x" is one line, ";x" in red, as "<RED>x" is.
  EXPECT_EQ(linesAbove(QStringLiteral("<RED>;x")), linesAbove(QStringLiteral("<RED>x")));

  // "<RED><BLUE>x" draws "<BLUE>x" in red: nothing is blue.
  ClearHistory();
  Show(QStringLiteral("<RED><BLUE>x"));
  Do({QStringLiteral("key PageUp")});
  Settle();
  ASSERT_TRUE(HistoryOpen());
  const QImage frame =
      coreqt::ToQImage(forms::Screen::Instance().Compose()).convertToFormat(QImage::Format_RGB32);
  int red = 0, blue = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb p = frame.pixel(x, y) & 0xFFFFFF;
      red += p == 0xFF0000;
      blue += p == 0x0000FF;
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_EQ(blue, 0);
}

// The view lays its text out in whole pixels as the toolkit's integer font metrics give them: a
// line is as high as the taller of the message and speaker faces, its ascent and descent each
// rounded (at 19 px a line is 21 high where its fractional height, 20.44, would round to 20; at
// 45 px 49 against 48.41), and a character takes its rounded advance; a line breaks before the
// character that would reach the right margin.
TEST_F(HistoryViewTest, TheViewMeasuresInWholePixels) {
  struct Case {
    float points;
  };
  const Case cases[] = {{18}, {14.25f}, {33.75f}, {9.75f}, {12}};
  const int usable = f().MainPicture.Height() - 2 * 24;            // inside the view's margins
  const int widthForText = f().MainPicture.Width() - 2 * 24 - 16;  // the entry's indent
  for (const Case& c : cases) {
    TextSizeCommand(c.points);
    const QFontMetrics text(forms::MakeQFont(f().PicText.Font)),
        name(forms::MakeQFont(f().lblPicName[1].Font));
    const int visible = std::max(1, usable / std::max(text.height(), name.height()));
    NameCommand(u"OFF");

    // Line height: one line per entry, so the last top line is what does not fit on the screen.
    ClearHistory();
    for (int i = 0; i < 40; ++i) Show(QStringLiteral("台詞。"));
    Do({QStringLiteral("key PageUp")});
    ASSERT_TRUE(HistoryOpen());
    EXPECT_EQ(HistoryLastTopLine(), 40 - visible) << c.points << " pt";
    Do({QStringLiteral("key Escape")});

    // Breaking: a line of "a" takes those whose whole widths end short of the right edge (the
    // first always): one entry of 2 lines and one "a" more takes 3 lines.
    const int a = text.horizontalAdvance(QStringLiteral("a"));
    const int perLine = std::max(1, (widthForText - 1) / a);
    const int length = 2 * perLine + 1;
    ClearHistory();
    Show(QString(length, QLatin1Char('a')));
    for (int i = 0; i < 40; ++i) Show(QStringLiteral("台詞。"));
    Do({QStringLiteral("key PageUp")});
    ASSERT_TRUE(HistoryOpen());
    EXPECT_EQ(HistoryLastTopLine(), 3 + 40 - visible) << c.points << " pt, " << perLine << " a in a line";
    Do({QStringLiteral("key Escape")});
  }
}

// The history opens over a waiting choice and gives it back as it was: the rows' captions and
// highlight, the keyboard's selection, the window and the demo timer. What happens while it is
// open (a move and a click on the rows, the choice keys) reaches only the history.
TEST_F(HistoryViewTest, AChoiceWaitsUnderTheHistoryAsItWas) {
  Start({QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:いいえ|no"),
         QStringLiteral("SELECT3:さあ|maybe"), QStringLiteral("*:yes"), QStringLiteral("MEMO:yes"),
         QStringLiteral("*:no"), QStringLiteral("MEMO:no"), QStringLiteral("*:maybe"),
         QStringLiteral("MEMO:maybe"), QStringLiteral("止まる"), QStringLiteral("EXIT:")});
  frmMain_t& m = f();
  Show(QStringLiteral("どうする？"));
  Do({QStringLiteral("move 5,5")});  // off the rows: no row chosen when the window opens
  ReadNextLine();
  ASSERT_TRUE(Player().blnSelecting());
  m.tmrDemo.SetInterval(2000);
  m.tmrDemo.SetEnabled(true);
  const auto at = [](const forms::Label& l) {
    const QPoint p = coreqt::ToQPoint(l.FrameRect().center());
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
  };
  // The second row lit by the pointer, the third chosen with the keys (which moves the pointer).
  Do({QStringLiteral("key Up"), QStringLiteral("key Up"), QStringLiteral("move ") + at(m.lblSelect2[1])});
  Settle();
  struct Looks {
    std::vector<QString> captions;
    std::vector<COLORREF> colours;
    uint8_t keySel;
    bool windowShown, demoRuns;
    bool operator==(const Looks&) const = default;
  };
  const auto looks = [&] {
    Looks l{{}, {}, Player().bytKeySel, m.PicSelect.Visible(), m.tmrDemo.Enabled() && !m.tmrDemo.Paused()};
    for (const auto* row : {&m.lblSelect1, &m.lblSelect2, &m.lblSelect3}) {
      for (const forms::Label& label : *row) {
        l.captions.push_back(coreqt::ToQString(label.Caption()));
        l.colours.push_back(label.ForeColor);
      }
    }
    return l;
  };
  const Looks before = looks();
  ASSERT_EQ(before.colours[3], kHighlightColour);
  ASSERT_EQ(before.keySel, 1) << "the third row";

  ::testing::TraceLines().clear();
  Do({QStringLiteral("key PageUp")});
  ASSERT_TRUE(HistoryOpen());
  EXPECT_TRUE(m.tmrDemo.Paused());
  Do({QStringLiteral("move ") + at(m.lblSelect1[1]), QStringLiteral("click left ") + at(m.lblSelect1[1]),
      QStringLiteral("key 2"), QStringLiteral("key Num1"), QStringLiteral("key Down"),
      QStringLiteral("key Enter"), QStringLiteral("key Space")});
  EXPECT_TRUE(HistoryOpen());
  Do({QStringLiteral("key Escape")});
  ASSERT_FALSE(HistoryOpen());
  Settle();
  EXPECT_TRUE(Player().blnSelecting());
  EXPECT_TRUE(looks() == before);
  EXPECT_TRUE(Commands().empty());

  // Enter takes the row the keys chose before the history opened.
  Do({QStringLiteral("key Enter")});
  EXPECT_EQ(Commands(), (std::vector<QString>{QStringLiteral("MEMO:maybe"), QStringLiteral(":止まる")}));
}

}  // namespace
}  // namespace play_test
