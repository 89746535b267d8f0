// Labels, calls, loops, scenario switches and random branches.
#include <QFile>

#include <random>

#include "EngineTest.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"

namespace engine_test {
namespace {

using Lines = std::vector<QString>;

class LabelsTest : public EngineTest {};

// ---- label search ----

struct JumpCase {
  const char* what;
  QStringList script;
  int calls;    // ReadNextLine calls before looking
  Lines shown;  // ShowMessage texts by then
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.what; }

class Jumps : public LabelsTest, public ::testing::WithParamInterface<JumpCase> {};

// Runs the script for the given number of reads and compares the texts shown so far. One read
// follows jumps until a text line has been shown, so a single call covers "GOTO:x", the label line
// and "here".
TEST_P(Jumps, LandAfterTheLabelLine) {
  Start(GetParam().script);
  for (int i = 0; i < GetParam().calls; ++i) ASSERT_FALSE(Step()) << "call " << i << ": " << Errors().size();
  Lines shown;
  for (const QString& op : Ops()) shown.push_back(op);
  Lines expected;
  for (const QString& s : GetParam().shown) expected.push_back("ShowMessage[" + s + "]");
  EXPECT_EQ(shown, expected);
}

// In the case with two dup labels the search for c passes the first and the search for e passes
// the second, so whatever those searches remembered, GOTO:Dup must still land on "first". In the
// case with a space after the colon the first read passes over "*: sp", whose name begins with a
// space, and shows "right"; the second runs "GOTO: sp" and shows "wrong".
INSTANTIATE_TEST_SUITE_P(
    Labels, Jumps,
    ::testing::Values(
        JumpCase{"a label above the GOTO", {"*:up", "one", "GOTO:up"}, 2, {"one", "one"}},
        JumpCase{"letter case does not matter", {"GOTO:sTaRt", "skipped", "*:Start", "here"}, 1, {"here"}},
        JumpCase{"spaces around the star and before the colon",
                 {"GOTO:x", "skipped", "  *  :x", "here"},
                 1,
                 {"here"}},
        JumpCase{"a space after the colon belongs to the name",
                 {"GOTO:sp", "*: sp", "wrong", "*:sp", "right", "GOTO: sp"},
                 2,
                 {"right", "wrong"}},
        JumpCase{"the first of two equal names wins",
                 {"GOTO:twice", "*:TWICE", "first", "*:twice", "second"},
                 1,
                 {"first"}},
        JumpCase{"a later search keeps the first of two equal names",
                 {"GOTO:c", "*:dup", "first", "*:c", "GOTO:e", "*:dup", "second", "*:e", "GOTO:Dup"},
                 1,
                 {"first"}},
        JumpCase{"names in Japanese", {"GOTO:はじまり", "skipped", "*:はじまり", "here"}, 1, {"here"}},
        JumpCase{"an empty label goes to the first line", {"top", "GOTO:"}, 2, {"top", "top"}},
        JumpCase{
            "full-width letters fold their case", {"GOTO:ａｂ", "skipped", "*:ＡＢ", "here"}, 1, {"here"}},
        JumpCase{
            "trailing spaces go with the line", {"GOTO:end", "skipped", "*:end   ", "here"}, 1, {"here"}}),
    [](const ::testing::TestParamInfo<JumpCase>& info) {
      return tiru_testing::CaseName(info.index, info.param.what);
    });

TEST_F(LabelsTest, EveryOneOfManyLabelsIsFoundInAnyOrder) {
  QStringList script;
  for (int i = 0; i < 2000; ++i) script << "*:n" + QString::number(i) << "v" + QString::number(i);
  Start(script);
  for (int step = 0; step < 2000; ++step) {
    // 7919 and 2000 share no factor, so the 2000 steps visit each index once in scattered order:
    // 0, 1919, 1838, 1757 and so on. The largest product, 1999 * 7919 = 15,830,081, fits an int.
    const int i = step * 7919 % 2000;
    Ops().clear();
    ASSERT_FALSE(tiru_testing::EndCodeOf([&] { FindLabel(u"N" + core::String::number(i)); }));
    ASSERT_FALSE(Step());
    ASSERT_EQ(Ops(), Lines{"ShowMessage[v" + QString::number(i) + "]"});
  }
}

TEST_F(LabelsTest, AMissingLabelIsTheLabelError) {
  Start({QStringLiteral("GOTO:nowhere"), QStringLiteral("*:somewhere")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("label nowhere")});
  EXPECT_EQ(Boxes(), Lines{kLabelErrorBox});
  EXPECT_TRUE(frmMain().blnForceQuit);
}

// Letter case folds, but katakana ア and hiragana あ stay distinct, and a line needs the colon after
// the star to count as a label.
TEST_F(LabelsTest, KanaAndStarLinesWithoutColonAreNotTheLabel) {
  Start({QStringLiteral("GOTO:ア"), QStringLiteral("*:あ")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("label ア")});

  Start({QStringLiteral("GOTO:x"), QStringLiteral("*x")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors().back(), QStringLiteral("label x"));
}

// The jump itself succeeds, as the error is "script" and not "label last"; it is the read after
// the label line that finds no more text.
TEST_F(LabelsTest, ALabelOnTheLastLineIsFoundAndTheNextReadFails) {
  Start({QStringLiteral("GOTO:last"), QStringLiteral("*:last")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
}

TEST_F(LabelsTest, TheSameFileWrittenAgainIsSearchedAfresh) {
  Start({QStringLiteral("GOTO:a"), QStringLiteral("*:a"), QStringLiteral("old")});
  ASSERT_FALSE(Step());
  // The label has moved down a line. Its old target, byte 14 (8 + 5 bytes come before it), is now
  // the "a" of "*:a", so a position kept from the first text would show "a" instead of "new".
  Start({QStringLiteral("GOTO:a"), QStringLiteral("x"), QStringLiteral("*:a"), QStringLiteral("new")});
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops(), (Lines{QStringLiteral("ShowMessage[old]"), QStringLiteral("ShowMessage[new]")}));
}

// ---- CALL and ENDCALL ----

TEST_F(LabelsTest, CallInsideACallReplacesTheReturnPosition) {
  // One return position is kept, not a stack: CALL:inner overwrites the one CALL:outer stored. The
  // inner ENDCALL goes to MEMO:after-inner, and "w-end" is not reached.
  Start({QStringLiteral("CALL:outer"), QStringLiteral("MEMO:after-outer"), QStringLiteral("w-end"),
         QStringLiteral("*:outer"), QStringLiteral("MEMO:in-outer"), QStringLiteral("CALL:inner"),
         QStringLiteral("MEMO:after-inner"), QStringLiteral("w-mid"), QStringLiteral("ENDCALL:"),
         QStringLiteral("*:inner"), QStringLiteral("MEMO:in-inner"), QStringLiteral("ENDCALL:")});
  ASSERT_FALSE(Step());
  EXPECT_EQ(Commands(),
            (Lines{QStringLiteral("CALL:outer"), QStringLiteral("MEMO:in-outer"),
                   QStringLiteral("CALL:inner"), QStringLiteral("MEMO:in-inner"), QStringLiteral("ENDCALL:"),
                   QStringLiteral("MEMO:after-inner"), QStringLiteral(":w-mid")}));
  // 1-based position of the line after "CALL:inner": 12 + 18 + 7 + 9 + 15 + 12 bytes before it.
  EXPECT_EQ(Player().lngCallPos, 74);
  // ENDCALL leaves the stored position in place. The one after "w-mid" jumps to byte 74 again, so
  // MEMO:after-inner runs a second time and "w-mid" is shown twice.
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops().back(), QStringLiteral("ShowMessage[w-mid]"));
  EXPECT_EQ(Ops().size(), 2u);
}

TEST_F(LabelsTest, EndCallAfterScnReturnsIntoTheNewFileAtThatPosition) {
  // "CALL:sub\r\n" is 10 bytes, so the return position is byte 11; in B.SCN that is "MEMO:b2".
  WriteScenario(QStringLiteral("B.SCN"),
                {QStringLiteral("ENDCALL:"), QStringLiteral("MEMO:b2"), QStringLiteral("in b")});
  Start({QStringLiteral("CALL:sub"), QStringLiteral("in a"), QStringLiteral("*:sub"),
         QStringLiteral("SCN:b.scn")});
  // The return position is a bare byte number that names no file: the ENDCALL in B.SCN seeks byte
  // 11 of B.SCN, whereas byte 11 of the starting script is "in a".
  ASSERT_FALSE(Step());
  EXPECT_EQ(Player().lngCallPos, 11);
  EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[in b]")});
  EXPECT_TRUE(Traced(QStringLiteral("cmd"), QStringLiteral("MEMO:b2")));
}

// ---- CNT and LOOP ----

struct LoopCase {
  int n;
  int runs;
  int counterAfter;
};
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << "CNT:" << c.n << " runs the block " << c.runs << " times, leaves " << c.counterAfter;
}

class Loops : public LabelsTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, RunTheBlockNTimesAndOnceForZero) {
  Start({"CNT:" + QString::number(GetParam().n), QStringLiteral("*:top"), QStringLiteral("MEMO:body"),
         QStringLiteral("LOOP:top"), QStringLiteral("done")});
  ASSERT_FALSE(Step());
  int runs = 0;
  for (const QString& c : Commands()) runs += c == u"MEMO:body";
  EXPECT_EQ(runs, GetParam().runs);
  EXPECT_EQ(Player().bytLoopCount, GetParam().counterAfter);
}

// The values fit a LOOP that jumps back and lowers the counter while it is above 1, and goes on
// without changing it at 0 or 1. With CNT:3 the body runs, 3 becomes 2, it runs, 2 becomes 1, it
// runs, and the loop ends with 1 left. CNT:0 thus runs it once and leaves 0.
INSTANTIATE_TEST_SUITE_P(Counts, Loops,
                         ::testing::Values(LoopCase{0, 1, 0}, LoopCase{1, 1, 1}, LoopCase{2, 2, 1},
                                           LoopCase{3, 3, 1}, LoopCase{255, 255, 1}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           return "CNT" + std::to_string(info.param.n);
                         });

// ---- SCN ----

TEST_F(LabelsTest, ScnOpensTheFileWithoutRegardToCaseAndJumps) {
  WriteScenario(QStringLiteral("Next.Scn"),
                {QStringLiteral("first"), QStringLiteral("*:there"), QStringLiteral("second")});
  // The bar separates the file name from a label. With no bar, or with nothing after it, play
  // begins at the first line of the file.
  Start({QStringLiteral("SCN:NEXT.SCN|there")});
  ASSERT_FALSE(Step());
  Start({QStringLiteral("SCN:next.scn")});
  ASSERT_FALSE(Step());
  Start({QStringLiteral("SCN:next.scn|")});
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops(), (Lines{QStringLiteral("ShowMessage[second]"), QStringLiteral("ShowMessage[first]"),
                          QStringLiteral("ShowMessage[first]")}));
}

