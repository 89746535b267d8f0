// Message boxes answered from a script, the trace they leave, and the toolkit's own texts.
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include "toolkit/qt/CoreQt.h"
#include "toolkit/testing/TestMain.h"

namespace {

using forms::MsgBox;
using tiru_testing::TraceDetails;

// Drives message boxes without a user: a test queues answers, MsgBox takes one for each box and
// returns the result, and a trace records the icon word, the text and the answer given. The tests
// read that trace back whole or filtered by event name. The answer queue, the trace and the
// virtual clock live outside the tests, so answers must be queued before the boxes that use them,
// and a test comparing trace lines relies on starting with none. The remaining cases cover how
// answer lists are parsed and the Japanese labels on Qt's standard buttons.
TEST(MsgBoxTest, ScriptedAnswersGoToTheBoxesInOrder) {
  forms::SetScriptedAnswers({forms::vbCancel, forms::vbCancel, forms::vbOK});
  EXPECT_EQ(MsgBox(QStringLiteral("one"), forms::vbOKCancel), forms::vbCancel);
  // A box with OK alone takes its answer from the list too, and can only be answered OK.
  EXPECT_EQ(MsgBox(QStringLiteral("two"), forms::vbOKOnly | forms::vbExclamation), forms::vbOK);
  // Returns OK only because box two used up the second Cancel; had that box left the list alone,
  // this one would answer Cancel.
  EXPECT_EQ(MsgBox(QStringLiteral("three"), forms::vbOKCancel | forms::vbCritical), forms::vbOK);
  EXPECT_EQ(MsgBox(QStringLiteral("four"), forms::vbOKCancel), forms::vbOK) << "OK once the list runs out";
  // The trace holds the answer returned, not the one scripted, so box two reads OK although Cancel
  // was queued for it.
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            (std::vector<QString>{QStringLiteral("none one -> Cancel"), QStringLiteral("warning two -> OK"),
                                  QStringLiteral("error three -> OK"), QStringLiteral("none four -> OK")}));
}

TEST(MsgBoxTest, TraceLinesCarryTheVirtualTimeAndOneLineOfText) {
  PlatformAdvanceClock(1500);
  // MsgBox turns each line ending into one line feed before the trace escapes it: the two CR LF
  // pairs give two \n, and the lone CR at the end gives one as well. A direct Trace call keeps a
  // lone CR as \r.
  MsgBox(QStringLiteral("シナリオ記述エラー\r\n\r\nEXIT:がありません\nend\r"), forms::vbInformation);
  MsgBox(QStringLiteral("?"), forms::vbOKCancel | forms::vbQuestion);
  // With no detail the line ends after the event name, without a trailing space.
  forms::Trace(QStringLiteral("mark"));
  forms::Trace(QStringLiteral("cmd"), QStringLiteral("GRP:a b"));
  EXPECT_EQ(
      ::testing::TraceLines(),
      (std::vector<QString>{
          QStringLiteral("1500 msgbox information シナリオ記述エラー\\n\\nEXIT:がありません\\nend\\n -> OK"),
          QStringLiteral("1500 msgbox question ? -> OK"), QStringLiteral("1500 mark"),
          QStringLiteral("1500 cmd GRP:a b")}));
}

