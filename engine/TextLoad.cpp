// The script runner and the dispatcher: reads scenario lines, hands each to its command row, and
// keeps the control flow (labels, calls, loops, scenario switches, random branches) and the flags.
//
// Settled choices:
// - A run of continuing commands is read in a loop, not by recursion: a row that reads on returns
//   to the loop, which checks the gates again before the next read, exactly the order a call of
//   ReadNextLine at the end of the row would give. Recursion is left only where a row runs
//   another command that reads on (LOGO's SCN) or lets events in; engine::kMaxNesting bounds it.
// - Only a go that runs in a circle is cut off: one that has come back to a line it already read
//   (a jump backwards, a scenario switched to again) and then goes past engine::kLineBudget lines
//   read, or past engine::kReadingTimeLimitMs on the program's clock spent reading without events
//   being handled. It ends in the script error report. A straight run is never cut off, however
//   long: it ends by itself at its last line. The program's clock is the virtual one in headless
//   runs, so they meet the cut-off at the line a window run would.
// - Label names compare with Unicode case folding (full-width Latin letters fold too); width,
//   hiragana and katakana are not made equal: labels are identifiers, not prose.
// - Message boxes use the service's default caption, the program's title.
#include "engine/TextLoad.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>

#include "engine/Commands.h"
#include "engine/EngineInternal.h"
#include "engine/LabelTable.h"
#include "engine/PlayerState.h"
#include "engine/ScenarioReader.h"
#include "engine/ScriptText.h"
#include "engine/operations.h"
#include "toolkit/core/Files.h"
#include "toolkit/frmMain.h"

using engine::Flow;
using script::SplitField;

namespace {

int g_nesting = 0;        // active ReadNextLine calls
int g_commandDepth = 0;   // command rows being performed
int64_t g_linesRead = 0;  // lines read since the outermost ReadNextLine began

// Where the line being performed came from, for the fatal reports: the generation of the file it
// was read from and the offset of its start (kept per line, so reading costs nothing more; the
// line number is counted only when a report needs it), and the line that opened the file now open
// (with that file's bytes, shared, not copied).
struct LastLine {
  uint64_t generation = UINT64_MAX;
  int64_t start = 0;
};
LastLine g_lastLine;
struct OpenedFrom {
  core::String path;
  ScenarioReader::Bytes data;
  int64_t start = -1;  // -1: no line had been read
};
OpenedFrom g_openedFrom;

// The lines one go has read, per file, as spans of line starts read one after another, so that
// coming back to one of them is seen at once. Only the start of the file's next span is compared
// while reading straight on, so a long straight run costs one comparison a line.
class CircleWatch {
 public:
  void Reset() {
    files_.clear();
    spans_ = nullptr;
    generation_ = UINT64_MAX;
    circular_ = false;
  }
  bool Circular() const { return circular_; }
  // The line from `start` to `after` of the open file was read.
  void Read(const ScenarioReader& reader, int64_t start, int64_t after) {
    if (circular_) return;
    if (reader.Generation() == generation_ && start == next_) {
      if (start >= limit_) {
        circular_ = true;
        return;
      }
      span_->second = start;
      next_ = after;
      return;
    }
    if (reader.Generation() != generation_) {
      generation_ = reader.Generation();
      spans_ = &files_[reader.Path()];
    }
    auto later = spans_->upper_bound(start);
    if (later != spans_->begin() && start <= std::prev(later)->second) {
      circular_ = true;
      return;
    }
    span_ = spans_->emplace_hint(later, start, start);
    limit_ = later == spans_->end() ? std::numeric_limits<int64_t>::max() : later->first;
    next_ = after;
  }

