// Bookmark files, their place on disk, their times and the plates' captions.
#include "screens/Bookmarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "platform/profile.h"
#include "toolkit/frmMain.h"
#include "screens/ScreensInternal.h"

namespace bookmarks {
namespace {

std::function<bool()>& BeforeRename() {
  static std::function<bool()> hook;
  return hook;
}

std::function<bool(const QString&)>& WritableProbe() {
  static std::function<bool(const QString&)> probe;
  return probe;
}

// The player's words for what went wrong with a slot file: Japanese for every error a file can
// meet, one general phrase for the rest (the system's own text would be English).
QString Phrase(int error, Use use = Use::Writing) {
  switch (error) {
    case EACCES:
    case EPERM:
      return use == Use::Writing ? QStringLiteral("書き込みが許可されていません")
                                 : QStringLiteral("読み込みが許可されていません");
    case EROFS:
      return QStringLiteral("読み取り専用の場所です");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("ディスクの空きが足りません");
    case EFBIG:
    case EOVERFLOW:
      return QStringLiteral("ファイルが大きすぎます");
    case ENOENT:
      return QStringLiteral("フォルダがありません");
    case ENOTDIR:
      return QStringLiteral("フォルダのあるべき所にファイルがあります");
    case EISDIR:
      return QStringLiteral("同じ名前のフォルダがあります");
    case EEXIST:
    case ENOTEMPTY:
      return QStringLiteral("同じ名前のものがあります");
    case ENAMETOOLONG:
      return QStringLiteral("場所の名前が長すぎます");
    case ELOOP:
    case EMLINK:
      return QStringLiteral("リンクをたどりきれません");
    case EIO:
      return QStringLiteral("ディスクの読み書きに失敗しました");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM:
      return QStringLiteral("メモリが足りません");
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return QStringLiteral("ファイルが使用中です");
    case EINTR:
      return QStringLiteral("途中で中断されました");
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return QStringLiteral("装置が見つかりません");
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case ECONNRESET:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return QStringLiteral("ネットワーク上の場所につながりません");
    case EXDEV:
      return QStringLiteral("別のディスクへは移せません");
    case EINVAL:
      return QStringLiteral("この場所では扱えないファイルです");
    default:
      return QStringLiteral("予期しないエラーが起きました");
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

// A file can be created in `dir` (a probe, not the permission bits: root and read-only mounts).
bool TakesFiles(const QString& dir) {
  if (WritableProbe()) return WritableProbe()(dir);
  QByteArray pattern = QFile::encodeName(dir) + ".tiru-probe-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(pattern.constData());
  return true;
}

QString DataDirectory() {
  const QByteArray xdg = qgetenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts; a relative one is ignored as the convention asks.
  QString base = !xdg.isEmpty() && xdg.startsWith('/') ? QFile::decodeName(xdg)
                                                       : QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/tiru_demo/");
}

}  // namespace

QString SlotFileName(int slot) {
  return QStringLiteral("tiru") + QString::number(slot) + QStringLiteral(".sav");
}

QString SaveDirectory() {
  // Decided once per program directory: every plate redraw asks, and a probe writes to the disk.
  struct Choice {
    QString program, xdg, chosen;
  };
  static Choice cache;
  const QString program = Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath;
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!cache.chosen.isEmpty() && cache.program == program && cache.xdg == xdg && !WritableProbe()) {
    return cache.chosen;
  }
  QString chosen = program;
  // Nothing is written into the installed demo content, even where the prefix is the user's own.
  if (ContentIsInstalled() || !TakesFiles(program)) {
    chosen = DataDirectory();
    QDir().mkpath(chosen);  // a failure shows when the slot is written
  }
  if (!WritableProbe()) cache = Choice{program, xdg, chosen};
  return chosen;
}

QByteArray Encode(int16_t mark, const Flags& flags) {
  QByteArray bytes(kFileSize, '\0');
  const auto m = static_cast<uint16_t>(mark);
  bytes[0] = static_cast<char>(m & 0xFF);
  bytes[1] = static_cast<char>(m >> 8);
  std::memcpy(bytes.data() + 2, flags.data(), flags.size());
  return bytes;
}

std::optional<Contents> Decode(QByteArrayView bytes) {
  if (bytes.size() != kFileSize) return std::nullopt;
  const auto lo = static_cast<uint8_t>(bytes[0]), hi = static_cast<uint8_t>(bytes[1]);
  const auto mark = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  if (mark != 1) return std::nullopt;
  Contents c;
  c.mark = mark;
  std::memcpy(c.flags.data(), bytes.data() + 2, c.flags.size());
  return c;
}

std::optional<Contents> ReadFile(const QString& path, Failure* why) {
  const auto fail = [why](const QString& reason) -> std::optional<Contents> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  // Non-blocking, so a pipe or device standing in a slot's name is refused, not waited on.
  Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0)
    return fail(errno == ENOENT ? QStringLiteral("ファイルがありません") : Phrase(errno, Use::Reading));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return fail(Phrase(errno, Use::Reading));
  if (!S_ISREG(st.st_mode) || st.st_size != kFileSize)
    return fail(QStringLiteral("しおりのファイルではありません"));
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
  const std::optional<Contents> contents = Decode(QByteArrayView(buffer.data(), qsizetype(got)));
  if (!contents) return fail(QStringLiteral("しおりのファイルではありません"));
  return contents;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, Failure* why) {
  const QByteArray target = QFile::encodeName(path);
  QByteArray temporary = target + ".XXXXXX";
  const auto fail = [&](int error, const QByteArray& left) {
    if (!left.isEmpty()) ::unlink(left.constData());
    if (why != nullptr) *why = Phrase(error);
    return false;
  };
  Descriptor file{::mkstemp(temporary.data())};
  if (file.fd < 0) return fail(errno, {});
  // mkstemp makes the file private; a bookmark gets the usual permissions of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.fd, 0666 & ~mask);
  if (!WriteAll(file.fd, bytes.constData(), size_t(bytes.size())) || ::fsync(file.fd) != 0) {
    return fail(errno, temporary);
  }
  if (file.Release() != 0) return fail(errno, temporary);
  if (BeforeRename() && !BeforeRename()()) return fail(EIO, temporary);
  if (::rename(temporary.constData(), target.constData()) != 0) return fail(errno, temporary);
  // The rename itself reaches the disk with the directory.
  const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
  Descriptor d{::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
  return true;
}

std::optional<QDateTime> FileTime(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // To the second, as the plates show it.
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec)).toLocalTime();
}

