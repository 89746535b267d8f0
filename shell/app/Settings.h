// The settings file KESTREL.INI (five values, CP932, private-profile rules) and a file of the
// program's own beside it for what the player never had (window scale, full-screen scaling, the
// soundfont). Both live in the settings folder: --config DIR, else $XDG_CONFIG_HOME/tiru_demo
// (~/.config/tiru_demo).
#pragma once

#include <QSize>
#include <QString>

// "KESTREL.INI" and our own file's bare names.
inline constexpr const char* kSettingsFile = "KESTREL.INI";
inline constexpr const char* kOwnSettingsFile = "tiru_demo.ini";

// The folder both files live in; an empty text restores the default.
void SetSettingsDirectory(const QString& dir);
QString SettingsDirectory();

// One value of section "tiru" as the player reads it: a 260-byte buffer, trimmed of spaces, cut
// at its first NUL.
QString ReadSetting(const QString& key, const QString& def);
// One value written; false when it was not (the file then keeps what it had), with the errno in
// `error`. Shown to the player only by the name dialog (KeepUnstoredName).
bool WriteSetting(const QString& key, const QString& value, int* error = nullptr);
// The text as the settings file (CP932) holds it: the wave dash, the double bar, the minus, the
// em dash and the cent, pound and not signs as input methods type them become CP932's forms of
// them, every other character CP932 has no code for becomes "？". `pos`, a cursor position in
// `text`, moves with the text.
QString StorableSetting(const QString& text, int* pos = nullptr);
// A switch is on when its text equals "True" without regard to letter case.
bool SwitchOn(const QString& text);

// The name dialog's name when the settings file would not take it: the name of this run all the
// same (ReadSettings gives it), and the player is told the settings cannot be kept.
void KeepUnstoredName(const QString& name);

// Start-up: the name, the two sound switches and the font face; ApplyFont for a face other than
// "ＭＳ ゴシック".
void ReadSettings();
// Shutdown: all five values, but only once ReadSettings has run, so values that were never read
// never replace stored ones.
void WriteSettings();
bool SettingsRead();
void ForgetSettingsRead();  // tests
// strFontName at 18 points on the game screen's text controls; a face the system cannot show is
// skipped and the controls keep theirs.
void ApplyFont();

// Our own settings, read once at start-up; a missing value is written with its default so a
// person finds every setting in the file.
struct OwnSettings {
  int windowScale = 1;      // "WindowScale", 1 to 4: window mode, nearest pixel
  bool fillHeight = false;  // "FullScreenScaling" = "Aspect": fill the height instead of a whole factor
  bool smooth = false;      // "SmoothScaling" = "True": smooth where the factor is not whole
  QString soundFont;        // "SoundFont": a .sf2/.sf3 file, empty for the system's default
  // "MusicVolume", "EffectsVolume", "CdVolume": 0 to 100, on top of the game's own music and
  // effect switches.
  int musicVolume = 100, effectsVolume = 100, cdVolume = 100;
  bool mute = false;  // "Mute" = "True": all sound silent (the M key)
  QSize windowSize;   // "WindowSize" = "WxH": the game area of a resized window; empty: WindowScale's
  bool copyText = false;  // "CopyText" = "True": each message to the clipboard once it stands whole
};
void ReadOwnSettings();
const OwnSettings& Own();
void SetOwn(const OwnSettings& s);  // tests
// The mute switch, the window's size and the copying of messages as the person left them;
// written to our own file only when they differ from what it holds.
void SetOwnMute(bool on);
void SetOwnWindowSize(QSize size);
void SetOwnCopyText(bool on);
void WriteOwnState();
// The settings dialog's values (the volumes, mute, smooth scaling, copying) taken and written to
// our own file at once, each key as WriteOwnState writes it.
void WriteOwnChoices(const OwnSettings& s);
