// The program's entry: the command line, windowed and headless runs, the trace file and frames.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "engine/ContentDirectory.h"
#include "engine/TextLoad.h"
#include "toolkit/Gamepads.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/PictureQt.h"
#include "shell/app/FrameFiles.h"
#include "shell/app/MainWindow.h"
#include "shell/app/QuitSignals.h"
#include "shell/app/Settings.h"
#include "shell/app/Startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: tiru_demo [OPTIONS] [SCENARIO]\n"
    "       tiru_demo --headless SCENARIO [OPTIONS]\n"
    "\n"
    "Plays the demo in a window, starting from SCENARIO (default OPEN.SCN).\n"
    "\n"
    "  --headless SCENARIO  run without a display and without sound, on a virtual clock from 0 ms\n"
    "  --run-for SECONDS    headless: stop at this virtual time (default 60), trace \"end timeout\"\n"
    "  --trace FILE         write the trace, one line per event, to FILE (\"-\": standard output)\n"
    "  --answers LIST       answers for the message boxes and dialogs in the order they come,\n"
    "                       comma separated: OK, Cancel, END, Window, FullScreen, name=TEXT,\n"
    "                       font=FACE, bgm=on|off, wave=on|off (each dialog's default button once\n"
    "                       the list runs out); headless runs always take them from this list\n"
    "  --frames DIR         write every presented frame of the game screen to DIR as PNG, named by\n"
    "                       its millisecond (00002000.png, then 00002000_001.png ...)\n"
    "  --content DIR        the content directory (default: the program's directory when it holds\n"
    "                       the first scenario, else the installed demo content); a window run\n"
    "                       refuses one that holds neither the first scenario nor its .scz\n"
    "  --config DIR         the settings folder: KESTREL.INI (the game's five settings) and\n"
    "                       tiru_demo.ini (WindowScale, FullScreenScaling, SmoothScaling, SoundFont,\n"
    "                       MusicVolume, EffectsVolume, CdVolume, Mute, WindowSize, CopyText);\n"
    "                       default $XDG_CONFIG_HOME/tiru_demo or ~/.config/tiru_demo, and for a\n"
    "                       headless run without XDG_CONFIG_HOME a fresh temporary folder\n"
    "  --seed N             seed of the random numbers (default: the clock at start-up)\n"
    "  --input FILE         replay the mouse and keys of FILE at their times (ms from start), one a line:\n"
    "                       \"<ms> move X,Y\", \"<ms> press|release|click left|right X,Y\",\n"
    "                       \"<ms> wheel up|down X,Y\", \"<ms> pad A|B|Start|Back|Up|Down|Left|Right\",\n"
    "                       \"<ms> key|keydown|keyup [Ctrl+][Shift+][Alt+]NAME\" (a key pressed and let\n"
    "                       go, held down, let go; game-screen pixels; see README)\n"
    "  --exit-on-first-frame  end with status 0 once the game screen has shown its first frame\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "Keys and mouse:\n"
    "  left click, Enter, Space  the next line (not while a message is typed, a transition runs or\n"
    "                       the demo plays); left click after an ending: back to the title\n"
    "  right click          the quit overlay, once the self-running demo is over (not on the\n"
    "                       map, the bookmark screens or the liner notes, nor while a message is\n"
    "                       typed or a transition runs); a left click on its quit label asks to\n"
    "                       quit, anywhere else closes it\n"
    "  Escape               under the quit overlay: close it; on the save screen and the liner\n"
    "                       notes: back (the load screen has no way back)\n"
    "  Up, Down             move from choice to choice (wrapping)\n"
    "  Enter, Space         on a choice: pick the one under the keyboard selection\n"
    "  1, 2, 3              pick that choice at once (also on the numeric keypad)\n"
    "  Left, Right          on the map: step through the destinations; Enter, Space go there\n"
    "  Up, Down             on the save and load screens: the pointer round the plates and the\n"
    "                       back label\n"
    "  Left, Right; Up, Down  on the liner notes: the entry before or after; scroll its text\n"
    "  Ctrl+T               fast text on or off (Shift may be held; not on a choice or the map)\n"
    "Beyond the game's own keys:\n"
    "  Alt+Enter, F11       full screen or a window (the chosen display mode stays as stored)\n"
    "  M                    all sound off or on again (Mute); while muted the title bar says so\n"
    "  wheel up, Page Up    the text history, also on a choice (wheel, Page Up/Down, Up/Down,\n"
    "                       Home/End scroll it; Escape, a right click or scrolling down past the\n"
    "                       end closes it)\n"
    "  H, middle button     hide the message window to look at the picture (the story waits);\n"
    "                       any click or key brings it back and does nothing else\n"
    "  Tab (held down)      fast-forward: messages whole, the story on at once instead of after\n"
    "                       the demo's 2 s, up to what waits (a choice), until Tab is let go\n"
    "  Ctrl+C               the message in the message window to the clipboard as it shows\n"
    "                       (the name for $, no colour marks, a line break for each ;); in the\n"
    "                       history, the message under the pointer (CopyText: each message, as\n"
    "                       soon as it stands whole)\n"
    "  F12                  a screenshot of the game screen (640x480 PNG) into\n"
    "                       $XDG_PICTURES_DIR/tiru_demo (see user-dirs.dirs; else ~/Pictures/tiru_demo)\n"
    "  controller A         Enter; a left click at the pointer on the bookmark screens, the liner\n"
    "                       notes and under the quit overlay\n"
    "  controller B         Escape where it backs out (the quit overlay, the history, the save\n"
    "                       screen, the liner notes); elsewhere the right click\n"
    "  controller D-pad, left stick  the arrow keys, wherever they act (held, they repeat)\n"
    "  right stick          moves the mouse pointer\n"
    "  controller Start     the menu bar; controller Back: the text history\n"
    "                       (in menus and dialogs A is Enter, B Escape, the directions the arrows)\n"
    "The settings menu, after the game's own items: copying each message on or off (CopyText),\n"
    "and a dialog of the volumes, mute, window or full screen, smooth scaling and the copying;\n"
    "its OK applies them and writes tiru_demo.ini, Cancel changes nothing.\n"
    "\n"
    "Exit status: the program's end code; 0 when a headless run reaches its time limit;\n"
    "2 for a bad command line or when no display can be opened; 0 after SIGTERM or SIGINT,\n"
    "which quit without the question (128 + the signal for a second one).\n";

