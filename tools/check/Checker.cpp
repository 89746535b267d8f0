/*
 * Checks a directory of scenario scripts without running them and reports what would go wrong:
 * unknown commands, bad arguments, missing files and labels, and paths that run off a file or
 * never return from a CALL. Files are parsed once each into a Script whose Lines carry their
 * possible jumps, and argument and file findings arise during that reading. ResolveJumps then
 * loads every scenario the jumps name, and Follow walks control through the parsed lines, so it
 * has to come after. The steps share the script list, its index by disk name and the findings,
 * which Run sorts at the end.
 */
#include "tools/check/Checker.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "engine/Commands.h"
#include "engine/ContentDirectory.h"
#include "engine/ScenarioReader.h"
#include "engine/Scramble.h"
#include "engine/ScriptText.h"
#include "toolkit/EscapeControls.h"
#include "toolkit/qt/CoreQt.h"

namespace check {

// A line of 0 stands for the file as a whole and is left out: "a.scn:12: text" against "a.scn:
// text". The escaping covers the whole string, because file names and quoted script text both end
// up in it.
QString Format(const Finding& f) {
  const QString where = f.line > 0 ? f.file + u':' + QString::number(f.line) : f.file;
  return forms::EscapeControls(where + QStringLiteral(": ") + f.message);
}

namespace {

using coreqt::ToQString;
using coreqt::View;
using engine::Syntax;

// What the screens open by fixed names (pictures as stems, before ".bmp" is added).
const QString kFirstScenario = QStringLiteral("OPEN.SCN");
const std::array<const char*, 3> kStartupPictures{"warning", "logo", "title"};
const std::array<const char*, 3> kMapScenarios{"town.scn", "kaihin.scn", "campus.scn"};
const std::array<const char*, 6> kMapHoverPictures{"m_town",   "b_town",   "m_kaihin",
                                                   "b_kaihin", "m_campus", "b_campus"};
const std::array<const char*, 6> kStaffPictures{"staff_hoshino", "staff_piyo", "staff_tsuki",
                                                "staff_ren",     "staff_sm",   "staff_kaede"};
const std::array<const char*, 7> kEndingPictures{"staff",      "ed_chikage", "ed_nanami", "ed_lena",
                                                 "ed_shizuku", "ed_kurata",  "ed_hazuki"};
// Must stay lower case: Run compares it with case-folded directory names.
const QString kLinerFile = QStringLiteral("liner.scn");
const QString kLoadScenario = QStringLiteral("morning.scn");
const QString kLoadLabel = QStringLiteral("load");
constexpr int kLinerEntries = 10;  // room for the liner notes' entries

QString Quoted(const QString& text) { return u'"' + text + u'"'; }
// A dot anywhere counts as an extension: "map" becomes "map.bmp", while "map.x" stays as it is.
QString AddBmpExt(const QString& name) { return name.contains(u'.') ? name : name + QStringLiteral(".bmp"); }

// A place control can go besides the next line.
struct Jump {
  // Tested with isNull(), so a jump inside the file is made with QString(). A name that is empty
  // but not null is looked up like any other.
  QString scenario;  // empty: the file being read
  QString label;
  // When false, control enters the target at its first line, in the same file too, and no label is
  // looked up.
  bool hasLabel = false;
  bool call = false;  // CALL: the block returns by ENDCALL
};

// The defaults describe a plain command that goes on to the next line. A line may both jump and
// fall through, which is how conditional jumps are modelled.
struct Line {
  // Position in the file counting empty lines, for reports. It is not the index in Script::lines,
  // where empty lines are left out.
  int64_t number = 0;
  QString word;  // upper-cased command word
  bool fallsThrough = true;
  bool endCall = false;
  std::vector<Jump> jumps;
};

struct Script {
  QString name;  // the file read, as it lies on disk
  std::vector<Line> lines;
  // The index equals lines.size() when the label is on the last line, so check it before use.
  std::map<std::string, size_t> labels;  // key -> index of the line after the first label line
  // Set by Follow; Run uses it to find scripts that no path has entered yet.
  bool reached = false;
};

// Holds the state of one run: scripts, findings and the set of reported keys build up and are not
// reset, so use a new object for each check.
class Check {
 public:
  explicit Check(QString dir) : dir_(std::move(dir)) {
    // Paths are made by plain concatenation of dir_ and a name.
    if (!dir_.endsWith(u'/')) dir_ += u'/';
  }