TEST(MsgBoxTest, EveryControlCharacterIsEscapedSoAnEventIsOneLine) {
  struct Case {
    const char* name;
    QString detail;
    const char* written;
  };
  const Case cases[] = {
      {"line feed", QStringLiteral("MEMO:a\nb"), "MEMO:a\\nb"},
      {"carriage return", QStringLiteral("MEMO:a\rb"), "MEMO:a\\rb"},
      {"tab", QStringLiteral("MEMO:a\tb"), "MEMO:a\\tb"},
      {"NUL", QString(QStringLiteral("a%1b")).arg(QChar(0)), "a\\u0000b"},
      {"escape and bell", QStringLiteral("\x1b[31m\x07"), "\\u001b[31m\\u0007"},
      {"DEL and C1 next line", QString::fromUtf16(u"x\u007fy\u0085z"), "x\\u007fy\\u0085z"},
      {"Unicode line separators", QString::fromUtf16(u"p\u2028q\u2029r"), "p\\u2028q\\u2029r"},
      // The escape character itself is escaped, so every line reads back unambiguously.
      {"backslash", QStringLiteral("a\\nb"), "a\\\\nb"},
      {"plain text stays", QStringLiteral("GRP:背景 ａ|1"), "GRP:背景 ａ|1"},
  };
  for (const Case& c : cases) {
    // The toolkit's text and the core's write the same line.
    ::testing::TraceLines().clear();
    forms::Trace(QStringLiteral("cmd"), c.detail);
    forms::Trace(u"cmd", coreqt::View(c.detail));
    const QString line = QStringLiteral("0 cmd ") + QString::fromUtf8(c.written);
    EXPECT_EQ(::testing::TraceLines(), (std::vector<QString>{line, line})) << c.name;
  }
  // A message box's text is escaped the same way (its CR LF and a lone CR counted as one line
  // feed each), and so is a fatal report's.
  ::testing::TraceLines().clear();
  MsgBox(QStringLiteral("a\x01\r\nb"));
  MsgBox(u"a\x01\r\nb\r\rc\n\r");
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            (std::vector<QString>{QStringLiteral("none a\\u0001\\nb -> OK"),
                                  QStringLiteral("none a\\u0001\\nb\\n\\nc\\n\\n -> OK")}));
}

TEST(MsgBoxTest, AnswerListsParse) {
  using A = forms::ScriptedAnswer;
  const core::String ok = u"OK", cancel = u"Cancel";
  struct Case {
    QString text;
    bool ok;
    std::vector<A> answers;
  };
  const Case cases[] = {
      {QString(), true, {}},
      {QStringLiteral("OK"), true, {{ok, {}}}},
      {QStringLiteral("OK,Cancel,ok"), true, {{ok, {}}, {cancel, {}}, {ok, {}}}},
      {QStringLiteral(" cancel , OK "), true, {{cancel, {}}, {ok, {}}}},
      {QStringLiteral("end,window,FULLSCREEN"), true, {{u"END", {}}, {u"Window", {}}, {u"FullScreen", {}}}},
      // Texts are taken as written, spaces and all; an empty name is a name too.
      {QStringLiteral("name= 健 一 ,Name=,font=IPAGothic"),
       true,
       {{u"name", u" 健 一 "}, {u"name", {}}, {u"font", u"IPAGothic"}}},
      {QStringLiteral("bgm=OFF,wave=on"), true, {{u"bgm", u"off"}, {u"wave", u"on"}}},
      // Names and switches in any case and with spaces around; empty items count for nothing.
      {QStringLiteral(" BGM = On ,,OK,"), true, {{u"bgm", u"on"}, {ok, {}}}},
      {QStringLiteral("OK,Maybe"), false, {}},
      {QStringLiteral("Yes"), false, {}},
      {QStringLiteral("bgm=maybe"), false, {}},
      {QStringLiteral("colour=red"), false, {}},
  };
  for (const Case& c : cases) {
    std::vector<A> got;
    EXPECT_EQ(forms::ParseAnswers(coreqt::View(c.text), got), c.ok) << c.text.toStdString();
    if (c.ok) {
      EXPECT_EQ(got, c.answers) << c.text.toStdString();
    }
  }
}

TEST(MsgBoxTest, AnAnswerMeantForADialogGivesABoxItsDefault) {
  forms::SetScriptedAnswerList({{u"Window", {}}, {u"Cancel", {}}});
  EXPECT_EQ(MsgBox(QStringLiteral("q"), forms::vbOKCancel), forms::vbOK);
  EXPECT_EQ(MsgBox(QStringLiteral("q"), forms::vbOKCancel), forms::vbCancel)
      << "the next box gets the next answer";
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            (std::vector<QString>{QStringLiteral("none q -> OK (Window does not fit)"),
                                  QStringLiteral("none q -> Cancel")}));
}

}  // namespace

namespace {

// The player's dialogs speak Japanese: the toolkit's standard buttons too.
TEST(TranslationsTest, StandardButtonsReadInJapanese) {
  // Must come before the boxes are built, because Qt looks up a standard button's label when it
  // creates the button.
  ASSERT_TRUE(forms::InstallJapaneseTranslations());
  // The box is never shown. button() returns null for a button that was not requested, so each one
  // read below has to be among the flags.
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("終了しますか？"),
                  QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("閉じる"));
}

}  // namespace
