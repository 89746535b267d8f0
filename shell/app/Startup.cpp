// Start-up and shutdown of the main window (its Load and Unload events).
#include "shell/app/Startup.h"

#include <optional>

#include "engine/TextLoad.h"
#include "frmMain.h"
#include "graphics/Surfaces.h"
#include "message/Input.h"
#include "message/MessageWindow.h"
#include "screens/Screens.h"
#include "shell/app/MainWindow.h"
#include "shell/debug/frmDebug.h"
#include "sound/Sound.h"

namespace {

std::optional<uint32_t>& SeedOverride() {
  static std::optional<uint32_t> seed;
  return seed;
}

}  // namespace

void SetStartupSeed(std::optional<uint32_t> seed) { SeedOverride() = seed; }

void LoadMainWindow() {
  CreateMainWindow();
  frmMain_t& f = frmMain();
  f.Caption = QStringLiteral("ｔｉｒｕ 店頭デモ");
  f.Unload = UnloadMainWindow;
  // What the settings give when no settings file exists, until the settings are read here.
  G().strPlayerName = QStringLiteral("健汰");
  G().strFontName = QStringLiteral("ＭＳ ゴシック");
  G().blnMidiOn = true;
  G().blnWaveOn = true;
  f.BackColor = forms::vbBlack;
  forms::Screen::Instance().SetBackground(f.BackColor);
  LayoutMainWindow();
  // Routes first, so the subsystems' own set-up can take over a handler of theirs.
  InitInputRouting();
  InitSurfaces();
  InitMessageWindow();
  InitScreens();

  G().bytFlag.fill(0);
  StepDate();
  G().strAppPath = ProgramDir();
  OpenSoundDevices();
  const QString first = forms::App::Command().isEmpty() ? QStringLiteral("OPEN.SCN") : forms::App::Command();
  OpenScenarioFile(PrepareScenarioFile(first));

  // The back buffer: a saved copy of the screen, as large as MainPicture.
  f.hBackDC = CreateCompatibleDC(f.MainPicture.hDC());
  f.hBackBitmap = CreateCompatibleBitmap(f.MainPicture.hDC(), f.MainPicture.Width(), f.MainPicture.Height());
  if (f.hBackDC != nullptr && f.hBackBitmap != nullptr) SelectObject(f.hBackDC, f.hBackBitmap);

  // Seeded from the clock, as the player always was; a fixed seed makes runs repeatable.
  forms::App::Randomize(SeedOverride().value_or(timeGetTime()));
  ShowMainWindowOnScreen();
  f.Loaded = true;
  forms::Screen::Instance().Present();

  StartLogo();
}

void UnloadMainWindow(bool& cancel) {
  frmMain_t& f = frmMain();
  if (!G().blnForceQuit) {
    forms::Beep();
    if (forms::MsgBox(QStringLiteral("終了しますか？"), forms::vbOKCancel, f.Caption) == forms::vbCancel) {
      cancel = true;
      return;
    }
  }
  CloseSoundDevices();
  ReleaseMainWindowResources();
  forms::App::EndProcess(f.EndCode());
}

void ReleaseMainWindowResources() {
  // Every step runs whatever the one before did.
  CloseScenarioFile();
  frmMain_t& f = frmMain();
  if (f.hBackDC != nullptr) DeleteDC(f.hBackDC);
  if (f.hBackBitmap != nullptr) DeleteObject(f.hBackBitmap);
  f.hBackDC = nullptr;
  f.hBackBitmap = nullptr;
  // Every other window of the program closes with the main window.
  UnloadDebugMonitor();
}
