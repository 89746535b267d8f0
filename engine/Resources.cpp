// Content files: the program directory, picture extensions, the case-blind lookup that keeps every
// name inside the content directory (engine/ContentDirectory.h), the missing-file report, and
// scrambled scenario files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/ContentDirectory.h"
#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/Scramble.h"
#include "engine/TextLoad.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "toolkit/core/Sha1.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/PictureQt.h"

namespace engine {

core::String ContentDir() {
  return coreqt::ToCore(Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath);
}

core::String FindContentFile(const core::String& name) {
  static ContentListing listing;
  return listing.Find(ContentDir(), name);
}

}  // namespace engine

namespace {
using coreqt::ToCore;
using coreqt::ToQString;
// The content directory as Qt text, for the code here that is still on Qt.
QString ContentDirText() { return ToQString(engine::ContentDir()); }
}  // namespace

QString ProgramDir() {
  const QString dir = ToQString(forms::App::Path());
  return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString AddBmpExt(const QString& name) { return name.contains(u'.') ? name : name + QStringLiteral(".bmp"); }

bool FileExists(const QString& name) { return !engine::FindContentFile(ToCore(name)).isEmpty(); }

QString ResolvePath(const QString& name) {
  const core::String onDisk = engine::FindContentFile(ToCore(name));
  if (onDisk.isEmpty()) ReportMissingFile(name);
  return ToQString(engine::ContentDir() + onDisk);
}

namespace {
[[noreturn]] void EndWithMissingFileReport(const QString& name, const QString& what, const QString& where) {
  const QString text = QStringLiteral("ファイル ") + name + QStringLiteral(" が見つかりません");
  forms::Trace(QStringLiteral("error"), what);
  engine::ReportWhere(ToCore(where));
  forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical);
  if (frmMainExists()) {
    frmMain().blnForceQuit = true;
    frmMain().Close(1);
  }
  forms::App::EndProcess(1);
}
}  // namespace

void ReportMissingFile(const QString& name) {
  EndWithMissingFileReport(name, "file " + name, "file \"" + name + "\" is not in " + ContentDirText());
}

void ReportUnreadableFile(const QString& name) {
  // The player has only the one report for a file it cannot use; the trace and standard error
  // tell the two cases apart.
  EndWithMissingFileReport(name, "file " + name + QStringLiteral(" exists but cannot be read"),
                           "file \"" + name + "\" in " + ContentDirText() + " exists but cannot be read");
}

void LoadContentPicture(forms::PictureBox& box, const QString& name) {
  const QString path = ResolvePicture(name);
  if (!box.LoadPicture(path)) ReportUnreadableFile(AddBmpExt(name));
}

QImage ReadContentPicture(const QString& name) {
  const QString path = ResolvePicture(name);
  QImage image = coreqt::ToQImage(forms::LoadBmp(path));
  if (image.isNull()) ReportUnreadableFile(AddBmpExt(name));
  return image;
}

namespace {

bool g_contentInstalled = false;

// Where descrambled scenarios go when the content directory must not be written: one folder of
// the user's cache per content directory.
QString ScenarioCacheDir() {
  const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
  const QString base = !xdg.isEmpty() && xdg.startsWith('/') ? QFile::decodeName(xdg)
                                                             : QDir::homePath() + QStringLiteral("/.cache");
  const std::string dir = engine::ContentDir().toUtf8();
  const std::string key = core::Sha1::Hex(core::Sha1::Of(dir));
  return base + QStringLiteral("/tiru_demo/scenarios/") + QString::fromLatin1(key.data(), 16) + u'/';
}

bool ContentTakesFiles() {
  if (g_contentInstalled) return false;
  const QFileInfo dir(ContentDirText());
  return dir.isDir() && dir.isWritable();
}

}  // namespace

bool ContentIsInstalled() { return g_contentInstalled; }
void SetContentIsInstalled(bool installed) { g_contentInstalled = installed; }