  std::vector<Finding> Run(const QStringList& starts);

 private:
  void Add(const QString& file, int64_t line, const QString& message) {
    // Follow can pass one line several times, under different CALLs or from different entries, and
    // would repeat its finding each time. File, line and message together make the key, so
    // different problems on one line are all kept.
    const QString key = file + u'\n' + QString::number(line) + u'\n' + message;
    if (seen_.contains(key)) return;
    seen_.insert(key);
    findings_.push_back({file, line, message});
  }
  // A null string when the file is not there.
  QString Find(const QString& name) {
    const core::String found = listing_.Find(coreqt::ToCore(dir_), coreqt::ToCore(name));
    return found.isEmpty() ? QString() : ToQString(found);
  }

  // The script a scenario name opens, loading it on first use; -1 when the name opens nothing,
  // `problem` then saying why.
  int Open(const QString& name, QString& problem);
  int Load(const QString& diskName, QByteArray bytes);
  void ReadLines(Script& s, ScenarioReader& reader);
  void ReadCommand(Script& s, Line& line, int command, const QString& argument);
  // `note` follows the message: what the missing file costs when it is not the end of the run.
  void NeedPicture(const Script& s, const Line& l, const QString& stem, const QString& note = {});
  void NeedFile(const Script& s, const Line& l, const QString& name, const QString& what,
                const QString& note = {});
  void LabelDefined(Script& s, const Line& l, const QString& name, size_t next);
  void CheckLiner(const QString& referrer, int64_t line);

  void ResolveJumps();
  void Follow(const std::vector<int>& entries);

  QString dir_;
  engine::ContentListing listing_;
  // Held by pointer so that a Script keeps its address when the vector grows: ResolveJumps holds
  // references into one script's lines while Open appends others.
  std::vector<std::unique_ptr<Script>> scripts_;
  // Folded, so names that differ only in case lead to one Script.
  QHash<QString, int> byDiskName_;  // folded name on disk -> script
  std::vector<Finding> findings_;
  QSet<QString> seen_;
  bool linerChecked_ = false;
};

// The plain file wins. Otherwise the name is cut at its first dot and tried with ".scz":
// "town.scn" leads to "town.scz". Returns an index into scripts_. Failures are not remembered, so
// each line that names a missing scenario gets its own finding.
int Check::Open(const QString& name, QString& problem) {
  const QString plain = Find(name);
  QString disk = plain;
  if (disk.isNull()) {
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0 || !engine::IsBareContentName(coreqt::ToCore(name))) {
      problem = dot < 0
                    ? QStringLiteral("scenario %1 is missing, and a name without \".\" has no scrambled form")
                          .arg(Quoted(name))
                    : QStringLiteral("scenario %1 is missing").arg(Quoted(name));
      return -1;
    }
    disk = Find(name.left(dot) + QStringLiteral(".scz"));
    if (disk.isNull()) {
      problem = QStringLiteral("scenario %1 is missing (neither it nor %2 is in the content directory)")
                    .arg(Quoted(name), Quoted(name.left(dot) + QStringLiteral(".scz")));
      return -1;
    }
  }
  // The lookup uses the name found on disk, not the one asked for, so a script is parsed once
  // however it is spelt. This also ends the loading when scenarios jump to each other in a circle.
  const auto known = byDiskName_.constFind(disk.toCaseFolded());
  if (known != byDiskName_.cend()) return *known;
  QFile file(dir_ + disk);
  if (!file.open(QIODevice::ReadOnly)) {
    problem = QStringLiteral("scenario %1 cannot be read").arg(Quoted(disk));
    return -1;
  }
  QByteArray bytes = file.readAll();
  // With plain null, disk can only be the ".scz" file, whose bytes need descrambling before they
  // are read as text.
  if (plain.isNull()) {
    if (bytes.isEmpty()) {
      problem = QStringLiteral("scenario %1 is missing, and its scrambled form %2 is empty")
                    .arg(Quoted(name), Quoted(disk));
      return -1;
    }
    // Descrambled in memory: the checker writes nothing into the content directory.
    scramble::TransformImage(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size())));
  }
  return Load(disk, std::move(bytes));
}