QString PlateCaption(int slot, const std::optional<QDateTime>& time) {
  const QString gap = QStringLiteral("　　");
  const QString when = time ? time->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
  return QStringLiteral("日記") + QString::number(slot + 1) + gap + when + gap;
}

QString ErrorPhrase(int error, Use use) { return Phrase(error, use); }

void RemoveStaleTemporaries(int ageSeconds) {
  // Both places slots may have been written to, without the probe and the folder SaveDirectory
  // would make.
  QStringList dirs{DataDirectory()};
  if (!ContentIsInstalled()) dirs << (Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath);
  for (const QString& d : dirs) {
    const QByteArray dir = QFile::encodeName(d);
    for (int slot = 0; slot < kSlots; ++slot) {
      const QByteArray prefix = QFile::encodeName(SlotFileName(slot)) + '.';
      PlatformRemoveStaleTemporaries(dir.constData(), prefix.constData(), kFileSize, ageSeconds);
    }
    PlatformRemoveStaleTemporaries(dir.constData(), ".tiru-probe-", 0, ageSeconds);
  }
}

void SetBeforeRenameHook(std::function<bool()> hook) { BeforeRename() = std::move(hook); }
void SetWritableProbe(std::function<bool(const QString& dir)> probe) { WritableProbe() = std::move(probe); }

}  // namespace bookmarks

namespace {

QString SlotLabel(const QString& name) {
  // "tiru1.sav" is 日記2 to the player.
  for (int i = 0; i < bookmarks::kSlots; ++i) {
    if (name == bookmarks::SlotFileName(i)) return QStringLiteral("日記") + QString::number(i + 1);
  }
  return name;
}

}  // namespace

bool WriteBookmark(const QString& name) {
  const QString path = bookmarks::SaveDirectory() + name;
  bookmarks::Failure why;
  if (!bookmarks::WriteFileAtomically(path, bookmarks::Encode(Player().intSaveMark, Player().bytFlag),
                                      &why)) {
    forms::Trace(QStringLiteral("error"), "bookmark write " + name + " " + why);
    forms::MsgBox(
        SlotLabel(name) + QStringLiteral(" に保存できませんでした（") + why + QStringLiteral("）。"),
        forms::vbOKOnly | forms::vbExclamation);
    return false;
  }
  forms::Trace(QStringLiteral("bookmark"), "write " + name);
  return true;
}

bool ReadBookmark(const QString& name) {
  const QString path = bookmarks::SaveDirectory() + name;
  bookmarks::Failure why;
  const std::optional<bookmarks::Contents> contents = bookmarks::ReadFile(path, &why);
  if (!contents) {
    forms::Trace(QStringLiteral("error"), "bookmark read " + name + " " + why);
    forms::MsgBox(
        SlotLabel(name) + QStringLiteral(" のしおりを読み込めませんでした（") + why + QStringLiteral("）。"),
        forms::vbOKOnly | forms::vbExclamation);
    return false;
  }
  Player().intSaveMark = contents->mark;
  Player().bytFlag = contents->flags;
  forms::Trace(QStringLiteral("bookmark"), "read " + name);
  return true;
}

QDateTime GetFileDate(const QString& path) { return bookmarks::FileTime(path).value_or(QDateTime()); }

void DrawBookmarkPlate(int index, COLORREF colour) {
  if (index < 0 || index >= bookmarks::kSlots) return;
  const QString path = bookmarks::SaveDirectory() + bookmarks::SlotFileName(index);
  forms::PictureBox& plate = frmMain().picShiori[static_cast<size_t>(index)];
  DrawPlateLayer(plate, index, GetFileDate(path), colour, 2);
}
