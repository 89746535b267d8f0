// The scenario language as data: the command rows (each word with the kind of its argument, what
// the runner does after it and the operation that performs it), the split of a line into word and
// argument, and the readers of the arguments. The dispatcher performs commands through these and
// the scenario checker (tools/) reads scenarios through the same ones, so both see one language.
//
// Standard C++ and the core's text only: the checker links this without the program's windows (it
// never sees the operations' column, so it needs none of them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/core/String.h"

namespace engine {

enum class Flow : uint8_t { ReadsOn, Waits };

// What a command's argument holds, and so which reader reads it (after the colon; the text as
// written where none is named) and what the operation is handed.
enum class Syntax : uint8_t {
  Ignored,     // the argument is not read; the operation takes nothing
  Comment,     // any text, not read
  LabelLine,   // the label's name, not read (label search finds it)
  Label,       // a label of the open file (empty: its first line)
  Labels,      // ReadAlternatives: 2 to 10 labels separated by "|"
  Scenarios,   // ReadAlternatives: 2 to 10 scenario files separated by "|"
  Scenario,    // ReadScenarioTarget: file ["|" label]
  Byte,        // ReadByte: 0-255
  Slide,       // ReadSlide: 16-bit kind "|" picture
  Placed,      // ReadPlaced: picture ["|" x ["|" y]], 32-bit x and y
  Flag,        // a flag statement (its operation reads it with ReadFlagStatement)
  Music,       // "OFF" or a MIDI file
  Sound,       // "OFF" or a WAVE file
  Track,       // "OFF" or a CD track
  Choice,      // ReadChoice: caption "|" label
  Transition,  // ReadTransition: mode ["|" picture]
  Picture,     // a picture name
  FontSize,    // ReadFontSize: a single-precision number, empty for 18
  Scroll,      // ReadScroll: byte ["|" picture]
  Name,        // "OFF", "$" or a name
  Message,     // a text line
};

// One row per command word, in the order the dispatcher tests them; the first equal word runs,
// and a word of no row does nothing and waits. Each row: the word (upper case, as the dispatcher
// compares it; ASCII, at most 8 characters), the kind of its argument, what the runner does after
// it (reads on to the next line, or waits for a click, a demo tick or the screen that took over)
// and the operation that performs it, with the argument read as its kind says. An operation is
// one of the engine's own (engine/TextLoad.cpp, "the engine's command actions") or one of the
// other subsystems' (engine/operations.h).
//
// A new word is its row here and its operation: an engine action, or a subsystem's function
// declared in engine/operations.h and named in TIRU_OPERATIONS there. The tests' recorders come
// with the operation; a row whose operation is unknown, takes other fields than its kind gives,
// or whose word cannot be compared does not build.
// clang-format off
#define TIRU_COMMANDS(X)                                                                          \
  /*  word        argument    then     operation */                                               \
  X("SLID",       Slide,      Waits,   SlideInPicture)                                            \
  X("LOGO",       Ignored,    Waits,   ShowLogo)       /* it has read on through SCN already */   \
  X("LOAD",       Ignored,    Waits,   OpenLoadScreen)                                            \
  X("SAVE",       Ignored,    Waits,   ShowBookmarkScreen)                                        \
  X("LINER",      Ignored,    Waits,   OpenLinerNotes)                                            \
  X("ZOOM",       Byte,       Waits,   ZoomScreen)                                                \
  X("CALL",       Label,      ReadsOn, CallLabel)                                                 \
  X("ENDCALL",    Ignored,    ReadsOn, ReturnFromCall)                                            \
  X("MAP",        Ignored,    Waits,   OpenMap)                                                   \
  X("DATEUP",     Ignored,    ReadsOn, StepDate)                                                  \
  X("DATEON",     Ignored,    ReadsOn, ShowDate)                                                  \
  X("DATEOFF",    Ignored,    ReadsOn, HideDate)                                                  \
  X("CCHR",       Placed,     Waits,   CchrCommand)                                               \
  X("EXIT",       Ignored,    Waits,   ExitProgram)    /* the program ends */                     \
  X("TITLE",      Comment,    ReadsOn, Nothing)                                                   \
  X("AUTHOR",     Comment,    ReadsOn, Nothing)                                                   \
  X("MEMO",       Comment,    ReadsOn, Nothing)                                                   \
  X("RND",        Labels,     ReadsOn, JumpToOneOf)                                               \
  X("RNDSCN",     Scenarios,  ReadsOn, OpenOneOf)                                                 \
  X("*",          LabelLine,  ReadsOn, Nothing)                                                   \
  X("END",        Ignored,    Waits,   PlayEnding)                                                \
  X("SCN",        Scenario,   ReadsOn, SwitchScenario)                                            \
  X("CNT",        Byte,       ReadsOn, SetLoopCount)                                              \
  X("LOOP",       Label,      ReadsOn, LoopTo)                                                    \
  X("GOTO",       Label,      ReadsOn, FindLabel)                                                 \
  X("FLAG",       Flag,       ReadsOn, RunFlagCommand)                                            \
  X("FLG",        Flag,       ReadsOn, RunFlagCommand)                                            \
  X("MIDI",       Music,      ReadsOn, MidiCommand)                                               \
  X("WAVE",       Sound,      ReadsOn, WaveCommand)                                               \
  X("CDA",        Track,      ReadsOn, CdaCommand)                                                \
  X("SELECT1",    Choice,     ReadsOn, SetChoice1)                                                \
  X("SELECT2",    Choice,     ReadsOn, SetChoice2)                                                \
  X("SELECT3",    Choice,     Waits,   OpenChoices)                                               \
  X("GCLS",       Transition, Waits,   GclsCommand)                                               \
  X("GRP",        Picture,    Waits,   GrpCommand)                                                \
  X("CHRGCLS",    Ignored,    ReadsOn, ChrGclsCommand)                                            \
  X("TEXTSIZE",   FontSize,   ReadsOn, TextSizeCommand)                                           \
  X("FONTSIZE",   FontSize,   ReadsOn, TextSizeCommand)                                           \
  X("CHR",        Placed,     Waits,   ChrCommand)                                                \
  X("PUNCH",      Ignored,    ReadsOn, PunchScreen)                                               \
  X("SCROLL",     Scroll,     Waits,   ScrollCommand)                                             \
  X("NAME",       Name,       ReadsOn, NameCommand)                                               \
  X("",           Message,    Waits,   ShowMessage)    /* a text line */
// clang-format on

struct CommandSpec {
  std::string_view word;  // upper case, as the dispatcher compares it
  Syntax syntax;
  Flow flow;
};

// The rows without their operations: what the checker reads scenarios by.
#define TIRU_COMMAND_SPEC(word, syntax, flow, operation) CommandSpec{word, Syntax::syntax, Flow::flow},
inline constexpr std::array kCommandTable{TIRU_COMMANDS(TIRU_COMMAND_SPEC)};
#undef TIRU_COMMAND_SPEC

// The row that an upper-cased command word runs, or -1: a word of no row does nothing and waits.
int CommandIndex(core::StringView upperWord);

// The runner's split of one line (its line end already cut): spaces at both ends go, then the
// text before the first ":" with its spaces trimmed is the command word (not yet upper-cased) and
// everything after that ":" the argument, untouched. Without ":" the command is empty and the
// whole line is the argument. Done on the raw bytes: spaces and ":" are ASCII and never part of a
// double-byte character.
struct LineParts {
  std::string_view command, argument;
  bool hasCommand = false;  // the line holds a ":" (the command word may still be empty)
};
// Inline: the runner splits every line it reads.
inline LineParts SplitLine(std::string_view raw) {
  size_t begin = 0, end = raw.size();
  while (end > begin && raw[end - 1] == ' ') --end;
  while (begin < end && raw[begin] == ' ') ++begin;
  const std::string_view line = raw.substr(begin, end - begin);
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {std::string_view(), line, false};
  std::string_view head = line.substr(0, colon);
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  while (!head.empty() && head.front() == ' ') head.remove_prefix(1);
  return {head, line.substr(colon + 1), true};
}

// An argument as a command reads it: the value, or what is wrong with it (the dispatcher then
// gives the script error report; the checker prints the problem).
template <typename T>
struct Read {
  std::optional<T> value;
  core::String problem;
  explicit operator bool() const { return value.has_value(); }
  const T* operator->() const { return &*value; }
  const T& operator*() const { return *value; }
};

struct PlacedPicture {
  core::String picture;
  int32_t x = 0, y = 0;
};
Read<PlacedPicture> ReadPlaced(core::StringView argument);

struct SlideArgs {
  int16_t kind = 0;
  core::String picture;  // empty when there is no "|": the name ".bmp" is then missing
};
Read<SlideArgs> ReadSlide(core::StringView argument);

struct ScrollArgs {
  uint8_t kind = 0;
  core::String picture;
  bool hasPicture = false;
};
Read<ScrollArgs> ReadScroll(core::StringView argument);

struct TransitionArgs {
  core::String mode, picture;  // the fields as written; GCLS never fails to read
};
TransitionArgs ReadTransition(core::StringView argument);
// GCLS modes that load their picture (and so report a missing one); other modes ignore it.
bool TransitionLoadsPicture(core::StringView mode);

struct ChoiceArgs {
  core::String caption, label;
};
Read<ChoiceArgs> ReadChoice(core::StringView argument);

struct ScenarioTarget {
  core::String file, label;
  bool hasLabel = false;
};
ScenarioTarget ReadScenarioTarget(core::StringView argument);

// RND and RNDSCN: 2 to 10 alternatives, empty ones allowed.
Read<std::vector<core::String>> ReadAlternatives(core::StringView argument);

Read<uint8_t> ReadByte(core::StringView argument);
Read<float> ReadFontSize(core::StringView argument);  // empty: 18

// "OFF" of MIDI, WAVE, CDA and NAME, in any case.
bool IsOff(core::StringView argument);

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
  uint8_t value = 0;   // Set: the value; IfGreater / IfLess / IfEqual: v; IfBoth: the other flag
  core::String label;  // the conditions' label
  bool IsJump() const { return op >= Op::IfOn; }
};
struct FlagRead {
  enum class Result : uint8_t { Ok, FlagError, ScriptError };
  Result result = Result::Ok;
  FlagStatement statement;
  core::String problem;
};
FlagRead ReadFlagStatement(core::StringView argument);

}  // namespace engine