// Expects bytes already descrambled and a name not yet in byDiskName_, which both callers check
// first. The index is the vector's size before the push.
int Check::Load(const QString& diskName, QByteArray bytes) {
  const int index = static_cast<int>(scripts_.size());
  scripts_.push_back(std::make_unique<Script>());
  byDiskName_.insert(diskName.toCaseFolded(), index);
  Script& s = *scripts_.back();
  s.name = diskName;
  ScenarioReader reader;
  reader.Assign(bytes.toStdString(), coreqt::ToCore(dir_ + diskName));
  ReadLines(s, reader);
  return index;
}

void Check::ReadLines(Script& s, ScenarioReader& reader) {
  std::string_view raw;
  int64_t number = 0;
  while (reader.ReadLine(raw)) {
    // Counted before empty lines are skipped, so that reports match the file as an editor shows
    // it.
    ++number;
    if (raw.empty()) continue;  // the runner skips lines of length zero
    if (!ScenarioReader::IsValidText(raw))
      Add(s.name, number,
          QStringLiteral("bytes that are not CP932 text (they show as substitute characters)"));
    const engine::LineParts parts = engine::SplitLine(raw);
    Line line;
    line.number = number;
    // Upper-cased once here, because the later comparisons with command words are exact. A line
    // without a command keeps an empty word.
    line.word = !parts.hasCommand ? QString() : ToQString(ScenarioReader::Decode(parts.command)).toUpper();
    const QString argument = ToQString(ScenarioReader::Decode(parts.argument));
    const int command = engine::CommandIndex(View(line.word));
    if (command < 0) {
      const QString nearest = NearestCommand(line.word);
      QString message = QStringLiteral("unknown command %1").arg(Quoted(line.word));
      if (!nearest.isEmpty()) {
        message += QStringLiteral(" (did you mean %1?)").arg(Quoted(nearest));
      } else {
        message +=
            QStringLiteral(" (a text line is cut at its first \":\"; start it with \":\" to show it whole)");
      }
      Add(s.name, number, message + QStringLiteral("; the runner does nothing here and waits"));
    } else {
      ReadCommand(s, line, command, argument);
      // This line is not stored yet, so its own index will be lines.size() and the line after it
      // one more: a label at index 4 is recorded as 5.
      if (engine::kCommandTable[static_cast<size_t>(command)].syntax == Syntax::LabelLine)
        LabelDefined(s, line, argument, s.lines.size() + 1);
    }
    // Lines with unknown commands are stored as well, with the default flags, so the indexes stay
    // in step and Follow passes on through them.
    s.lines.push_back(std::move(line));
  }
}

void Check::LabelDefined(Script& s, const Line& l, const QString& name, size_t next) {
  std::string key;
  script::LabelKey(View(name), key);
  const auto [at, added] = s.labels.emplace(key, next);
  // emplace leaves an existing entry alone, which gives the rule that the first definition wins.
  // The stored index points past the first label line, so minus 1 finds that line: 5 leads back to
  // index 4. It is already in lines, because the duplicate comes later.
  if (!added) {
    Add(s.name, l.number,
        QStringLiteral("label %1 is defined again; line %2 defines it first, and the first one wins")
            .arg(Quoted(name))
            .arg(s.lines[at->second - 1].number));
  }
}

// The finding is placed on the line that needs the file, so one missing file is reported at each
// such line. An empty command word is shown as "text".
void Check::NeedFile(const Script& s, const Line& l, const QString& name, const QString& what,
                     const QString& note) {
  if (!Find(name).isNull()) return;
  Add(s.name, l.number,
      QStringLiteral("%1: %2 %3 is missing from the content directory%4")
          .arg(l.word.isEmpty() ? QStringLiteral("text") : l.word, what, Quoted(name), note));
}

void Check::NeedPicture(const Script& s, const Line& l, const QString& stem, const QString& note) {
  NeedFile(s, l, AddBmpExt(stem), QStringLiteral("picture"), note);
}

