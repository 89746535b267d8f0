// Display mode: full screen as a borderless, scaled window; caption removal and restoration.
#include "shell/app/basDichange.h"

#include <QGuiApplication>

#include "engine/PlayerState.h"
#include "toolkit/frmMain.h"
#include "shell/app/MainWindow.h"

namespace {

DisplayState& State() {
  static DisplayState state;
  return state;
}

bool& Refused() {
  static bool refused = false;
  return refused;
}

}  // namespace

const DisplayState& CurrentDisplay() { return State(); }

void ResetDisplay() {
  State() = DisplayState{};
  Refused() = false;
}

void RefuseDisplaySwitch(bool refuse) { Refused() = refuse; }

bool ChangeDisplay(int32_t width, int32_t height) {
  // The first call enters full screen; the one at shutdown gives the desktop back, whatever its size.
  const bool toFullScreen = !State().fullScreen && width == 640 && height == 480;
  // Without a screen (and without a headless run, which has its own) there is nothing to cover.
  const bool possible = !Refused() && (forms::App::Headless() || QGuiApplication::primaryScreen() != nullptr);
  if (!possible) {
    forms::MsgBox(QStringLiteral("解像度を変更できませんでした。") + QChar(10) +
                      QStringLiteral("ウィンドウ表示で起動します。"),
                  forms::vbOKOnly | forms::vbExclamation);
    return false;
  }
  State().fullScreen = toFullScreen;
  forms::Trace(QStringLiteral("display"), toFullScreen
                                              ? QStringLiteral("fullscreen")
                                              : QStringLiteral("restored %1x%2").arg(width).arg(height));
  ApplyDisplayToWindow();
  return true;
}

void ToggleFullScreen() {
  const bool full = !State().fullScreen;
  State().fullScreen = full;
  State().captionRemoved = full;
  if (frmMainExists()) {
    // As start-up leaves them: hidden over a covered screen (the top edge calls them), shown in a window.
    frmMain().DisplayToggled = full != Player().blnFullScreen;
    frmMain().mnuSys.Visible = !full;
    frmMain().mnuHelp.Visible = !full;
  }
  forms::Trace(QStringLiteral("display"),
               full ? QStringLiteral("toggled fullscreen") : QStringLiteral("toggled window"));
  ApplyDisplayToWindow();
  if (full) CoverScreenWithWindow();
}

void RemoveCaption() {
  State().captionRemoved = true;
  ApplyDisplayToWindow();
}

void RestoreCaption() {
  State().captionRemoved = false;
  ApplyDisplayToWindow();
}
