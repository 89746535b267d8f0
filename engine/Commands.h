// The scenario language as data: the command table (the words in the order the dispatcher tests
// them, what each argument holds, whether the runner reads on), the split of a line into word and
// argument, and the readers of the arguments. The dispatcher performs commands through these and
// the scenario checker (tools/) reads scenarios through the same ones, so both see one language.
//
// Only Qt Core here: the checker links this without the program's windows.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Flow : uint8_t { ReadsOn, Waits };

// What a command's argument holds.
enum class Syntax : uint8_t {
  Ignored,     // the argument is not read
  Comment,     // TITLE, AUTHOR, MEMO: any text
  LabelLine,   // "*": the label's name
  Label,       // CALL, LOOP, GOTO: a label of the open file (empty: its first line)
  Labels,      // RND: 2 to 10 labels separated by "|"
  Scenarios,   // RNDSCN: 2 to 10 scenario files separated by "|"
  Scenario,    // SCN: file ["|" label]
  Byte,        // ZOOM, CNT: 0-255
  Slide,       // SLID: 16-bit kind "|" picture
  Placed,      // CHR, CCHR: picture ["|" x ["|" y]], 32-bit x and y
  Flag,        // FLAG, FLG: a flag statement
  Music,       // MIDI: "OFF" or a MIDI file
  Sound,       // WAVE: "OFF" or a WAVE file
  Track,       // CDA: "OFF" or a CD track
  Choice,      // SELECT1-3: caption "|" label
  Transition,  // GCLS: mode ["|" picture]
  Picture,     // GRP
  FontSize,    // TEXTSIZE, FONTSIZE: a single-precision number, empty for 18
  Scroll,      // SCROLL: byte ["|" picture]
  Name,        // NAME: "OFF", "$" or a name
  Message,     // a text line
};

struct CommandSpec {
  std::string_view word;  // upper case, as the dispatcher compares it
  Syntax syntax;
  Flow flow;
};

// In the order the dispatcher tests the words; the first equal word runs. The dispatcher's own
// rows (engine/TextLoad.cpp) are checked against this at compile time.
inline constexpr std::array<CommandSpec, 43> kCommandTable{{
    {"SLID", Syntax::Slide, Flow::Waits},
    {"LOGO", Syntax::Ignored, Flow::Waits},  // reads on through SCN itself
    {"LOAD", Syntax::Ignored, Flow::Waits},
    {"SAVE", Syntax::Ignored, Flow::Waits},
    {"LINER", Syntax::Ignored, Flow::Waits},
    {"ZOOM", Syntax::Byte, Flow::Waits},
    {"CALL", Syntax::Label, Flow::ReadsOn},
    {"ENDCALL", Syntax::Ignored, Flow::ReadsOn},
    {"MAP", Syntax::Ignored, Flow::Waits},
    {"DATEUP", Syntax::Ignored, Flow::ReadsOn},
    {"DATEON", Syntax::Ignored, Flow::ReadsOn},
    {"DATEOFF", Syntax::Ignored, Flow::ReadsOn},
    {"CCHR", Syntax::Placed, Flow::Waits},
    {"EXIT", Syntax::Ignored, Flow::Waits},  // the program ends
    {"TITLE", Syntax::Comment, Flow::ReadsOn},
    {"AUTHOR", Syntax::Comment, Flow::ReadsOn},
    {"MEMO", Syntax::Comment, Flow::ReadsOn},
    {"RND", Syntax::Labels, Flow::ReadsOn},
    {"RNDSCN", Syntax::Scenarios, Flow::ReadsOn},
    {"*", Syntax::LabelLine, Flow::ReadsOn},
    {"END", Syntax::Ignored, Flow::Waits},
    {"SCN", Syntax::Scenario, Flow::ReadsOn},
    {"CNT", Syntax::Byte, Flow::ReadsOn},
    {"LOOP", Syntax::Label, Flow::ReadsOn},
    {"GOTO", Syntax::Label, Flow::ReadsOn},
    {"FLAG", Syntax::Flag, Flow::ReadsOn},
    {"FLG", Syntax::Flag, Flow::ReadsOn},
    {"MIDI", Syntax::Music, Flow::ReadsOn},
    {"WAVE", Syntax::Sound, Flow::ReadsOn},
    {"CDA", Syntax::Track, Flow::ReadsOn},
    {"SELECT1", Syntax::Choice, Flow::ReadsOn},
    {"SELECT2", Syntax::Choice, Flow::ReadsOn},
    {"SELECT3", Syntax::Choice, Flow::Waits},
    {"GCLS", Syntax::Transition, Flow::Waits},
    {"GRP", Syntax::Picture, Flow::Waits},
    {"CHRGCLS", Syntax::Ignored, Flow::ReadsOn},
    {"TEXTSIZE", Syntax::FontSize, Flow::ReadsOn},
    {"FONTSIZE", Syntax::FontSize, Flow::ReadsOn},
    {"CHR", Syntax::Placed, Flow::Waits},
    {"PUNCH", Syntax::Ignored, Flow::ReadsOn},
    {"SCROLL", Syntax::Scroll, Flow::Waits},
    {"NAME", Syntax::Name, Flow::ReadsOn},
    {"", Syntax::Message, Flow::Waits},  // a text line
}};

