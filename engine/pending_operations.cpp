// Placeholders for the operations whose subsystem has not landed yet. Each one only records itself
// in the trace, so a scenario still runs end to end. They are weak: the subsystem's real definition
// (tiru_core links every object) replaces one simply by existing; its owner then deletes the line
// here.
#include "engine/operations.h"

#include "engine/TextLoad.h"
#include "forms.h"
#include "frmMain.h"
#include "sound/Sound.h"

namespace {
void Pending(const QString& detail) { forms::Trace(QStringLiteral("op"), detail); }
QString Num(int64_t v) { return QString::number(v); }
}  // namespace

#define TIRU_WEAK __attribute__((weak))

// sound/
TIRU_WEAK void MidiCommand(const QString& argument) { Pending("MidiCommand " + argument); }
TIRU_WEAK void WaveCommand(const QString& argument) { Pending("WaveCommand " + argument); }
TIRU_WEAK void CdaCommand(const QString& argument) { Pending("CdaCommand " + argument); }
TIRU_WEAK int32_t StopMusic() { Pending(QStringLiteral("StopMusic")); return 0; }
TIRU_WEAK int32_t CloseMusic() { Pending(QStringLiteral("CloseMusic")); return 0; }
TIRU_WEAK int32_t OpenMusic(const QString& path) { Pending("OpenMusic " + path); return 0; }
TIRU_WEAK int32_t PlayMusic() { Pending(QStringLiteral("PlayMusic")); return 0; }
TIRU_WEAK int32_t StopSounds() { Pending(QStringLiteral("StopSounds")); return 0; }
TIRU_WEAK void PlayCdTrack() { Pending(QStringLiteral("PlayCdTrack")); }
TIRU_WEAK void OpenSoundDevices() { Pending(QStringLiteral("OpenSoundDevices")); }
TIRU_WEAK void CloseSoundDevices() { Pending(QStringLiteral("CloseSoundDevices")); }
TIRU_WEAK void ApplySoundSwitches(bool bgm, bool wave) {
  Pending("ApplySoundSwitches " + Num(bgm) + " " + Num(wave));
}

