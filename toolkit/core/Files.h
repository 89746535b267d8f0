// Files by the player's names: paths are core::String, handed to the system as UTF-8 (the
// encoding of file names on the systems the player runs on) and read back from it the same way.
// Opening and reading stay in platform/file.h; this is naming, listing and the case-blind lookup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/String.h"

namespace core {

// A path for the system's calls, and a name the system gave back.
inline std::string EncodeName(const String& path) { return path.toUtf8(); }
inline String DecodeName(std::string_view name) { return String::fromUtf8(name); }

// What lies at a path, following links; false for nothing there or an error.
bool IsFile(const String& path);
bool IsDir(const String& path);

// The names in `dir` of everything but directories (files, hidden ones included, links to files,
// dangling links, pipes and devices), sorted by UTF-16 units; empty when it cannot be read.
std::vector<String> ListNonDirectories(const String& dir);

// The path with "." and "name/.." taken out and repeated separators joined, as the desktop
// toolkit cleans paths: no "/" at the end but the root's, "" stays "", a ".." that climbs out
// stays (also at the root: "/../x").
String CleanPath(const String& path);

// The last part of a path (after the last "/"), as the file-info class names it.
String FileName(const String& path);

// Case-blind lookup of bare names in one directory through a cached listing keyed by the names'
// simple case foldings; when two names on disk differ only in case, the one written exactly as
// asked wins, else the first in UTF-16 order. The listing is read again when the directory
// changes or a name is not found in it (or its file has gone), so files written meanwhile are
// found at once. Only regular files (or links to them) are found.
class CaseBlindDirectory {
 public:
  // The name as it lies in `dir` (which ends in "/"), or an empty string.
  String Find(const String& dir, const String& name);

 private:
  void Read(const String& dir);
  String Lookup(const String& name) const;

  String dir_;
  bool valid_ = false;
  std::vector<std::pair<String, String>> byFolded_;  // (folded name, name on disk), sorted
};

}  // namespace core
