/*
 * Finds content files through a listing of a directory that is filled on demand. Find turns away
 * names that are not bare, tries the cached listing, then reads the directory once more before
 * giving up. HoldsScenario looks through a fresh listing of its own, and ChooseContentDir picks a
 * directory by its answer.
 */
#include "engine/ContentDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace engine {

namespace {
bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }
}  // namespace

bool IsBareContentName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

bool HoldsScenario(const QString& dir, const QString& name) {
  ContentListing listing;
  if (!listing.Find(dir, name).isNull()) return true;
  // The stem ends at the first dot, as in PrepareScenarioFile: "a.b.scn" looks for "a.scz".
  const qsizetype dot = name.indexOf(u'.');
  return dot >= 0 && !listing.Find(dir, name.left(dot) + QStringLiteral(".scz")).isNull();
}

QString ChooseContentDir(const QString& programDir, const QString& firstScenario, bool& installed) {
  const QString own = programDir.endsWith(u'/') ? programDir : programDir + u'/';
  installed = false;
  if (HoldsScenario(own, firstScenario)) return own;
  const QString shared = QDir::cleanPath(own + QStringLiteral("../share/tiru_demo")) + u'/';
  if (QFileInfo(shared).isDir() && HoldsScenario(shared, firstScenario)) {
    installed = true;
    return shared;
  }
  return own;
}

void ContentListing::Read(const QString& dir) {
  dir_ = dir;
  valid_ = true;
  byFolded_.clear();
  const QStringList names =
      QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  // Appending in the listing's sorted order is what lets Lookup fall back on first().
  for (const QString& name : names) byFolded_[name.toCaseFolded()].append(name);
}

QString ContentListing::Lookup(const QString& name) const {
  const auto found = byFolded_.constFind(name.toCaseFolded());
  if (found == byFolded_.cend()) return QString();
  return found->contains(name) ? name : found->first();
}

QString ContentListing::Find(const QString& dir, const QString& name) {
  if (!IsBareContentName(name)) return QString();
  if (valid_ && dir_ == dir) {
    const QString onDisk = Lookup(name);
    // The listing may be older than the disk, so a hit whose file has gone falls through to the
    // new read.
    if (!onDisk.isNull() && IsFile(dir + onDisk)) return onDisk;
  }
  Read(dir);
  const QString onDisk = Lookup(name);
  return !onDisk.isNull() && IsFile(dir + onDisk) ? onDisk : QString();
}

}  // namespace engine
