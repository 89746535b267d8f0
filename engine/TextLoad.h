// The scenario engine (module TextLoad): the runner, dispatch, labels, flags, scenario files and
// resource paths, the calendar and the debug monitor.
#pragma once

#include <QImage>

#include <cstdint>

#include "toolkit/core/String.h"

namespace forms {
class PictureBox;
}

// ---- runner and dispatch ----
void ReadNextLine();
void RunCommand(core::StringView command, core::String& argument);
core::String SplitAt(core::String& text, char16_t delimiter);

// The fatal script error report ("シナリオ記述エラー" ...): shows it, then ends the program through
// the one shutdown path. Never returns.
[[noreturn]] void ScriptError();

// ---- labels ----
void FindLabel(const core::String& label);  // jumps; reports the label error when missing

// ---- flags ----
// A FLAG / FLG statement: sets or tests a flag; the flag error is shown and the script goes on.
void RunFlagCommand(const core::String& argument);

// ---- calendar and debug monitor ----
void StepDate();
void RefreshDebugMonitor();

// ---- scenario files and resources ----
core::String ProgramDir();                         // ends in the separator
core::String AddBmpExt(const core::String& name);  // ".bmp" appended when the name holds no "."
bool FileExists(const core::String& name);         // bare content name, matched without regard to case
// Full path of a content file; a missing file (or a name that tries to leave the content
// directory) is reported with ReportMissingFile, which ends the program.
core::String ResolvePath(const core::String& name);
[[noreturn]] void ReportMissingFile(const core::String& name);
// The same report for a file that is there but cannot be used (a picture that does not decode):
// the box reads as for a missing file; the trace and standard error say that it exists.
[[noreturn]] void ReportUnreadableFile(const core::String& name);
// AddBmpExt + ResolvePath.
inline core::String ResolvePicture(const core::String& name) { return ResolvePath(AddBmpExt(name)); }
// A picture named by a script, loaded into `box`: a missing picture and one that does not decode
// both end the program with the report, before anything is drawn.
void LoadContentPicture(forms::PictureBox& box, const core::String& name);
// The same, decoded into an image first (for callers that must not touch anything before they
// know the picture is good).
QImage ReadContentPicture(const core::String& name);
// The full path of the plain scenario, descrambled from its ".scz" form first when it is missing.
// The plain file is written beside the scrambled one, unless the content directory is the
// installed demo content or takes no files (a read-only game folder): then into the user's cache
// ($XDG_CACHE_HOME/tiru_demo/), where later requests find it.
core::String PrepareScenarioFile(const core::String& name);
// Removes the temporaries that descrambling writes of a run that died left ("NAME.SCN.XXXXXX" for
// a NAME.scz of the content directory, no larger than it), once they are `ageSeconds` old: beside
// the scrambled files, unless the content is installed, and in this content directory's cache.
void RemoveStaleScenarioTemporaries(int ageSeconds);
// The content directory is the installed demo content: the program writes nothing into it
// (descrambled scenarios go to the cache, bookmarks to the user's data directory).
bool ContentIsInstalled();
void SetContentIsInstalled(bool installed);
// Writes the plain scenario file from its scrambled form (engine/Scramble.h); nothing when the
// scrambled file is missing or empty. Reseeds the program's random generator from byte 0.
void DescrambleFile(const core::String& scrambledPath, const core::String& plainPath);

// Opens `path` (a full path from PrepareScenarioFile) as the scenario being read (intScnFile),
// closing the previous one; CloseScenarioFile closes it at shutdown. A file that cannot be read
// ends the program with the missing-file report for `name` (by default the path's file name).
void OpenScenarioFile(const core::String& path, const core::String& name = core::String());
void CloseScenarioFile();
