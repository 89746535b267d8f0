// Our own settings dialog (frmSettings), in the settings menu after the game's own items: the
// music, effects and CD volumes, mute, window or full screen, smooth scaling and the copying of
// each message. It starts from what is in force; OK applies it at once as the keys do (M, F11)
// and writes our own settings file, Cancel changes nothing. Answered from the scripted answers
// where those are given (headless runs, tests), as the game's dialogs are.
#pragma once

#include <QString>

// What the dialog shows and takes.
struct SettingsChoices {
  int musicVolume = 100, effectsVolume = 100, cdVolume = 100;  // 0 to 100
  bool mute = false;
  bool fullScreen = false;  // the window covers its screen, as F11 and Alt+Enter switch it
  bool smooth = false;
  bool copyText = false;
  bool operator==(const SettingsChoices&) const = default;
};

// The values in force now.
SettingsChoices CurrentSettingsChoices();
// OK: each value that changed takes effect, and the file is written.
void ApplySettingsChoices(const SettingsChoices& c);
// "OK music=80 effects=100 cd=100 mute=off screen=window smooth=off copy=on", as traced.
QString DescribeSettingsChoices(const SettingsChoices& c);

// Scripted answers: "OK", "Cancel", "Window" and "FullScreen" (the display option; the dialog
// stays), "music", "effects" and "cd" with 0 to 100, "mute", "smooth" and "copy" with on or off;
// OK once they run out. Traced "dialog frmSettings -> OK ..." or "dialog frmSettings -> Cancel".
void ShowSettingsDialog();