 private:
  using Spans = std::map<int64_t, int64_t>;  // first line start -> last line start, read in order
  std::map<core::String, Spans> files_;      // by path: a scenario opened again is the same file
  Spans* spans_ = nullptr;
  Spans::iterator span_;
  uint64_t generation_ = UINT64_MAX;
  int64_t next_ = 0;   // where the current span goes on
  int64_t limit_ = 0;  // the start of the file's next span
  bool circular_ = false;
};
CircleWatch g_circle;

[[noreturn]] void ScriptErrorReport(core::StringView where);

// Clock time of the reading since events were last handled.
int64_t g_readingSince = 0;
uint64_t g_readingRounds = 0;

void StartReadingClock() {
  g_readingSince = engine::ReadingClock()();
  g_readingRounds = forms::App::EventRounds();
}

void CheckReadingClock() {
  const int64_t now = engine::ReadingClock()();
  if (forms::App::EventRounds() != g_readingRounds) {
    // Events were handled in between (a command let them in): the window did not freeze.
    g_readingSince = now;
    g_readingRounds = forms::App::EventRounds();
  } else if (static_cast<uint32_t>(now - g_readingSince) > engine::kReadingTimeLimitMs) {
    // (Compared as the clock's own 32-bit difference, which holds across its wrap.)
    ScriptErrorReport(u"script error: reading runs in a circle for more than 10 s without waiting");
  }
}

struct Counted {
  explicit Counted(int& counter) : counter_(counter) { ++counter_; }
  ~Counted() { --counter_; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int& counter_;
};

constexpr core::StringView kScriptErrorText = u"シナリオ記述エラー\n\nEXIT:がありません";
constexpr core::StringView kLabelErrorText = u"シナリオ記述エラー\n\n無効なラベル名の指定があります";
constexpr core::StringView kFlagErrorText =
    u"シナリオ記述エラー\n\nフラグの値が不正です\n0 から 255 "
    u"の間に設定して下さい\nＯＫを押すとそのまま続行します";

// The fatal reports end here: forced close through the one shutdown path, which ends the process.
[[noreturn]] void EndProgram(int code) {
  if (frmMainExists()) {
    frmMain().blnForceQuit = true;
    frmMain().Close(code);
  }
  forms::App::EndProcess(code);
}

[[noreturn]] void ScriptErrorReport(core::StringView where) {
  forms::Trace(u"error", u"script");
  engine::ReportWhere(core::String(where));
  forms::MsgBox(kScriptErrorText, forms::vbOKOnly | forms::vbExclamation);
  EndProgram(1);
}

[[noreturn]] void LabelError(const core::String& label) {
  forms::Trace(u"error", u"label " + label);
  engine::ReportWhere(u"label \"" + label + u"\" is not in " + core::FileName(engine::ScenarioFile().Path()));
  forms::MsgBox(kLabelErrorText, forms::vbOKOnly | forms::vbExclamation);
  EndProgram(1);
}

void FlagError(const core::String& statement) {
  forms::Trace(u"error", u"flag " + statement);
  forms::MsgBox(kFlagErrorText, forms::vbOKOnly | forms::vbExclamation);
}

// ---- labels: an index of the open file, filled as far as searches have read ----
//
// Searching from the top for the first label of a name gives the same line as looking the name up
// among the labels seen so far and, when it is not there yet, reading on from where the last
// search stopped. So every line of a file is passed over at most once, however often it jumps.

struct LabelIndex {
  uint64_t generation = UINT64_MAX;
  int64_t scanned = 0;  // the labels of every line before this position are in the table
  bool complete = false;
  LabelTable after;
};

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The same key straight from a label name's CP932 bytes.
void LabelKey(std::string_view bytes, std::string& key) {
  if (!IsAscii(bytes)) return script::LabelKey(ScenarioReader::Decode(bytes), key);
  key.clear();
  for (const char c : bytes) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
}

LabelIndex& Labels() {
  static LabelIndex index;
  return index;
}

// The name of a label line ("*" before the first ":", spaces around it), checked on the raw
// bytes: spaces, "*" and ":" are ASCII and cannot be part of a double-byte character.
bool LabelLineName(std::string_view line, std::string_view& name) {
  size_t i = 0, n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  while (i < n && line[i] == ' ') ++i;
  if (i >= n || line[i] != '*') return false;
  ++i;
  while (i < n && line[i] == ' ') ++i;
  if (i >= n || line[i] != ':') return false;
  name = line.substr(i + 1, n - i - 1);
  return true;
}

// Reads on from where the index stopped until the label `key` (folded) is passed or the file
// ends; true when found, the reader then standing after the label line.
bool ScanForLabel(ScenarioReader& reader, LabelIndex& index, std::string_view key) {
  reader.Seek(index.scanned);
  std::string_view line, name;
  static std::string nameKey;  // reused: no allocation per label
  bool found = false;
  while (!found && reader.ReadLine(line)) {
    if (!LabelLineName(line, name)) continue;
    LabelKey(name, nameKey);
    index.after.Add(nameKey, reader.Tell());  // a label line ends after byte 0, so Tell() > 0
    found = nameKey == key;
  }
  index.scanned = reader.Tell();
  index.complete = !found;
  return found;
}

// ---- reading ----

// Reads nothing while the logo timer runs, a message is typed, a transition runs or a screen waits.
bool GateHolds() {
  const PlayerState& s = Player();
  return frmMain().tmrLogo.Enabled() || s.Typing() || s.intGclsType != 0 || s.screen != Screen::story;
}

// Command words as one integer each, so the dispatcher's comparisons in table order are single
// compares: the length, then seven bits per character. Every word of the table is ASCII and at
// most eight characters long (checked with the rows); anything else packs to kNoWord, which equals
// no row.
constexpr uint64_t kNoWord = UINT64_MAX;

constexpr uint64_t PackWord(std::string_view word) {
  uint64_t key = word.size();
  for (const char c : word) key = (key << 7) | static_cast<unsigned char>(c);
  return key;
}

// The upper-cased text of a packed word (the trace shows it).
core::String UnpackWord(uint64_t key) {
  char16_t word[8];
  size_t n = 8;
  for (; key > 0xF; key >>= 7) word[--n] = static_cast<char16_t>(key & 0x7F);
  return core::String(core::StringView(word + n, 8 - n));
}

uint64_t PackWord(core::StringView command) {
  if (command.size() > 8) return kNoWord;
  uint64_t key = static_cast<uint64_t>(command.size());
  for (const char16_t c : command) {
    if (c >= 0x80) return kNoWord;
    key = (key << 7) | c;
  }
  return key;
}

// The next line of length > 0, split into its command word (packed) and argument; false at the
// end of the file. `command` holds the upper-cased word only when it does not pack.
bool NextLine(uint64_t& word, core::String& command, core::String& argument) {
  ScenarioReader& reader = engine::ScenarioFile();
  std::string_view raw;
  int64_t start = 0;
  do {
    start = reader.Tell();
    if (!reader.ReadLine(raw)) return false;
    ++g_linesRead;
    g_circle.Read(reader, start, reader.Tell());
    if (g_circle.Circular()) {
      if (g_linesRead > engine::kLineBudget)
        ScriptErrorReport(u"script error: reading runs in a circle for more than " +
                          core::String::number(engine::kLineBudget) + u" lines without waiting");
      CheckReadingClock();
    }
  } while (raw.empty());
  g_lastLine = {reader.Generation(), start};
  const engine::LineParts parts = engine::SplitLine(raw);
  if (!parts.hasCommand) {
    word = PackWord(std::string_view());
    argument = ScenarioReader::Decode(parts.argument);
    return true;
  }
  // A command word in ASCII, the usual case, needs no decoding of its own.
  const std::string_view head = parts.command;
  if (head.size() <= 8 && IsAscii(head)) {
    word = static_cast<uint64_t>(head.size());
    for (const char c : head)
      word = (word << 7) | static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  } else {
    command = ScenarioReader::Decode(head).toUpper();
    word = PackWord(core::StringView(command));
  }
  argument = ScenarioReader::Decode(parts.argument);
  return true;
}

void OpenScenario(const core::String& name) { OpenScenarioFile(PrepareScenarioFile(name), name); }

// A random one of 2 to 10 alternatives (RND, RNDSCN).
const core::String& DrawAlternative(const std::vector<core::String>& alternatives) {
  const int k = static_cast<int>(alternatives.size()) - 1;
  return alternatives[script::RandomIndex(forms::App::Rnd(), k)];
}

// ---- the command rows ----

// What each row of TIRU_COMMANDS (engine/Commands.h) names as its operation: the other
// subsystems' operations, called through engine::Ops() so that tests can record them, and the
// engine's own command actions below.
namespace op {

#define TIRU_OPERATION_OF_ROW(name) [[maybe_unused]] constexpr auto name = &engine::Operations::name;
TIRU_OPERATIONS(TIRU_OPERATION_OF_ROW)
#undef TIRU_OPERATION_OF_ROW

// ---- the engine's command actions ----

using ::FindLabel;
using ::RunFlagCommand;
using ::StepDate;

void Nothing() {}

void ShowLogo() {
  engine::Ops().LogoCommand();
  core::String first = u"OPEN.SCN";
  RunCommand(u"SCN", first);
  frmMain().tmrDemo.SetEnabled(true);
}

void OpenLoadScreen() {
  Player().blnLoadMode = true;
  engine::Ops().ShowBookmarkScreen();
}

void OpenLinerNotes() {
  Player().screen = Screen::liner;
  engine::Ops().ShowLinerNotes();
}

void CallLabel(const core::String& label) {
  // 1-based, as the position of a file opened for line input counts.
  Player().lngCallPos = static_cast<int32_t>(engine::ScenarioFile().Tell() + 1);
  FindLabel(label);
}

void ReturnFromCall() {
  if (Player().lngCallPos < 1) ScriptError();  // no CALL yet: 0 is not a position
  engine::ScenarioFile().Seek(Player().lngCallPos - 1);
}

void OpenMap() {
  Player().intTextPos = 0;
  engine::Ops().ShowMap();
}

void ShowDate() { frmMain().PicDate.SetVisible(true); }
void HideDate() { frmMain().PicDate.SetVisible(false); }

void ExitProgram() { EndProgram(0); }

void JumpToOneOf(const std::vector<core::String>& labels) { FindLabel(DrawAlternative(labels)); }
void OpenOneOf(const std::vector<core::String>& files) { OpenScenario(DrawAlternative(files)); }

void SwitchScenario(const core::String& file, const core::String& label, bool hasLabel) {
  OpenScenario(file);
  if (hasLabel) FindLabel(label);
}

void SetLoopCount(uint8_t count) { Player().bytLoopCount = count; }

void LoopTo(const core::String& label) {
  if (Player().bytLoopCount > 1) {
    --Player().bytLoopCount;
    FindLabel(label);
  }
}

void SetChoice1(const core::String& caption, const core::String& label) {
  Player().strSelLabel1 = label;
  engine::Ops().SetChoice(1, caption, label);
}

void SetChoice2(const core::String& caption, const core::String& label) {
  Player().strSelLabel2 = label;
  engine::Ops().SetChoice(2, caption, label);
}

void OpenChoices(const core::String& caption, const core::String& label) {
  Player().strSelLabel3 = label;
  engine::Ops().SetChoice(3, caption, label);
  frmMain_t& f = frmMain();
  Player().intTextPos = 0;
  Player().bytKeySel = 0;
  f.PicName.SetVisible(false);
  f.lblAddText.SetVisible(false);
  Player().screen = Screen::choosing;
  engine::Ops().ShowChoices();
}

}  // namespace op

template <typename T>
T Required(engine::Read<T>&& read) {
  if (!read) ScriptError();
  return std::move(*read.value);
}

template <engine::Syntax>
[[maybe_unused]] constexpr bool kNoReader = false;

// An argument read as its kind says, as the fields its operation takes; a read that fails is a
// script error.
template <engine::Syntax S>
auto Fields(const core::String& a) {
  using enum engine::Syntax;
  if constexpr (S == Ignored || S == Comment || S == LabelLine) {
    return std::tuple<>();
  } else if constexpr (S == Label || S == Flag || S == Music || S == Sound || S == Track || S == Picture ||
                       S == Name || S == Message) {
    return std::tie(a);
  } else if constexpr (S == Labels || S == Scenarios) {
    return std::tuple(Required(engine::ReadAlternatives(a)));
  } else if constexpr (S == Scenario) {
    engine::ScenarioTarget t = engine::ReadScenarioTarget(a);
    return std::tuple(std::move(t.file), std::move(t.label), t.hasLabel);
  } else if constexpr (S == Byte) {
    return std::tuple(Required(engine::ReadByte(a)));
  } else if constexpr (S == Slide) {
    engine::SlideArgs slide = Required(engine::ReadSlide(a));
    return std::tuple(std::move(slide.picture), slide.kind);
  } else if constexpr (S == Placed) {
    engine::PlacedPicture p = Required(engine::ReadPlaced(a));
    return std::tuple(std::move(p.picture), p.x, p.y);
  } else if constexpr (S == Choice) {
    engine::ChoiceArgs choice = Required(engine::ReadChoice(a));
    return std::tuple(std::move(choice.caption), std::move(choice.label));
  } else if constexpr (S == Transition) {
    engine::TransitionArgs t = engine::ReadTransition(a);
    return std::tuple(std::move(t.mode), std::move(t.picture));
  } else if constexpr (S == FontSize) {
    return std::tuple(Required(engine::ReadFontSize(a)));
  } else if constexpr (S == Scroll) {
    engine::ScrollArgs scroll = Required(engine::ReadScroll(a));
    return std::tuple(scroll.kind, std::move(scroll.picture), scroll.hasPicture);
  } else {
    static_assert(kNoReader<S>, "a kind of argument that the dispatcher does not read");
  }
}

// One row's work: its argument read, then its operation.
template <engine::Syntax S, auto Operation>
void Perform(core::String& argument) {
  std::apply(
      [](const auto&... fields) {
        if constexpr (std::is_member_object_pointer_v<decltype(Operation)>) {
          (engine::Ops().*Operation)(fields...);
        } else {
          Operation(fields...);
        }
      },
      Fields<S>(argument));
}

#define TIRU_COMMAND_ROW(word, syntax, flow, operation) &Perform<engine::Syntax::syntax, op::operation>,
constexpr std::array<void (*)(core::String&), engine::kCommandTable.size()> kPerform{
    TIRU_COMMANDS(TIRU_COMMAND_ROW)};
#undef TIRU_COMMAND_ROW

// A word that does not pack, or is not upper case, would never equal a read command.
constexpr bool EveryWordPacks() {
  for (const engine::CommandSpec& row : engine::kCommandTable) {
    if (row.word.size() > 8) return false;
    for (const char c : row.word)
      if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z')) return false;
  }
  return true;
}
static_assert(EveryWordPacks(), "a command word is not upper-case ASCII of at most 8 characters");

constexpr std::array<uint64_t, engine::kCommandTable.size()> kPackedWords = [] {
  std::array<uint64_t, engine::kCommandTable.size()> packed{};
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = PackWord(engine::kCommandTable[i].word);
  return packed;
}();

// An unknown word is ignored, as a typo would be; content makers still learn of it: a trace line
// once per line of a file, and one line on standard error in a run, which points to the checker
// for the rest.
void WarnUnknownWord(const core::String& word) {
  static std::unordered_set<core::String> seen;
  static bool told = false;
  const core::String where = engine::CurrentLocation();
  const core::String key = engine::ScenarioFile().Path() + u'\n' + where;  // the file's whole path
  if (!seen.insert(key).second) return;
  const core::String what = u"unknown command \"" + word + u"\" at " + where;
  forms::Trace(u"warning", what);
  if (!told) {
    told = true;
    std::fprintf(stderr, "tiru_demo: %s (ignored; tiru_check lists every one)\n",
                 forms::EscapeControls(what).toUtf8().c_str());
    std::fflush(stderr);
  }
}

// Performs one command row; an unknown word does nothing and waits.
// `command` is the word's text when it does not pack (word == kNoWord).
Flow Dispatch(uint64_t word, core::StringView command, core::String& argument) {
  Counted inside(g_commandDepth);
  frmMain_t& f = frmMain();
  if (f.mnuTxtSpeed.Checked) f.lblAddText.SetVisible(true);
  if (forms::TraceOn())
    forms::Trace(u"cmd", (word == kNoWord ? core::String(command) : UnpackWord(word)) + u':' + argument);
  for (size_t i = 0; i < kPackedWords.size(); ++i) {
    if (kPackedWords[i] == word) {
      kPerform[i](argument);
      return engine::kCommandTable[i].flow;
    }
  }
  WarnUnknownWord(word == kNoWord ? core::String(command) : UnpackWord(word));
  return Flow::Waits;
}

}  // namespace

namespace engine {

Operations RealOperations() {
  Operations o{};
#define TIRU_REAL_OPERATION(name) o.name = ::name;
  TIRU_OPERATIONS(TIRU_REAL_OPERATION)
#undef TIRU_REAL_OPERATION
  return o;
}

Operations& Ops() {
  static Operations operations = RealOperations();
  return operations;
}

ScenarioReader& ScenarioFile() {
  static ScenarioReader reader;
  return reader;
}

bool InsideCommand() { return g_commandDepth > 0; }

core::String CurrentLocation() {
  const ScenarioReader& reader = ScenarioFile();
  if (reader.IsOpen() && g_lastLine.generation == reader.Generation())
    return core::FileName(reader.Path()) + u':' + core::String::number(reader.LineNumberAt(g_lastLine.start));
  if (g_openedFrom.start < 0) return core::String();
  return core::FileName(g_openedFrom.path) + u':' +
         core::String::number(ScenarioReader::LineNumberAt(*g_openedFrom.data, g_openedFrom.start));
}

void ReportWhere(const core::String& what) {
  const core::String where = CurrentLocation();
  const core::String text = where.isEmpty() ? what : where + u": " + what;
  forms::Trace(u"where", text);
  // Names come from the script: escaped as in the trace, so a terminal never acts on them.
  std::fprintf(stderr, "tiru_demo: %s\n", forms::EscapeControls(text).toUtf8().c_str());
  std::fflush(stderr);
}

MillisecondClock& ReadingClock() {
  static MillisecondClock clock = [] { return static_cast<int64_t>(timeGetTime()); };
  return clock;
}

}  // namespace engine

core::String SplitAt(core::String& text, char16_t delimiter) {
  const core::String::size_type p = text.indexOf(delimiter);
  if (p < 0) return core::String();
  core::String head = text.left(p);
  text.remove(0, p + 1);
  return head;
}

void ReadNextLine() {
  Counted active(g_nesting);
  if (g_nesting == 1) {
    g_linesRead = 0;
    g_circle.Reset();
  }
  // Every call starts the clock: the outermost comes from an event, a nested one from events
  // that a command let in.
  StartReadingClock();
  if (g_nesting > engine::kMaxNesting) ScriptError();
  uint64_t word = kNoWord;
  core::String command, argument;
  for (;;) {
    if (GateHolds()) return;
    if (!NextLine(word, command, argument))
      ScriptErrorReport(u"script error: the file ends here without EXIT:");
    if (Dispatch(word, command, argument) == Flow::Waits) return;
  }
}

void RunCommand(core::StringView command, core::String& argument) {
  if (Dispatch(PackWord(command), command, argument) == Flow::ReadsOn) ReadNextLine();
}

void ScriptError() { ScriptErrorReport(u"script error"); }

void FindLabel(const core::String& label) {
  ScenarioReader& reader = engine::ScenarioFile();
  reader.Seek(0);
  if (label.isEmpty()) return;  // the search starts with the empty name: only the rewind
  LabelIndex& index = Labels();
  if (index.generation != reader.Generation()) {
    index.generation = reader.Generation();
    index.scanned = 0;
    index.complete = false;
    index.after.Clear(reader.Size());
  }
  static std::string key;
  script::LabelKey(label, key);
  if (const auto known = index.after.Find(key)) {
    reader.Seek(*known);
    return;
  }
  if (index.complete || !ScanForLabel(reader, index, key)) LabelError(label);
}

void OpenScenarioFile(const core::String& path, const core::String& name) {
  const ScenarioReader& current = engine::ScenarioFile();
  if (current.IsOpen() && g_lastLine.generation == current.Generation()) {
    g_openedFrom = {current.Path(), current.Data(), g_lastLine.start};
  }  // else the file being left was opened by a line still named in g_openedFrom
  int error = 0;
  if (!engine::ScenarioFile().Open(path, &error)) {
    // A file that went since it was found is missing; one that is there but is no file to read
    // (a pipe, a device, far too large, not ours to read) gets the same report, told apart in the
    // trace.
    const core::String shown = name.isEmpty() ? core::FileName(path) : name;
    if (error == ENOENT) ReportMissingFile(shown);
    ReportUnreadableFile(shown);
  }
}

void CloseScenarioFile() { engine::ScenarioFile().Close(); }

void RunFlagCommand(const core::String& argument) {
  using Op = engine::FlagStatement::Op;
  const engine::FlagRead read = engine::ReadFlagStatement(argument);
  if (read.result == engine::FlagRead::Result::ScriptError) ScriptError();
  if (read.result == engine::FlagRead::Result::FlagError) return FlagError(argument);
  const engine::FlagStatement& s = read.statement;
  std::array<uint8_t, 256>& flags = Player().bytFlag;
  uint8_t& flag = flags[s.flag];
  bool jump = false;
  switch (s.op) {
    case Op::On:
      flag = 1;
      break;
    case Op::Off:
      flag = 0;
      break;
    case Op::Increment:
      if (flag < 255) ++flag;
      break;
    case Op::Decrement:
      if (flag > 0) --flag;
      break;
    case Op::Set:
      flag = s.value;
      break;
    case Op::IfOn:
      jump = flag != 0;
      break;
    case Op::IfOff:
      jump = flag == 0;
      break;
    case Op::IfGreater:
      jump = flag > s.value;
      break;
    case Op::IfLess:
      jump = flag < s.value;
      break;
    case Op::IfEqual:
      jump = flag == s.value;
      break;
    case Op::IfBoth:
      jump = flag != 0 && flags[s.value] != 0;
      break;
  }
  if (jump) FindLabel(s.label);
  RefreshDebugMonitor();
}

// ---- calendar ----

void StepDate() {
  uint8_t& day = Player().bytFlag[255];
  if (day < 255) ++day;
  if (frmMainExists()) {
    // A space before a one-digit day keeps the captions lined up.
    frmMain().lblDate.SetCaption(core::String(day < 10 ? u" 8月 " : u" 8月") + core::String::number(day) +
                                 u"日");
    static constexpr std::array<core::StringView, 7> kWeekday{u"土", u"日", u"月", u"火",
                                                              u"水", u"木", u"金"};
    frmMain().lblYoubi.SetCaption(core::String(kWeekday[day % 7]) + u"曜日");
  }
  RefreshDebugMonitor();
}