QString PrepareScenarioFile(const QString& name) {
  // A plain file always wins over a scrambled one.
  if (!FileExists(name)) {
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0) {
      // No scrambled name can be formed. Inside a command that is a script error; for the first
      // scenario (start-up, command line) the plain name is reported missing.
      if (engine::InsideCommand()) ScriptError();
      ReportMissingFile(name);
    }
    const QString scrambled =
        ToQString(engine::FindContentFile(ToCore(name.left(dot) + QStringLiteral(".scz"))));
    if (!scrambled.isEmpty() && engine::IsBareContentName(ToCore(name))) {
      if (ContentTakesFiles()) {
        DescrambleFile(ContentDirText() + scrambled, ContentDirText() + name);
      } else {
        // Descrambled once into the cache, like a plain file beside it would be; again when the
        // scrambled file is newer.
        const QString dir = ScenarioCacheDir();
        const QString cached = dir + name;
        const QFileInfo plain(cached), source(ContentDirText() + scrambled);
        if (!plain.isFile() || plain.lastModified() < source.lastModified()) {
          QDir().mkpath(dir);
          DescrambleFile(source.filePath(), cached);
        }
        if (QFileInfo(cached).isFile()) return cached;
      }
    }
  }
  return ResolvePath(name);
}

void RemoveStaleScenarioTemporaries(int ageSeconds) {
  // "NAME.SCN.XXXXXX" for a NAME.scz of the content directory, in any letter case, and no larger
  // than that file: beside it (nothing is descrambled into installed content) and in the cache.
  QStringList dirs{ScenarioCacheDir()};
  if (!ContentIsInstalled()) dirs.prepend(ContentDirText());
  QHash<QString, qint64> scrambled;
  for (const QFileInfo& f : QDir(ContentDirText()).entryInfoList(QDir::Files | QDir::Hidden)) {
    if (f.fileName().endsWith(QLatin1String(".scz"), Qt::CaseInsensitive))
      scrambled.insert(f.fileName().chopped(4).toCaseFolded(), f.size());
  }
  if (scrambled.isEmpty()) return;
  for (const QString& dir : dirs) {
    const QByteArray path = QFile::encodeName(dir);
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
      if (name.size() < 12 || name.at(name.size() - 7) != QLatin1Char('.')) continue;
      const QString plain = name.chopped(7);
      if (!plain.endsWith(QLatin1String(".scn"), Qt::CaseInsensitive)) continue;
      const auto source = scrambled.constFind(plain.section(QLatin1Char('.'), 0, 0).toCaseFolded());
      if (source == scrambled.constEnd()) continue;
      PlatformRemoveStaleTemporaries(
          path.constData(), QFile::encodeName(plain + QLatin1Char('.')).constData(), *source, ageSeconds);
    }
  }
}

void DescrambleFile(const QString& scrambledPath, const QString& plainPath) {
  QByteArray bytes;
  if (platform::ReadRegularFile(QFile::encodeName(scrambledPath).constData(), platform::kLimitScenario,
                                bytes) != 0)
    return;
  if (bytes.isEmpty()) return;  // nothing is written for an empty scrambled file
  const std::span<uint8_t> image(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size()));
  const uint8_t seed = image[0];
  const size_t keys = scramble::TransformImage(image);

  // The scrambled file's permission bits (read-only and the like); the file system's own, not
  // Qt's per-user view, which would grant the writing user's rights back.
  std::error_code ec;
  const auto source = std::filesystem::status(QFile::encodeName(scrambledPath).toStdString(), ec);
  const unsigned mode =
      ec ? scramble::NewFileMode() : unsigned(source.permissions() & std::filesystem::perms::mask);
  // Written under a temporary name and renamed, so a run cut short never leaves a partial plain
  // file that would win over the scrambled one from then on; and a link standing in the plain
  // file's place is replaced, not followed, so the bytes never land outside the folder.
  std::string why;
  if (!scramble::ReplaceFile(QFile::encodeName(plainPath).toStdString(),
                             std::span<const uint8_t>(image.data(), image.size()), mode, why)) {
    ScriptError();
  }

  // The program's generator is reseeded from byte 0 and advanced one draw per block, as the key
  // draws would leave it; RND and RNDSCN go on from there.
  forms::App::Randomize(seed);
  for (size_t i = 0; i < keys; ++i) forms::App::Rnd();
}
