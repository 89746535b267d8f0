// Start-up and shutdown of the main window (its Load and Unload events).
#include "shell/app/Startup.h"

#include <QDateTime>

#include <optional>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "toolkit/Screenshot.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "graphics/Surfaces.h"
#include "shell/app/InputRoutes.h"
#include "message/MessageWindow.h"
#include "platform/profile.h"
#include "screens/Bookmarks.h"
#include "screens/Screens.h"
#include "shell/app/Dialogs.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Menus.h"
#include "shell/app/Settings.h"
#include "shell/app/basDichange.h"
#include "shell/debug/frmDebug.h"
#include "sound/Sound.h"
#include "toolkit/qt/CoreQt.h"

namespace {

bool& ShutdownRunning() {
  static bool running = false;
  return running;
}

std::optional<uint32_t>& SeedOverride() {
  static std::optional<uint32_t> seed;
  return seed;
}

// What writes of ours left when a run died before their rename: beside the settings, the slots,
// the descrambled scenarios and the screenshots. A write in progress lasts milliseconds; another copy's is
// spared by the age.
void RemoveStaleTemporaries() {
  constexpr int kAge = 10;  // seconds
  PlatformRemoveStaleProfileTemporaries(kSettingsFile, kAge);
  PlatformRemoveStaleProfileTemporaries(kOwnSettingsFile, kAge);
  bookmarks::RemoveStaleTemporaries(kAge);
  RemoveStaleScenarioTemporaries(kAge);
  RemoveStaleScreenshotTemporaries(kAge);
}

}  // namespace

void SetStartupSeed(std::optional<uint32_t> seed) { SeedOverride() = seed; }

void CheckAnotherCopy() {
  forms::App::SetInstanceScope(coreqt::View(SettingsDirectory()));
  if (!forms::App::PrevInstance()) return;
  // Before anything is shown or written: the running copy keeps its settings and its screen.
  forms::MsgBox(QStringLiteral("既に起動されています"), forms::vbOKOnly);
  forms::App::EndProcess(1);
}

void StartProgram() {
  CheckAnotherCopy();
  RunNameDialog(&LoadMainWindow);
}

void LoadMainWindow() {
  CheckAnotherCopy();  // our own lock when the program started through the name dialog
  CreateMainWindow();
  frmMain_t& f = frmMain();
  f.Caption = u"ｔｉｒｕ 店頭デモ";
  f.Unload = UnloadMainWindow;
  if (!RunDisplayModeDialog()) {
    // 終　了: the shutdown runs without the question; the settings were never read, so they stay.
    f.blnForceQuit = true;
    f.Close();
    return;
  }
  ReadSettings();
  ReadOwnSettings();
  SetSoundFontSetting(coreqt::ToCore(Own().soundFont));  // before the sound devices open
  SetSoundVolumes(Own().musicVolume, Own().effectsVolume, Own().cdVolume);
  SetSoundMute(Own().mute);

  f.BackColor = forms::vbBlack;
  forms::Screen::Instance().SetBackground(f.BackColor);
  LayoutMainWindow();
  // Routes first, so the subsystems' own set-up can take over a handler of theirs.
  InitInputRouting();
  WireMenus(f);
  InitSurfaces();
  InitMessageWindow();
  InitScreens();

  Player().bytFlag.fill(0);
  StepDate();
  // The CD device and the music loop check (enabled exactly when the music switch is on).
  OpenSoundDevices();
  Player().strAppPath = ProgramDir();
  RemoveStaleTemporaries();
  const core::String first = coreqt::ToCore(FirstScenarioName());
  OpenScenarioFile(PrepareScenarioFile(first), first);

  if (Player().blnFullScreen) {
    RemoveCaption();
    f.mnuSys.Visible = false;
    f.mnuHelp.Visible = false;
  }

  // The back buffer: a saved copy of the screen, as large as MainPicture.
  Player().hBackDC = CreateCompatibleDC(f.MainPicture.hDC());
  Player().hBackBitmap =
      CreateCompatibleBitmap(f.MainPicture.hDC(), f.MainPicture.Width(), f.MainPicture.Height());
  if (Player().hBackDC != nullptr && Player().hBackBitmap != nullptr)
    SelectObject(Player().hBackDC, Player().hBackBitmap);

  // Seeded from the clock, as the player always was; a fixed seed makes runs repeatable. The
  // program's clock starts at 0 with every run, so a window takes the time of day instead; the
  // virtual clock's start is the same every time, and so is a headless run's seed.
  const uint32_t clockSeed =
      PlatformIsVirtualClock() ? timeGetTime() : static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
  forms::App::Randomize(SeedOverride().value_or(clockSeed));

  if (Player().blnFullScreen && !ChangeDisplay(640, 480)) {
    // Refused: the run goes on in a window on the desktop as it is.
    Player().blnFullScreen = false;
    RestoreCaption();
    f.mnuSys.Visible = true;
    f.mnuHelp.Visible = true;
  }
  ShowMainWindowOnScreen();
  f.Loaded = true;
  forms::Screen::Instance().Present();

  StartLogo();
}

QString FirstScenarioName() {
  const QString command = coreqt::ToQString(forms::App::Command());
  if (command.isEmpty()) return QStringLiteral("OPEN.SCN");
  // A name without "." has no scrambled form to fall back on: missing means the missing-file report.
  if (!command.contains(QLatin1Char('.')) && !FileExists(coreqt::ToCore(command)))
    ReportMissingFile(coreqt::ToCore(command));
  return command;
}

void UnloadMainWindow(bool& cancel) {
  frmMain_t& f = frmMain();
  if (!f.blnForceQuit) {
    forms::Beep();
    if (forms::MsgBox(u"終了しますか？", forms::vbOKCancel, f.Caption) == forms::vbCancel) {
      cancel = true;
      return;
    }
  }
  ShutDown(f.EndCode());
}

void ShutDown(int code) {
  ShutdownRunning() = true;
  ReleaseMainWindowResources();  // settings first, then sound, as the shutdown goes
  forms::App::EndProcess(code);
}

void QuitWithoutQuestion() {
  // Before the main window there is nothing to shut down, as after the name dialog's 終　了.
  if (!frmMainExists()) forms::App::EndProcess(0);
  frmMain_t& f = frmMain();
  f.blnForceQuit = true;
  if (ShutdownRunning()) return;  // on its way out already
  // The quit question is open: its answer no longer matters.
  if (f.Closing()) ShutDown(0);
  f.Close(0);
}

void ReleaseMainWindowResources() {
  // Every step runs whatever the one before did.
  WriteSettings();
  WriteOwnState();
  CloseSoundDevices();
  CloseScenarioFile();
  if (Player().hBackDC != nullptr) DeleteDC(Player().hBackDC);
  if (Player().hBackBitmap != nullptr) DeleteObject(Player().hBackBitmap);
  Player().hBackDC = nullptr;
  Player().hBackBitmap = nullptr;
  if (Player().blnFullScreen) ChangeDisplay(Player().lngOldWidth, Player().lngOldHeight);
  // Every other window of the program closes with the main window, the newest first.
  CloseOpenDialogs();
  UnloadDebugMonitor();
}

void ResetShellState() {
  ShutdownRunning() = false;
  ForgetSettingsRead();
  ResetDisplay();
  ForgetFontDialog();
  SetOwn(OwnSettings{});
  SetSoundVolumes(100, 100, 100);
  SetSoundMute(false);
}
