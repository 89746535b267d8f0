// Mute at a key press.
#include "shell/app/Comforts.h"

#include "shell/app/MainWindow.h"
#include "shell/app/Settings.h"
#include "sound/Sound.h"
#include "toolkit/forms.h"

void ToggleMute() {
  const bool on = !Own().mute;
  SetOwnMute(on);
  SetSoundMute(on);
  forms::Trace(QStringLiteral("sound"), on ? QStringLiteral("muted") : QStringLiteral("unmuted"));
  ShowWindowNotice(on ? QStringLiteral("ミュート") : QStringLiteral("ミュート解除"));
}