TEST_F(LabelsTest, ScnFailures) {
  WriteScenario(QStringLiteral("b.scn"), {QStringLiteral("x")});
  Start({QStringLiteral("SCN:b.scn|missing")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors(), Lines{QStringLiteral("label missing")});

  Start({QStringLiteral("SCN:none.scn")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors().back(), QStringLiteral("file none.scn"));
  EXPECT_EQ(Boxes().back(), MissingFileBox(QStringLiteral("none.scn")));

  // No "." in the name: no scrambled name can be formed, which inside a command is a script error.
  Start({QStringLiteral("SCN:noext")});
  ASSERT_TRUE(Step());
  EXPECT_EQ(Errors().back(), QStringLiteral("script"));
}

// ---- RND and RNDSCN ----

// A seed whose first draw lies in [lo, hi).
uint32_t SeedDrawingIn(double lo, double hi) {
  // Tries seeds from 0 upwards until one fits. There is no other way out, so the interval must be
  // one that some seed's first draw reaches. The generator is left one draw past the seed, so
  // callers seed it again with the result.
  for (uint32_t seed = 0;; ++seed) {
    forms::App::Randomize(seed);
    const double r = forms::App::Rnd();
    if (r >= lo && r < hi) return seed;
  }
}

struct RndCase {
  int alternatives;
  double lo, hi;  // the draw
  int index;      // r * (alternatives - 1) rounded, a half to even
};
void PrintTo(const RndCase& c, std::ostream* os) {
  *os << c.alternatives << " alternatives, a draw in [" << c.lo << ", " << c.hi << ") takes " << c.index;
}

class Rnd : public LabelsTest, public ::testing::WithParamInterface<RndCase> {};

TEST_P(Rnd, MapsTheDrawToAnAlternative) {
  const RndCase& c = GetParam();
  QStringList script;
  QString argument;
  // For 3 alternatives this builds "RND:l0|l1|l2" followed by the label and text pairs 0 to 2, so
  // the number in the shown text is the index taken.
  for (int i = 0; i < c.alternatives; ++i) {
    argument += (i ? "|l" : "l") + QString::number(i);
    script << "*:l" + QString::number(i) << "at " + QString::number(i);
  }
  script.prepend("RND:" + argument);
  Start(script);
  forms::App::Randomize(SeedDrawingIn(c.lo, c.hi));
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops(), Lines{"ShowMessage[at " + QString::number(c.index) + "]"});
}

// The first and last alternatives get half the share of the inner ones. With 3, r * 2 rounds to 0
// below 0.25, to 1 between 0.25 and 0.75, and to 2 above; with 10, a draw of 0.51 gives 4.59 and
// so 5. The intervals stay clear of the halves, so the rounding of an exact half is not exercised
// here.
INSTANTIATE_TEST_SUITE_P(
    Draws, Rnd,
    ::testing::Values(RndCase{2, 0.05, 0.45, 0}, RndCase{2, 0.55, 0.95, 1}, RndCase{3, 0.02, 0.24, 0},
                      RndCase{3, 0.26, 0.74, 1}, RndCase{3, 0.76, 0.99, 2}, RndCase{4, 0.01, 0.16, 0},
                      RndCase{4, 0.17, 0.49, 1}, RndCase{4, 0.51, 0.83, 2}, RndCase{4, 0.84, 0.99, 3},
                      RndCase{10, 0.0, 0.05, 0}, RndCase{10, 0.51, 0.55, 5}, RndCase{10, 0.95, 1.0, 9}),
    [](const ::testing::TestParamInfo<RndCase>& info) {
      return "of" + std::to_string(info.param.alternatives) + "_takes" + std::to_string(info.param.index);
    });

TEST_F(LabelsTest, AnEmptyAlternativeGoesToTheFirstLine) {
  Start({QStringLiteral("top"), QStringLiteral("RND:|x")});
  ASSERT_FALSE(Step());
  // With two alternatives the draw is multiplied by 1, and below 0.45 it rounds to 0, the empty
  // name before the bar. The script has no label x, so the other alternative would end in a label
  // error.
  forms::App::Randomize(SeedDrawingIn(0.0, 0.45));
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops(), (Lines{QStringLiteral("ShowMessage[top]"), QStringLiteral("ShowMessage[top]")}));
}

