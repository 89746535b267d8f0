// Message boxes, the trace, and the program services (instance lock, paths, screen, random
// numbers, ending the process).
#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>

#include "forms.h"
#include "frmMain.h"

namespace forms {
namespace {

// The state behind the functions below. It lives for the whole process, so a test that sets a
// sink, answers or a handler leaves it set until something replaces it.
struct ServiceState {
  std::function<void(const QString&)> traceSink;
  // Unset means a person is asked. Set but empty still counts as scripted: no dialog opens and the
  // answer is OK.
  std::optional<std::deque<int>> answers;  // scripted message boxes when set
  std::function<void(int)> endHandler;
  std::function<void()> exitCleanup;
  QString path;
  QString command;
  bool headless = false;
  std::mt19937 random;  // default-seeded with 5489 until Randomize
  // Kept beside the engine because std::mt19937 cannot report its seed. Both start from the same
  // default, so Seed() is right even before Randomize.
  uint32_t seed = std::mt19937::default_seed;
  // Stays open on purpose once the lock is taken: closing the descriptor would release it.
  int lockFd = -1;
  bool lockTried = false;
  bool otherInstance = false;
};

// A function-local static is built at its first use, so static initialisers in other places can
// call these services too.
ServiceState& S() {
  static ServiceState state;
  return state;
}

QString OneLine(const QString& text) {
  QString s = text;
  // The pair goes first; otherwise the next two replacements would turn one CR LF into two marks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  s.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
  return s;
}

int AskPerson(const QString& text, int style, const QString& title) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The icon sits in bits 0x70 and the buttons in the low three, so each is masked out before it
  // is compared. An unlisted icon value shows none.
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
  // Escape can mean Cancel only where that button exists.
  if (withCancel) box.setEscapeButton(QMessageBox::Cancel);
  // Every result other than Cancel counts as OK, so a box with OK alone cannot return vbCancel.
  return box.exec() == QMessageBox::Cancel ? vbCancel : vbOK;
}

}  // namespace

// ---- message boxes -------------------------------------------------------------------------------

int MsgBox(const QString& text, int style, const QString& title) {
  const bool withCancel = (style & 7) == vbOKCancel;
  int answer = vbOK;
  if (S().answers) {
    // Each box takes the next scripted answer; a box with OK alone can only be answered OK.
    auto& queue = *S().answers;
    if (!queue.empty()) {
      answer = queue.front();
      queue.pop_front();
    }
    // The answer has already left the queue by now. A scripted Cancel that meets a box with OK
    // alone is therefore used up, and the next box gets the one after it.
    if (!withCancel) answer = vbOK;
  } else {
    QString caption = title;
    // The caption falls back in steps: the given title, the main window's caption if that window
    // exists and has one, then a fixed name.
    if (caption.isEmpty())
      caption = frmMainExists() && !frmMain().Caption.isEmpty() ? frmMain().Caption : QStringLiteral("tiru");
    answer = AskPerson(text, style, caption);
  }
  // Traced after the answer is known, for scripted and real boxes alike, so the time is that of
  // the closing of the box.
  Trace(QStringLiteral("msgbox"),
        OneLine(text) + (answer == vbCancel ? QStringLiteral(" -> Cancel") : QStringLiteral(" -> OK")));
  return answer;
}

// Replaces whatever was left of an earlier list. An empty vector switches scripting on as well,
// with OK for each box.
void SetScriptedAnswers(std::vector<int> answers) { S().answers.emplace(answers.begin(), answers.end()); }

void ClearScriptedAnswers() { S().answers.reset(); }

// "OK,,Cancel" gives two answers because empty parts are skipped, but "OK, ,Cancel" fails: a blank
// is not an empty part. On failure, answers holds the words read before the bad one.
bool ParseAnswers(const QString& list, std::vector<int>& answers) {
  answers.clear();
  for (const QString& word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString w = word.trimmed();
    if (w.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0) {
      answers.push_back(vbOK);
    } else if (w.compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0) {
      answers.push_back(vbCancel);
    } else {
      return false;
    }
  }
  return true;
}

