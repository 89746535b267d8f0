// The runner: line syntax, the command table and its flow, the gates, and how runs are cut off.
#include <QStringList>

#include "EngineTest.h"
#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "toolkit/qt/CoreQt.h"

namespace engine_test {
namespace {

using Lines = std::vector<QString>;

// Start or StartBytes loads a scenario, and one Step then reads lines until one of them waits or a
// gate holds, which gives false, or until the program ends, which gives true. Ops() lists the
// operations handed on, Commands() the lines read, and Errors() and Boxes() what was reported.
class RunnerTest : public EngineTest {};

// ---- line syntax ----

struct LineCase {
  const char* what;
  QByteArray bytes;  // the whole file
  Lines commands;    // "cmd" details until the read past the end (control characters escaped)
};

// gtest finds this overload by the argument's type and prints the case's title in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class LineSyntax : public RunnerTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineSyntax, SplitsIntoCommandAndArgument) {
  const LineCase& c = GetParam();
  // The bytes go in as they are, because the cases depend on exact line ends and on the code page.
  StartBytes(c.bytes);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Commands(), c.commands);
  // Every case ends by reading past the last line.
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
}

// Expected lines are the upper-cased word, a colon and the argument. A text line has an empty
// word, so it begins with the colon. In the first case "  memo : a b  " becomes "MEMO: a b": the
// spaces at both ends and before the colon go, and the one after it belongs to the argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineSyntax,
    ::testing::Values(
        LineCase{"spaces around the line and the word; the one after the colon stays",
                 Cp932(QStringLiteral("  memo : a b  \r\n")),
                 {QStringLiteral("MEMO: a b")}},
        LineCase{"no colon: a text line", Cp932(QStringLiteral("GOTO x\r\n")), {QStringLiteral(":GOTO x")}},
        LineCase{"a leading colon keeps the rest as text",
                 Cp932(QStringLiteral(":12:30 です\r\n")),
                 {QStringLiteral(":12:30 です")}},
        LineCase{"a colon inside text makes an unknown word",
                 Cp932(QStringLiteral("12:30 です\r\n")),
                 {QStringLiteral("12:30 です")}},
        LineCase{
            "a star without colon is text", Cp932(QStringLiteral("*start\r\n")), {QStringLiteral(":*start")}},
        LineCase{"a line of spaces is an empty text line",
                 Cp932(QStringLiteral("   \r\n")),
                 {QStringLiteral(":")}},
        LineCase{"empty lines are skipped", Cp932(QStringLiteral("\r\n\r\nA\r\n")), {QStringLiteral(":A")}},
        LineCase{"lone CR ends a line; the last needs no end",
                 Cp932(QStringLiteral("MEMO:a\rMEMO:b\r\nC")),
                 {QStringLiteral("MEMO:a"), QStringLiteral("MEMO:b"), QStringLiteral(":C")}},
        LineCase{"a lone LF is part of the line",
                 Cp932(QStringLiteral("MEMO:a\nb\r\n")),
                 {QStringLiteral("MEMO:a\\nb")}},
        LineCase{
            "tabs are not spaces", Cp932(QStringLiteral("\tMEMO:x\t\r\n")), {QStringLiteral("\\tMEMO:x\\t")}},
        LineCase{"a full-width space is text, not a space",
                 Cp932(QStringLiteral("　字下げ\r\n")),
                 {QStringLiteral(":　字下げ")}},
        LineCase{"a full-width colon does not split",
                 Cp932(QStringLiteral("ＭＥＭＯ：x\r\n")),
                 {QStringLiteral(":ＭＥＭＯ：x")}},
        LineCase{"words of eight letters and more",
                 Cp932(QStringLiteral("textsize:12\r\nlongwords1:x\r\n")),
                 {QStringLiteral("TEXTSIZE:12"), QStringLiteral("LONGWORDS1:x")}},
        LineCase{"full-width letters are upper-cased but are no command",
                 Cp932(QStringLiteral("ｍｅｍｏ:x\r\n")),
                 {QStringLiteral("ＭＥＭＯ:x")}},
        // 表 is 0x95 0x5C and ソ 0x83 0x5C: a second byte that is "\" on its own.
        LineCase{"double-byte characters with a backslash byte",
                 Cp932(QStringLiteral("MEMO:表|ソ\\①\r\n")),
                 {QStringLiteral("MEMO:表|ソ\\\\①")}}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
      // gtest takes only letters, digits and underscores in these names and needs them to be
      // unique, so the name is built from the index together with the title.
      return tiru_testing::CaseName(info.index, info.param.what);
    });

