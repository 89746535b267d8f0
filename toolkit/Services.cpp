// Message boxes, the trace, and the program services (instance lock, paths, screen, random
// numbers, ending the process).
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <deque>
#include <random>

#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"

namespace forms {
namespace {

struct ServiceState {
  std::function<void(const core::String&)> traceSink;
  std::optional<std::deque<ScriptedAnswer>> answers;  // scripted boxes and dialogs when set
  std::function<void(int)> endHandler;
  std::function<void()> exitCleanup;
  core::String path;
  core::String command;
  bool headless = false;
  std::mt19937 random;  // default-seeded with 5489 until Randomize
  uint32_t seed = std::mt19937::default_seed;
  core::String instanceScope;
  std::unique_ptr<QLockFile> lock;
  bool lockTried = false;
  bool otherInstance = false;
};

ServiceState& S() {
  static ServiceState state;
  return state;
}

// A box's text as one line break per line: CR LF and a lone CR count as one line feed.
core::String Lines(core::StringView text) {
  core::String s;
  s.reserve(static_cast<core::String::size_type>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      s += text[i];
      continue;
    }
    s += u'\n';
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return s;
}

const char* IconWord(int style) {
  switch (style & 0x70) {
    case vbCritical:
      return "error";
    case vbQuestion:
      return "question";
    case vbExclamation:
      return "warning";
    case vbInformation:
      return "information";
    default:
      return "none";
  }
}

int AskPerson(const QString& text, int style, const QString& title) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (style & 0x70) {
    case vbCritical:
      icon = QMessageBox::Critical;
      break;
    case vbQuestion:
      icon = QMessageBox::Question;
      break;
    case vbExclamation:
      icon = QMessageBox::Warning;
      break;
    case vbInformation:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  const bool withCancel = (style & 7) == vbOKCancel;
  QMessageBox box(icon, title, text, withCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Ok);
  if (withCancel) box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Cancel ? vbCancel : vbOK;
}

}  // namespace

// ---- message boxes -------------------------------------------------------------------------------

int MsgBox(core::StringView text, int style, core::StringView title) {
  const bool withCancel = (style & 7) == vbOKCancel;
  int answer = vbOK;
  core::String misfit;
  if (S().answers) {
    // Each box takes the next scripted answer; a box with OK alone can only be answered OK.
    if (const auto next = NextScriptedAnswer()) {
      if (next->word == u"Cancel") {
        answer = vbCancel;
      } else if (next->word != u"OK") {
        misfit = next->value.isEmpty() ? next->word : next->word + u'=' + next->value;
      }
    }
    if (!withCancel) answer = vbOK;
  } else {
    core::String caption(title);
    if (caption.isEmpty())
      caption = frmMainExists() && !frmMain().Caption.isEmpty() ? frmMain().Caption : u"tiru";
    answer = AskPerson(coreqt::ToQString(text), style, coreqt::ToQString(caption));
  }
  Trace(u"msgbox", core::String::fromLatin1(IconWord(style)) + u' ' + Lines(text) +
                       (answer == vbCancel ? u" -> Cancel" : u" -> OK") +
                       (misfit.isEmpty() ? core::String() : u" (" + misfit + u" does not fit)"));
  return answer;
}

int MsgBox(const QString& text, int style, const QString& title) {
  return MsgBox(coreqt::View(text), style, coreqt::View(title));
}

void SetScriptedAnswers(std::vector<int> answers) {
  std::vector<ScriptedAnswer> list;
  for (int a : answers) list.push_back({a == vbCancel ? u"Cancel" : u"OK", {}});
  SetScriptedAnswerList(std::move(list));
}

void SetScriptedAnswerList(std::vector<ScriptedAnswer> answers) {
  S().answers.emplace(answers.begin(), answers.end());
}

void ClearScriptedAnswers() { S().answers.reset(); }

bool AnswersScripted() { return S().answers.has_value(); }

std::optional<ScriptedAnswer> NextScriptedAnswer() {
  if (!S().answers || S().answers->empty()) return std::nullopt;
  ScriptedAnswer a = S().answers->front();
  S().answers->pop_front();
  return a;
}

bool ParseAnswers(core::StringView list, std::vector<ScriptedAnswer>& answers) {
  static constexpr std::array<const char16_t*, 5> kButtons{u"OK", u"Cancel", u"END", u"Window",
                                                           u"FullScreen"};
  static constexpr std::array<const char16_t*, 4> kControls{u"name", u"font", u"bgm", u"wave"};
  const auto isOn = [](const core::String& v) { return v.compare(u"on", core::Case::Insensitive) == 0; };
  const auto isOff = [](const core::String& v) { return v.compare(u"off", core::Case::Insensitive) == 0; };
  answers.clear();
  for (const core::String& item : core::String(list).split(u',')) {
    if (item.isEmpty()) continue;
    const core::String::size_type eq = item.indexOf(u'=');
    if (eq >= 0) {
      // Only the four names count, so letting ASCII alone fall to lower case is enough to find them.
      core::String key = item.left(eq).trimmed();
      for (char16_t& c : key.str())
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      // Texts keep their spaces: a name may start or end with one.
      const core::String value = item.mid(eq + 1);
      const auto known =
          std::find_if(kControls.begin(), kControls.end(), [&](const char16_t* k) { return key == k; });
      if (known == kControls.end()) return false;
      if (key == u"bgm" || key == u"wave") {
        const core::String v = value.trimmed();
        if (!isOn(v) && !isOff(v)) return false;
        answers.push_back({key, isOn(v) ? u"on" : u"off"});
      } else {
        answers.push_back({key, value});
      }
      continue;
    }
    const core::String w = item.trimmed();
    const auto button = std::find_if(kButtons.begin(), kButtons.end(), [&](const char16_t* b) {
      return w.compare(b, core::Case::Insensitive) == 0;
    });
    if (button == kButtons.end()) return false;
    answers.push_back({*button, {}});
  }
  return true;
}

bool InstallJapaneseTranslations() {
  // The player speaks Japanese: the toolkit's own texts (standard buttons, dialogs) too.
  static std::unique_ptr<QTranslator> translator;
  if (translator) return true;
  if (QCoreApplication::instance() == nullptr) return false;
  auto t = std::make_unique<QTranslator>();
  if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  QCoreApplication::installTranslator(t.get());
  translator = std::move(t);
  return true;
}

void Beep() {
  if (!S().headless && QApplication::instance() != nullptr) QApplication::beep();
}

// ---- trace ---------------------------------------------------------------------------------------

void SetTraceSink(std::function<void(const core::String& line)> sink) { S().traceSink = std::move(sink); }

bool TraceOn() { return static_cast<bool>(S().traceSink); }

void Trace(core::StringView kind, core::StringView detail) {
  if (!S().traceSink) return;
  core::String line = core::String::number(timeGetTime()) + u' ' + EscapeControls(kind);
  if (!detail.empty()) line += u' ' + EscapeControls(detail);
  S().traceSink(line);
}

void Trace(const QString& kind, const QString& detail) { Trace(coreqt::View(kind), coreqt::View(detail)); }

void ReportFatal(core::StringView what, core::StringView text) {
  Trace(u"error", what);
  // Also where a person or a script looks when nobody reads the box (a headless run).
  const std::string line =
      (u"tiru_demo: " + EscapeControls(what) + u": " + EscapeControls(Lines(text)) + u'\n').toUtf8();
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ReportFatal(const QString& what, const QString& text) {
  ReportFatal(coreqt::View(what), coreqt::View(text));
}

// ---- program services ----------------------------------------------------------------------------

namespace {

// A lock at `path`, held for as long as the copy runs: never stale by age, only when its process is
// gone. Null with the reason when it cannot be taken.
std::unique_ptr<QLockFile> TakeInstanceLock(const QString& path, QLockFile::LockError* error) {
  auto lock = std::make_unique<QLockFile>(path);
  lock->setStaleLockTime(0);
  bool locked = lock->tryLock(0);
  qint64 pid = 0;
  QString host, app;
  if (!locked && lock->error() == QLockFile::LockFailedError && !lock->getLockInfo(&pid, &host, &app) &&
      QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) > 5) {
    // A lock file without its owner's details is one a copy died writing: it counts for nothing.
    lock->removeStaleLockFile();
    locked = lock->tryLock(0);
  }
  *error = lock->error();
  return locked ? std::move(lock) : nullptr;
}

}  // namespace

bool App::PrevInstance() {
  if (!S().lockTried) {
    S().lockTried = true;
    const QString scope = coreqt::ToQString(S().instanceScope);
    QDir().mkpath(QDir(scope).absolutePath());  // the settings folder of a first run
    QLockFile::LockError error = QLockFile::NoError;
    S().lock = TakeInstanceLock(coreqt::ToQString(InstanceLockPath()), &error);
    if (!S().lock && error != QLockFile::LockFailedError) {
      // The settings folder takes no new file (read-only, or not a folder at all): the user's
      // runtime folder holds the lock for it instead, so one copy per settings folder still holds.
      const QString fallback = coreqt::ToQString(RuntimeInstanceLockPath());
      if (!fallback.isEmpty()) S().lock = TakeInstanceLock(fallback, &error);
    }
    // A lock nobody can take anywhere for another reason does not stop the game.
    S().otherInstance = !S().lock && error == QLockFile::LockFailedError;
  }
  return S().otherInstance;
}

void App::SetInstanceScope(core::StringView scope) { S().instanceScope = core::String(scope); }

// The lock lies in the settings folder, which may be a temporary one that goes with the exit: it
// is given back while its folder is still there.
void App::ReleaseInstanceLock() { S().lock.reset(); }

core::String App::InstanceLockPath() {
  // In the settings folder itself: one copy per settings folder, whatever runtime or temporary
  // folder each copy's session names.
  return coreqt::ToCore(
      QDir(coreqt::ToQString(S().instanceScope)).absoluteFilePath(QStringLiteral(".tiru_demo.lock")));
}

core::String App::RuntimeInstanceLockPath() {
  // The user's own private folder (Qt refuses one that is not), named by the settings folder's
  // real path, so every way of naming that folder (a link, "..") meets the same lock.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return {};
  const QFileInfo scope(coreqt::ToQString(S().instanceScope));
  QString real = scope.canonicalFilePath();
  if (real.isEmpty()) real = QDir::cleanPath(scope.absoluteFilePath());
  const QByteArray key = QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha1).toHex();
  return coreqt::ToCore(QDir(runtime).absoluteFilePath(
      QStringLiteral("tiru_demo.%1.lock").arg(QString::fromLatin1(key.left(16)))));
}