void Check::CheckLiner(const QString& referrer, int64_t lineNumber) {
  // The liner file's own findings do not depend on who refers to it, so it is read once. If it is
  // missing, only the first LINER line read says so.
  if (linerChecked_) return;
  linerChecked_ = true;
  QString disk = Find(kLinerFile);
  bool scrambled = false;
  if (disk.isNull()) {
    disk = Find(QStringLiteral("liner.scz"));
    scrambled = true;
  }
  QFile file(dir_ + disk);
  // The null test has to come first: with an empty name, the path would be the directory itself.
  // An empty scrambled file counts as missing, as in Open, while an empty plain one is accepted.
  if (disk.isNull() || !file.open(QIODevice::ReadOnly) || (scrambled && file.size() == 0)) {
    Add(referrer, lineNumber,
        QStringLiteral("LINER: the liner notes %1 are missing (nor is \"liner.scz\" there)")
            .arg(Quoted(kLinerFile)));
    return;
  }
  QByteArray bytes = file.readAll();
  if (scrambled)
    scramble::TransformImage(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size())));
  ScenarioReader reader;
  reader.Assign(bytes.toStdString(), coreqt::ToCore(dir_ + disk));
  std::string_view raw;
  int64_t number = 0;
  int separators = 0;
  while (reader.ReadLine(raw)) {
    ++number;
    if (!ScenarioReader::IsValidText(raw))
      Add(disk, number, QStringLiteral("bytes that are not CP932 text (they show as substitute characters)"));
    // The count rises once for each line holding a '*', however many it has. Ten separators make
    // eleven entries, one more than fits, and comparing with == reports this at the tenth line
    // only.
    if (raw.find('*') != std::string_view::npos && ++separators == kLinerEntries)
      Add(disk, number,
          QStringLiteral("a tenth separator starts an eleventh entry, which does not fit (script error)"));
  }
}

