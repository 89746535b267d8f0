// Profile (INI) files: lookup on the file's bytes, single-line edits, atomic replacement.
#include "platform/profile.h"

#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::mutex g_mutex;
std::string g_directory;  // empty: the default
int g_failWriteAfter = 0;

// Lead bytes of code page 932's double-byte characters; the byte after one is never a character
// of its own (it may look like ']' or a letter).
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII letter case; a double-byte character compares whole.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// First `c` outside double-byte characters, or npos.
size_t FindChar(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    if (IsLead(static_cast<unsigned char>(s[i]))) ++i;
  }
  return std::string_view::npos;
}

struct Line {
  size_t begin = 0;  // first byte
  size_t end = 0;    // end of the text, before the line end
  size_t next = 0;   // first byte of the next line
};

// CR LF, LF and a lone CR end a line.
std::vector<Line> SplitLines(std::string_view s) {
  std::vector<Line> lines;
  size_t i = 0;
  while (i < s.size()) {
    Line l;
    l.begin = i;
    while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    l.end = i;
    if (i < s.size() && s[i] == '\r') ++i;
    if (i < s.size() && s[i] == '\n' && (i == l.end || s[i - 1] == '\r')) ++i;
    l.next = i;
    lines.push_back(l);
  }
  return lines;
}

enum class Kind { Other, Section, Key };

struct Entry {
  Kind kind = Kind::Other;
  std::string_view name;
  std::string_view value;
  size_t nameOffset = 0;  // of the name within the line (keys)
};

Entry Parse(std::string_view line) {
  Entry e;
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return e;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    const size_t close = FindChar(inner, ']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    e.kind = Kind::Section;
    e.name = Trim(inner);
    return e;
  }
  const size_t eq = FindChar(t, '=');
  if (eq == std::string_view::npos) return e;
  e.kind = Kind::Key;
  e.name = Trim(t.substr(0, eq));
  e.value = Trim(t.substr(eq + 1));
  e.nameOffset = size_t(e.name.data() - line.data());
  return e;
}

// Copies whole characters of `value` that fit in size - 1 bytes, then the NUL.
DWORD CopyOut(std::string_view value, char* out, DWORD size) {
  if (out == nullptr || size == 0) return 0;
  size_t n = 0;
  while (n < value.size()) {
    const size_t step = (IsLead(static_cast<unsigned char>(value[n])) && n + 1 < value.size()) ? 2 : 1;
    if (n + step > size_t(size) - 1) break;
    n += step;
  }
  if (n > 0) std::memcpy(out, value.data(), n);  // an empty value may have no data at all
  out[n] = '\0';
  return DWORD(n);
}

