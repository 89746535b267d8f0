// Copying text on a shown main window: Ctrl+C on the message window and in the text history, each
// message copied once it stands whole, and the clipboard itself in a window run.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "message/History.h"
#include "message/MessageWindow.h"
#include "message/tests/PlayFixture.h"
#include "shell/app/Comforts.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Settings.h"
#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace play_test {
namespace {

using tiru_testing::TraceDetails;

// The texts copied, as they are written into the trace (EscapeControls: a line break as \n), and
// texts as they would be.
std::vector<QString> Copied() { return TraceDetails(QStringLiteral("clipboard")); }
std::vector<QString> Traced(std::vector<QString> texts) {
  for (QString& t : texts) t = forms::EscapeControls(t);
  return texts;
}

// What a reader sees of a message, by the typing's rules (each expectation worked out by hand).
TEST(ShownText, MarksGoAndLineBreaksComeAsTheWindowTypesThem) {
  struct Case {
    const char16_t* message;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"abc", u"abc"},
      {u"a;b", u"a\nb"},
      {u";;", u"\n\n"},
      {u"<red>x", u"x"},
      {u"「したよ！　<RED>絶対<WHITE>したもん！」", u"「したよ！　絶対したもん！」"},
      // The character after a mark is drawn as it is: a second mark's "<", a ";".
      {u"<RED><BLUE>x", u"<BLUE>x"},
      {u"<RED>;next", u";next"},
      // A word that is no colour is swallowed all the same; an empty one too.
      {u"x<y>z", u"xz"},
      {u"<>z", u"z"},
      {u"<<red>x", u"x"},
      // No ">" after it: a "<" is text.
      {u"x<y", u"x<y"},
      {u"a>b", u"a>b"},
      // A mark at the end draws nothing more.
      {u"abc<red>", u"abc"},
      {u"<blue>青;<green>緑", u"青\n緑"},
      {u"<red>\U00020BB7x;y", u"\U00020BB7x\ny"},
  };
  for (const Case& c : cases) {
    const QString message = QString::fromUtf16(c.message);
    EXPECT_EQ(ShownText(message), QString::fromUtf16(c.shown)) << message.toStdString();
  }
}

class CopyTextTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    frmMain().PicText.SetVisible(true);
  }
  void TearDown() override {
    SetCopyEachMessage(false);
    PlayTest::TearDown();
  }
  // A message shown, then typed `chars` ticks far (-1: to its end).
  static void Show(const QString& text, int ticks = -1) {
    ShowMessage(coreqt::ToCore(text));
    for (int i = 0; (ticks < 0 || i < ticks) && Player().intTextPos > 0; ++i) TypeNextChar();
  }
};