// Turns a command into its jumps and its fallsThrough flag, and reports bad arguments and missing
// files on the way. Labels are not checked here, since they may be defined further down or in a
// file not loaded yet; ResolveJumps does that.
void Check::ReadCommand(Script& s, Line& l, int command, const QString& argument) {
  const engine::CommandSpec& spec = engine::kCommandTable[static_cast<size_t>(command)];
  // Non-fatal problems leave out the "(script error)" ending. Reporting does not change the flow
  // flags: a line whose argument cannot be read still falls through, so the lines after it are
  // checked too.
  const auto problem = [&](const QString& text, bool fatal = true) {
    Add(s.name, l.number,
        l.word + QStringLiteral(": ") + text + (fatal ? QStringLiteral(" (script error)") : QString()));
  };
  const auto here = [&](const QString& label) { l.jumps.push_back({QString(), label, true, false}); };
  const auto scenario = [&](const QString& file, const QString& label, bool hasLabel) {
    l.jumps.push_back({file, label, hasLabel, false});
  };
  switch (spec.syntax) {
    case Syntax::Ignored:
      // These commands share one syntax and are told apart by their word. Any other word in this
      // group has nothing to check and goes on to the next line.
      if (l.word == u"LOGO") {
        NeedPicture(s, l, QStringLiteral("title"));
        scenario(kFirstScenario, {}, false);
        l.fallsThrough = false;
      } else if (l.word == u"LOAD") {
        NeedPicture(s, l, QStringLiteral("tirumap"));
        scenario(kLoadScenario, kLoadLabel, true);  // a loaded bookmark resumes there
        l.fallsThrough = false;                     // the screen is left only by loading
      } else if (l.word == u"SAVE") {
        NeedPicture(s, l, QStringLiteral("tirumap"));
      } else if (l.word == u"LINER") {
        NeedPicture(s, l, QStringLiteral("title"));
        NeedFile(s, l, QStringLiteral("kes.mid"), QStringLiteral("music"));
        for (const char* stem : kStaffPictures) NeedPicture(s, l, QString::fromLatin1(stem));
        CheckLiner(s.name, l.number);
      } else if (l.word == u"MAP") {
        NeedPicture(s, l, QStringLiteral("map"));
        for (const char* stem : kMapHoverPictures)
          NeedPicture(s, l, QString::fromLatin1(stem), QStringLiteral(" (its destination never lights up)"));
        for (const char* file : kMapScenarios) scenario(QString::fromLatin1(file), {}, false);
        l.fallsThrough = false;  // the map is left only for a destination
      } else if (l.word == u"END") {
        for (const char* stem : kEndingPictures) NeedPicture(s, l, QString::fromLatin1(stem));
        NeedFile(s, l, QStringLiteral("endroll.mid"), QStringLiteral("music"));
        scenario(kFirstScenario, {}, false);  // the click after the ending returns to the title
        // The runner reads on during the staff roll, so the lines after END run too.
      } else if (l.word == u"EXIT") {
        l.fallsThrough = false;
      } else if (l.word == u"ENDCALL") {
        l.endCall = true;
        l.fallsThrough = false;
      }
      break;
    case Syntax::Comment:
    case Syntax::LabelLine:
    case Syntax::Name:
    case Syntax::Message:
      break;
    case Syntax::Label:
      l.jumps.push_back({QString(), argument, !argument.isEmpty(), l.word == u"CALL"});
      // Of these commands only LOOP can go on to the next line. CALL does not fall through either:
      // the line after it is reached by way of an ENDCALL, which Follow works out.
      l.fallsThrough = l.word == u"LOOP";
      break;
    case Syntax::Labels:
    case Syntax::Scenarios: {
      const auto alternatives = engine::ReadAlternatives(View(argument));
      if (!alternatives) {
        problem(ToQString(alternatives.problem));
        break;
      }
      // Set only once the list has been read: one of the alternatives is then taken, so the next
      // line is not reached from here. Each becomes a jump of its own, and Follow tries them all.
      l.fallsThrough = false;
      for (const core::String& alternative : *alternatives) {
        const QString a = ToQString(alternative);
        if (spec.syntax == Syntax::Labels) {
          l.jumps.push_back({QString(), a, !a.isEmpty(), false});
        } else {
          scenario(a, {}, false);
        }
      }
      break;
    }
    case Syntax::Scenario: {
      const engine::ScenarioTarget t = engine::ReadScenarioTarget(View(argument));
      // A label that is present but empty counts as none, so the jump goes to the start of the
      // file.
      scenario(ToQString(t.file), ToQString(t.label), t.hasLabel && !t.label.isEmpty());
      l.fallsThrough = false;
      break;
    }
    case Syntax::Byte:
      if (const auto b = engine::ReadByte(View(argument)); !b) problem(ToQString(b.problem));
      break;
    case Syntax::Slide:
      if (const auto r = engine::ReadSlide(View(argument)); !r) {
        problem(ToQString(r.problem));
      } else {
        NeedPicture(s, l, ToQString(r->picture));
      }
      break;
    case Syntax::Placed:
      if (const auto r = engine::ReadPlaced(View(argument)); !r) {
        problem(ToQString(r.problem));
      } else {
        NeedPicture(s, l, ToQString(r->picture));
      }
      break;
    case Syntax::Flag: {
      const engine::FlagRead r = engine::ReadFlagStatement(View(argument));
      if (r.result == engine::FlagRead::Result::ScriptError) {
        problem(ToQString(r.problem));
      } else if (r.result == engine::FlagRead::Result::FlagError) {
        problem(ToQString(r.problem) + QStringLiteral(" (the flag error box; the statement does nothing)"),
                false);
      } else if (r.statement.IsJump()) {
        // Whether the jump is taken depends on flags at run time, so fallsThrough stays true and
        // both ways are followed.
        here(ToQString(r.statement.label));
        // An empty label means the start of the file, as for the plain label commands above.
        if (r.statement.label.isEmpty()) l.jumps.back().hasLabel = false;
      }
      break;
    }
    case Syntax::Music:
      if (!engine::IsOff(View(argument))) NeedFile(s, l, argument, QStringLiteral("MIDI file"));
      break;
    case Syntax::Sound:
      if (!engine::IsOff(View(argument))) NeedFile(s, l, argument, QStringLiteral("WAVE file"));
      break;
    case Syntax::Track: {
      // The loop check compares the track with the device's decimal reply, text for text.
      bool plain = !argument.isEmpty() && argument.size() <= 2 && !argument.startsWith(u'0');
      for (const QChar c : argument) plain = plain && c >= u'0' && c <= u'9';
      // So "7" and "42" pass, while "0", "07", "100" and "4a" are reported.
      if (!engine::IsOff(View(argument)) && !plain)
        problem(QStringLiteral("track %1 is not written as plain digits 1-99 without a leading zero, so the "
                               "loop check restarts it every second")
                    .arg(Quoted(argument)),
                false);
      break;
    }
    case Syntax::Choice:
      if (const auto r = engine::ReadChoice(View(argument)); !r) {
        problem(ToQString(r.problem));
      } else {
        l.jumps.push_back({QString(), ToQString(r->label), !r->label.isEmpty(), false});
        // The other choice commands add their jump and go on to the next line, so Follow reaches
        // every label of a group before SELECT3 ends the path.
        l.fallsThrough = l.word != u"SELECT3";  // a choice always jumps
      }
      break;
    case Syntax::Transition: {
      const engine::TransitionArgs t = engine::ReadTransition(View(argument));
      // Modes 0, 1 and 3 are valid without a picture, so a picture argument given with them is not
      // checked.
      if (engine::TransitionLoadsPicture(t.mode)) {
        NeedPicture(s, l, ToQString(t.picture));
      } else if (t.mode != u"0" && t.mode != u"1" && t.mode != u"3") {
        problem(QStringLiteral("mode %1 is none of 0-6, so nothing happens").arg(Quoted(ToQString(t.mode))),
                false);
      }
      break;
    }
    case Syntax::Picture:
      NeedPicture(s, l, argument);
      break;
    case Syntax::FontSize:
      if (const auto r = engine::ReadFontSize(View(argument)); !r) problem(ToQString(r.problem));
      break;
    case Syntax::Scroll:
      if (const auto r = engine::ReadScroll(View(argument)); !r) {
        problem(ToQString(r.problem));
      } else if (r->hasPicture) {
        NeedPicture(s, l, ToQString(r->picture));
      }
      break;
  }
}