// The row that an upper-cased command word runs, or -1: a word of no row does nothing and waits.
int CommandIndex(QStringView upperWord);

// The runner's split of one line (its line end already cut): spaces at both ends go, then the
// text before the first ":" with its spaces trimmed is the command word (not yet upper-cased) and
// everything after that ":" the argument, untouched. Without ":" the command is empty and the
// whole line is the argument. Done on the raw bytes: spaces and ":" are ASCII and never part of a
// double-byte character.
struct LineParts {
  QByteArrayView command, argument;
};
// Inline: the runner splits every line it reads.
inline LineParts SplitLine(QByteArrayView raw) {
  qsizetype begin = 0, end = raw.size();
  while (end > begin && raw[end - 1] == ' ') --end;
  while (begin < end && raw[begin] == ' ') ++begin;
  const QByteArrayView line = raw.sliced(begin, end - begin);
  const qsizetype colon = line.indexOf(':');
  if (colon < 0) return {QByteArrayView(), line};
  QByteArrayView head = line.first(colon);
  while (!head.isEmpty() && head.back() == ' ') head.chop(1);
  while (!head.isEmpty() && head.front() == ' ') head = head.sliced(1);
  return {head, line.sliced(colon + 1)};
}

// An argument as a command reads it: the value, or what is wrong with it (the dispatcher then
// gives the script error report; the checker prints the problem).
template <typename T>
struct Read {
  std::optional<T> value;
  QString problem;
  explicit operator bool() const { return value.has_value(); }
  const T* operator->() const { return &*value; }
  const T& operator*() const { return *value; }
};

struct PlacedPicture {
  QString picture;
  int32_t x = 0, y = 0;
};
Read<PlacedPicture> ReadPlaced(QStringView argument);

struct SlideArgs {
  int16_t kind = 0;
  QString picture;  // empty when there is no "|": the name ".bmp" is then missing
};
Read<SlideArgs> ReadSlide(QStringView argument);

struct ScrollArgs {
  uint8_t kind = 0;
  QString picture;
  bool hasPicture = false;
};
Read<ScrollArgs> ReadScroll(QStringView argument);

struct TransitionArgs {
  QString mode, picture;  // the fields as written; GCLS never fails to read
};
TransitionArgs ReadTransition(QStringView argument);
// GCLS modes that load their picture (and so report a missing one); other modes ignore it.
bool TransitionLoadsPicture(QStringView mode);

struct ChoiceArgs {
  QString caption, label;
};
Read<ChoiceArgs> ReadChoice(QStringView argument);

struct ScenarioTarget {
  QString file, label;
  bool hasLabel = false;
};
ScenarioTarget ReadScenarioTarget(QStringView argument);

// RND and RNDSCN: 2 to 10 alternatives, empty ones allowed.
Read<QStringList> ReadAlternatives(QStringView argument);

Read<uint8_t> ReadByte(QStringView argument);
Read<float> ReadFontSize(QStringView argument);  // empty: 18

// "OFF" of MIDI, WAVE, CDA and NAME, in any case.
bool IsOff(QStringView argument);

// A flag statement (FLAG, FLG).
struct FlagStatement {
  enum class Op : uint8_t {
    On,
    Off,
    Increment,
    Decrement,
    Set,  // operations
    IfOn,
    IfOff,
    IfGreater,
    IfLess,
    IfEqual,
    IfBoth  // conditions with a label
  };
  uint8_t flag = 0;
  Op op = Op::On;
  uint8_t value = 0;  // Set: the value; IfGreater / IfLess / IfEqual: v; IfBoth: the other flag
  QString label;      // the conditions' label
  bool IsJump() const { return op >= Op::IfOn; }
};
struct FlagRead {
  enum class Result : uint8_t { Ok, FlagError, ScriptError };
  Result result = Result::Ok;
  FlagStatement statement;
  QString problem;
};
FlagRead ReadFlagStatement(QStringView argument);

}  // namespace engine