// Names, each NUL-terminated, then a second NUL; names that do not fit whole are left out.
DWORD CopyList(const std::vector<std::string_view>& names, char* out, DWORD size) {
  if (out == nullptr || size == 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  size_t used = 0;
  for (std::string_view name : names) {
    if (used + name.size() + 2 > size) break;
    if (!name.empty()) std::memcpy(out + used, name.data(), name.size());
    used += name.size();
    out[used++] = '\0';
  }
  out[used] = '\0';
  if (used == 0) out[1] = '\0';
  return DWORD(used);
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

DWORD Lookup(std::string_view data, const char* section, const char* key, const char* def, char* out,
             DWORD size) {
  std::vector<std::string_view> names;
  bool inSection = false;
  bool seenSection = false;
  for (const Line& l : SplitLines(data)) {
    const Entry e = Parse(data.substr(l.begin, l.end - l.begin));
    if (e.kind == Kind::Section) {
      if (section == nullptr) {
        names.push_back(e.name);
        continue;
      }
      // The first section of the name counts; a later one of the same name is not searched.
      if (inSection) break;
      inSection = !seenSection && SameName(e.name, section);
      seenSection = seenSection || inSection;
    } else if (e.kind == Kind::Key && inSection && section != nullptr) {
      if (key == nullptr) {
        names.push_back(e.name);
      } else if (SameName(e.name, key)) {
        return CopyOut(Unquote(e.value), out, size);
      }
    }
  }
  if (section == nullptr || key == nullptr) return CopyList(names, out, size);
  std::string_view fallback = def != nullptr ? std::string_view(def) : std::string_view();
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  return CopyOut(fallback, out, size);
}

// The one edit a write makes; false when nothing changes.
bool Edit(std::string& s, std::string_view section, const char* key, const char* value) {
  const std::vector<Line> lines = SplitLines(s);
  std::optional<size_t> head;  // index of the section's line
  size_t stop = lines.size();  // index of the line after the section
  for (size_t i = 0; i < lines.size(); ++i) {
    const Entry e = Parse(std::string_view(s).substr(lines[i].begin, lines[i].end - lines[i].begin));
    if (e.kind != Kind::Section) continue;
    if (head) {
      stop = i;
      break;
    }
    if (SameName(e.name, section)) head = i;
  }
  const auto endOf = [&](size_t index) { return index < lines.size() ? lines[index].begin : s.size(); };

  if (key == nullptr) {  // the whole section goes
    if (!head) return false;
    s.erase(lines[*head].begin, endOf(stop) - lines[*head].begin);
    return true;
  }
  // A value ends at its line: a line break in it would make lines of its own.
  std::string_view v = value != nullptr ? std::string_view(value) : std::string_view();
  v = v.substr(0, std::min(v.find('\n'), v.find('\r')));

  if (head) {
    size_t lastText = *head;
    for (size_t i = *head + 1; i < stop; ++i) {
      const Line& l = lines[i];
      const std::string_view text = std::string_view(s).substr(l.begin, l.end - l.begin);
      if (!Trim(text).empty()) lastText = i;
      const Entry e = Parse(text);
      if (e.kind != Kind::Key || !SameName(e.name, key)) continue;
      if (value == nullptr) {
        s.erase(l.begin, l.next - l.begin);
        return true;
      }
      const size_t from = l.begin + e.nameOffset + e.name.size();
      std::string line = "=";
      line.append(v);
      if (s.compare(from, l.end - from, line) == 0) return false;
      s.replace(from, l.end - from, line);
      return true;
    }
    if (value == nullptr) return false;
    const Line& after = lines[lastText];
    std::string add(key);
    add += '=';
    add.append(v);
    if (after.next == after.end) {  // the file ends without a line break
      s.insert(after.end, "\r\n" + add);
    } else {
      s.insert(after.next, add + "\r\n");
    }
    return true;
  }
  if (value == nullptr) return false;
  if (!s.empty() && s.back() != '\n' && s.back() != '\r') s += "\r\n";
  s += '[';
  s.append(section);
  s += "]\r\n";
  s += key;
  s += '=';
  s.append(v);
  s += "\r\n";
  return true;
}

std::string DefaultDirectory() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/tiru_demo";
}

std::string PathOf(const char* fileName) {
  const std::string name = fileName != nullptr ? fileName : "";
  if (name.find('/') != std::string::npos) return name;
  const std::string dir = g_directory.empty() ? DefaultDirectory() : g_directory;
  return dir + "/" + name;
}

// The whole file; a missing file reads as empty. False when something is there that cannot be
// read: an error, a pipe, a device, or more than a settings file ever holds.
bool ReadAll(const std::string& path, std::string& out) {
  const int error = platform::ReadRegularFile(path.c_str(), platform::kLimitSettings, out);
  return error == 0 || error == ENOENT;
}

bool MakeDirectories(const std::string& dir) {
  if (dir.empty()) return true;
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : path.substr(0, slash);
}

// The file a write lands in: links followed to their end (a dangling one to the file it names),
// so the new file goes beside the real one and a link stays a link. Empty with ELOOP for a cycle.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = 0;
    while ((n = ::readlink(path.c_str(), target.data(), target.size())) >= ssize_t(target.size()))
      target.resize(target.size() * 2);
    if (n <= 0) return path;
    target.resize(size_t(n));
    path = target.front() == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  errno = ELOOP;
  return {};
}