// Loads every scenario that a jump names and checks that its label is there.
void Check::ResolveJumps() {
  // An index and a fresh size() each time, because Open may append scripts, which would invalidate
  // iterators. The new scripts get their turn in the same loop.
  for (size_t i = 0; i < scripts_.size(); ++i) {  // grows while it runs
    for (Line& l : scripts_[i]->lines) {
      for (Jump& j : l.jumps) {
        int target = static_cast<int>(i);
        if (!j.scenario.isNull()) {
          QString problem;
          target = Open(j.scenario, problem);
          if (target < 0) {
            Add(scripts_[i]->name, l.number, l.word + QStringLiteral(": ") + problem);
            // Without the file there is nothing to look the label up in, and one finding for the
            // jump is enough.
            continue;
          }
        }
        if (!j.hasLabel) continue;
        std::string key;
        script::LabelKey(View(j.label), key);
        const Script& t = *scripts_[static_cast<size_t>(target)];
        if (t.labels.count(key) == 0) {
          Add(scripts_[i]->name, l.number,
              QStringLiteral("%1: label %2 is not defined in %3 (label error)")
                  .arg(l.word, Quoted(j.label), t.name));
        }
      }
    }
  }
}

// Follows control from the entries (the scripts' first lines): a state is a line and the CALL whose
// ENDCALL would return (calls do not nest: a CALL replaces the return place).
void Check::Follow(const std::vector<int>& entries) {
  // A CALL line that was reached, identified by script and line index. returns tells whether some
  // path from it came to an ENDCALL.
  struct CallSite {
    int script;
    size_t line;
    bool returns = false;
  };
  std::vector<CallSite> calls;
  std::map<std::pair<int, size_t>, int> callIndex;
  // A state enters the queue only if it is new here. There are finitely many lines and CALLs, so
  // loops in the scripts cannot keep the walk going. The third number is an index into calls, or
  // -1 before any CALL.
  std::set<std::tuple<int, size_t, int>> visited;
  std::deque<std::tuple<int, size_t, int>> queue;
  std::vector<bool> endReached(scripts_.size(), false);
  const auto push = [&](int s, size_t line, int call) {
    if (visited.emplace(s, line, call).second) queue.emplace_back(s, line, call);
  };
  // Returns false where the jump leads nowhere. It reports nothing, because ResolveJumps has
  // already done so for the same jump.
  const auto target = [&](int from, const Jump& j, int& script, size_t& line) {
    script = from;
    if (!j.scenario.isNull()) {
      QString problem;
      script = Open(j.scenario, problem);
      if (script < 0) return false;
    }
    line = 0;
    if (!j.hasLabel) return true;
    std::string key;
    script::LabelKey(View(j.label), key);
    const Script& t = *scripts_[static_cast<size_t>(script)];
    const auto found = t.labels.find(key);
    if (found == t.labels.end()) return false;
    line = found->second;
    return true;
  };
  for (const int e : entries) push(e, 0, -1);
  while (!queue.empty()) {
    const auto [s, i, call] = queue.front();
    queue.pop_front();
    Script& script = *scripts_[static_cast<size_t>(s)];
    script.reached = true;
    // Reached by falling off the last line, by jumping to a label on the last line, or at once in
    // a script without lines.
    if (i >= script.lines.size()) {
      if (endReached.size() < scripts_.size()) endReached.resize(scripts_.size(), false);
      endReached[static_cast<size_t>(s)] = true;
      continue;
    }
    const Line& l = script.lines[i];
    if (l.endCall) {
      if (call < 0) {
        Add(script.name, l.number,
            QStringLiteral("ENDCALL: no CALL comes before it on this path (script error)"));
      } else {
        CallSite& site = calls[static_cast<size_t>(call)];
        site.returns = true;
        // Control goes on after the CALL: one at index 3 continues at 4. The state keeps the same
        // call, so a further ENDCALL on that path returns to the same place again. In another file
        // the path ends with the finding.
        if (site.script == s) {
          push(s, site.line + 1, call);
        } else {
          Add(script.name, l.number,
              QStringLiteral("ENDCALL: returns to a byte position of %1 (line %2) inside %3, another file")
                  .arg(scripts_[static_cast<size_t>(site.script)]->name)
                  .arg(scripts_[static_cast<size_t>(site.script)]->lines[site.line].number)
                  .arg(script.name));
        }
      }
    }
    for (const Jump& j : l.jumps) {
      int to = 0;
      size_t line = 0;
      if (!target(s, j, to, line)) continue;
      // An ordinary jump carries the current CALL along, so an ENDCALL reached through further
      // jumps or other files still finds its way back.
      int nextCall = call;
      if (j.call) {
        // One site for each CALL line, however often it is reached. The new index is the size of
        // calls before the push, so the two steps belong together.
        const auto [at, added] = callIndex.emplace(std::make_pair(s, i), static_cast<int>(calls.size()));
        if (added) calls.push_back({s, i});
        nextCall = at->second;
      }
      push(to, line, nextCall);
    }
    if (l.fallsThrough) push(s, i + 1, call);
  }
  // One finding for each script, placed on its last line, however many paths ran off its end.
  for (size_t s = 0; s < endReached.size(); ++s) {
    if (!endReached[s]) continue;
    const Script& script = *scripts_[s];
    if (script.lines.empty()) {
      Add(script.name, 0,
          QStringLiteral("the file holds no line, so the runner reads past its end at once (script error)"));
    } else {
      Add(script.name, script.lines.back().number,
          QStringLiteral("the runner reads past the end of the file after this line: end with \"EXIT:\" or "
                         "jump away (script error)"));
    }
  }
  // Sites exist only for CALLs whose label was found, so a CALL to an undefined label is not
  // reported a second time here. A CALL line has a single jump, which makes front() the right one.
  for (const CallSite& c : calls) {
    if (c.returns) continue;
    const Script& script = *scripts_[static_cast<size_t>(c.script)];
    const Line& l = script.lines[c.line];
    Add(script.name, l.number,
        QStringLiteral("CALL: no ENDCALL is reached from label %1, so the call never returns")
            .arg(Quoted(l.jumps.front().label)));
  }
}

