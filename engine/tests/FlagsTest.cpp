// Flags, the calendar and the debug monitor.
#include <QListWidget>

#include "EngineTest.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "shell/debug/frmDebug.h"
#include "toolkit/qt/CoreQt.h"

namespace engine_test {
namespace {

using Lines = std::vector<QString>;

enum class Outcome { Next, Jumped, FlagError, ScriptError, LabelError };

// One FLAG statement with the flag values set before it and expected after it. An empty `after`
// checks no value, so the outcome alone decides.
struct FlagCase {
  const char* statement;
  std::vector<std::pair<int, int>> before;  // flag, value
  std::vector<std::pair<int, int>> after;
  Outcome outcome;
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << "FLAG:" << c.statement; }
std::string FlagCaseName(const ::testing::TestParamInfo<FlagCase>& info) {
  // gtest needs unique names within a suite, and texts such as "3|+" and "3|>4|L" occur twice, so
  // the index is passed along with the text.
  return tiru_testing::CaseName(info.index, info.param.statement);
}

class FlagsTest : public EngineTest {};
class Statements : public FlagsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Statements, SetTestAndReport) {
  const FlagCase& c = GetParam();
  for (auto [flag, value] : c.before) Player().bytFlag[flag] = static_cast<uint8_t>(value);
  // The text lines show which way the script went. A statement that does not jump falls through to
  // "next"; one that jumps lands on the label and shows "jumped". A text line also ends the
  // ReadNextLine call, so a single Step covers the statement and the line it leads to.
  Start({"FLAG:" + QString::fromUtf8(c.statement), QStringLiteral("next"), QStringLiteral("*:L"),
         QStringLiteral("jumped")});
  const bool ended = Step();
  for (auto [flag, value] : c.after) EXPECT_EQ(Player().bytFlag[flag], value) << "flag " << flag;
  switch (c.outcome) {
    // A flag error does not stop the script, so it ends on "next" just like a successful
    // statement. Only the message box tells the two apart.
    case Outcome::Next:
    case Outcome::FlagError:
      EXPECT_FALSE(ended);
      EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[next]")});
      EXPECT_EQ(Boxes(), c.outcome == Outcome::FlagError ? Lines{kFlagErrorBox} : Lines{});
      break;
    case Outcome::Jumped:
      EXPECT_FALSE(ended);
      EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[jumped]")});
      EXPECT_TRUE(Boxes().empty());
      break;
    case Outcome::ScriptError:
      EXPECT_TRUE(ended);
      EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
      break;
    case Outcome::LabelError:
      EXPECT_TRUE(ended);
      // The error carries the label as the statement wrote it, which proves the jump was attempted
      // with that field.
      EXPECT_EQ(Errors(), Lines{QStringLiteral("label nolabel")});
      break;
  }
}

// Two fields set a flag. ON stores 1 and OFF stores 0 in either case of letters, while a bare "+"
// or "-" steps by one and stops at the ends: 254 becomes 255, 255 stays 255 and 0 stays 0. A
// number outside 0 to 255, such as 256 or -1, is a flag error and leaves the old 5 in place. Text
// that is no number, an empty value, or 99999999999, which does not fit 32 bits, ends the program
// instead, as does a flag number that is missing or is 256.
INSTANTIATE_TEST_SUITE_P(Operations, Statements,
                         ::testing::Values(FlagCase{"3|ON", {{3, 0}}, {{3, 1}}, Outcome::Next},
                                           FlagCase{"3|oN", {{3, 0}}, {{3, 1}}, Outcome::Next},
                                           FlagCase{"3|off", {{3, 9}}, {{3, 0}}, Outcome::Next},
                                           FlagCase{"3|+", {{3, 254}}, {{3, 255}}, Outcome::Next},
                                           FlagCase{"3|+", {{3, 255}}, {{3, 255}}, Outcome::Next},
                                           FlagCase{"3|-", {{3, 1}}, {{3, 0}}, Outcome::Next},
                                           FlagCase{"3|-", {{3, 0}}, {{3, 0}}, Outcome::Next},
                                           FlagCase{"3|200", {{3, 0}}, {{3, 200}}, Outcome::Next},
                                           FlagCase{"3| 7", {{3, 0}}, {{3, 7}}, Outcome::Next},
                                           FlagCase{"3|2.5", {{3, 0}}, {{3, 2}}, Outcome::Next},
                                           FlagCase{" 3 |0", {{3, 4}}, {{3, 0}}, Outcome::Next},
                                           FlagCase{"255|9", {{255, 1}}, {{255, 9}}, Outcome::Next},
                                           FlagCase{"3|256", {{3, 5}}, {{3, 5}}, Outcome::FlagError},
                                           FlagCase{"3|-1", {{3, 5}}, {{3, 5}}, Outcome::FlagError},
                                           FlagCase{"3|abc", {{3, 5}}, {{3, 5}}, Outcome::ScriptError},
                                           FlagCase{"3|", {{3, 5}}, {{3, 5}}, Outcome::ScriptError},
                                           FlagCase{"3|++", {{3, 5}}, {{3, 5}}, Outcome::ScriptError},
                                           FlagCase{
                                               "3|99999999999", {{3, 5}}, {{3, 5}}, Outcome::ScriptError},
                                           FlagCase{"3", {}, {}, Outcome::ScriptError},
                                           FlagCase{"256|ON", {}, {}, Outcome::ScriptError},
                                           FlagCase{"x|ON", {}, {}, Outcome::ScriptError},
                                           FlagCase{"|ON", {}, {}, Outcome::ScriptError}),
                         FlagCaseName);

// Three fields test a flag and jump when the test holds. ON accepts a value other than 1, as flag
// 3 holding 2 shows. The operator may stand after other text, so "x=4" still compares with 4.
// Since ">" is looked for first, ">=4" leaves "=4" as the number and ends in the script error. A
// comparison with 300 or -1 is a flag error, and the script then goes on without jumping. The
// label is looked up only when the test holds: "3|OFF|nolabel" with flag 3 at 1 passes without a
// label error.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Statements,
    ::testing::Values(
        FlagCase{"3|ON|L", {{3, 2}}, {{3, 2}}, Outcome::Jumped},
        FlagCase{"3|on|L", {{3, 0}}, {}, Outcome::Next}, FlagCase{"3|OFF|L", {{3, 0}}, {}, Outcome::Jumped},
        FlagCase{"3|Off|L", {{3, 1}}, {}, Outcome::Next}, FlagCase{"3|>4|L", {{3, 5}}, {}, Outcome::Jumped},
        FlagCase{"3|>4|L", {{3, 4}}, {}, Outcome::Next}, FlagCase{"3|<4|L", {{3, 3}}, {}, Outcome::Jumped},
        FlagCase{"3|<4|L", {{3, 4}}, {}, Outcome::Next}, FlagCase{"3|=4|L", {{3, 4}}, {}, Outcome::Jumped},
        FlagCase{"3|=4|L", {{3, 5}}, {}, Outcome::Next}, FlagCase{"3|x=4|L", {{3, 4}}, {}, Outcome::Jumped},
        // ">" is tested first: "<>4" means greater than 4.
        FlagCase{"3|<>4|L", {{3, 5}}, {}, Outcome::Jumped}, FlagCase{"3|<>4|L", {{3, 3}}, {}, Outcome::Next},
        FlagCase{"3|>=4|L", {{3, 5}}, {}, Outcome::ScriptError},
        FlagCase{"3|>abc|L", {{3, 5}}, {}, Outcome::ScriptError},
        FlagCase{"3|>300|L", {{3, 5}}, {}, Outcome::FlagError},
        FlagCase{"3|<-1|L", {{3, 5}}, {}, Outcome::FlagError},
        // Any other condition is a second flag: both must be non-zero.
        FlagCase{"3|7|L", {{3, 1}, {7, 2}}, {}, Outcome::Jumped},
        FlagCase{"3|7|L", {{3, 1}, {7, 0}}, {}, Outcome::Next},
        FlagCase{"3|7|L", {{3, 0}, {7, 1}}, {}, Outcome::Next},
        FlagCase{"3|300|L", {{3, 1}}, {}, Outcome::FlagError},
        FlagCase{"3|seven|L", {{3, 1}}, {}, Outcome::ScriptError},
        FlagCase{"3|ON|nolabel", {{3, 1}}, {}, Outcome::LabelError},
        FlagCase{"3|OFF|nolabel", {{3, 1}}, {}, Outcome::Next}),
    FlagCaseName);

