// The checker's control flow and lookups, case by case: small content directories and the
// findings they must give (worked out from how the player runs them).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <span>

#include "engine/Scramble.h"
#include "tools/check/Checker.h"

namespace {

// One content directory and the exact report expected for it. The cases fill the members by
// position, so their order matters; trailing ones may be left out, while a skipped one in the
// middle needs {}.
struct FlowCase {
  const char* what;
  std::map<QString, QStringList> scenarios = {};  // name -> lines (ASCII), written with CR LF
  QStringList others = {};                        // other content files, empty
  // The full formatted report in its order; empty means that the checker must find nothing.
  QStringList findings = {};
  // Given here as plain text; the test scrambles the bytes before writing them.
  std::map<QString, QStringList> scrambled = {};  // name.scz -> lines
};

// Found by GoogleTest through overload lookup, so a failing case is shown by its description
// instead of a dump of its bytes.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.what; }

class Flow : public ::testing::TestWithParam<FlowCase> {};

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper: the
// test is marked as failed but its caller carries on. The file is flushed and closed when f goes
// out of scope.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Puts CR LF after the last line as well as between lines, so {"EXIT:"} becomes "EXIT:\r\n" and no
// script ends in an unfinished line.
QByteArray Lines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n"; }

// Lays out the directory of one case, runs the checker on it in this process and compares the
// whole report, so an extra, missing or reordered finding fails the case.
TEST_P(Flow, GivesTheFindings) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString d = dir.path() + u'/';
  // Every case gets these three empty pictures, so the cases list only the files they add
  // themselves.
  for (const char* picture : {"warning.bmp", "logo.bmp", "title.bmp"})
    Write(d + QLatin1StringView(picture), {});
  for (const QString& f : GetParam().others) Write(d + f, {});
  for (const auto& [name, lines] : GetParam().scenarios) Write(d + name, Lines(lines));
  for (const auto& [name, lines] : GetParam().scrambled) {
    QByteArray bytes = Lines(lines);
    // Works in place on the array's own buffer and keeps its length, so it has to run after the
    // text is complete and before it is written.
    scramble::TransformImage(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    Write(d + name, bytes);
  }
  QStringList report;
  for (const check::Finding& f : check::CheckContent(dir.path(), {})) report << check::Format(f);
  EXPECT_EQ(report, GetParam().findings);
  // Counts the files again after the check: the three pictures plus those of the case, which is 3
  // + 0 + 2 + 1 = 6 for the first one. This holds only while no name appears twice in a case.
  EXPECT_EQ(QDir(d).entryList(QDir::Files).size(),
            3 + GetParam().others.size() + GetParam().scenarios.size() + GetParam().scrambled.size())
      << "the checker wrote into the content directory";
}

// The common tail of several expected findings; a case puts the file and line in front, as in
// "OPEN.SCN:3: ". Reports are compared as whole strings, so this must match the checker's wording
// exactly.
const QString kPastEnd = QStringLiteral(
    "the runner reads past the end of the file after this line: end with \"EXIT:\" or jump away (script "
    "error)");
// Supplied to the MAP: case so that its findings are about the scenarios alone.
const QStringList kMapPictures{"map.bmp",      "m_town.bmp",   "b_town.bmp",  "m_kaihin.bmp",
                               "b_kaihin.bmp", "m_campus.bmp", "b_campus.bmp"};
// Likewise for the END: case, whose one finding is about the line after it.
const QStringList kEnding{"staff.bmp",      "ed_chikage.bmp", "ed_nanami.bmp", "ed_lena.bmp",
                          "ed_shizuku.bmp", "ed_kurata.bmp",  "ed_hazuki.bmp", "endroll.mid"};

INSTANTIATE_TEST_SUITE_P(
    Checker, Flow,
    ::testing::Values(
        FlowCase{"a plain file wins over its scrambled form",
                 {{"OPEN.SCN", {"SCN:b.scn"}}, {"b.scn", {"EXIT:"}}},
                 {},
                 {},
                 {{"b.scz", {"GOTO:gone"}}}},
        FlowCase{"a scrambled file alone is read descrambled",
                 {{"OPEN.SCN", {"SCN:b.scn|in"}}},
                 {},
                 {"b.scz:2: GOTO: label \"gone\" is not defined in b.scz (label error)"},
                 {{"b.scz", {"*:in", "GOTO:gone"}}}},
        FlowCase{"a label on the last line leads past the end",
                 {{"OPEN.SCN", {"GOTO:last", "EXIT:", "*:last"}}},
                 {},
                 {"OPEN.SCN:3: " + kPastEnd}},
        FlowCase{"a choice always jumps",
                 {{"OPEN.SCN", {"*:again", "SELECT3:once more|again", "MEMO:never read"}}}},
        FlowCase{"each choice's label is followed",
                 {{"OPEN.SCN",
                   {"SELECT1:a|one", "SELECT2:b|two", "SELECT3:c|three", "*:one", "EXIT:", "*:two",
                    "EXIT:", "*:three", "MEMO:falls off"}}},
                 {},
                 {"OPEN.SCN:9: " + kPastEnd}},
        FlowCase{
            "the map opens its three destinations",
            {{"OPEN.SCN", {"MAP:"}}, {"town.scn", {"EXIT:"}}, {"kaihin.scn", {"MEMO:x"}}},
            kMapPictures,
            {"kaihin.scn:1: " + kPastEnd,
             "OPEN.SCN:1: MAP: scenario \"campus.scn\" is missing (neither it nor \"campus.scz\" is in the "
             "content directory)"}},
        FlowCase{"the lines after END run during the staff roll",
                 {{"OPEN.SCN", {"END:", "MEMO:during the roll"}}},
                 kEnding,
                 {"OPEN.SCN:2: " + kPastEnd}},
        FlowCase{"a call returns, and its ENDCALL may return again",
                 {{"OPEN.SCN", {"CALL:sub", "FLAG:1|ON|done", "*:sub", "ENDCALL:", "*:done", "EXIT:"}}}},
        FlowCase{
            "ENDCALL after a switch to another file",
            {{"OPEN.SCN", {"CALL:sub", "EXIT:", "*:sub", "SCN:b.scn"}}, {"b.scn", {"ENDCALL:"}}},
            {},
            {"b.scn:1: ENDCALL: returns to a byte position of OPEN.SCN (line 1) inside b.scn, another file"}},
        FlowCase{"names that differ only in case are found",
                 {{"OPEN.SCN", {"GRP:Bg", "WAVE:SE.wav", "MIDI:Song.MID", "SCN:Next.SCN|START"}},
                  {"next.scn", {"*:start", "EXIT:"}}},
                 {"BG.bmp", "se.WAV", "song.mid"}},
        FlowCase{"a scenario name without a dot",
                 {{"OPEN.SCN", {"SCN:noext"}}},
                 {},
                 {"OPEN.SCN:1: SCN: scenario \"noext\" is missing, and a name without \".\" has no scrambled "
                  "form"}},
        FlowCase{
            "the liner notes are no scenario, and hold at most ten entries",
            {{"OPEN.SCN", {"LINER:", "EXIT:"}},
             {"liner.scn", {"0", "*", "1", "*", "2", "*", "3", "*",   "4", "*",
                            "5", "*", "6", "*", "7", "*", "8", "* 9", "9", "*** 10"}}},
            {"kes.mid", "staff_hoshino.bmp", "staff_piyo.bmp", "staff_tsuki.bmp", "staff_ren.bmp",
             "staff_sm.bmp", "staff_kaede.bmp"},
            {"liner.scn:20: a tenth separator starts an eleventh entry, which does not fit (script error)"}},
        FlowCase{"a file nothing reaches is followed from its first line",
                 {{"OPEN.SCN", {"EXIT:"}}, {"extra.scn", {"CNT:2", "*:l", "LOOP:l"}}},
                 {},
                 {"extra.scn:3: " + kPastEnd}}));

// What tiru_check prints comes from the content: control characters in script text and in file
// names reach the terminal escaped as the player's trace escapes them, never as they are.
TEST(CheckerOutput, EscapesControlCharactersOfTheContent) {
  // Each case puts its control characters either in a script line or in a file name and leaves the
  // other member empty.
  struct Case {
    const char* what;
    QByteArray line;      // a line of OPEN.SCN, before "EXIT:"
    QString otherScript;  // an unreached scenario named so, holding "MEMO:x"
    const char* shown;    // how the report shows it
  };
  const Case cases[] = {
      {"a terminal title sequence as a command word", "\x1b]0;TITLE\x07:x", {}, "\"\\u001b]0;TITLE\\u0007\""},
      {"a colour sequence in a label", "GOTO:a\x1b[31mred", {}, "label \"a\\u001b[31mred\""},
      {"bell, backspace and delete in a picture name", "GRP:x\x07\x08\x7fy", {}, "x\\u0007\\u0008\\u007fy"},
      {"a tab in a label", "GOTO:t\tb", {}, "label \"t\\tb\""},
      // Written out, an escape is not taken for one: its backslash is doubled.
      {"an escape written out", "GOTO:\\u001b", {}, "label \"\\\\u001b\""},
      {"a C1 control sequence introducer in a file name",
       {},
       QStringLiteral("x\u009b2J.scn"),
       "x\\u009b2J.scn:1: "},
      {"a line feed in a file name", {}, QStringLiteral("two\nlines.scn"), "two\\nlines.scn:1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path() + u'/';
    for (const char* picture : {"warning.bmp", "logo.bmp", "title.bmp"})
      Write(d + QLatin1StringView(picture), {});
    // For a file name case this leaves just "EXIT:", so the finding looked for comes from the
    // other script.
    Write(d + QStringLiteral("OPEN.SCN"), (c.line.isEmpty() ? QByteArray() : c.line + "\r\n") + "EXIT:\r\n");
    // Without an "EXIT:" this script runs past its end, which forces a finding that has to print
    // the file's name.
    if (!c.otherScript.isEmpty()) Write(d + c.otherScript, "MEMO:x\r\n");
    QProcess check;
    // Runs the built program, as what matters here is the text it really prints. TIRU_CHECK_PATH
    // has to be defined by the build as a string literal.
    check.start(QStringLiteral(TIRU_CHECK_PATH), {QStringLiteral("--content"), dir.path()});
    // Also false if the program could not be started; the test then stops before it reads any
    // output.
    ASSERT_TRUE(check.waitForFinished(30000));
    // Every case is built to give a finding, and the program is expected to report that with exit
    // code 1.
    EXPECT_EQ(check.exitCode(), 1);
    const QByteArray out = check.readAllStandardOutput();
    // Shown percent-encoded, so a failure does not play the sequences on the terminal either.
    const std::string seen = out.toPercentEncoding(" \"':;,.()/[]\\").toStdString();
    EXPECT_TRUE(out.contains(c.shown)) << seen;
    // Decoded before the scan because the C1 controls take two bytes in UTF-8: U+009B is C2 9B.
    // Looking at single bytes would confuse them with parts of ordinary characters.
    const QString text = QString::fromUtf8(out);
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t u = text.at(i).unicode();
      // Covers the C0 range, delete and the C1 range. The line feed is let through because it ends
      // the lines of the report; a raw tab or carriage return fails.
      const bool control = (u < 0x20 && u != u'\n') || (u >= 0x7F && u <= 0x9F);
      EXPECT_FALSE(control) << "a raw control character " << int(u) << " at " << i << ": "
                            << out.toStdString();
    }
  }
}

// Pairs a mistyped word with the command it should suggest; an empty second string means that no
// suggestion is expected. The hits differ by one wrong, missing or extra letter or by two swapped
// neighbours, such as "FALG" for "FLAG", while "AB", "X" and "HELLO" must stay without a hint.
TEST(NearestCommand, HintsOnlyCloseWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"GOTP", "GOTO"}, {"SELCET3", "SELECT3"}, {"EXT", "EXIT"}, {"MIDDI", "MIDI"},  {"FALG", "FLAG"},
      {"AB", ""},       {"HELLO", ""},          {"X", ""},       {"SCROL", "SCROLL"}};
  for (const auto& [word, nearest] : cases)
    EXPECT_EQ(check::NearestCommand(QString::fromLatin1(word)), QString::fromLatin1(nearest)) << word;
}

}  // namespace