// The clock's times compare by their difference as a signed 32-bit number (so they survive the
// millisecond counter's wrap), which holds for spans below 2^31 ms, about 24 days.
constexpr double kMaxRunForSeconds = 2000000.0;

struct Options {
  bool version = false;
  bool headless = false;
  QString scenario;
  double runForSeconds = 60.0;
  QString trace;
  QString answers;
  QString frames;
  QString content;
  QString config;
  bool exitOnFirstFrame = false;
  std::optional<uint32_t> seed;
  QString input;
};

// Returns an error text, or empty when the line parsed.
QString Parse(int argc, char** argv, Options& o, bool& help) {
  QStringList rest;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const auto value = [&](QString& out) {
      if (i + 1 >= argc) return false;
      out = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    QString v;
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      help = true;
    } else if (a == QLatin1String("--version")) {
      o.version = true;
    } else if (a == QLatin1String("--headless")) {
      if (!value(o.scenario)) return QStringLiteral("--headless needs a scenario name");
      o.headless = true;
    } else if (a == QLatin1String("--run-for")) {
      bool ok = false;
      if (!value(v) || (o.runForSeconds = v.toDouble(&ok), !ok) || o.runForSeconds <= 0 ||
          o.runForSeconds > kMaxRunForSeconds) {
        return QStringLiteral("--run-for needs a positive number of seconds, at most 2000000");
      }
    } else if (a == QLatin1String("--trace")) {
      if (!value(o.trace)) return QStringLiteral("--trace needs a file name");
    } else if (a == QLatin1String("--answers")) {
      if (!value(o.answers)) return QStringLiteral("--answers needs a list");
    } else if (a == QLatin1String("--frames")) {
      if (!value(o.frames)) return QStringLiteral("--frames needs a directory");
    } else if (a == QLatin1String("--content")) {
      if (!value(o.content)) return QStringLiteral("--content needs a directory");
    } else if (a == QLatin1String("--config")) {
      if (!value(o.config)) return QStringLiteral("--config needs a directory");
    } else if (a == QLatin1String("--exit-on-first-frame")) {
      o.exitOnFirstFrame = true;
    } else if (a == QLatin1String("--seed")) {
      bool ok = false;
      uint32_t n = 0;
      if (!value(v) || (n = v.toUInt(&ok), !ok)) return QStringLiteral("--seed needs a whole number");
      o.seed = n;
    } else if (a == QLatin1String("--input")) {
      if (!value(o.input)) return QStringLiteral("--input needs a file name");
    } else if (a.startsWith(QLatin1String("--"))) {
      return QStringLiteral("unknown option ") + a;
    } else {
      rest << a;
    }
  }
  if (!rest.isEmpty()) {
    if (o.headless) return QStringLiteral("unexpected argument ") + rest.first();
    // The whole argument text names the first scenario, spaces and all.
    o.scenario = rest.join(QLatin1Char(' '));
  }
  return {};
}