TEST_F(FlagsTest, FlgIsFlag) {
  Start({QStringLiteral("FLG:9|12"), QStringLiteral("w")});
  ASSERT_FALSE(Step());
  EXPECT_EQ(Player().bytFlag[9], 12);
}

// ---- the debug monitor ----

Lines MonitorRows() {
  // Stays empty when the monitor window does not exist, so callers that use at() then fail with an
  // exception rather than read a missing row.
  Lines rows;
  if (frmDebug* w = DebugMonitor())
    for (int i = 0; i < w->lstDebug.count(); ++i) rows.push_back(w->lstDebug.item(i)->text());
  return rows;
}

TEST_F(FlagsTest, TheMonitorListsTheDayAndTheFourLevelsAndStaysHidden) {
  // These flags are written directly, which does not refresh the list. Flag 16 is set by the
  // statement itself, so its row reading 3 shows that the refresh comes after the value is stored.
  // Flag 255 gives the day, and flags 15 to 18 give the four levels in row order.
  Player().bytFlag[255] = 12;
  Player().bytFlag[15] = 1;
  Player().bytFlag[17] = 30;
  Player().bytFlag[18] = 255;
  Start({QStringLiteral("FLAG:16|3"), QStringLiteral("w")});
  ASSERT_FALSE(Step());
  ASSERT_NE(DebugMonitor(), nullptr);
  EXPECT_EQ(MonitorRows(), (Lines{QStringLiteral("日　付　12日"), QString(), QStringLiteral("＜らぶり～度＞"),
                                  QStringLiteral("ティル　1"), QStringLiteral("千　景　3"),
                                  QStringLiteral("葉　月　30"), QStringLiteral("しずく　255")}));
  EXPECT_FALSE(DebugMonitor()->isVisible());
  EXPECT_EQ(DebugMonitor()->windowTitle(), QStringLiteral("ﾃﾞﾊﾞｯｸ ﾓﾆﾀｰ"));
}

