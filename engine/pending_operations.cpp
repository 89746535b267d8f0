// Placeholders for the operations whose subsystem has not landed yet. Each one only records itself
// in the trace, so a scenario still runs end to end. They are weak: the subsystem's real definition
// (tiru_core links every object) replaces one simply by existing; its owner then deletes the line
// here.
#include "engine/operations.h"

#include "forms.h"

namespace {
void Pending(const QString& detail) { forms::Trace(QStringLiteral("op"), detail); }
QString Num(int64_t v) { return QString::number(v); }
}  // namespace

#define TIRU_WEAK __attribute__((weak))

// message/
TIRU_WEAK void SetChoice(int index, const QString& caption, const QString& label) {
  Pending("SetChoice " + Num(index) + " " + caption + " " + label);
}
TIRU_WEAK void ShowChoices() { Pending(QStringLiteral("ShowChoices")); }

// sound/
TIRU_WEAK void MidiCommand(const QString& argument) { Pending("MidiCommand " + argument); }
TIRU_WEAK void WaveCommand(const QString& argument) { Pending("WaveCommand " + argument); }
TIRU_WEAK void CdaCommand(const QString& argument) { Pending("CdaCommand " + argument); }

// screens/
TIRU_WEAK void LogoCommand() { Pending(QStringLiteral("LogoCommand")); }
TIRU_WEAK void ShowBookmarkScreen() { Pending(QStringLiteral("ShowBookmarkScreen")); }
TIRU_WEAK void ShowLinerNotes() { Pending(QStringLiteral("ShowLinerNotes")); }
TIRU_WEAK void ShowMap() { Pending(QStringLiteral("ShowMap")); }
TIRU_WEAK void PlayEnding() { Pending(QStringLiteral("PlayEnding")); }