// A file the user may not write is left alone, though its folder would let a rename replace it.
// One with no write bit at all stays pinned for root too, as a read-only attribute would.
bool MayReplace(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;  // absent: it is made
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool WriteFd(int fd, const std::string& data) {
  size_t limit = data.size();
  bool fail = false;
  if (g_failWriteAfter > 0 && --g_failWriteAfter == 0) {
    limit = data.size() / 2;  // part of the new file reaches the disk, then the disk is full
    fail = true;
  }
  size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::write(fd, data.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  if (fail) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

// A temporary file beside the target, synced, then renamed over it. False with errno set.
bool ReplaceFile(const std::string& path, const std::string& data) {
  const std::string dir = DirectoryOf(path);
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool ok = WriteFd(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  // The rename itself survives a crash once the directory is synced too.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// The six characters mkstemp puts in place of "XXXXXX": each a letter or a digit, any mix of them
// (a name of one kind alone, ".HVMNST" or ".qwerty", is as likely as any other).
bool LooksRandom(std::string_view six) {
  if (six.size() != 6) return false;
  for (char c : six) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

int RemoveStale(const std::string& dir, const std::string& prefix, long long maxSize, int ageSeconds) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return 0;
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    if (!LooksRandom(name.substr(prefix.size()))) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Only what a write of ours leaves: a plain file of this user, no larger than the file written,
    // not changed for a while (a running write lasts milliseconds).
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > maxSize) continue;
    if (st.st_mtime > now - ageSeconds) continue;
    if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace

extern "C" {

DWORD PlatformProfileGetString(const char* data, size_t length, const char* section, const char* key,
                               const char* def, char* out, DWORD size) {
  return Lookup(std::string_view(data != nullptr ? data : "", data != nullptr ? length : 0), section, key,
                def, out, size);
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* out, DWORD size,
                               const char* fileName) {
  std::string bytes;
  {
    std::lock_guard lock(g_mutex);
    if (!ReadAll(PathOf(fileName), bytes)) bytes.clear();
  }
  return Lookup(bytes, section, key, def, out, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
  if (section == nullptr) return FALSE;
  std::lock_guard lock(g_mutex);
  const std::string path = PathOf(fileName);
  std::string bytes;
  // A file that exists but cannot be read is never replaced: its content would be lost.
  if (!ReadAll(path, bytes)) return FALSE;
  const std::string target = FollowLinks(path);
  if (target.empty() || !MayReplace(target)) return FALSE;
  if (!Edit(bytes, section, key, value)) return TRUE;
  if (!MakeDirectories(DirectoryOf(path))) return FALSE;
  return ReplaceFile(target, bytes) ? TRUE : FALSE;
}

void PlatformSetProfileDirectory(const char* dir) {
  std::lock_guard lock(g_mutex);
  g_directory = dir != nullptr ? dir : "";
  while (g_directory.size() > 1 && g_directory.back() == '/') g_directory.pop_back();
}

size_t PlatformProfilePath(const char* fileName, char* out, size_t size) {
  std::lock_guard lock(g_mutex);
  const std::string path = PathOf(fileName);
  if (out == nullptr || path.size() + 1 > size) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return path.size();
}

int PlatformRemoveStaleTemporaries(const char* dir, const char* prefix, long long maxSize, int ageSeconds) {
  if (dir == nullptr || prefix == nullptr || prefix[0] == '\0') return 0;
  return RemoveStale(dir, prefix, maxSize, ageSeconds);
}

int PlatformRemoveStaleProfileTemporaries(const char* fileName, int ageSeconds) {
  std::string path;
  {
    std::lock_guard lock(g_mutex);
    path = PathOf(fileName);
  }
  // A temporary holds the whole new file; settings files are far smaller than this.
  constexpr long long kLargest = 4 << 20;
  const auto beside = [&](const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    return RemoveStale(DirectoryOf(file), "." + base + ".", kLargest, ageSeconds);
  };
  int removed = beside(path);
  const std::string target = FollowLinks(path);
  if (!target.empty() && target != path) removed += beside(target);
  return removed;
}

void PlatformFailProfileWriteAfter(int n) {
  std::lock_guard lock(g_mutex);
  g_failWriteAfter = n > 0 ? n : 0;
}

}  // extern "C"