TEST_F(FlagsTest, AFlagErrorLeavesTheMonitorAsItWas) {
  Start({QStringLiteral("FLAG:16|4"), QStringLiteral("FLAG:0|9"), QStringLiteral("w1"),
         QStringLiteral("FLAG:0|300"), QStringLiteral("w2")});
  // Runs both valid statements up to w1, so the monitor holds 4 for flag 16 before that flag is
  // changed directly.
  ASSERT_FALSE(Step());
  Player().bytFlag[16] = 77;  // changed behind the monitor's back: only a refresh would show it
  ASSERT_FALSE(Step());
  // Row 4 is flag 16: the day, an empty row, the heading and flag 15 come before it. It still
  // reads 4, not 77, because the rejected FLAG:0|300 skipped the refresh.
  EXPECT_EQ(MonitorRows().at(4), QStringLiteral("千　景　4"));
  EXPECT_EQ(Boxes(), Lines{kFlagErrorBox});
}

TEST_F(FlagsTest, EveryOtherStatementRefreshesTheMonitor) {
  Start({QStringLiteral("FLAG:16|4"), QStringLiteral("w1"), QStringLiteral("FLAG:0|OFF|L"),
         QStringLiteral("*:L"), QStringLiteral("w2")});
  ASSERT_FALSE(Step());
  // The next statement names only flag 0, so this 5 can reach the list only if a refresh also
  // rereads flags the statement does not mention.
  Player().bytFlag[16] = 5;
  ASSERT_FALSE(Step());  // a test on another flag, which jumps
  EXPECT_EQ(MonitorRows().at(4), QStringLiteral("千　景　5"));
}

