#include "toolkit/Screenshot.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/profile.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/PictureQt.h"

namespace {

// What a write cut short leaves in the folder: hidden, so picture viewers never list it.
constexpr char kTemporaryPrefix[] = ".tiru_demo-screenshot-";
// A 640x480 PNG is under a megabyte even when nothing compresses; nothing larger is ours.
constexpr long long kLargestTemporary = 4 << 20;

std::function<void(const core::String&)>& NoticeSink() {
  static std::function<void(const core::String&)> sink;
  return sink;
}

std::function<ssize_t(int, const void*, size_t)>& WriteForTests() {
  static std::function<ssize_t(int, const void*, size_t)> write;
  return write;
}

void Fail(const QString& why) {
  forms::Trace(u"screenshot", coreqt::View(QStringLiteral("failed: ") + why));
  std::fprintf(stderr, "tiru_demo: no screenshot: %s\n", forms::EscapeControls(why).toUtf8().constData());
  std::fflush(stderr);
  if (NoticeSink()) NoticeSink()(coreqt::ToCore(QStringLiteral("no screenshot: ") + why));
}

QString Reason(int error) {
  if (error == ENOSPC) return QStringLiteral("the disk is full");
  return QString::fromLocal8Bit(std::strerror(error));
}

// XDG_PICTURES_DIR of user-dirs.dirs by the rules xdg-user-dirs reads it with: a value in double
// quotes (a backslash keeps the next character as it is) that is "$HOME", starts with "$HOME/", or is
// an absolute path. Anything else ("rel/pics", "", "~/x", no quotes) names no folder: empty.
QString UserPicturesDir() {
  const QString home = QDir::homePath();
  const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts, as the base directory rules ask.
  const QString config = xdg.startsWith('/') ? QFile::decodeName(xdg) : home + QStringLiteral("/.config");
  QByteArray bytes;
  // Non-blocking and regular files only, so a pipe in its place cannot hold up the key press.
  const QByteArray file = QFile::encodeName(config + QStringLiteral("/user-dirs.dirs"));
  if (platform::ReadRegularFile(file.constData(), platform::kLimitSettings, bytes) != 0) return {};
  QString found;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.trimmed();
    constexpr QByteArrayView kKey = "XDG_PICTURES_DIR";
    if (!line.startsWith(kKey)) continue;
    QByteArray rest = line.mid(kKey.size()).trimmed();
    if (!rest.startsWith('=')) continue;
    rest = rest.mid(1).trimmed();
    if (!rest.startsWith('"')) continue;
    QByteArray value;
    qsizetype i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      value += rest[i];
    }
    if (i >= rest.size()) continue;  // no closing quote
    QString path;
    if (value == "$HOME" || value.startsWith("$HOME/")) {
      path = home + QFile::decodeName(value.mid(5));
    } else if (value.startsWith('/')) {
      path = QFile::decodeName(value);
    } else {
      continue;
    }
    found = QDir::cleanPath(path);  // the last valid line counts, as a shell reading the file would have it
  }
  return found;
}

QString Folder() {
  QString pictures = UserPicturesDir();
  if (pictures.isEmpty()) pictures = QDir::home().filePath(QStringLiteral("Pictures"));
  return QDir(pictures).filePath(QStringLiteral("tiru_demo"));
}

QString Save() {
  forms::Screen& screen = forms::Screen::Instance();
  screen.PresentIfDirty();  // the picture is what the window shows now
  const core::Picture& frame = screen.Frame();
  if (frame.isNull() || !frmMainExists()) {
    Fail(QStringLiteral("nothing is shown yet"));
    return {};
  }
  const QImage picture = coreqt::ToQImage(frame.copy(frmMain().MainPicture.FrameRect()));
  const QString folder = Folder();
  // A missing pictures folder is made, as the desktop's own screenshot tools do: it is where the
  // user's settings say pictures go, and always an absolute path.
  if (!QDir().mkpath(folder)) {
    Fail(QStringLiteral("cannot make the folder ") + folder);
    return {};
  }
  const QString stem =
      QDir(folder).filePath(QStringLiteral("tiru_demo_") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
  QString path = stem + QStringLiteral(".png");
  // Encoded whole first, so every error of the write below is our own to see.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter encoder(&buffer, "PNG");
  if (!encoder.write(picture)) {
    Fail(path + QStringLiteral(" (") + encoder.errorString() + QLatin1Char(')'));
    return {};
  }
  platform::NewFile file;
  int error = file.Create(QFile::encodeName(folder).toStdString(), kTemporaryPrefix, 0666);
  if (error == 0) {
    error = WriteForTests() ? file.Write(png.constData(), size_t(png.size()), WriteForTests())
                            : file.Write(png.constData(), size_t(png.size()));
  }
  if (error == 0) error = file.Finish();
  // Two in one second, or anything else under the name (a link too), keep theirs: the next number.
  for (int n = 2; error == 0; ++n) {
    error = file.Name(QFile::encodeName(path).toStdString());
    if (error != EEXIST || n > 9999) break;
    error = 0;
    path = stem + QStringLiteral("_%1.png").arg(n);
  }
  if (error != 0) {
    Fail(path + QStringLiteral(" (") + Reason(error) + QLatin1Char(')'));
    return {};
  }
  forms::Trace(u"screenshot", coreqt::View(path));
  if (NoticeSink()) NoticeSink()(coreqt::ToCore(QStringLiteral("screenshot ") + QFileInfo(path).fileName()));
  return path;
}

}  // namespace

core::String ScreenshotFolder() { return coreqt::ToCore(Folder()); }

core::String SaveScreenshot() { return coreqt::ToCore(Save()); }

void RemoveStaleScreenshotTemporaries(int ageSeconds) {
  const QByteArray folder = QFile::encodeName(Folder());
  PlatformRemoveStaleTemporaries(folder.constData(), kTemporaryPrefix, kLargestTemporary, ageSeconds);
}

void SetNoticeSink(std::function<void(const core::String&)> sink) { NoticeSink() = std::move(sink); }

void SetScreenshotWriteForTests(std::function<ssize_t(int fd, const void* data, size_t size)> write) {
  WriteForTests() = std::move(write);
}