TEST_F(LabelsTest, RndScnOpensTheDrawnFileFromItsFirstLine) {
  WriteScenario(QStringLiteral("a.scn"), {QStringLiteral("in a")});
  WriteScenario(QStringLiteral("b.scn"), {QStringLiteral("in b"), QStringLiteral("*:b|x")});
  // Here the bar separates file names and not a file from its label. The draw takes index 1, and
  // b.scn starts at its first line.
  Start({QStringLiteral("RNDSCN:a.scn|b.scn")});
  forms::App::Randomize(SeedDrawingIn(0.55, 0.95));
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[in b]")});
}

// A drawn file that is missing ends the program with the missing-file report; a drawn empty
// alternative names no file and is the script error.
TEST_F(LabelsTest, RndScnFailsAsTheDrawnNameDoes) {
  struct Case {
    const char* what;
    const char* line;
    double lo, hi;  // the draw
    const char* error;
  };
  const Case cases[] = {
      {"the drawn file is missing", "RNDSCN:gone.scn|b.scn", 0.05, 0.45, "file gone.scn"},
      {"the drawn alternative is empty", "RNDSCN:|b.scn", 0.05, 0.45, "script"},
      {"the other one is drawn", "RNDSCN:gone.scn|b.scn", 0.55, 0.95, nullptr},
  };
  WriteScenario(QStringLiteral("b.scn"), {QStringLiteral("in b")});
  for (const Case& c : cases) {
    ::testing::TraceLines().clear();
    // The texts and the quit flag, like the traces, outlast a case that ended the program, while
    // the checks below compare whole lists.
    Ops().clear();
    frmMain().blnForceQuit = false;
    Start({QString::fromUtf8(c.line)});
    forms::App::Randomize(SeedDrawingIn(c.lo, c.hi));
    // Calls the read through EndCodeOf to get the exit code itself: 1 after an error, no value
    // when play goes on.
    const std::optional<int> end = tiru_testing::EndCodeOf([] { ReadNextLine(); });
    if (c.error == nullptr) {
      EXPECT_FALSE(end) << c.what;
      EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[in b]")}) << c.what;
    } else {
      EXPECT_EQ(end, 1) << c.what;
      EXPECT_EQ(Errors(), Lines{QString::fromUtf8(c.error)}) << c.what;
      EXPECT_TRUE(Ops().empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace engine_test