std::vector<Finding> Check::Run(const QStringList& starts) {
  // No names given means the whole directory, starting from the usual first scenario. With names,
  // only those and what their jumps lead to are read.
  const bool all = starts.isEmpty();
  const QStringList first = all ? QStringList{kFirstScenario} : starts;
  std::vector<int> entries;
  for (const QString& name : first) {
    QString problem;
    const int s = Open(name, problem);
    if (s < 0) {
      Add(name, 0, QStringLiteral("the first scenario: ") + problem);
    } else {
      entries.push_back(s);
    }
  }
  for (const char* stem : kStartupPictures) {
    const QString picture = AddBmpExt(QString::fromLatin1(stem));
    if (Find(picture).isNull())
      Add(first.front(), 0,
          QStringLiteral("start-up shows the picture %1, which is missing from the content directory")
              .arg(Quoted(picture)));
  }
  if (all) {
    // Every other scenario file, scrambled ones whose plain file is missing included.
    const QStringList names = QDir(dir_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
      const QString folded = name.toCaseFolded();
      if (folded == kLinerFile || folded == QStringLiteral("liner.scz")) continue;  // not a scenario
      if (folded.endsWith(QStringLiteral(".scn"))) {
        QString problem;
        Open(name, problem);
      } else if (folded.endsWith(QStringLiteral(".scz"))) {
        // Mirrors the rule in Open: "town.scz" is passed over when "town.scn" exists, because the
        // plain file would be opened in its place.
        const QString stem = name.left(name.indexOf(u'.'));
        bool plainThere = false;
        for (const QString& other : names) {
          const qsizetype dot = other.indexOf(u'.');
          plainThere = plainThere || (dot >= 0 && other.left(dot).compare(stem, Qt::CaseInsensitive) == 0 &&
                                      !other.toCaseFolded().endsWith(QStringLiteral(".scz")) &&
                                      other.toCaseFolded().endsWith(QStringLiteral(".scn")));
        }
        // It may already have been loaded as the scrambled form of a name that was opened before.
        if (plainThere || byDiskName_.contains(folded)) continue;
        QFile file(dir_ + name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = file.readAll();
        // Open will not do for this file: given the ".scz" name itself, it would take it for a
        // plain file and leave the bytes scrambled.
        scramble::TransformImage(
            std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size())));
        Load(name, std::move(bytes));
      }
    }
  }
  // Must come before Follow, which relies on the missing targets having been reported. The real
  // entries are followed first, so that scripts they reach are judged by the paths the program
  // takes.
  ResolveJumps();
  Follow(entries);
  // What nothing reaches is followed from its own first line: it may be started by name.
  for (bool more = true; more;) {
    // Starts over after each walk, because that walk may have reached other scripts too. Follow
    // marks at least the script it was given, even one without lines, so the number left shrinks
    // and the loop ends.
    more = false;
    for (size_t s = 0; s < scripts_.size(); ++s) {
      if (scripts_[s]->reached) continue;
      Follow({static_cast<int>(s)});
      more = true;
      break;
    }
  }
  // Stable, so findings on the same line keep the order in which they were made.
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    const int byFile = a.file.compare(b.file, Qt::CaseInsensitive);
    if (byFile != 0) return byFile < 0;
    return a.line < b.line;
  });
  return findings_;
}