// Every presented frame of the game screen (MainPicture's rectangle) as a PNG named by its
// millisecond; frames of one millisecond get a running number after the first. The names are
// given here, as the frames are shown; the files are written behind.
std::unique_ptr<FrameFiles> g_frameFiles;

// Whatever way the run ends, the frames shown are on disk before it does.
void FinishFrameFiles() {
  if (g_frameFiles) g_frameFiles->Finish();
}

struct FinishFramesOnReturn {
  FinishFramesOnReturn() = default;
  FinishFramesOnReturn(const FinishFramesOnReturn&) = delete;
  FinishFramesOnReturn& operator=(const FinishFramesOnReturn&) = delete;
  ~FinishFramesOnReturn() { FinishFrameFiles(); }
};

class FrameWriter {
 public:
  explicit FrameWriter(QString dir) : dir_(std::move(dir)) {}
  void operator()(const core::Picture& frame) {
    const DWORD now = timeGetTime();
    if (count_ > 0 && now == lastMs_) {
      ++sequence_;
    } else {
      sequence_ = 0;
    }
    lastMs_ = now;
    ++count_;
    QString name = QStringLiteral("%1").arg(now, 8, 10, QLatin1Char('0'));
    // "_" sorts after ".": in name order a millisecond's frames follow each other as shown.
    if (sequence_ > 0) name += QStringLiteral("_%1").arg(sequence_, 3, 10, QLatin1Char('0'));
    const core::Rect screen = frmMainExists() ? frmMain().MainPicture.FrameRect() : frame.rect();
    const QString path = dir_ + QLatin1Char('/') + name + QStringLiteral(".png");
    if (g_frameFiles) {
      g_frameFiles->Add(path, coreqt::ToQImage(frame.copy(screen)));
    } else {
      WritePngFile(path, coreqt::ToQImage(frame.copy(screen)));
    }
  }

 private:
  QString dir_;
  DWORD lastMs_ = 0;
  long count_ = 0;
  int sequence_ = 0;
};

bool OpenTrace(const QString& target) {
  std::shared_ptr<std::FILE> out;
  if (target == QLatin1String("-")) {
    out = std::shared_ptr<std::FILE>(stdout, [](std::FILE*) {});
  } else {
    std::FILE* f = std::fopen(QFile::encodeName(target).constData(), "w");
    if (f == nullptr) return false;
    out = std::shared_ptr<std::FILE>(f, [](std::FILE* file) { std::fclose(file); });
  }
  forms::SetTraceSink([out](const core::String& line) {
    const std::string bytes = line.toUtf8();
    std::fwrite(bytes.data(), 1, bytes.size(), out.get());
    std::fputc('\n', out.get());
    std::fflush(out.get());
  });
  return true;
}

constexpr const char* kNoDisplay =
    "tiru_demo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
    "--headless SCENARIO runs without one\n";

// A window needs a display: without one the toolkit would abort.
bool DisplayNamed() {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  // A platform chosen explicitly (offscreen, a framebuffer) is the user's call.
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Text for standard error, escaped as in the trace: what a file or the command line holds never
// reaches the terminal as a control sequence.
QByteArray Printable(const QString& text) { return forms::EscapeControls(text).toUtf8(); }

// Qt's own diagnostics never reach the terminal: a normal run prints only our lines. While the
// display opens they are held back, and a display that cannot be opened (the toolkit's fatal
// message, after its plugin list) ends in one line of ours that gives the first of them as the
// cause. From then on they go to the trace as kind "qt", those held back first.
bool g_openingDisplay = false;
bool g_traceReady = false;
QStringList g_heldMessages;
QtMessageHandler g_previousHandler = nullptr;
void ToolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    if (g_openingDisplay) {
      const QString cause =
          g_heldMessages.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : g_heldMessages.first();
      std::fprintf(stderr, "tiru_demo: cannot open the display (%s); --headless SCENARIO runs without one\n",
                   Printable(cause).constData());
      std::fflush(stderr);
      std::_Exit(2);
    }
    if (g_previousHandler != nullptr) g_previousHandler(type, context, message);
    return;
  }
  // The trace belongs to the user-interface thread; what other threads say is dropped.
  QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() != app->thread()) return;
  if (!g_traceReady) {
    g_heldMessages << message;
    return;
  }
  forms::Trace(QStringLiteral("qt"), message);
}

// The trace is open (or there is none): the messages held back go to it.
void TraceToolkitMessages() {
  g_traceReady = true;
  for (const QString& message : std::exchange(g_heldMessages, {}))
    forms::Trace(QStringLiteral("qt"), message);
}