// ---- the command table ----

struct RowCase {
  QString line;
  Lines ops;     // what the row hands on
  bool readsOn;  // the next line ran in the same call
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.line.toStdString(); }

class CommandRows : public RunnerTest, public ::testing::WithParamInterface<RowCase> {};

// Three lines show the flow: the row under test, a MEMO that reads on, and a text line that waits.
// If the row waits, the Step ends before MEMO is traced. If it reads on, the same Step traces MEMO
// and stops at "wait".
TEST_P(CommandRows, PassOnTheirFieldsAndFlow) {
  const RowCase& c = GetParam();
  Start({c.line, QStringLiteral("MEMO:after"), QStringLiteral("wait")});
  ASSERT_FALSE(Step()) << Errors().size();
  EXPECT_EQ(Ops(), c.ops);
  EXPECT_EQ(Traced(QStringLiteral("cmd"), QStringLiteral("MEMO:after")), c.readsOn);
}

RowCase Waits(const char* line, Lines ops) { return {QString::fromUtf8(line), std::move(ops), false}; }
// Adds the message of the final text line, which is reached in the same Step when the row reads
// on. The table therefore lists just the row's own operations.
RowCase ReadsOn(const char* line, Lines ops) {
  ops.push_back(QStringLiteral("ShowMessage[wait]"));
  return {QString::fromUtf8(line), std::move(ops), true};
}

// Halves round to the even number: 254.5 gives 254 and 1.5 gives 2. A field list is cut at its
// first bar, so "a|b|c" passes on "a" and "b|c", and spaces inside a text field stay, as in "1 ".
// The last value of ScrollCommand tells whether a bar was given, even with nothing after it. An
// absent number in CCHR reads as 0. Words that are not in the table wait without an operation.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandRows,
    ::testing::Values(
        Waits("SLID:2|bg", {"SlideInPicture[bg][2]"}),
        Waits("SLID:-32768|bg", {"SlideInPicture[bg][-32768]"}), Waits("SLID:3", {"SlideInPicture[][3]"}),
        Waits("LOAD:", {"ShowBookmarkScreen"}), Waits("SAVE:x", {"ShowBookmarkScreen"}),
        Waits("LINER:", {"ShowLinerNotes"}), Waits("ZOOM:3", {"ZoomScreen[3]"}),
        Waits("ZOOM: 254.5", {"ZoomScreen[254]"}), Waits("ZOOM:1.5", {"ZoomScreen[2]"}),
        Waits("MAP:", {"ShowMap"}), ReadsOn("DATEUP:", {}), ReadsOn("DATEON:", {}), ReadsOn("DATEOFF:", {}),
        Waits("CCHR:c|10|20", {"CchrCommand[c][10][20]"}), Waits("CCHR:c", {"CchrCommand[c][0][0]"}),
        Waits("CCHR:c|-5", {"CchrCommand[c][-5][0]"}), ReadsOn("TITLE:t", {}), ReadsOn("AUTHOR:a", {}),
        ReadsOn("MEMO:m", {}), ReadsOn("*:label", {}), Waits("END:", {"PlayEnding"}), ReadsOn("CNT:4", {}),
        ReadsOn("LOOP:nowhere", {}), ReadsOn("FLAG:1|ON", {}), ReadsOn("FLG:1|ON", {}),
        ReadsOn("MIDI:a.mid", {"MidiCommand[a.mid]"}), ReadsOn("WAVE:off", {"WaveCommand[off]"}),
        ReadsOn("CDA:3", {"CdaCommand[3]"}), ReadsOn("SELECT1:はい|yes", {"SetChoice[1][はい][yes]"}),
        ReadsOn("SELECT2:a|b|c", {"SetChoice[2][a][b|c]"}),
        Waits("SELECT3:x|z", {"SetChoice[3][x][z]", "ShowChoices"}), Waits("GCLS:1", {"GclsCommand[1][]"}),
        Waits("GCLS:1 |bg", {"GclsCommand[1 ][bg]"}), Waits("GCLS:2|bg|x", {"GclsCommand[2][bg|x]"}),
        Waits("GRP:bg", {"GrpCommand[bg]"}), ReadsOn("CHRGCLS:", {"ChrGclsCommand"}),
        ReadsOn("TEXTSIZE:", {"TextSizeCommand[18]"}), ReadsOn("FONTSIZE: 12.5", {"TextSizeCommand[12.5]"}),
        Waits("CHR:c|1|2", {"ChrCommand[c][1][2]"}),
        Waits("CHR:c|2147483647|-2147483648", {"ChrCommand[c][2147483647][-2147483648]"}),
        ReadsOn("PUNCH:", {"PunchScreen"}), Waits("SCROLL:1|bg", {"ScrollCommand[1][bg][1]"}),
        Waits("SCROLL:2", {"ScrollCommand[2][][0]"}), Waits("SCROLL:0|", {"ScrollCommand[0][][1]"}),
        ReadsOn("NAME:$", {"NameCommand[$]"}), ReadsOn("name:OFF", {"NameCommand[OFF]"}),
        Waits("text $ line", {"ShowMessage[text $ line]"}), Waits("FOO:bar", {}), Waits("SLIDE:1|x", {})),
    [](const ::testing::TestParamInfo<RowCase>& info) {
      return tiru_testing::CaseName(info.index, info.param.line.toStdString());
    });

