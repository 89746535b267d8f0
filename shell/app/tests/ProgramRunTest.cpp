// The program started as a process in a real window (an X server of the test's own) and headless:
// replayed input on the real clock, what reaches the terminal, the frame files of a window.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "toolkit/testing/TestMain.h"
#include "toolkit/testing/VirtualDisplay.h"

namespace {

struct Outcome {
  int exitCode = -1;  // -1: killed or crashed
  QString errors;     // standard error
  QStringList trace;
  qint64 ranMs = 0;  // from just before the start to the end, as the test saw it
};

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(content.isValid() && config.isValid());
    // Start-up opens with these three pictures.
    for (const char* stem : {"warning", "logo", "title"}) {
      QImage picture(16, 16, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(content.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP"));
    }
  }

  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(content.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString Ini() const {
    QFile f(config.filePath(QStringLiteral("KESTREL.INI")));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(none)");
    return QStringDecoder("CP932").decode(f.readAll());
  }

  QString TracePath() const { return config.filePath(QStringLiteral("trace.txt")); }

  QStringList Trace() const {
    QFile t(TracePath());
    if (!t.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // A windowed run on the test's display, dialogs answered, settings and trace in the test's folder.
  void StartWindowed(const QStringList& args, QProcessEnvironment env) {
    Start(args + QStringList{QStringLiteral("--answers"), QStringLiteral("OK,Window")}, std::move(env));
  }
  void StartHeadless(const QString& scenario, const QStringList& args = {}) {
    Start(QStringList{QStringLiteral("--headless"), scenario} + args,
          QProcessEnvironment::systemEnvironment());
  }
  void Start(const QStringList& args, const QProcessEnvironment& env) {
    QFile::remove(TracePath());
    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    ran.start();
    process->start(QStringLiteral(TIRU_DEMO_PATH),
                   args + QStringList{QStringLiteral("--content"), content.path(), QStringLiteral("--config"),
                                      config.path(), QStringLiteral("--trace"), TracePath()});
    ASSERT_TRUE(process->waitForStarted());
  }

  // Waits for the run to end by itself (killed after `ms`).
  Outcome Finish(int ms = 60000) {
    Outcome r;
    if (!process->waitForFinished(ms)) {
      process->kill();
      process->waitForFinished();
      ADD_FAILURE() << "tiru_demo did not end";
    } else if (process->exitStatus() == QProcess::NormalExit) {
      r.exitCode = process->exitCode();
    }
    r.ranMs = ran.elapsed();
    r.errors = QString::fromUtf8(process->readAllStandardError());
    r.trace = Trace();
    return r;
  }

  QTemporaryDir content, config;
  std::unique_ptr<QProcess> process;
  QElapsedTimer ran;
};

int TimeOf(const QString& line) { return line.section(QLatin1Char(' '), 0, 0).toInt(); }

QStringList Kind(const QStringList& trace, const QString& kind) {
  QStringList out;
  for (const QString& line : trace)
    if (line.section(QLatin1Char(' '), 1, 1) == kind) out << line;
  return out;
}

// ---- replayed input on the real clock ----

TEST_F(ProgramRunTest, InAWindowReplayedInputAndTheTraceCountFromTheProgramsStart) {
  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  // Four pages, one a demo tick, then the end: the run ends by itself whatever the input does.
  Write(QStringLiteral("A.SCN"), ":one\r\n:two\r\n:three\r\n:four\r\nEXIT:\r\n");
  Write(QStringLiteral("input.txt"), "3500 move 100,100\n6000 move 200,200\n8500 move 300,300\n");
  StartWindowed(
      {QStringLiteral("A.SCN"), QStringLiteral("--input"), content.filePath(QStringLiteral("input.txt"))},
      display.Environment());
  const Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  ASSERT_FALSE(r.trace.isEmpty());
  // No line can be later than the time the program ran.
  const QString& last =
      *std::max_element(r.trace.begin(), r.trace.end(),
                        [](const QString& a, const QString& b) { return TimeOf(a) < TimeOf(b); });
  EXPECT_LE(TimeOf(last), r.ranMs) << last.toStdString();
  // And no event comes before its time.
  const QStringList input = Kind(r.trace, QStringLiteral("input"));
  ASSERT_EQ(input.size(), 3) << r.trace.join(QLatin1Char('\n')).toStdString();
  const int due[] = {3500, 6000, 8500};
  for (int i = 0; i < 3; ++i) EXPECT_GE(TimeOf(input[i]), due[i]) << input[i].toStdString();
}

// ---- the window on the desktop ----

// What an X11 client reports about a window, by the tools of x11-utils on the test's display.
QString X11Tool(const tiru_testing::VirtualDisplay& display, const QString& tool, const QStringList& args) {
  QProcess p;
  p.setProcessEnvironment(display.Environment());
  p.start(tool, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The window carries the program's icon (_NET_WM_ICON, what X11 taskbars and switchers show).
TEST_F(ProgramRunTest, TheWindowShowsTheProgramsIcon) {
  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  Write(QStringLiteral("A.SCN"), ":one\r\n:two\r\n:three\r\n:four\r\n:five\r\nEXIT:\r\n");
  StartWindowed({QStringLiteral("A.SCN")}, display.Environment());
  const QString caption = QStringLiteral("ｔｉｒｕ 店頭デモ");
  QString window;
  QElapsedTimer waited;
  waited.start();
  while (window.isEmpty() && waited.elapsed() < 20000 && process->state() == QProcess::Running) {
    QThread::msleep(200);
    // xwininfo lists top-level windows as: 0x1e00007 "title": ("class" "class")  640x480+...
    for (const QString& line :
         X11Tool(display, QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
             .split(QLatin1Char('\n'))) {
      if (line.contains(QLatin1Char('"') + caption + QLatin1Char('"')))
        window = line.trimmed().section(QLatin1Char(' '), 0, 0);
    }
  }
  ASSERT_FALSE(window.isEmpty()) << "no main window on the display";
  const QString icon = X11Tool(display, QStringLiteral("xprop"),
                               {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
  // "_NET_WM_ICON(CARDINAL) = 	Icon (16 x 16): ..." when set, "_NET_WM_ICON:  not found." when not.
  EXPECT_TRUE(icon.startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL) ="))) << icon.toStdString();
  EXPECT_TRUE(icon.contains(QStringLiteral("Icon (") + QStringLiteral("16 x 16):")))
      << "the sizes rendered from the SVG";
  process->kill();
  process->waitForFinished();
}

// ---- controllers ----

// The software controller of TIRU_VIRTUAL_PAD=1 is attached in headless runs as in window runs,
// and traced alike; without the variable a headless run has no controller at all.
TEST_F(ProgramRunTest, TheVirtualControllerIsAttachedInHeadlessAndWindowRunsAlike) {
  Write(QStringLiteral("A.SCN"), ":one\r\nEXIT:\r\n");
  const auto padLines = [](const QStringList& trace) {
    QStringList details;
    for (const QString& line : Kind(trace, QStringLiteral("pad")))
      details << line.section(QLatin1Char(' '), 1);
    return details;
  };

  Start({QStringLiteral("--headless"), QStringLiteral("A.SCN")}, QProcessEnvironment::systemEnvironment());
  Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(padLines(r.trace), QStringList());

  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  headless.insert(QStringLiteral("TIRU_VIRTUAL_PAD"), QStringLiteral("1"));
  Start({QStringLiteral("--headless"), QStringLiteral("A.SCN")}, headless);
  r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  const QStringList inHeadless = padLines(r.trace);

  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  QProcessEnvironment window = display.Environment();
  window.insert(QStringLiteral("TIRU_VIRTUAL_PAD"), QStringLiteral("1"));
  StartWindowed({QStringLiteral("A.SCN")}, window);
  r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  const QStringList inWindow = padLines(r.trace);
  ASSERT_EQ(inWindow.size(), 1) << r.trace.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(inWindow[0].startsWith(QStringLiteral("pad attached "))) << inWindow[0].toStdString();
  EXPECT_EQ(inHeadless, inWindow);
}

// ---- standard error ----

// What the libraries say about their own set-up (no runtime folder, no sound card) stays off the
// terminal: a normal run prints only the program's own lines.
TEST_F(ProgramRunTest, ANormalRunPrintsOnlyItsOwnLines) {
  Write(QStringLiteral("a.wav"), tiru_testing::SilentWave());
  Write(QStringLiteral("A.SCN"), "WAVE:a.wav\r\n:one\r\nEXIT:\r\n");

  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  headless.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  Start({QStringLiteral("--headless"), QStringLiteral("A.SCN")}, headless);
  Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, QString()) << "headless";

  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  QProcessEnvironment window = display.Environment();
  window.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // The real sound library, on a card that is not there.
  window.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("alsa"));
  window.insert(QStringLiteral("ALSA_CARD"), QStringLiteral("tiru_no_such_card"));
  StartWindowed({QStringLiteral("A.SCN")}, window);
  r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  for (const QString& line : r.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    EXPECT_TRUE(line.startsWith(QLatin1String("tiru_demo: ")) || line.startsWith(QLatin1String("sound: ")))
        << "window: " << line.toStdString();
  }
}

// ---- signals ----

// Waits until the run's trace has a line containing `text` (false after `ms`).
bool ProgramRunTest_WaitFor(const std::function<QStringList()>& trace, const QString& text, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) {
    for (const QString& line : trace())
      if (line.contains(text)) return true;
    QThread::msleep(50);
  }
  return false;
}

// The trace from the signal's line on, without times.
QStringList FromSignal(const QStringList& trace) {
  QStringList out;
  for (const QString& line : trace) {
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (!out.isEmpty() || rest.startsWith(QLatin1String("signal "))) out << rest;
  }
  return out;
}

// SIGTERM and SIGINT are a quit that asks nothing: the shutdown runs in its order (the settings
// written with the name typed in, the sound stopped, the end), exit status 0.
TEST_F(ProgramRunTest, TermAndIntRunTheShutdownWithoutAQuestion) {
  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  Write(QStringLiteral("a.wav"), tiru_testing::SilentWave());
  // The choice waits for ever: only the signal ends the run.
  Write(QStringLiteral("A.SCN"),
        "WAVE:a.wav\r\nSELECT1:a|x\r\nSELECT2:b|x\r\nSELECT3:c|x\r\n*:x\r\nEXIT:\r\n");
  // 200 shakes read on one after another for 40 s without a look at the event loop.
  QByteArray shakes;
  for (int i = 0; i < 200; ++i) shakes += "PUNCH:\r\n";
  Write(QStringLiteral("SHAKE.SCN"), shakes + "EXIT:\r\n");
  struct Case {
    const char* what;
    bool window;
    int signal;
    const char* scenario;
    const char* waitFor;
  };
  const Case cases[] = {
      {"headless, SIGTERM at a choice", false, SIGTERM, "A.SCN", "cmd SELECT3:"},
      {"headless, SIGINT at a choice", false, SIGINT, "A.SCN", "cmd SELECT3:"},
      {"window, SIGTERM at a choice", true, SIGTERM, "A.SCN", "cmd SELECT3:"},
      {"window, SIGINT at a choice", true, SIGINT, "A.SCN", "cmd SELECT3:"},
      {"window, SIGTERM while shaking", true, SIGTERM, "SHAKE.SCN", "cmd PUNCH:"},
  };
  for (const Case& c : cases) {
    QFile::remove(config.filePath(QStringLiteral("KESTREL.INI")));
    const QStringList answers{QStringLiteral("--answers"), QStringLiteral("name=健一,Window")};
    if (c.window) {
      Start(QStringList{QLatin1String(c.scenario)} + answers, display.Environment());
    } else {
      Start(QStringList{QStringLiteral("--headless"), QLatin1String(c.scenario), QStringLiteral("--run-for"),
                        QStringLiteral("1000000")} +
                answers,
            QProcessEnvironment::systemEnvironment());
    }
    ASSERT_TRUE(ProgramRunTest_WaitFor([this] { return Trace(); }, QLatin1String(c.waitFor), 60000))
        << c.what << ": " << Trace().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(kill(pid_t(process->processId()), c.signal), 0);
    const Outcome r = Finish();
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.errors.toStdString();
    const QString signal =
        c.signal == SIGINT ? QStringLiteral("signal SIGINT") : QStringLiteral("signal SIGTERM");
    EXPECT_EQ(
        FromSignal(r.trace),
        (QStringList{signal, QStringLiteral("settings written"), QStringLiteral("mci stop midifile -> 263"),
                     QStringLiteral("playsound \"\" SND_NODEFAULT|SND_PURGE -> 1"), QStringLiteral("end 0")}))
        << c.what << ": " << r.trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Ini().contains(QStringLiteral("Name=健一"))) << c.what << ": " << Ini().toStdString();
    // The blocking run ended inside its shaking, not after it.
    EXPECT_LT(Kind(r.trace, QStringLiteral("cmd")).size(), 100) << c.what;
  }
}

// A signal during a modal dialog (the name dialog, waiting for a person) ends the program there;
// the main window never opened, so there is nothing to shut down or write.
TEST_F(ProgramRunTest, ASignalDuringTheNameDialogEndsTheProgram) {
  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  Write(QStringLiteral("A.SCN"), "EXIT:\r\n");
  Start({QStringLiteral("A.SCN")}, display.Environment());
  // The trace is opened after the signals are taken over and before the dialog.
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(TracePath()) && waited.elapsed() < 60000) QThread::msleep(50);
  QThread::msleep(1500);
  ASSERT_EQ(kill(pid_t(process->processId()), SIGTERM), 0);
  const Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  EXPECT_EQ(FromSignal(r.trace), (QStringList{QStringLiteral("signal SIGTERM"), QStringLiteral("end 0")}))
      << r.trace.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("KESTREL.INI"))));
}

// SDL_GAMECONTROLLERCONFIG_FILE naming a pipe with no writer: the start goes on to the name
// dialog as without it, and a signal there ends the program as it would have.
TEST_F(ProgramRunTest, AControllerMappingsPipeHoldsNeitherTheStartNorASignal) {
  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  Write(QStringLiteral("A.SCN"), "EXIT:\r\n");
  const QString pipe = config.filePath(QStringLiteral("mappings"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QProcessEnvironment env = display.Environment();
  env.insert(QStringLiteral("SDL_GAMECONTROLLERCONFIG_FILE"), pipe);
  Start({QStringLiteral("A.SCN")}, env);
  // The controllers start after the trace is opened and before the dialog, which the trace names
  // once it is answered: signalled there instead, the run ends with the dialog's own two lines.
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(TracePath()) && waited.elapsed() < 60000) QThread::msleep(50);
  QThread::msleep(1500);
  ASSERT_EQ(kill(pid_t(process->processId()), SIGTERM), 0);
  const Outcome r = Finish(20000);
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  EXPECT_EQ(FromSignal(r.trace), (QStringList{QStringLiteral("signal SIGTERM"), QStringLiteral("end 0")}))
      << r.trace.join(QLatin1Char('\n')).toStdString();
}

// A headless run that waits at a choice for ever, stopped there (SIGSTOP): signals sent now are
// pending together when it goes on.
class StoppedRunTest : public ProgramRunTest {
 protected:
  void StopAtAChoice(pid_t& pid) {
    Write(QStringLiteral("A.SCN"), "SELECT1:a|x\r\nSELECT2:b|x\r\nSELECT3:c|x\r\n*:x\r\nEXIT:\r\n");
    StartHeadless(QStringLiteral("A.SCN"), {QStringLiteral("--run-for"), QStringLiteral("1000000")});
    ASSERT_TRUE(ProgramRunTest_WaitFor([this] { return Trace(); }, QStringLiteral("cmd SELECT3:"), 60000));
    pid = pid_t(process->processId());
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
  }
};

// A second signal before the shutdown is over ends the process at once with 128 + its number:
// both arrive while the process is stopped, for its main thread, which takes SIGINT first (two
// signals for the process could be taken by two threads at once, in either order).
TEST_F(StoppedRunTest, ASecondSignalEndsAtOnce) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StopAtAChoice(pid));
  ASSERT_EQ(tgkill(pid, pid, SIGINT), 0);
  ASSERT_EQ(tgkill(pid, pid, SIGTERM), 0);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  const Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 128 + SIGTERM);
  EXPECT_TRUE(Kind(r.trace, QStringLiteral("end")).isEmpty())
      << r.trace.join(QLatin1Char('\n')).toStdString();
}

