// The scenario line reader and the dispatcher: any bytes as the scenario file, read by a headless
// main window as its demo ticks would read it, with operations that only trace (the drawing and
// sound have fuzz targets and tests of their own). The program may end (a script, label or file
// error); it must never crash, hang or leak.
#include <QVariant>

#include <cstdlib>

#include "engine/EngineInternal.h"
#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "fuzz/FuzzSupport.h"

namespace {

template <typename... Args>
void Op(const char* name, const Args&... args) {
  QString detail = QString::fromLatin1(name);
  ((detail += u' ' + QVariant::fromValue(args).toString()), ...);
  forms::Trace(QStringLiteral("op"), detail);
}

engine::Operations TracingOperations() {
  engine::Operations o{};
  o.GrpCommand = [](const QString& p) { Op("GrpCommand", p); };
  o.ChrCommand = [](const QString& p, int32_t x, int32_t y) { Op("ChrCommand", p, x, y); };
  o.CchrCommand = [](const QString& p, int32_t x, int32_t y) { Op("CchrCommand", p, x, y); };
  o.ChrGclsCommand = [] { Op("ChrGclsCommand"); };
  o.GclsCommand = [](const QString& m, const QString& p) { Op("GclsCommand", m, p); };
  o.ZoomScreen = [](uint8_t k) { Op("ZoomScreen", int(k)); };
  o.ScrollCommand = [](uint8_t k, const QString& p, bool has) { Op("ScrollCommand", int(k), p, has); };
  o.SlideInPicture = [](const QString& p, int16_t k) { Op("SlideInPicture", p, int(k)); };
  o.PunchScreen = [] { Op("PunchScreen"); };
  o.ShowMessage = [](const QString& t) { Op("ShowMessage", t); };
  o.NameCommand = [](const QString& a) { Op("NameCommand", a); };
  o.TextSizeCommand = [](float points) { Op("TextSizeCommand", double(points)); };
  o.SetChoice = [](int i, const QString& c, const QString& l) { Op("SetChoice", i, c, l); };
  o.ShowChoices = [] { Op("ShowChoices"); };
  o.MidiCommand = [](const QString& a) { Op("MidiCommand", a); };
  o.WaveCommand = [](const QString& a) { Op("WaveCommand", a); };
  o.CdaCommand = [](const QString& a) { Op("CdaCommand", a); };
  o.LogoCommand = [] { Op("LogoCommand"); };
  o.ShowBookmarkScreen = [] { Op("ShowBookmarkScreen"); };
  o.ShowLinerNotes = [] { Op("ShowLinerNotes"); };
  o.ShowMap = [] { Op("ShowMap"); };
  o.PlayEnding = [] { Op("PlayEnding"); };
  return o;
}

// The player state an earlier input left: as a fresh window has it. The window itself is made
// once (its surfaces cost more to make than most inputs take to run).
void ResetPlayerState(frmMain_t& f) {
  f.intTextPos = f.intGclsType = f.intGclsStep = 0;
  f.blnSelecting = f.blnMapMode = f.blnExitMenu = f.blnLinerMode = f.blnShioriMode = f.blnLoadMode = false;
  f.intLogoState = 0;
  f.strCdTrack.clear();
  f.strMessage.clear();
  f.lngCallPos = 0;
  f.bytLoopCount = 0;
  f.lngScrollPos = 0;
  f.blnScrolling = false;
  f.mnuTxtSpeed.Checked = false;
  f.lblAddText.SetVisible(false);
  f.PicDate.SetVisible(false);
  for (forms::Timer* t : forms::Timer::All()) t->SetEnabled(false);
}

// What the screens would clear before the next tick: every gate opens again.
void OpenTheGates(frmMain_t& f) {
  f.intTextPos = 0;
  f.intGclsType = 0;
  f.blnSelecting = f.blnMapMode = f.blnLinerMode = f.blnShioriMode = false;
  f.tmrLogo.SetEnabled(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::WriteContent(QStringLiteral("FUZZ.SCN"), fuzzing::Bytes(data, size));
  ResetGlobals();
  if (!frmMainExists()) {
    CreateMainWindow();
    // Gone before the timers' registry, which the window's construction made after itself.
    std::atexit(DestroyMainWindow);
  }
  ResetPlayerState(frmMain());
  engine::Ops() = TracingOperations();
  PlatformUseVirtualClock(TRUE, 0);
  forms::SetScriptedAnswers({});
  forms::App::Randomize(5489);
  G().strAppPath = ProgramDir();
  try {
    OpenScenarioFile(PrepareScenarioFile(QStringLiteral("FUZZ.SCN")));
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
