// Message boxes answered from a script, and the trace they leave.
#include "TestMain.h"

namespace {

using forms::MsgBox;
using tiru_testing::TraceDetails;

TEST(MsgBoxTest, ScriptedAnswersGoToTheBoxesInOrder) {
  // Three answers for four boxes. The second Cancel is used up by box "two" although that returns
  // OK; were it left in the queue, "three" would get it and return Cancel.
  forms::SetScriptedAnswers({forms::vbCancel, forms::vbCancel, forms::vbOK});
  EXPECT_EQ(MsgBox(QStringLiteral("one"), forms::vbOKCancel), forms::vbCancel);
  // A box with OK alone takes its answer from the list too, and can only be answered OK.
  EXPECT_EQ(MsgBox(QStringLiteral("two"), forms::vbOKOnly | forms::vbExclamation), forms::vbOK);
  EXPECT_EQ(MsgBox(QStringLiteral("three"), forms::vbOKCancel | forms::vbCritical), forms::vbOK);
  EXPECT_EQ(MsgBox(QStringLiteral("four"), forms::vbOKCancel), forms::vbOK) << "OK once the list runs out";
  // The trace shows the answer given, not the scripted one, hence OK for "two".
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            (std::vector<QString>{QStringLiteral("one -> Cancel"), QStringLiteral("two -> OK"),
                                  QStringLiteral("three -> OK"), QStringLiteral("four -> OK")}));
}

TEST(MsgBoxTest, TraceLinesCarryTheVirtualTimeAndOneLineOfText) {
  PlatformAdvanceClock(1500);
  // Covers each kind of line end: the double CR LF becomes two marks, the lone LF and the final CR
  // one each.
  MsgBox(QStringLiteral("シナリオ記述エラー\r\n\r\nEXIT:がありません\nend\r"));
  // Without a detail the line ends after the kind, with no trailing space.
  forms::Trace(QStringLiteral("mark"));
  forms::Trace(QStringLiteral("cmd"), QStringLiteral("GRP:a b"));
  EXPECT_EQ(::testing::TraceLines(),
            (std::vector<QString>{
                QStringLiteral("1500 msgbox シナリオ記述エラー\\n\\nEXIT:がありません\\nend\\n -> OK"),
                QStringLiteral("1500 mark"), QStringLiteral("1500 cmd GRP:a b")}));
}

TEST(MsgBoxTest, AnswerListsParse) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> answers;
  };
  const Case cases[] = {
      {"", true, {}},
      {"OK", true, {forms::vbOK}},
      {"OK,Cancel,ok", true, {forms::vbOK, forms::vbCancel, forms::vbOK}},
      {" cancel , OK ", true, {forms::vbCancel, forms::vbOK}},
      {"OK,Maybe", false, {}},
      {"Yes", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> got;
    EXPECT_EQ(forms::ParseAnswers(QString::fromLatin1(c.text), got), c.ok) << c.text;
    // After a failure the list is not compared: "OK,Maybe" leaves the OK that was read before the
    // bad word.
    if (c.ok) {
      EXPECT_EQ(got, c.answers) << c.text;
    }
  }
}

}  // namespace