// The end of a headless run at its time limit, from wherever virtual time passed it (inside a
// command that loops and sleeps, too).
void EndHeadlessRun() {
  PlatformSetClockDeadline(0, nullptr, nullptr);
  FinishFrameFiles();
  // The shutdown's steps as when the session ends, then the run's last line.
  if (frmMainExists()) ReleaseMainWindowResources();
  forms::Trace(QStringLiteral("end"), QStringLiteral("timeout"));
  DestroyMainWindowOnScreen();
  forms::Screen::Instance().ClearPresenters();
  DestroyMainWindow();
  forms::App::ReleaseInstanceLock();
  forms::SetTraceSink(nullptr);
}

}  // namespace

// The icon: the sizes rendered from the SVG beside the program's bin/ (share/icons/hicolor of its
// prefix; the build tree has them in the same place), else the icon theme's, as the desktop entry
// names it.
QIcon ProgramIcon(const QString& programDir) {
  QIcon icon;
  const QDir hicolor(programDir + QStringLiteral("/../share/icons/hicolor"));
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString png = hicolor.filePath(QStringLiteral("%1x%1/apps/tiru_demo.png").arg(size));
    if (QFileInfo(png).isFile()) icon.addFile(png, QSize(size, size));
  }
  return icon.isNull() ? QIcon::fromTheme(QStringLiteral("tiru_demo")) : icon;
}

void PresentToTheDesktop(bool window) {
  // The desktop entry's base name: Wayland compositors find the icon and name through it.
  QGuiApplication::setDesktopFileName(QStringLiteral("tiru_demo"));
  // X11 takes the icon from each window (_NET_WM_ICON); a headless run has none to show.
  if (window) QGuiApplication::setWindowIcon(ProgramIcon(QCoreApplication::applicationDirPath()));
}

