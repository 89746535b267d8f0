// Start-up and shutdown of the main window (its Load and Unload events).
#include "shell/app/Startup.h"

#include <optional>

#include "engine/TextLoad.h"
#include "frmMain.h"
#include "graphics/Surfaces.h"
#include "message/MessageWindow.h"
#include "screens/Screens.h"
#include "shell/app/MainWindow.h"
#include "shell/debug/frmDebug.h"

namespace {

std::optional<uint32_t>& SeedOverride() {
  static std::optional<uint32_t> seed;
  return seed;
}

// Until the input routing lands: clicks on the game screen and Enter / Space ask the runner for
// the next line (it refuses by itself while a gate holds); Ctrl+T is the hidden fast-text item.
void WireDefaultInput(frmMain_t& f) {
  const auto readOn = [] { ReadNextLine(); };
  // The game screen itself reads on when the left button goes down (its Click is not a route).
  f.MainPicture.MouseDown = [](int button, int, int, int) {
    if (button == forms::vbLeftButton) ReadNextLine();
  };
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&f.PicText, &f.PicName, &f.lblPicName[0], &f.lblPicName[1],
                                              &f.PicDate, &f.lblDate, &f.lblAddText}) {
    c->Click = readOn;
  }
  f.KeyDown = [](int key, int shift) {
    frmMain_t& m = frmMain();
    if (key == forms::vbKeyReturn || key == forms::vbKeySpace) {
      ReadNextLine();
    } else if (key == forms::vbKeyT && (shift & forms::vbCtrlMask) != 0) {
      if (m.mnuTxtSpeed.Click) m.mnuTxtSpeed.Click();
    }
  };
  f.tmrDemo.Tick = readOn;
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
  f.BackColor = forms::vbBlack;
  forms::Screen::Instance().SetBackground(f.BackColor);
  LayoutMainWindow();
  // Defaults first, so the subsystems' own set-up can take over any of these handlers.
  WireDefaultInput(f);
  InitSurfaces();
  InitMessageWindow();

  G().bytFlag.fill(0);
  StepDate();
  G().strAppPath = ProgramDir();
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
