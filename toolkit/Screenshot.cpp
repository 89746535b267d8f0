/*
 * Saves the presented frame, cropped to the main picture, as a PNG under a name not yet taken.
 * SaveScreenshot brings the frame up to date, makes the folder, then writes; a failure on the way
 * goes through Fail and returns an empty path. Both outcomes reach the trace and, when one is set,
 * the shared notice sink.
 */
#include "toolkit/Screenshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>

#include <cstdio>

#include "toolkit/forms.h"
#include "toolkit/frmMain.h"

namespace {

// Empty until SetNoticeSink fills it; calling an empty std::function throws, so callers test it
// first.
std::function<void(const QString&)>& NoticeSink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

void Fail(const QString& why) {
  forms::Trace(QStringLiteral("screenshot"), QStringLiteral("failed: ") + why);
  std::fprintf(stderr, "tiru_demo: no screenshot: %s\n", forms::EscapeControls(why).toUtf8().constData());
  std::fflush(stderr);
  if (NoticeSink()) NoticeSink()(QStringLiteral("no screenshot: ") + why);
}

}  // namespace

QString ScreenshotFolder() {
  // Qt reads XDG_PICTURES_DIR from user-dirs.dirs and falls back to ~/Pictures.
  QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (pictures.isEmpty()) pictures = QDir::home().filePath(QStringLiteral("Pictures"));
  return QDir(pictures).filePath(QStringLiteral("tiru_demo"));
}

QString SaveScreenshot() {
  forms::Screen& screen = forms::Screen::Instance();
  screen.PresentIfDirty();  // the picture is what the window shows now
  const QImage& frame = screen.Frame();
  if (frame.isNull() || !frmMainExists()) {
    Fail(QStringLiteral("nothing is shown yet"));
    return {};
  }
  const QImage picture = frame.copy(frmMain().MainPicture.FrameRect());
  const QString folder = ScreenshotFolder();
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder)) {
    Fail(QStringLiteral("cannot make the folder ") + folder);
    return {};
  }
  const QString stem =
      QDir(folder).filePath(QStringLiteral("tiru_demo_") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
  QString path = stem + QStringLiteral(".png");
  // The stem is exact to the second only: a second shot within it becomes _2, the next _3.
  for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("_%1.png").arg(n);
  QImageWriter writer(path, "PNG");
  if (!writer.write(picture)) {
    // The reason is taken before the removal, which keeps a failed write from leaving a partial
    // PNG behind.
    const QString why = writer.errorString();
    QFile::remove(path);
    Fail(path + QStringLiteral(" (") + why + QLatin1Char(')'));
    return {};
  }
  forms::Trace(QStringLiteral("screenshot"), path);
  if (NoticeSink()) NoticeSink()(QStringLiteral("screenshot ") + QFileInfo(path).fileName());
  return path;
}

void SetNoticeSink(std::function<void(const QString&)> sink) { NoticeSink() = std::move(sink); }
