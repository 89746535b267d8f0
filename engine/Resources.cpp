// Content files: the program directory, picture extensions, the case-blind lookup that keeps every
// name inside the content directory, the missing-file report, and scrambled scenario files.
//
// Names are bare file names. On disk they are matched without regard to case through a listing
// of the directory, keyed by case-folded Unicode names (script names are decoded from CP932 with
// their line, names on disk from the file system's UTF-8). The listing is cached and read again
// when a name is not found in it or its file has gone, so files the program writes itself (plain
// scenario files, bookmarks) are found at once. When two names on disk differ only in case, the
// one written exactly as asked wins, else the first in code-point order.
//
// A name holding "/" or "\" (absolute paths included), the names "." and "..", and the empty name
// can only mean something outside the directory or the directory itself: they are missing files.
// Dots elsewhere ("a..b.bmp") are ordinary characters of a bare name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/EngineInternal.h"
#include "engine/Scramble.h"
#include "engine/TextLoad.h"
#include "frmMain.h"

namespace {

struct Listing {
  QString dir;
  bool valid = false;
  QHash<QString, QStringList> byFolded;  // folded name -> names on disk, sorted
};

Listing& Cache() {
  static Listing listing;
  return listing;
}

void ReadListing(Listing& listing, const QString& dir) {
  listing.dir = dir;
  listing.valid = true;
  listing.byFolded.clear();
  const QStringList names =
      QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) listing.byFolded[name.toCaseFolded()].append(name);
}

QString Lookup(const Listing& listing, const QString& name) {
  const auto found = listing.byFolded.constFind(name.toCaseFolded());
  if (found == listing.byFolded.cend()) return QString();
  return found->contains(name) ? name : found->first();
}

bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }

}  // namespace

namespace engine {

QString ContentDir() { return G().strAppPath.isEmpty() ? ProgramDir() : G().strAppPath; }

bool IsBareContentName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

QString FindContentFile(const QString& name) {
  if (!IsBareContentName(name)) return QString();
  const QString dir = ContentDir();
  Listing& listing = Cache();
  if (listing.valid && listing.dir == dir) {
    const QString onDisk = Lookup(listing, name);
    if (!onDisk.isNull() && IsFile(dir + onDisk)) return onDisk;
  }
  ReadListing(listing, dir);
  const QString onDisk = Lookup(listing, name);
  return !onDisk.isNull() && IsFile(dir + onDisk) ? onDisk : QString();
}

}  // namespace engine

QString ProgramDir() {
  const QString dir = forms::App::Path();
  return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString AddBmpExt(const QString& name) { return name.contains(u'.') ? name : name + QStringLiteral(".bmp"); }

bool FileExists(const QString& name) { return !engine::FindContentFile(name).isNull(); }

QString ResolvePath(const QString& name) {
  const QString onDisk = engine::FindContentFile(name);
  if (onDisk.isNull()) ReportMissingFile(name);
  return engine::ContentDir() + onDisk;
}

void ReportMissingFile(const QString& name) {
  forms::Trace(QStringLiteral("error"), "file " + name);
  forms::MsgBox(QStringLiteral("ファイル ") + name + QStringLiteral(" が見つかりません"),
                forms::vbOKOnly | forms::vbCritical);
  G().blnForceQuit = true;
  if (frmMainExists()) frmMain().Close(1);
  forms::App::EndProcess(1);
}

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
    const QString scrambled = engine::FindContentFile(name.left(dot) + QStringLiteral(".scz"));
    if (!scrambled.isNull() && engine::IsBareContentName(name))
      DescrambleFile(engine::ContentDir() + scrambled, engine::ContentDir() + name);
  }
  return ResolvePath(name);
}

void DescrambleFile(const QString& scrambledPath, const QString& plainPath) {
  QFile in(scrambledPath);
  if (!in.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = in.readAll();
  if (bytes.isEmpty()) return;  // nothing is written for an empty scrambled file
  const std::span<uint8_t> image(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size()));
  const uint8_t seed = image[0];
  const size_t keys = scramble::TransformImage(image);

  // Written under a temporary name and renamed, so a run cut short never leaves a partial plain
  // file that would win over the scrambled one from then on.
  QSaveFile out(plainPath);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) ScriptError();
  // The scrambled file's permission bits (read-only and the like); the file system's own, not
  // Qt's per-user view, which would grant the writing user's rights back.
  std::error_code ec;
  const auto source = std::filesystem::status(QFile::encodeName(scrambledPath).toStdString(), ec);
  if (!ec) {
    std::filesystem::permissions(QFile::encodeName(plainPath).toStdString(),
                                 source.permissions() & std::filesystem::perms::mask, ec);
  }

  // The program's generator is reseeded from byte 0 and advanced one draw per block, as the key
  // draws would leave it; RND and RNDSCN go on from there.
  forms::App::Randomize(seed);
  for (size_t i = 0; i < keys; ++i) forms::App::Rnd();
}