// timeout(1) sends its signal to the program and then to the program's process group, so the same
// signal comes twice within microseconds: that is one request, and the shutdown runs in its order.
// Here one SIGTERM is meant for the process and one for its main thread, so neither can absorb the
// other while both are pending.
TEST_F(StoppedRunTest, TheSameSignalTwiceAtOnceIsOneQuit) {
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StopAtAChoice(pid));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_EQ(tgkill(pid, pid, SIGTERM), 0);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  const Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  EXPECT_EQ(
      FromSignal(r.trace),
      (QStringList{QStringLiteral("signal SIGTERM"), QStringLiteral("settings written"),
                   QStringLiteral("mci stop midifile -> 263"),
                   QStringLiteral("playsound \"\" SND_NODEFAULT|SND_PURGE -> 1"), QStringLiteral("end 0")}))
      << r.trace.join(QLatin1Char('\n')).toStdString();
}

// ---- frame files of a window ----

// A window run of one screen with --frames, in folders of its own: content, settings, trace and
// frames. The screen waits for ever; the run is ended by SIGTERM once its frames have settled.
class FramedWindowRun {
 public:
  struct Display {
    const char* mode;        // the display-mode dialog's answer
    int windowScale;         // WindowScale
    const char* fullScreen;  // FullScreenScaling
  };

