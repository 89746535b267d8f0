// The scenario line reader and the dispatcher: any bytes as the scenario file, read by a headless
// main window as its demo ticks would read it, with operations that only trace (the drawing and
// sound have fuzz targets and tests of their own). The program may end (a script, label or file
// error); it must never crash, hang or leak.
#include <QVariant>

#include <cstdlib>
#include <type_traits>

#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "fuzz/FuzzSupport.h"
#include "toolkit/qt/CoreQt.h"

namespace {

// Numbers in decimal, a flag as "true" or "false".
template <typename T>
QVariant Shown(const T& value) {
  if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool>) {
    return QVariant::fromValue(value);
  } else if constexpr (std::is_same_v<T, core::String>) {
    return QVariant::fromValue(coreqt::ToQString(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return QVariant::fromValue(static_cast<double>(value));
  } else {
    static_assert(std::is_integral_v<T>, "an argument the trace cannot show");
    return QVariant::fromValue(static_cast<qlonglong>(value));
  }
}

struct TraceSink {
  template <typename... Args>
  static void Record(const char* name, const Args&... args) {
    QString detail = QString::fromLatin1(name);
    ((detail += u' ' + Shown(args).toString()), ...);
    forms::Trace(QStringLiteral("op"), detail);
  }
};

// What an earlier input left on the window: as a fresh window has it (the player state is reset
// as a whole). The window itself is made once (its surfaces cost more to make than most inputs
// take to run).
void ResetWindow(frmMain_t& f) {
  f.mnuTxtSpeed.Checked = false;
  f.lblAddText.SetVisible(false);
  f.PicDate.SetVisible(false);
  for (forms::Timer* t : forms::Timer::All()) t->SetEnabled(false);
}

// What the screens would clear before the next tick: every gate opens again.
void OpenTheGates(frmMain_t& f) {
  Player().intTextPos = 0;
  Player().intGclsType = 0;
  Player().screen = Screen::story;
  f.tmrLogo.SetEnabled(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::WriteContent(QStringLiteral("FUZZ.SCN"), fuzzing::Bytes(data, size));
  ResetPlayerState();
  if (!frmMainExists()) {
    CreateMainWindow();
    // Gone before the timers' registry, which the window's construction made after itself.
    std::atexit(DestroyMainWindow);
  }
  ResetWindow(frmMain());
  engine::Ops() = engine::RecordingOperations<TraceSink>();
  PlatformUseVirtualClock(TRUE, 0);
  forms::SetScriptedAnswers({});
  forms::App::Randomize(5489);
  Player().strAppPath = ProgramDir();
  try {
    OpenScenarioFile(PrepareScenarioFile(u"FUZZ.SCN"));
    // As many demo ticks as it takes; a scenario that never ends is cut off by the runner's
    // own limits, and reading past the end ends it.
    for (int tick = 0; tick < 256; ++tick) {
      OpenTheGates(frmMain());
      ReadNextLine();
    }
  } catch (const forms::ProgramEnded&) {
  }
  CloseScenarioFile();
  return 0;
}