// Rows that change player state themselves.
TEST_F(RunnerTest, RowsSetTheirOwnState) {
  // Starts from -1, the value that means no text is being typed, so that the 0 set by MAP shows as
  // a change.
  Player().intTextPos = -1;
  Start({QStringLiteral("MAP:")});
  ASSERT_FALSE(Step());
  EXPECT_EQ(Player().intTextPos, 0);

  Start({QStringLiteral("LOAD:")});
  ASSERT_FALSE(Step());
  // LOAD and SAVE hand on the same ShowBookmarkScreen, so the list of operations cannot show this
  // state and the flag is checked itself.
  EXPECT_TRUE(Player().blnLoadMode);

  Start({QStringLiteral("LINER:")});
  ASSERT_FALSE(Step());
  EXPECT_TRUE(Player().blnLinerMode());
}

TEST_F(RunnerTest, DateOnAndOffShowAndHideThePlate) {
  f().PicDate.SetVisible(false);
  // The text lines w1 and w2 each end a Step, which lets the plate be looked at between the two
  // commands.
  Start({QStringLiteral("DATEON:"), QStringLiteral("w1"), QStringLiteral("DATEOFF:"), QStringLiteral("w2")});
  ASSERT_FALSE(Step());
  EXPECT_TRUE(f().PicDate.Visible());
  ASSERT_FALSE(Step());
  EXPECT_FALSE(f().PicDate.Visible());
}

TEST_F(RunnerTest, Select3OpensTheChoiceWindow) {
  // The state is set to the opposite of what SELECT3 should leave, so that each check below proves
  // a change. PicText is the exception: it is visible before and must stay so.
  Player().intTextPos = -1;
  Player().bytKeySel = 2;
  f().PicName.SetVisible(true);
  f().lblAddText.SetVisible(true);
  f().PicText.SetVisible(true);
  Start({QStringLiteral("SELECT1:一|l1"), QStringLiteral("SELECT2:二|l2"), QStringLiteral("SELECT3:三|l3")});
  ASSERT_FALSE(Step());
  // SELECT1 and SELECT2 read on, so one Step takes in the three rows; their labels must still be
  // there when the choice opens.
  EXPECT_EQ(coreqt::ToQString(Player().strSelLabel1), QStringLiteral("l1"));
  EXPECT_EQ(coreqt::ToQString(Player().strSelLabel2), QStringLiteral("l2"));
  EXPECT_EQ(coreqt::ToQString(Player().strSelLabel3), QStringLiteral("l3"));
  EXPECT_EQ(Player().intTextPos, 0);
  EXPECT_EQ(Player().bytKeySel, 0);
  EXPECT_FALSE(f().PicName.Visible());
  EXPECT_FALSE(f().lblAddText.Visible());
  EXPECT_TRUE(f().PicText.Visible());
  EXPECT_TRUE(Player().blnSelecting());
}