int RunProgram(int argc, char** argv) {
  Options o;
  bool help = false;
  const QString error = Parse(argc, argv, o, help);
  if (o.version) {
    std::printf("tiru_demo %s\n", TIRU_VERSION);
    return 0;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!error.isEmpty()) {
    // One line that names the mistake: the whole help would bury it.
    std::fprintf(stderr, "tiru_demo: %s (tiru_demo --help lists the options)\n",
                 Printable(error).constData());
    return 2;
  }
  // A content directory that is not there would only show after the dialogs, as a missing file.
  if (!o.content.isEmpty() && !QFileInfo(o.content).isDir()) {
    std::fprintf(stderr, "tiru_demo: --content %s is not a directory\n", Printable(o.content).constData());
    return 2;
  }
  // A window run asks for the name and the display mode before it opens the first scenario: a
  // content directory without it is said here, not after the dialogs. (A headless run goes on to
  // the game's own report of the missing file, which its trace shows.)
  if (!o.content.isEmpty() && !o.headless) {
    const QString first = o.scenario.isEmpty() ? QStringLiteral("OPEN.SCN") : o.scenario;
    const QString dir = QDir(o.content).absolutePath() + QLatin1Char('/');
    if (!engine::HoldsScenario(coreqt::ToCore(dir), coreqt::ToCore(first))) {
      const qsizetype dot = first.indexOf(QLatin1Char('.'));
      const QString scrambled =
          dot >= 0 ? QStringLiteral(" (nor ") + first.left(dot) + QStringLiteral(".scz)") : QString();
      std::fprintf(stderr, "tiru_demo: --content %s holds no %s%s\n", Printable(o.content).constData(),
                   Printable(first).constData(), Printable(scrambled).constData());
      return 2;
    }
  }
  std::vector<forms::ScriptedAnswer> answers;
  if (!forms::ParseAnswers(coreqt::View(o.answers), answers)) {
    std::fprintf(stderr,
                 "tiru_demo: --answers takes OK, Cancel, END, Window, FullScreen, name=TEXT, font=FACE, "
                 "bgm=on|off and wave=on|off, separated by commas\n");
    return 2;
  }

  std::vector<forms::InputEvent> input;
  if (!o.input.isEmpty()) {
    QFile file(o.input);
    core::String why;
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "tiru_demo: cannot read the input file %s\n", Printable(o.input).constData());
      return 2;
    }
    if (!forms::ParseInputEvents(coreqt::View(QString::fromUtf8(file.readAll())), input, why)) {
      std::fprintf(stderr, "tiru_demo: %s: %s\n", Printable(o.input).constData(),
                   forms::EscapeControls(why).toUtf8().c_str());
      return 2;
    }
  }

  if (o.headless) {
    // Before the application object exists, so Qt and SDL pick them up.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    PlatformUseVirtualClock(TRUE, 0);
  } else if (!DisplayNamed()) {
    std::fputs(kNoDisplay, stderr);
    return 2;
  }
  g_previousHandler = qInstallMessageHandler(ToolkitMessages);
  g_openingDisplay = true;
  QApplication app(argc, argv);
  g_openingDisplay = false;
  const FinishFramesOnReturn framesBeforeApp;  // declared after the application: ends before it
  InstallQuitSignals();
  QApplication::setQuitOnLastWindowClosed(false);  // the main window's Unload ends the program
  PresentToTheDesktop(!o.headless);
  forms::InstallFontSubstitutions();
  forms::InstallJapaneseTranslations();
  forms::App::SetHeadless(o.headless);
  if (o.headless || !o.answers.isEmpty()) forms::SetScriptedAnswerList(answers);

  if (!o.trace.isEmpty() && !OpenTrace(o.trace)) {
    std::fprintf(stderr, "tiru_demo: cannot write the trace file %s\n", Printable(o.trace).constData());
    return 2;
  }
  TraceToolkitMessages();
  if (!o.frames.isEmpty()) {
    if (!QDir().mkpath(o.frames)) {
      std::fprintf(stderr, "tiru_demo: cannot make the frames directory %s\n",
                   Printable(o.frames).constData());
      return 2;
    }
    g_frameFiles = std::make_unique<FrameFiles>();
    forms::Screen::Instance().AddPresenter(FrameWriter(o.frames));
  }
  if (!o.content.isEmpty()) {
    forms::App::SetPath(coreqt::View(QDir(o.content).absolutePath()));
  } else {
    bool installed = false;
    const QString first = o.scenario.isEmpty() ? QStringLiteral("OPEN.SCN") : o.scenario;
    forms::App::SetPath(engine::ChooseContentDir(coreqt::ToCore(QCoreApplication::applicationDirPath()),
                                                 coreqt::ToCore(first), installed));
    SetContentIsInstalled(installed);
  }
  // The settings folder. A headless run is a check: unless told otherwise it keeps its own
  // settings, so it neither changes a person's nor meets another run's lock.
  static std::unique_ptr<QTemporaryDir> scratch;
  if (!o.config.isEmpty()) {
    SetSettingsDirectory(QDir(o.config).absolutePath());
  } else if (o.headless && qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) {
    scratch = std::make_unique<QTemporaryDir>();
    SetSettingsDirectory(scratch->path());
  }
  if (o.exitOnFirstFrame) {
    // Ends once the frame is on the window (or written out headless), not before.
    forms::Screen::Instance().AddPresenter([](const core::Picture&, const core::Rect& changed) {
      if (frmMainWindow* w = MainQtWindowOnScreen()) w->Present(coreqt::ToQRect(changed));
      FinishFrameFiles();
      // Our own streams only (the trace flushes per line): all of them would wait for the lock
      // of the soundfont file while its samples are read.
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(0);
    });
  }
  forms::App::SetCommand(coreqt::View(o.scenario));
  SetStartupSeed(o.seed);
  if (!o.input.isEmpty()) {
    // Replayed input needs a window to arrive at: headless, one on the offscreen platform.
    ShowWindowWhenHeadless(true);
    forms::StartInputReplay(std::move(input));
  }
  // A person's controllers drive window runs; a headless run is driven by its input file alone.
  if (o.headless) {
    forms::StartHeadlessGamepads();
  } else {
    forms::StartGamepadsOnceShown();
  }
  forms::App::SetExitCleanup([] {
    FinishFrameFiles();
    forms::StopGamepads();
    DestroyMainWindowOnScreen();
    forms::Screen::Instance().ClearPresenters();
    DestroyMainWindow();
  });

  const DWORD limitMs = static_cast<DWORD>(o.runForSeconds * 1000.0 + 0.5);
  if (o.headless) {
    // Virtual time may pass the limit inside a command (a loop that sleeps): the run ends there.
    PlatformSetClockDeadline(
        limitMs,
        [](void*) {
          EndHeadlessRun();
          std::fflush(stdout);
          std::fflush(stderr);
          std::exit(0);
        },
        nullptr);
  }
  StartProgram();
  if (o.headless) {
    forms::App::Run(limitMs);
    EndHeadlessRun();
    return 0;
  }
  const int code = forms::App::Run();
  // The event loop ended without the shutdown (the session is going away): close properly.
  if (frmMainExists()) {
    frmMain().blnForceQuit = true;
    frmMain().Close();
  }
  return code;
}
