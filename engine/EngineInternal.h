// Pieces of the engine shared between its source files and its tests; not for other subsystems.
#pragma once

#include <QString>

#include <cstdint>

#include "engine/ContentDirectory.h"

class ScenarioReader;

namespace engine {

// Where a run that never reaches a waiting command is cut off: lines read since the outermost
// ReadNextLine call began, and ReadNextLine calls active at once (LOGO reading on through SCN,
// SCROLL / SLID / END letting a demo tick in). Either limit ends in the script error report.
// (Fuzzing builds lower the line budget, so a looping input costs milliseconds, not seconds.)
#ifndef TIRU_LINE_BUDGET
#define TIRU_LINE_BUDGET 1'000'000
#endif
constexpr int64_t kLineBudget = TIRU_LINE_BUDGET;
constexpr int kMaxNesting = 64;
// Reading for longer than this without handling events (lines that sleep: each CHRGCLS takes
// 240 ms) freezes the window: the same script error. Clock time, not the virtual clock.
constexpr int64_t kReadingTimeLimitMs = 10'000;
// The clock the cut-off reads, in milliseconds; tests put their own in its place.
using MillisecondClock = int64_t (*)();
MillisecondClock& ReadingClock();

// The operations the command rows hand their work to (engine/operations.h). Tests put recorders
// in their place to see what the dispatcher passes on, whatever subsystems are linked.
struct Operations {
  void (*GrpCommand)(const QString& picture);
  void (*ChrCommand)(const QString& picture, int32_t x, int32_t y);
  void (*CchrCommand)(const QString& picture, int32_t x, int32_t y);
  void (*ChrGclsCommand)();
  void (*GclsCommand)(const QString& mode, const QString& picture);
  void (*ZoomScreen)(uint8_t kind);
  void (*ScrollCommand)(uint8_t kind, const QString& picture, bool hasPicture);
  void (*SlideInPicture)(const QString& picture, int16_t kind);
  void (*PunchScreen)();
  void (*ShowMessage)(const QString& text);
  void (*NameCommand)(const QString& argument);
  void (*TextSizeCommand)(float points);
  void (*SetChoice)(int index, const QString& caption, const QString& label);
  void (*ShowChoices)();
  void (*MidiCommand)(const QString& argument);
  void (*WaveCommand)(const QString& argument);
  void (*CdaCommand)(const QString& argument);
  void (*LogoCommand)();
  void (*ShowBookmarkScreen)();
  void (*ShowLinerNotes)();
  void (*ShowMap)();
  void (*PlayEnding)();
};
Operations RealOperations();
Operations& Ops();

ScenarioReader& ScenarioFile();  // intScnFile
bool InsideCommand();            // a command row is being performed

// "FILE:LINE" of the scenario line being performed (once another file has been opened and none
// of its lines read yet: of the line that opened it); empty before the first line.
QString CurrentLocation();
// Beside a fatal report: the place and what went wrong, to standard error and the trace ("where").
void ReportWhere(const QString& what);

// The content directory (strAppPath once start-up has set it), ending in "/".
QString ContentDir();
// The file's name as it lies on disk (matched without regard to case), or a null string.
QString FindContentFile(const QString& name);

}  // namespace engine
