// The scenario checker: reads a content directory's scenarios with the player's own reader, command
// table and argument readers (engine/Commands.h) and finds what would stop or derail a run:
// unknown command words, arguments the player rejects, labels jumped to but defined nowhere, labels
// defined twice, named files that are missing (with the player's case-blind lookup), a file the
// runner reads past the end of, bytes that are not CP932, and a CALL that never returns.
//
// Control flow is followed from the first scenario (and from every other scenario file of the
// directory that nothing reaches, from its first line), through jumps, calls, choices, scenario
// switches and the screens' own targets, so the end-of-file and CALL findings name only what a run
// can meet.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace check {

struct Finding {
  QString file;      // the scenario (or other content file) as named in the directory
  int64_t line = 0;  // 1-based; 0 for what concerns the whole file
  QString message;
};

// "file:line: message", or "file: message" for the whole file, as one line of text: control
// characters of names and script text are escaped as in the player's trace, so a terminal never
// acts on what the content holds.
QString Format(const Finding& finding);

// Checks the scenarios of `dir`. `starts` names the first scenarios (bare names); empty: "OPEN.SCN"
// and, besides, every scenario file of the directory. Findings come sorted by file, then line.
std::vector<Finding> CheckContent(const QString& dir, const QStringList& starts);

// The command word nearest to `word` (an unknown, upper-cased word), or empty when none is close.
QString NearestCommand(const QString& word);

}  // namespace check