  FramedWindowRun(const tiru_testing::VirtualDisplay& display, const Display& d, const char* command) {
    if (!dir_.isValid()) return;
    const QDir content(dir_.filePath(QStringLiteral("content")));
    QDir().mkpath(content.path());
    QDir().mkpath(dir_.filePath(QStringLiteral("config")));
    const auto picture = [&](const char* stem, int w, int h, QColor colour) {
      QImage image(w, h, QImage::Format_RGB32);
      image.fill(colour);
      return image.save(content.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP");
    };
    const auto file = [&](const QString& path, const QByteArray& bytes) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Both screens darken their background by 100: grey 120 becomes 20, below every control.
    const bool written =
        picture("warning", 16, 16, Qt::darkBlue) && picture("logo", 16, 16, Qt::darkBlue) &&
        picture("title", 640, 480, QColor(120, 120, 120)) &&
        picture("tirumap", 640, 480, QColor(120, 120, 120)) &&
        picture("staff_hoshino", 64, 64, QColor(0, 0, 255)) &&
        // A MIDI file with one empty track.
        file(content.filePath(QStringLiteral("kes.mid")),
             QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00")) &&
        file(content.filePath(QStringLiteral("liner.scn")),
             "first entry\r\nits second line\r\n*\r\nentry two\r\n") &&
        file(content.filePath(QStringLiteral("A.SCN")), QByteArray(command) + "\r\nEXIT:\r\n") &&
        file(dir_.filePath(QStringLiteral("config/tiru_demo.ini")),
             QStringLiteral("[tiru_demo]\nWindowScale=%1\nFullScreenScaling=%2\n")
                 .arg(d.windowScale)
                 .arg(QLatin1String(d.fullScreen))
                 .toUtf8());
    if (!written) return;
    process_.setProcessEnvironment(display.Environment());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral(TIRU_DEMO_PATH),
                   {QStringLiteral("A.SCN"), QStringLiteral("--answers"),
                    QStringLiteral("OK,") + QLatin1String(d.mode), QStringLiteral("--content"),
                    content.path(), QStringLiteral("--config"), dir_.filePath(QStringLiteral("config")),
                    QStringLiteral("--trace"), TracePath(), QStringLiteral("--frames"), FramesPath()});
    started_ = process_.waitForStarted();
  }

  bool Started() const { return started_; }
  QString TracePath() const { return dir_.filePath(QStringLiteral("trace.txt")); }
  QString FramesPath() const { return dir_.filePath(QStringLiteral("frames")); }
  QStringList Trace() const {
    QFile t(TracePath());
    if (!t.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QStringList Frames() const {
    return QDir(FramesPath()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  }
  bool Traced(const QString& text) const {
    for (const QString& line : Trace())
      if (line.contains(text)) return true;
    return false;
  }
  // A second without a new frame file once `text` is in the trace; false if that never came.
  bool Settled(const QString& text) const {
    if (!Traced(text)) return false;
    const QStringList frames = Frames();
    if (frames != last_) {
      last_ = frames;
      since_.start();
      return false;
    }
    return since_.isValid() && since_.elapsed() >= 1000;
  }
  // Ends the run through its shutdown, which writes every frame shown; true when it ended so.
  bool End() {
    if (process_.state() == QProcess::NotRunning) return false;
    kill(pid_t(process_.processId()), SIGTERM);
    if (process_.waitForFinished(60000))
      return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    process_.kill();
    process_.waitForFinished();
    return false;
  }
  QString Errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  bool started_ = false;
  mutable QStringList last_;
  mutable QElapsedTimer since_;
};

// What a probe of a frame looks for.
struct Probe {
  const char* what;
  QRect area;  // a single pixel, or a part that must hold at least one such pixel
  std::function<bool(QRgb)> wanted;
  bool present = true;  // false: no pixel of the area is wanted
};

bool Is(QRgb pixel, QRgb colour) { return (pixel & 0xFFFFFFu) == (colour & 0xFFFFFFu); }

// The liner notes, the save screen and the load screen in a window at the game's size, twice as
// large, and full screen with a whole factor and with the full height: once the screen is up the
// last frame file shows it as the window does, controls included, at the game screen's own size.
TEST(WindowFrames, EachScreenIsInItsFramesWithItsControlsAtEveryScale) {
  tiru_testing::VirtualDisplay display(QStringLiteral("1920x1080x24"));
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  const auto white = [](QRgb p) { return Is(p, qRgb(255, 255, 255)); };
  const auto black = [](QRgb p) { return Is(p, qRgb(0, 0, 0)); };
  const auto light = [](QRgb p) { return qGray(p) > 200; };
  const auto ink = [](QRgb p) { return qGray(p) < 100 && !Is(p, qRgb(20, 20, 20)); };
  const auto darkened = [](QRgb p) { return Is(p, qRgb(20, 20, 20)); };
  const auto blue = [](QRgb p) { return Is(p, qRgb(0, 0, 255)); };
  std::vector<Probe> plates;
  for (const int top : {24, 152, 288}) {
    // Each plate's front frame in white, its shadow in black, both lines 2 pixels wide.
    plates.push_back({"a plate's left edge, front", QRect(17, top + 48, 1, 1), white});
    plates.push_back({"a plate's left edge, shadow", QRect(19, top + 48, 1, 1), black});
    plates.push_back({"a plate's top edge, front", QRect(300, top + 1, 1, 1), white});
    plates.push_back({"a plate's top edge, shadow", QRect(300, top + 3, 1, 1), black});
    plates.push_back({"a plate's caption", QRect(16 + 38, top + 18, 60, 20), white});
  }
  std::vector<Probe> save = plates, load = plates;
  save.push_back({"the back label", QRect(16, 398, 81, 33), white});
  load.push_back({"no back label", QRect(16, 398, 81, 33), white, false});
  for (auto* probes : {&save, &load})
    probes->push_back({"the darkened map", QRect(600, 450, 1, 1), darkened});
  const std::vector<Probe> liner{
      {"the text box's page", QRect(160, 370, 1, 1), light},
      {"the first entry's first line", QRect(20, 12, 200, 20), ink},
      {"the list's face", QRect(450, 20, 1, 1), light},
      {"the list's entry", QRect(332, 12, 150, 20), ink},
      {"the staff picture", QRect(340, 60, 1, 1), blue},
      {"the back label", QRect(16, 398, 81, 33), white},
      {"the darkened title", QRect(600, 450, 1, 1), darkened},
  };
  struct Screen {
    const char* command;
    const std::vector<Probe>* probes;
  };
  const Screen screens[] = {{"LINER:", &liner}, {"SAVE:", &save}, {"LOAD:", &load}};
  struct Setup {
    const char* name;
    FramedWindowRun::Display display;
  };
  const Setup setups[] = {
      {"a window at the game's size", {"Window", 1, "Integer"}},
      {"a window twice as large", {"Window", 2, "Integer"}},
      {"full screen, a whole factor", {"FullScreen", 1, "Integer"}},
      {"full screen, the full height", {"FullScreen", 1, "Aspect"}},
  };
  // Each screen's frame in the first setup, the window at the game's size: every other shows the
  // same, pixel for pixel.
  std::vector<QImage> atGameSize;
  for (const Setup& setup : setups) {
    // The three screens side by side, each in a window of its own.
    std::vector<std::unique_ptr<FramedWindowRun>> runs;
    for (const Screen& screen : screens)
      runs.push_back(std::make_unique<FramedWindowRun>(display, setup.display, screen.command));
    QElapsedTimer waited;
    waited.start();
    std::vector<bool> settled(runs.size(), false);
    while (waited.elapsed() < 120000 && std::find(settled.begin(), settled.end(), false) != settled.end()) {
      for (size_t i = 0; i < runs.size(); ++i)
        if (!settled[i])
          settled[i] = runs[i]->Settled(QStringLiteral("cmd ") + QLatin1String(screens[i].command));
      QThread::msleep(100);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      FramedWindowRun& run = *runs[i];
      const std::string where = std::string(setup.name) + ", " + screens[i].command;
      SCOPED_TRACE(where);
      ASSERT_TRUE(run.Started());
      EXPECT_TRUE(settled[i]) << run.Trace().join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(run.End()) << run.Errors().toStdString();
      const QStringList frames = run.Frames();
      ASSERT_FALSE(frames.isEmpty());
      const QImage frame =
          QImage(QDir(run.FramesPath()).filePath(frames.last())).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(frame.size(), QSize(640, 480)) << frames.last().toStdString();
      for (const Probe& probe : *screens[i].probes) {
        bool found = false;
        for (int y = probe.area.top(); y <= probe.area.bottom() && !found; ++y)
          for (int x = probe.area.left(); x <= probe.area.right() && !found; ++x)
            found = probe.wanted(frame.pixel(x, y));
        EXPECT_EQ(found, probe.present)
            << probe.what << " in " << frames.last().toStdString() << " at (" << probe.area.x() << ", "
            << probe.area.y() << "): #" << std::hex << (frame.pixel(probe.area.topLeft()) & 0xFFFFFFu);
      }
      if (atGameSize.size() < runs.size()) {
        atGameSize.push_back(frame);
        continue;
      }
      const QImage& want = atGameSize[i];
      QPoint first(-1, -1);
      for (int y = 0; y < want.height() && first.x() < 0; ++y)
        for (int x = 0; x < want.width() && first.x() < 0; ++x)
          if (!Is(frame.pixel(x, y), want.pixel(x, y))) first = QPoint(x, y);
      EXPECT_EQ(first, QPoint(-1, -1)) << "differs from the window at the game's size, first at ("
                                       << first.x() << ", " << first.y() << ")";
    }
  }
}

}  // namespace