// LOGO runs its own operation, then SCN:OPEN.SCN as a nested command, and returns once a line
// there waits. Only then is the demo timer started. The line after LOGO is not read, because
// OPEN.SCN has taken the place of the first scenario.
TEST_F(RunnerTest, LogoReadsOnThroughOpenScnThenStartsTheDemoTimer) {
  WriteScenario(QStringLiteral("OPEN.SCN"), {QStringLiteral("MEMO:open"), QStringLiteral("first")});
  Start({QStringLiteral("LOGO:"), QStringLiteral("MEMO:not read")});
  f().tmrDemo.SetEnabled(false);
  ASSERT_FALSE(Step());
  EXPECT_EQ(Commands(), (Lines{QStringLiteral("LOGO:"), QStringLiteral("SCN:OPEN.SCN"),
                               QStringLiteral("MEMO:open"), QStringLiteral(":first")}));
  EXPECT_EQ(Ops(), (Lines{QStringLiteral("LogoCommand"), QStringLiteral("ShowMessage[first]")}));
  EXPECT_TRUE(f().tmrDemo.Enabled());
}

TEST_F(RunnerTest, ExitEndsWithoutAsking) {
  Start({QStringLiteral("EXIT:"), QStringLiteral("MEMO:never")});
  ASSERT_TRUE(Step());
  EXPECT_TRUE(frmMain().blnForceQuit);
  // No box means that the player was not asked to confirm.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(Traced(QStringLiteral("cmd"), QStringLiteral("MEMO:never")));
}

// An unknown word is still ignored (the line waits, as any unknown line does), and the trace
// names it with its place once per line, however often the line is read.
TEST_F(RunnerTest, AnUnknownWordIsWarnedOfOncePerLine) {
  Start({QStringLiteral("*:top"), QStringLiteral("GRAHP:x"), QStringLiteral("FLAG:1|+"),
         QStringLiteral("FLAG:1|<2|top"), QStringLiteral("graph2:y"), QStringLiteral("VERYLONGWORD:z"),
         QStringLiteral("EXIT:")});
  for (int i = 0; i < 4; ++i) ASSERT_FALSE(Step()) << i;
  EXPECT_TRUE(Step());
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("warning")),
            (Lines{QStringLiteral("unknown command \"GRAHP\" at TEST.SCN:2"),
                   QStringLiteral("unknown command \"GRAPH2\" at TEST.SCN:5"),
                   QStringLiteral("unknown command \"VERYLONGWORD\" at TEST.SCN:6")}));
  EXPECT_EQ(Errors(), Lines{});
}

TEST_F(RunnerTest, FastTextShowsTheFastLabelBeforeEveryCommand) {
  f().mnuTxtSpeed.Checked = true;
  f().lblAddText.SetVisible(false);
  Start({QStringLiteral("MEMO:x"), QStringLiteral("w")});
  ASSERT_FALSE(Step());
  EXPECT_TRUE(f().lblAddText.Visible());
}

// ---- fields that fail ----

class FieldErrors : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