// Optimal string alignment distance (edits, with adjacent transpositions).
int Distance(QStringView a, QStringView b) {
  const qsizetype n = a.size(), m = b.size();
  // d[i][j] is the number of edits that turn the first i characters of a into the first j of b.
  // Row and column 0 compare with the empty string, which costs one edit for each character.
  std::vector<std::vector<int>> d(static_cast<size_t>(n + 1), std::vector<int>(static_cast<size_t>(m + 1)));
  for (qsizetype i = 0; i <= n; ++i) d[static_cast<size_t>(i)][0] = static_cast<int>(i);
  for (qsizetype j = 0; j <= m; ++j) d[0][static_cast<size_t>(j)] = static_cast<int>(j);
  for (qsizetype i = 1; i <= n; ++i) {
    for (qsizetype j = 1; j <= m; ++j) {
      const size_t I = static_cast<size_t>(i), J = static_cast<size_t>(j);
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[I][J] = std::min({d[I - 1][J] + 1, d[I][J - 1] + 1, d[I - 1][J - 1] + cost});
      // Swapped neighbours cost one edit instead of two. For "GTOO" and "GOTO" at i = j = 3, "TO"
      // faces "OT", so the cell becomes d[1][1] + 1 = 1, and the last O keeps it at 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[I][J] = std::min(d[I][J], d[I - 2][J - 2] + 1);
    }
  }
  return d[static_cast<size_t>(n)][static_cast<size_t>(m)];
}

}  // namespace

// Returns an empty string when nothing is close enough. Each hit lowers bestDistance and the
// comparison is strict, so the first of several equally near commands in the table wins.
QString NearestCommand(const QString& word) {
  QString best;
  int bestDistance = 3;  // two edits at most
  for (const engine::CommandSpec& spec : engine::kCommandTable) {
    if (spec.word.size() < 2) continue;  // the text line and the label mark
    const QString candidate = QString::fromLatin1(spec.word.data(), static_cast<qsizetype>(spec.word.size()));
    // The limits below shrink with the length: a four-letter command allows 4 / 2 = 2 edits, a
    // three-letter one only 1, and a word of one letter gets no hint unless it differs by nothing.
    const int d = Distance(word, candidate);
    // A hint must keep most of the word: "AB" is not a misspelt "AUTHOR".
    if (d < bestDistance && d < candidate.size() / 2 + 1 && d < word.size()) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

// A new Check for each call, so nothing carries over from one directory or run to the next.
std::vector<Finding> CheckContent(const QString& dir, const QStringList& starts) {
  return Check(dir).Run(starts);
}

}  // namespace check