void Beep() {
  if (!S().headless && QApplication::instance() != nullptr) QApplication::beep();
}

// ---- trace ---------------------------------------------------------------------------------------

void SetTraceSink(std::function<void(const QString& line)> sink) { S().traceSink = std::move(sink); }

// Lets callers skip building a costly line when nobody listens.
bool TraceOn() { return static_cast<bool>(S().traceSink); }

// A line reads time, kind, detail, as in "4600 end 0". Keep spaces out of kind, since readers
// split the line at them.
void Trace(const QString& kind, const QString& detail) {
  if (!S().traceSink) return;
  QString line = QString::number(timeGetTime()) + QLatin1Char(' ') + kind;
  if (!detail.isEmpty()) line += QLatin1Char(' ') + detail;
  S().traceSink(line);
}

// ---- program services ----------------------------------------------------------------------------

bool App::PrevInstance() {
  // Headless runs are checks, not players: many may run side by side (the test suite does).
  if (S().headless) return false;
  // Tried once per process. A second open would get its own file description, and its flock would
  // clash with the lock this process already holds.
  if (!S().lockTried) {
    S().lockTried = true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const QString dir =
        runtime != nullptr && *runtime != '\0' ? QString::fromLocal8Bit(runtime) : QStringLiteral("/tmp");
    const QByteArray file = (dir + QStringLiteral("/tiru_demo.lock")).toLocal8Bit();
    // O_CLOEXEC keeps started programs from inheriting the descriptor and holding the lock after
    // this process ends. If the open fails, no other instance is reported.
    S().lockFd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock lives as long as the process; the system drops it when the process ends.
    if (S().lockFd >= 0 && ::flock(S().lockFd, LOCK_EX | LOCK_NB) != 0) S().otherInstance = true;
  }
  return S().otherInstance;
}

QString App::Path() {
  if (!S().path.isEmpty()) return S().path;
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                 : QStringLiteral(".");
}

// Trailing slashes go, but one character stays, so "/" remains the root. An empty string brings
// back the default of Path().
void App::SetPath(const QString& dir) {
  QString d = dir;
  while (d.size() > 1 && d.endsWith(QLatin1Char('/'))) d.chop(1);
  S().path = d;
}

QString App::Command() { return S().command; }

void App::SetCommand(const QString& text) { S().command = text; }

QSize App::ScreenSize() {
  // A fixed size makes headless results independent of the machine's display.
  if (S().headless || QGuiApplication::primaryScreen() == nullptr) return {640, 480};
  return QGuiApplication::primaryScreen()->size();
}

QStringList App::ScreenFonts() { return QFontDatabase::families(); }

void App::Randomize(uint32_t seed) {
  S().seed = seed;
  S().random.seed(seed);
}

uint32_t App::Seed() { return S().seed; }

// The divisor is 2 to the 32nd: a draw of 2147483648 gives 0.5, and the largest, 4294967295, stays
// just below 1. A double holds each of these values exactly.
double App::Rnd() {
  // One 32-bit draw scaled into [0, 1): the same sequence for a seed on every system.
  return double(S().random()) / 4294967296.0;
}

bool App::Headless() { return S().headless; }

void App::SetHeadless(bool on) { S().headless = on; }

void App::SetEndHandler(std::function<void(int code)> handler) { S().endHandler = std::move(handler); }

void App::SetExitCleanup(std::function<void()> cleanup) { S().exitCleanup = std::move(cleanup); }

void App::EndProcess(int code) {
  // Traced first, while the sink is still there. The handler comes next, and if it throws, the
  // steps after it do not run.
  Trace(QStringLiteral("end"), QString::number(code));
  if (S().endHandler) S().endHandler(code);
  // The slot is emptied before the call, so a cleanup that ends the process again does not run
  // twice.
  if (auto cleanup = std::exchange(S().exitCleanup, nullptr)) cleanup();
  S().traceSink = nullptr;  // the sink flushes per line; nothing must trace during exit
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace forms