// The fields are read before the operation is called, so a bad one leaves no half-done effect: the
// list of operations stays empty and the program ends.
TEST_P(FieldErrors, AreTheScriptErrorBeforeAnythingIsDone) {
  Start({QString::fromUtf8(GetParam()), QStringLiteral("MEMO:after")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
  EXPECT_EQ(Boxes(), Lines{kScriptErrorBox});
  EXPECT_TRUE(frmMain().blnForceQuit);
  EXPECT_TRUE(Ops().empty());
}

// Range is checked after rounding, so ZOOM:255.5 becomes 256 and fails. Exponents, inner spaces
// and trailing letters are refused. A number that is left out may have a default, as in CCHR:c in
// the table above, but one whose bar is there with nothing after it, as in CHR:c|1|, is an error.
// The bounds of SLID and of the CHR and CCHR positions are those of 16-bit and 32-bit signed
// integers.
INSTANTIATE_TEST_SUITE_P(Numbers, FieldErrors,
                         ::testing::Values("ZOOM:", "ZOOM:256", "ZOOM:-1", "ZOOM:255.5", "ZOOM:abc",
                                           "ZOOM:1e2", "ZOOM:1 2", "CNT:", "CNT:300", "SCROLL:", "SCROLL:|bg",
                                           "SCROLL:x|bg", "SLID:|bg", "SLID:32768|bg", "CHR:c|", "CHR:c|1|",
                                           "CHR:c|x|1", "CCHR:c|2147483648", "CCHR:c|1|-2147483649",
                                           "TEXTSIZE:12pt", "FONTSIZE:big", "SELECT1:no bar",
                                           "SELECT3:no bar", "ENDCALL:", "RND:only",
                                           "RND:0|1|2|3|4|5|6|7|8|9|10", "RNDSCN:a.scn"));

// ---- gates ----

struct Gate {
  const char* name;
  // True closes the gate and false puts back the value that lets the runner read.
  std::function<void(frmMain_t&, bool)> set;
};
void PrintTo(const Gate& g, std::ostream* os) { *os << g.name; }

class Gates : public RunnerTest, public ::testing::WithParamInterface<Gate> {};

// A closed gate is not an error and loses no line: Step returns false with nothing read, and once
// the gate is open the same scenario runs from its first line.
TEST_P(Gates, HoldTheRunnerUntilCleared) {
  Start({QStringLiteral("MEMO:x"), QStringLiteral("w")});
  GetParam().set(f(), true);
  ASSERT_FALSE(Step());
  EXPECT_TRUE(Commands().empty());
  GetParam().set(f(), false);
  ASSERT_FALSE(Step());
  EXPECT_EQ(Commands(), (Lines{QStringLiteral("MEMO:x"), QStringLiteral(":w")}));
}

// Each entry closes one gate alone, so a check that is dropped from the runner fails under that
// gate's name. The open values are -1 for the text position, 0 for the transition type and the
// story screen; a negative transition type holds the runner too.
INSTANTIATE_TEST_SUITE_P(
    All, Gates,
    ::testing::Values(
        Gate{"tmrLogo", [](frmMain_t& f, bool on) { f.tmrLogo.SetEnabled(on); }},
        Gate{"typing", [](frmMain_t&, bool on) { Player().intTextPos = on ? 1 : -1; }},
        Gate{"transition", [](frmMain_t&, bool on) { Player().intGclsType = on ? -3 : 0; }},
        Gate{"choices", [](frmMain_t&, bool on) { Player().screen = on ? Screen::choosing : Screen::story; }},
        Gate{"map", [](frmMain_t&, bool on) { Player().screen = on ? Screen::map : Screen::story; }},
        Gate{"liner", [](frmMain_t&, bool on) { Player().screen = on ? Screen::liner : Screen::story; }},
        Gate{"bookmarks",
             [](frmMain_t&, bool on) { Player().screen = on ? Screen::bookmarks : Screen::story; }}),
    [](const ::testing::TestParamInfo<Gate>& info) { return std::string(info.param.name); });

// A row that reads on checks the gates again before the next read.
TEST_F(RunnerTest, AContinuingCommandStopsAtAGateItOpened) {
  // CHRGCLS reads on; its operation starts a transition here, as a running effect would.
  engine::Ops().ChrGclsCommand = [] { Player().intGclsType = 2; };
  Start({QStringLiteral("CHRGCLS:"), QStringLiteral("MEMO:next"), QStringLiteral("w")});
  // In the command table this row reads on to the next line within the Step. Here the operation
  // has left a transition type of 2, so the run stops before MEMO:next, which stays unread.
  ASSERT_FALSE(Step());
  EXPECT_EQ(Commands(), Lines{QStringLiteral("CHRGCLS:")});
}

// ---- runs that never wait ----

TEST_F(RunnerTest, ALongRunOfContinuingLinesIsReadInOneCall) {
  QByteArray bytes;
  for (int i = 0; i < 200'000; ++i) bytes += "MEMO:x\r\n";
  bytes += "end\r\n";
  DropCommandTrace();
  StartBytes(bytes);
  // A clock that stands still: a slow build (the sanitizers) must not meet the time cut-off here.
  const engine::MillisecondClock real = engine::ReadingClock();
  engine::ReadingClock() = [] { return int64_t{0}; };
  // The result is kept and checked only after the clock is put back. A failed ASSERT returns at
  // once and would leave the stopped clock to the tests that follow.
  const bool ended = Step();
  engine::ReadingClock() = real;
  ASSERT_FALSE(ended);
  EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[end]")});
}

// None of these lines waits, so without the cut-off the Step would not return.
TEST_F(RunnerTest, ACircularJumpEndsInTheScriptError) {
  DropCommandTrace();
  Start({QStringLiteral("*:again"), QStringLiteral("MEMO:round"), QStringLiteral("GOTO:again")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
  EXPECT_EQ(Boxes(), Lines{kScriptErrorBox});
}

// Only a go that runs in a circle is cut off, after the line budget or 10 s on the program's clock
// without events; a straight run ends by itself however long it is. Each scenario runs with the
// cut-off reading the program's clock as a headless run has it (virtual: sleeps advance it,
// reading costs nothing) and with a slow wall clock, as a window on a slow machine has it (every
// look at the clock finds 0.05 ms more gone): the outcome is the same.
int64_t SlowWallClock() {
  // The count of looks is kept between calls and only grows, so this clock does not step back
  // between scenarios. Integer division adds 1 ms per 20 looks: after 40 looks it runs 2 ms ahead
  // of the program's clock.
  static int64_t looks = 0;
  return static_cast<int64_t>(timeGetTime()) + ++looks / 20;
}

TEST_F(RunnerTest, OnlyACircularRunIsCutOff) {
  struct Case {
    const char* what;
    QByteArray scenario;
    bool scriptError;
    int sleeps;  // CHRGCLS lines performed (700 ms each) before the end
  };
  const auto lines = [](const QStringList& l) { return Scenario(l); };
  // Sixty sleeps of 0.7 s make 42 s, far beyond the 10 s limit. The run must still reach EXIT,
  // since it does not pass the same line twice.
  QByteArray sleepingStraight, longStraight;
  for (int i = 0; i < 60; ++i) sleepingStraight += "CHRGCLS:\r\n";
  sleepingStraight += "EXIT:\r\n";
  // The "<=" makes one line more than the budget, so a limit on the plain number of lines would
  // cut this run off.
  for (int64_t i = 0; i <= engine::kLineBudget; ++i) longStraight += "MEMO:x\r\n";
  longStraight += "EXIT:\r\n";
  const Case cases[] = {
      {"straight sleeping run", sleepingStraight, false, 60},
      {"straight run longer than the line budget", longStraight, false, 0},
      // The k-th CHRGCLS is read at (k - 1) * 0.7 s: the 16th, at 10.5 s, is refused.
      {"circle with a sleeping line", lines({"*:again", "CHRGCLS:", "GOTO:again"}), true, 15},
      {"circle of flags and jumps", lines({"*:again", "FLAG:1|+", "GOTO:again"}), true, 0},
      {"loop that ends by a flag after a few turns",
       lines({"FLAG:1|0", "*:again", "CHRGCLS:", "FLAG:1|+", "FLAG:1|<5|again", "EXIT:"}), false, 5},
      {"scenario switched to again", lines({"MEMO:a", "SCN:LOOP.SCN"}), true, 0},
  };
  // Closes the circle of the last case: that scenario switches to this file and this file switches
  // back. No label or GOTO is involved, so the runner has to see a circle that passes through two
  // files.
  WriteScenario(QStringLiteral("LOOP.SCN"), {QStringLiteral("MEMO:b"), QStringLiteral("SCN:TEST.SCN")});
  DropCommandTrace();  // a million lines
  const engine::MillisecondClock real = engine::ReadingClock();
  for (const bool slow : {false, true}) {
    engine::ReadingClock() = slow ? SlowWallClock : real;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (slow ? ", slow wall clock" : ", program clock"));
      ::testing::TraceLines().clear();
      Ops().clear();
      // Flags outlive a scenario and the cases use flag 1, so each case starts with cleared flags
      // as well as cleared traces.
      Player().bytFlag.fill(0);
      int sleeps = 0;
      static int* counter = nullptr;
      // A static can be used inside a lambda that captures nothing. It is pointed at the new
      // counter in each round because each round has its own.
      counter = &sleeps;
      engine::Ops().ChrGclsCommand = [] {
        ++*counter;
        Sleep(700);
      };
      StartBytes(c.scenario);
      const DWORD start = timeGetTime();
      // The call goes to ReadNextLine through EndCodeOf to get the end code itself: 0 for a run
      // that reached EXIT, 1 for the script error.
      const std::optional<int> end = tiru_testing::EndCodeOf([] { ReadNextLine(); });
      EXPECT_EQ(end, c.scriptError ? 1 : 0);
      EXPECT_EQ(sleeps, c.sleeps);
      // The slow clock is given to the cut-off alone. Time is measured here on the program's
      // clock, which moves by exactly 700 ms per sleep, so the elapsed time can be compared
      // without a margin.
      EXPECT_EQ(static_cast<int>(timeGetTime() - start), 700 * c.sleeps);
      EXPECT_EQ(Errors(), c.scriptError ? Lines{QStringLiteral("script")} : Lines{});
    }
  }
  // The clock is shared with the other tests and must be put back. The checks in the loop are
  // EXPECTs, which do not return early, so this line is reached after a failure too.
  engine::ReadingClock() = real;
}

// Events handled between the lines of a circle give the window back and start the clock again.
TEST_F(RunnerTest, ACircleThatLetsEventsInIsNotCutOffByTime) {
  // Each turn sleeps longer than in the test above but then handles events, and that restarts the
  // time limit.
  engine::Ops().ChrGclsCommand = [] {
    Sleep(1000);
    forms::App::DoEvents();
  };
  // The flag counts the turns: the jump is taken at 1 to 29 and not at 30, which makes 30 sleeps
  // of 1 s. That is three times the limit, and the run still ends normally through EXIT.
  Start({QStringLiteral("FLAG:1|0"), QStringLiteral("*:again"), QStringLiteral("CHRGCLS:"),
         QStringLiteral("FLAG:1|+"), QStringLiteral("FLAG:1|<30|again"), QStringLiteral("EXIT:")});
  const DWORD start = timeGetTime();
  EXPECT_EQ(tiru_testing::EndCodeOf([] { ReadNextLine(); }), 0);
  EXPECT_EQ(static_cast<int>(timeGetTime() - start), 30'000);
  EXPECT_EQ(Errors(), Lines{});
}

// LOGO runs OPEN.SCN inside itself, so a LOGO in that file goes one level deeper each time instead
// of going round. Each permitted level performs LogoCommand once, and the next one is refused,
// hence as many operations as the limit.
TEST_F(RunnerTest, LogoInsideOpenScnEndsInTheScriptErrorAtTheNestingLimit) {
  WriteScenario(QStringLiteral("OPEN.SCN"), {QStringLiteral("LOGO:")});
  Start({QStringLiteral("LOGO:")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
  EXPECT_EQ(Ops().size(), static_cast<size_t>(engine::kMaxNesting));
}

TEST_F(RunnerTest, RunCommandFromOtherScreensReadsOnOrReportsTheScriptError) {
  WriteScenario(QStringLiteral("morning.scn"),
                {QStringLiteral("MEMO:m"), QStringLiteral("*:load"), QStringLiteral("loaded")});
  Start({QStringLiteral("w")});
  core::String argument = u"morning.scn|load";
  // The label after the bar is where reading starts, so MEMO:m is skipped and the run goes on to
  // the first line that waits. EndCodeOf must hold no value, as an end with code 0 would also be
  // wrong here.
  ASSERT_FALSE(tiru_testing::EndCodeOf([&] { RunCommand(u"SCN", argument); }));
  EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[loaded]")});

  core::String bad = u"no bar";
  // A bad field is turned into the script error on this path too, just as when the command comes
  // from a line of the file.
  EXPECT_TRUE(tiru_testing::EndCodeOf([&] { RunCommand(u"SELECT1", bad); }));
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
}

// A scenario has to stop at a line that waits or end with EXIT. Running off its last line is an
// error, not a normal end.
TEST_F(RunnerTest, ReadingPastTheEndIsTheScriptError) {
  Start({QStringLiteral("MEMO:last")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Commands(), Lines{QStringLiteral("MEMO:last")});
  EXPECT_EQ(Boxes(), Lines{kScriptErrorBox});
  EXPECT_TRUE(frmMain().blnForceQuit);
}

}  // namespace
}  // namespace engine_test