// ---- the calendar ----

struct DayCase {
  // `before` is the value of flag 255, which holds the day, and `day` is its value after one step.
  // The captions belong to the stepped day.
  int before;
  int day;
  const char* date;
  const char* weekday;
};
void PrintTo(const DayCase& c, std::ostream* os) {
  *os << "day " << c.before << " stepped: " << c.date << c.weekday;
}

class Calendar : public FlagsTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(Calendar, StepsTheDayAndWritesThePlate) {
  Player().bytFlag[255] = static_cast<uint8_t>(GetParam().before);
  // Called directly, with no scenario open. One call has to advance the flag, write both captions
  // and refresh the monitor, which the four checks below cover in turn.
  StepDate();
  EXPECT_EQ(Player().bytFlag[255], GetParam().day);
  EXPECT_EQ(coreqt::ToQString(f().lblDate.Caption()), QString::fromUtf8(GetParam().date));
  EXPECT_EQ(coreqt::ToQString(f().lblYoubi.Caption()), QString::fromUtf8(GetParam().weekday));
  EXPECT_EQ(MonitorRows().at(0), "日　付　" + QString::number(GetParam().day) + "日");
}

// Day 1 is a Sunday and the week repeats every seven days: 255 leaves 3 when divided by 7, the
// same as day 10, hence Tuesday. Days below 10 are padded to two places. The month stays at 8 past
// the 31st, giving day 32, and the counter stops at 255 instead of wrapping to 0. The `before`
// values all differ, which keeps the generated names unique.
INSTANTIATE_TEST_SUITE_P(
    Days, Calendar,
    ::testing::Values(DayCase{0, 1, " 8月 1日", "日曜日"}, DayCase{6, 7, " 8月 7日", "土曜日"},
                      DayCase{7, 8, " 8月 8日", "日曜日"}, DayCase{8, 9, " 8月 9日", "月曜日"},
                      DayCase{9, 10, " 8月10日", "火曜日"}, DayCase{30, 31, " 8月31日", "火曜日"},
                      DayCase{31, 32, " 8月32日", "水曜日"}, DayCase{254, 255, " 8月255日", "火曜日"},
                      DayCase{255, 255, " 8月255日", "火曜日"}),
    [](const ::testing::TestParamInfo<DayCase>& info) { return "from" + std::to_string(info.param.before); });

TEST_F(FlagsTest, DateUpWorksWithThePlateHiddenAndFlagsDoNotRedrawIt) {
  // Hidden first, so the test can show that DATEUP writes the captions of an invisible plate and
  // does not make it visible.
  f().PicDate.SetVisible(false);
  Player().bytFlag[255] = 1;
  Start(
      {QStringLiteral("FLAG:255|20"), QStringLiteral("w1"), QStringLiteral("DATEUP:"), QStringLiteral("w2")});
  ASSERT_FALSE(Step());
  // FLAG:255|20 has changed the day, but only the date step writes the plate, so day 20 must not
  // show yet.
  EXPECT_NE(coreqt::ToQString(f().lblDate.Caption()), QStringLiteral(" 8月20日"));
  ASSERT_FALSE(Step());
  // DATEUP counts on from the value the script stored: 20 becomes 21, and 21 divides evenly by 7,
  // which is a Saturday.
  EXPECT_EQ(coreqt::ToQString(f().lblDate.Caption()), QStringLiteral(" 8月21日"));
  EXPECT_EQ(coreqt::ToQString(f().lblYoubi.Caption()), QStringLiteral("土曜日"));
  EXPECT_FALSE(f().PicDate.Visible());
}

}  // namespace
}  // namespace engine_test