core::String App::Path() {
  if (!S().path.isEmpty()) return S().path;
  return QCoreApplication::instance() != nullptr ? coreqt::ToCore(QCoreApplication::applicationDirPath())
                                                 : core::String(u".");
}

void App::SetPath(core::StringView dir) {
  core::String d(dir);
  while (d.size() > 1 && d.endsWith(u'/')) d.chop(1);
  S().path = d;
}

core::String App::Command() { return S().command; }

void App::SetCommand(core::StringView text) { S().command = core::String(text); }

QSize App::ScreenSize() {
  if (S().headless || QGuiApplication::primaryScreen() == nullptr) return {640, 480};
  return QGuiApplication::primaryScreen()->size();
}

std::vector<core::String> App::ScreenFonts() {
  std::vector<core::String> faces;
  for (const QString& f : QFontDatabase::families()) faces.push_back(coreqt::ToCore(f));
  return faces;
}

void App::Randomize(uint32_t seed) {
  S().seed = seed;
  S().random.seed(seed);
}

uint32_t App::Seed() { return S().seed; }

double App::Rnd() {
  // One 32-bit draw scaled into [0, 1): the same sequence for a seed on every system.
  return double(S().random()) / 4294967296.0;
}

bool App::Headless() { return S().headless; }

void App::SetHeadless(bool on) { S().headless = on; }

void App::SetEndHandler(std::function<void(int code)> handler) { S().endHandler = std::move(handler); }

void App::SetExitCleanup(std::function<void()> cleanup) { S().exitCleanup = std::move(cleanup); }

void App::EndProcess(int code) {
  Trace(u"end", core::String::number(code));
  if (S().endHandler) S().endHandler(code);
  if (auto cleanup = std::exchange(S().exitCleanup, nullptr)) cleanup();
  App::ReleaseInstanceLock();
  S().traceSink = nullptr;  // the sink flushes per line; nothing must trace during exit
  // Only the streams we write: flushing all of them would wait on the lock of any file another
  // thread is reading (the soundfont loader holds its file's for a whole sample read).
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace forms
