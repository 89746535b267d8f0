/*
 * Answers questions about paths and finds files whose names differ from the request in case. File
 * system errors come back as false or a shorter list, through the error_code overloads, not as
 * exceptions. The case-blind lookup keeps one directory's listing sorted by folded name, searches
 * it by bisection and checks the hit on disk.
 */
#include "toolkit/core/Files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

bool IsFile(const String& path) {
  std::error_code ec;
  return !path.isEmpty() && fs::is_regular_file(fs::path(EncodeName(path)), ec);
}

bool IsDir(const String& path) {
  std::error_code ec;
  return !path.isEmpty() && fs::is_directory(fs::path(EncodeName(path)), ec);
}

std::vector<String> ListNonDirectories(const String& dir) {
  std::vector<String> names;
  std::error_code ec;
  fs::directory_iterator it(fs::path(EncodeName(dir)), ec), end;
  // An error midway ends the walk and keeps the names gathered so far.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    if (it->is_directory(statError)) continue;  // follows links: a link to a folder is one
    names.push_back(DecodeName(it->path().filename().native()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Works on the parts as a stack: "/a/./b/../c//" leaves a and c, giving "/a/c". "a/.." leaves
// nothing and gives ".".
String CleanPath(const String& path) {
  if (path.isEmpty()) return path;
  const bool absolute = path.startsWith(u'/');
  std::vector<String> parts;
  for (const String& part : path.split(u'/')) {
    if (part.isEmpty() || part == u".") continue;
    if (part == u".." && !parts.empty() && parts.back() != u"..") {
      parts.pop_back();
    } else {  // a ".." that climbs out stays, at the root too ("/.." is kept, as the toolkit does)
      parts.push_back(part);
    }
  }
  String out = absolute ? String(u"/") : String();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += u'/';
    out += parts[i];
  }
  if (out.isEmpty()) return absolute ? String(u"/") : String(u".");
  return out;
}

// A path ending in "/" gives an empty name.
String FileName(const String& path) {
  const auto slash = path.lastIndexOf(u'/');
  return slash < 0 ? path : path.sliced(slash + 1);
}

void CaseBlindDirectory::Read(const String& dir) {
  dir_ = dir;
  valid_ = true;
  byFolded_.clear();
  for (String& name : ListNonDirectories(dir)) {
    String folded = name.toCaseFolded();
    byFolded_.emplace_back(std::move(folded), std::move(name));
  }
  // Stable: names of one folding stay in UTF-16 order.
  std::stable_sort(byFolded_.begin(), byFolded_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// With "A.txt" and "a.txt" on disk, "A.TXT" matches neither exactly and gets "A.txt", the first of
// its folding.
String CaseBlindDirectory::Lookup(const String& name) const {
  const String folded = name.toCaseFolded();
  auto it = std::lower_bound(byFolded_.begin(), byFolded_.end(), folded,
                             [](const auto& entry, const String& key) { return entry.first < key; });
  if (it == byFolded_.end() || it->first != folded) return String();
  for (auto exact = it; exact != byFolded_.end() && exact->first == folded; ++exact)
    if (exact->second == name) return name;
  return it->second;
}

// A cached hit is returned only while its file exists. Anything else costs a fresh listing, so
// repeated misses read the directory each time. The name is appended to dir directly, hence the
// "/" dir must end in.
String CaseBlindDirectory::Find(const String& dir, const String& name) {
  if (valid_ && dir_ == dir) {
    const String onDisk = Lookup(name);
    if (!onDisk.isEmpty() && IsFile(dir + onDisk)) return onDisk;
  }
  Read(dir);
  const String onDisk = Lookup(name);
  return !onDisk.isEmpty() && IsFile(dir + onDisk) ? onDisk : String();
}

}  // namespace core