TEST_F(CopyTextTest, CtrlCCopiesTheMessageAsTheWindowShowsIt) {
  frmMain_t& f = frmMain();
  Player().strPlayerName = u"A$B";
  const QString message = QStringLiteral("おはよう、$くん。;<red>赤い<white>屋根の家。<RED>;");
  const QString shown = QStringLiteral("おはよう、A$Bくん。\n赤い屋根の家。;");
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* keys;
    std::vector<QString> copied;
  };
  const std::vector<Case> cases{
      {"typed to its end", [&] { Show(message); }, "key Ctrl+C", {shown}},
      {"still being typed", [&] { Show(message, 3); }, "key Ctrl+C", {shown}},
      {"Shift held too", [&] { Show(message); }, "key Ctrl+Shift+C", {shown}},
      {"C alone", [&] { Show(message); }, "key C", {}},
      {"Ctrl+T's fast text: the text as it shows there, marks and all",
       [&] {
         f.mnuTxtSpeed.Checked = true;
         Show(message);
       },
       "key Ctrl+C",
       {QStringLiteral("おはよう、A$Bくん。\n<red>赤い<white>屋根の家。<RED>\n")}},
      {"fast text just switched on: the window is empty",
       [&] {
         Show(message);
         ToggleFastText();
       },
       "key Ctrl+C",
       {}},
      {"no message window",
       [&] {
         Show(message);
         f.PicText.SetVisible(false);
       },
       "key Ctrl+C",
       {}},
      {"the message window hidden: the key only brings it back",
       [&] {
         Show(message);
         HideMessageWindow();
       },
       "key Ctrl+C",
       {}},
      {"a choice waits under its question",
       [&] {
         Show(message);
         Start({QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:いいえ|no"),
                QStringLiteral("SELECT3:さあ|maybe"), QStringLiteral("*:yes"), QStringLiteral("EXIT:")});
         ReadNextLine();
         ASSERT_TRUE(Player().blnSelecting());
       },
       "key Ctrl+C",
       {shown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.mnuTxtSpeed.Checked = false;
    f.PicText.SetVisible(true);
    c.set();
    ::testing::TraceLines().clear();
    Do({QLatin1String(c.keys)});
    EXPECT_EQ(Copied(), Traced(c.copied));
    EXPECT_TRUE(Commands().empty());
    ShowMessageWindowAgain();
  }
}

// A message running on below the window: what the window shows of it, as the history keeps it.
TEST_F(CopyTextTest, OfAMessageBelowTheWindowOnlyWhatTheWindowShows) {
  QString longMessage;
  for (int i = 0; i < 40; ++i)
    longMessage += QStringLiteral("坂の上から見る海は、夕日を映して金色に光っていた。");
  Show(longMessage);
  ::testing::TraceLines().clear();
  Do({QStringLiteral("key Ctrl+C")});
  const std::vector<QString> copied = Copied();
  ASSERT_EQ(copied.size(), 1u);
  // No mark, no ";" in it: the text itself.
  EXPECT_EQ(copied[0], forms::EscapeControls(coreqt::ToQString(History().back().text)));
  EXPECT_LT(copied[0].size(), longMessage.size() / 4);
  EXPECT_TRUE(longMessage.startsWith(copied[0])) << "no line break either";
}

TEST_F(CopyTextTest, EachMessageIsCopiedOnceItStandsWholeWhileTheSettingIsOn) {
  frmMain_t& f = frmMain();
  const QStringList scenario{QStringLiteral("一つ目;二行目"), QStringLiteral("<red>二つ目<white>"),
                             QStringLiteral("三つ目"), QStringLiteral("四つ目"), QStringLiteral("EXIT:")};
  struct Run {
    std::vector<QString> commands, copied;
  };
  const auto play = [&](bool copying, const QStringList& keysAfterFirst) {
    Start(scenario);
    SetCopyEachMessage(copying);
    f.mnuTxtSpeed.Checked = false;
    f.tmrText.SetEnabled(true);
    ::testing::TraceLines().clear();
    ReadNextLine();
    RunFor(100);
    Do(keysAfterFirst);  // Ctrl+T: fast text for the rest
    for (int i = 0; i < 3; ++i) {
      ReadNextLine();
      RunFor(100);
    }
    f.tmrText.SetEnabled(false);
    return Run{Commands(), Copied()};
  };
  const Run plain = play(false, {});
  const Run copying = play(true, {});
  EXPECT_TRUE(plain.copied.empty());
  EXPECT_EQ(copying.commands, plain.commands) << "the story as without copying";
  EXPECT_EQ(copying.copied, Traced({QStringLiteral("一つ目\n二行目"), QStringLiteral("二つ目"),
                                    QStringLiteral("三つ目"), QStringLiteral("四つ目")}));
  // Typed to its end: copied at the tick that finds it whole, not before.
  Start(scenario);
  SetCopyEachMessage(true);
  ::testing::TraceLines().clear();
  ReadNextLine();
  while (Player().intTextPos > 0) {
    EXPECT_TRUE(Copied().empty()) << "at " << Player().intTextPos;
    TypeNextChar();
  }
  EXPECT_EQ(Copied(), Traced({QStringLiteral("一つ目\n二行目")}));

  // In fast text a message stands whole as it is shown, marks and all as the label shows them.
  const Run fast = play(true, {QStringLiteral("key Ctrl+T")});
  EXPECT_EQ(fast.copied, Traced({QStringLiteral("一つ目\n二行目"), QStringLiteral("<red>二つ目<white>"),
                                 QStringLiteral("三つ目"), QStringLiteral("四つ目")}));
  f.mnuTxtSpeed.Checked = false;
}

// In the history every line of a message, its speaker's name included, stands for the whole
// message; the lines come in the history's order, each message's lines together, with nothing
// above the first (the view fills from the bottom) or below the last.
TEST_F(CopyTextTest, CtrlCInTheHistoryCopiesTheMessageUnderThePointer) {
  Player().strPlayerName = u"健太";
  NameCommand(u"美咲");
  Show(QStringLiteral("おはよう、$くん。;今日もいい天気だね。"));
  NameCommand(u"OFF");
  Show(QStringLiteral(
      "<red>赤い<white>屋根の家が、坂の下に小さく見えている。あの家は、昔は駄菓子屋だった。夏になると、"
      "かき氷を食べに毎日のように通っていたっけ。"));
  Show(QStringLiteral("短い。"));
  const std::vector<QString> messages{
      QStringLiteral("おはよう、健太くん。\n今日もいい天気だね。"),
      QStringLiteral("赤い屋根の家が、坂の下に小さく見えている。あの家は、昔は駄菓子屋だ"
                     "った。夏になると、かき氷を食べに毎日のように通っていたっけ。"),
      QStringLiteral("短い。")};
  EXPECT_EQ(HistoryEntryAt(320, 400), -1) << "closed";
  Do({QStringLiteral("key PageUp")});
  ASSERT_TRUE(HistoryOpen());

  // Top to bottom: runs of rows by message.
  struct Span {
    int entry, from, to;
  };
  std::vector<Span> spans;
  for (int y = 0; y < 480; ++y) {
    const int e = HistoryEntryAt(320, y);
    if (spans.empty() || spans.back().entry != e) spans.push_back({e, y, y});
    spans.back().to = y;
  }
  ASSERT_EQ(spans.size(), 5u);
  EXPECT_EQ(spans[0].entry, -1);
  EXPECT_EQ(spans[1].entry, 0);
  EXPECT_EQ(spans[2].entry, 1);
  EXPECT_EQ(spans[3].entry, 2);
  EXPECT_EQ(spans[4].entry, -1);
  EXPECT_GT(spans[0].to, 240) << "three messages fill less than half the view";
  // The first has its speaker's line and two of text; the second wraps; the third is one line.
  const int row = spans[3].to - spans[3].from + 1;
  EXPECT_EQ(spans[1].to - spans[1].from + 1, 3 * row);
  EXPECT_GE(spans[2].to - spans[2].from + 1, 2 * row);
  EXPECT_EQ(HistoryEntryAt(-1, spans[3].from), -1) << "off the screen";

  ::testing::TraceLines().clear();
  for (int i = 1; i <= 3; ++i) {
    const int y = (spans[i].from + spans[i].to) / 2;
    Do({QStringLiteral("move 320,%1").arg(y), QStringLiteral("key Ctrl+C")});
  }
  Do({QStringLiteral("move 320,%1").arg(spans[1].from), QStringLiteral("key Ctrl+C")});  // the name's line
  Do({QStringLiteral("move 320,%1").arg(spans[0].to), QStringLiteral("key Ctrl+C")});
  EXPECT_EQ(Copied(), Traced({messages[0], messages[1], messages[2], messages[0]}));
  EXPECT_TRUE(HistoryOpen()) << "Ctrl+C is no key that closes it";
  Do({QStringLiteral("key Escape")});
}

// A window run puts the text on the clipboard; a headless one only traces it.
TEST_F(CopyTextTest, TheClipboardInAWindowRunOnly) {
  QClipboard* board = QGuiApplication::clipboard();
  ASSERT_NE(board, nullptr);
  board->setText(QStringLiteral("before"));
  CopyToClipboard(QStringLiteral("headless\ncopy"));
  EXPECT_EQ(board->text(), QStringLiteral("before"));
  forms::App::SetHeadless(false);
  CopyToClipboard(QStringLiteral("一行目\n二行目"));
  CopyToClipboard(QString());
  forms::App::SetHeadless(true);
  EXPECT_EQ(board->text(), QStringLiteral("一行目\n二行目"));
  // Each one line of the trace, its line break escaped as every trace text is.
  EXPECT_EQ(Copied(),
            (std::vector<QString>{QStringLiteral("headless\\ncopy"), QStringLiteral("一行目\\n二行目")}));
}

}  // namespace
}  // namespace play_test
