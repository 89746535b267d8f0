// Bare content names and their case-blind lookup in a directory, shared by the program's resource
// paths and the scenario checker.
//
// Names are matched without regard to case through a listing of the directory, keyed by
// case-folded Unicode names (script names are decoded from CP932 with their line, names on disk
// from the file system's UTF-8). The listing is cached and read again when a name is not found in
// it or its file has gone, so files written meanwhile (plain scenario files, bookmarks) are found
// at once. When two names on disk differ only in case, the one written exactly as asked wins, else
// the first in code-point order.
//
// A name holding "/" or "\" (absolute paths included), the names "." and "..", and the empty name
// can only mean something outside the directory or the directory itself: they are never found.
// Dots elsewhere ("a..b.bmp") are ordinary characters of a bare name.
#pragma once

#include "toolkit/core/Files.h"
#include "toolkit/core/String.h"

namespace engine {

// A name that can only mean a file directly inside the content directory.
bool IsBareContentName(const core::String& name);

// Whether `dir` holds the scenario `name`, plain or in its scrambled form (stem + ".scz").
bool HoldsScenario(const core::String& dir, const core::String& name);

// The content directory when the command line names none: the program's own directory when it
// holds the first scenario (an unpacked game folder), else the demo content installed beside the
// program (PREFIX/share/tiru_demo for PREFIX/bin), else the program's directory all the same, whose
// missing-file report then names it. `installed` tells whether the installed content was chosen.
// Directories end in "/".
core::String ChooseContentDir(const core::String& programDir, const core::String& firstScenario,
                              bool& installed);

class ContentListing {
 public:
  // The file's name as it lies in `dir` (which ends in "/"), or an empty string.
  core::String Find(const core::String& dir, const core::String& name) {
    return IsBareContentName(name) ? listing_.Find(dir, name) : core::String();
  }

 private:
  core::CaseBlindDirectory listing_;
};

}  // namespace engine
