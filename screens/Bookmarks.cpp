// Bookmark files, their place on disk, their times and the plates' captions.
#include "screens/Bookmarks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "platform/profile.h"
#include "toolkit/core/Files.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "screens/ScreensInternal.h"

namespace bookmarks {
namespace {

std::function<bool()>& BeforeRename() {
  static std::function<bool()> hook;
  return hook;
}

std::function<bool(const core::String&)>& WritableProbe() {
  static std::function<bool(const core::String&)> probe;
  return probe;
}

// The player's words for what went wrong with a slot file: Japanese for every error a file can
// meet, one general phrase for the rest (the system's own text would be English).
core::String Phrase(int error, Use use = Use::Writing) {
  switch (error) {
    case EACCES:
    case EPERM:
      return use == Use::Writing ? u"書き込みが許可されていません" : u"読み込みが許可されていません";
    case EROFS:
      return u"読み取り専用の場所です";
    case ENOSPC:
    case EDQUOT:
      return u"ディスクの空きが足りません";
    case EFBIG:
    case EOVERFLOW:
      return u"ファイルが大きすぎます";
    case ENOENT:
      return u"フォルダがありません";
    case ENOTDIR:
      return u"フォルダのあるべき所にファイルがあります";
    case EISDIR:
      return u"同じ名前のフォルダがあります";
    case EEXIST:
    case ENOTEMPTY:
      return u"同じ名前のものがあります";
    case ENAMETOOLONG:
      return u"場所の名前が長すぎます";
    case ELOOP:
    case EMLINK:
      return u"リンクをたどりきれません";
    case EIO:
      return u"ディスクの読み書きに失敗しました";
    case EMFILE:
    case ENFILE:
      return u"開いているファイルが多すぎます";
    case ENOMEM:
      return u"メモリが足りません";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return u"ファイルが使用中です";
    case EINTR:
      return u"途中で中断されました";
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return u"装置が見つかりません";
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case ECONNRESET:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return u"ネットワーク上の場所につながりません";
    case EXDEV:
      return u"別のディスクへは移せません";
    case EINVAL:
      return u"この場所では扱えないファイルです";
    default:
      return u"予期しないエラーが起きました";
  }
}

// Closes a descriptor once, whatever path leaves the scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    const int f = fd;
    fd = -1;
    return ::close(f);
  }
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The program directory as the player state holds it.
core::String ProgramDirectory() { return Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath; }

// The environment variable's value; empty when it is not set.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// A file can be created in `dir` (a probe, not the permission bits: root and read-only mounts).
bool TakesFiles(const core::String& dir) {
  if (WritableProbe()) return WritableProbe()(dir);
  std::string pattern = core::EncodeName(dir) + ".tiru-probe-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(pattern.c_str());
  return true;
}

core::String DataDirectory() {
  const std::string xdg = Environment("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts; a relative one is ignored as the convention asks.
  if (!xdg.empty() && xdg.front() == '/') return core::DecodeName(xdg) + u"/tiru_demo/";
  // An unset or empty HOME stands for the root, as the desktop toolkit's home path does.
  const std::string home = Environment("HOME");
  const core::String base = home.empty() ? core::String(u"/") : core::CleanPath(core::DecodeName(home));
  return base + u"/.local/share/tiru_demo/";
}

// The folder a path lies in, made absolute, for the system's calls.
std::string ParentDirectory(const core::String& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(core::EncodeName(path), error);
  return (error ? std::filesystem::path(core::EncodeName(path)) : absolute).parent_path().string();
}

}  // namespace

core::String SlotFileName(int slot) { return u"tiru" + core::String::number(slot) + u".sav"; }

core::String SaveDirectory() {
  // Decided once per program directory: every plate redraw asks, and a probe writes to the disk.
  struct Choice {
    core::String program;
    std::string xdg;
    core::String chosen;
  };
  static Choice cache;
  const core::String program = ProgramDirectory();
  const std::string xdg = Environment("XDG_DATA_HOME");
  if (!cache.chosen.isEmpty() && cache.program == program && cache.xdg == xdg && !WritableProbe()) {
    return cache.chosen;
  }
  core::String chosen = program;
  // Nothing is written into the installed demo content, even where the prefix is the user's own.
  if (ContentIsInstalled() || !TakesFiles(program)) {
    chosen = DataDirectory();
    std::error_code ignored;  // a failure shows when the slot is written
    std::filesystem::create_directories(core::EncodeName(chosen), ignored);
  }
  if (!WritableProbe()) cache = Choice{program, xdg, chosen};
  return chosen;
}

std::string Encode(int16_t mark, const Flags& flags) {
  std::string bytes(static_cast<size_t>(kFileSize), '\0');
  const auto m = static_cast<uint16_t>(mark);
  bytes[0] = static_cast<char>(m & 0xFF);
  bytes[1] = static_cast<char>(m >> 8);
  std::memcpy(bytes.data() + 2, flags.data(), flags.size());
  return bytes;
}

std::optional<Contents> Decode(std::string_view bytes) {
  if (bytes.size() != static_cast<size_t>(kFileSize)) return std::nullopt;
  const auto lo = static_cast<uint8_t>(bytes[0]), hi = static_cast<uint8_t>(bytes[1]);
  const auto mark = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  if (mark != 1) return std::nullopt;
  Contents c;
  c.mark = mark;
  std::memcpy(c.flags.data(), bytes.data() + 2, c.flags.size());
  return c;
}

std::optional<Contents> ReadFile(const core::String& path, Failure* why) {
  const auto fail = [why](const core::String& reason) -> std::optional<Contents> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  // Non-blocking, so a pipe or device standing in a slot's name is refused, not waited on.
  Descriptor file{::open(core::EncodeName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0)
    return fail(errno == ENOENT ? core::String(u"ファイルがありません") : Phrase(errno, Use::Reading));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(Phrase(errno, Use::Reading));
  if (!S_ISREG(st.st_mode) || st.st_size != kFileSize) return fail(u"しおりのファイルではありません");
  // One byte more than a bookmark, so a file that grew since the check is still refused.
  std::array<char, kFileSize + 1> buffer{};
  size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(file.fd, buffer.data() + got, buffer.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(Phrase(errno, Use::Reading));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  const std::optional<Contents> contents = Decode(std::string_view(buffer.data(), got));
  if (!contents) return fail(u"しおりのファイルではありません");
  return contents;
}

bool WriteFileAtomically(const core::String& path, std::string_view bytes, Failure* why) {
  const std::string target = core::EncodeName(path);
  std::string temporary = target + ".XXXXXX";
  const auto fail = [&](int error, const std::string& left) {
    if (!left.empty()) ::unlink(left.c_str());
    if (why != nullptr) *why = Phrase(error);
    return false;
  };
  Descriptor file{::mkstemp(temporary.data())};
  if (file.fd < 0) return fail(errno, {});
  // mkstemp makes the file private; a bookmark gets the usual permissions of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.fd, 0666 & ~mask);
  if (!WriteAll(file.fd, bytes.data(), bytes.size()) || ::fsync(file.fd) != 0) {
    return fail(errno, temporary);
  }
  if (file.Release() != 0) return fail(errno, temporary);
  if (BeforeRename() && !BeforeRename()()) return fail(EIO, temporary);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno, temporary);
  // The rename itself reaches the disk with the directory.
  Descriptor d{::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
  return true;
}

std::optional<Time> FileTime(const core::String& path) {
  struct stat st {};
  if (::stat(core::EncodeName(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // To the second, as the plates show it.
  return Time(std::chrono::seconds(st.st_mtim.tv_sec));
}

core::String LocalTimeText(Time time) {
  const std::time_t t = static_cast<std::time_t>(time.time_since_epoch().count());
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return core::String::fromLatin1(text);
}

core::String PlateCaption(int slot, const std::optional<Time>& time) {
  const core::String gap = u"　　";
  const core::String when = time ? LocalTimeText(*time) : core::String();
  return u"日記" + core::String::number(slot + 1) + gap + when + gap;
}

core::String ErrorPhrase(int error, Use use) { return Phrase(error, use); }

void RemoveStaleTemporaries(int ageSeconds) {
  // Both places slots may have been written to, without the probe and the folder SaveDirectory
  // would make.
  std::vector<core::String> dirs{DataDirectory()};
  if (!ContentIsInstalled()) dirs.push_back(ProgramDirectory());
  for (const core::String& d : dirs) {
    const std::string dir = core::EncodeName(d);
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::string prefix = core::EncodeName(SlotFileName(slot)) + '.';
      PlatformRemoveStaleTemporaries(dir.c_str(), prefix.c_str(), kFileSize, ageSeconds);
    }
    PlatformRemoveStaleTemporaries(dir.c_str(), ".tiru-probe-", 0, ageSeconds);
  }
}

void SetBeforeRenameHook(std::function<bool()> hook) { BeforeRename() = std::move(hook); }
void SetWritableProbe(std::function<bool(const core::String& dir)> probe) {
  WritableProbe() = std::move(probe);
}

}  // namespace bookmarks

namespace {

core::String SlotLabel(const core::String& name) {
  // "tiru1.sav" is 日記2 to the player.
  for (int i = 0; i < bookmarks::kSlots; ++i) {
    if (name == bookmarks::SlotFileName(i)) return u"日記" + core::String::number(i + 1);
  }
  return name;
}

void Warn(const core::String& text) { forms::MsgBox(text, forms::vbOKOnly | forms::vbExclamation); }

}  // namespace

bool WriteBookmark(const core::String& name) {
  const core::String path = bookmarks::SaveDirectory() + name;
  bookmarks::Failure why;
  if (!bookmarks::WriteFileAtomically(path, bookmarks::Encode(Player().intSaveMark, Player().bytFlag),
                                      &why)) {
    forms::Trace(u"error", u"bookmark write " + name + u" " + why);
    Warn(SlotLabel(name) + u" に保存できませんでした（" + why + u"）。");
    return false;
  }
  forms::Trace(u"bookmark", u"write " + name);
  return true;
}

bool ReadBookmark(const core::String& name) {
  const core::String path = bookmarks::SaveDirectory() + name;
  bookmarks::Failure why;
  const std::optional<bookmarks::Contents> contents = bookmarks::ReadFile(path, &why);
  if (!contents) {
    forms::Trace(u"error", u"bookmark read " + name + u" " + why);
    Warn(SlotLabel(name) + u" のしおりを読み込めませんでした（" + why + u"）。");
    return false;
  }
  Player().intSaveMark = contents->mark;
  Player().bytFlag = contents->flags;
  forms::Trace(u"bookmark", u"read " + name);
  return true;
}

std::optional<bookmarks::Time> GetFileDate(const core::String& path) { return bookmarks::FileTime(path); }

void DrawBookmarkPlate(int index, COLORREF colour) {
  if (index < 0 || index >= bookmarks::kSlots) return;
  const core::String path = bookmarks::SaveDirectory() + bookmarks::SlotFileName(index);
  forms::PictureBox& plate = frmMain().picShiori[static_cast<size_t>(index)];
  DrawPlateLayer(plate, index, GetFileDate(path), colour, 2);
}
