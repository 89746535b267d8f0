// Content files: the program directory, picture extensions, the case-blind lookup that keeps every
// name inside the content directory (engine/ContentDirectory.h), the missing-file report, and
// scrambled scenario files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/ContentDirectory.h"
#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/Scramble.h"
#include "engine/TextLoad.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "toolkit/core/Files.h"
#include "toolkit/core/Sha1.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/PictureQt.h"

namespace engine {

core::String ContentDir() { return Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath; }

core::String FindContentFile(const core::String& name) {
  static ContentListing listing;
  return listing.Find(ContentDir(), name);
}

}  // namespace engine

using coreqt::ToQString;  // the toolkit's pictures, still on Qt text

core::String ProgramDir() {
  core::String dir = forms::App::Path();
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir;
}

core::String AddBmpExt(const core::String& name) { return name.contains(u'.') ? name : name + u".bmp"; }

bool FileExists(const core::String& name) { return !engine::FindContentFile(name).isEmpty(); }

core::String ResolvePath(const core::String& name) {
  const core::String onDisk = engine::FindContentFile(name);
  if (onDisk.isEmpty()) ReportMissingFile(name);
  return engine::ContentDir() + onDisk;
}

namespace {
[[noreturn]] void EndWithMissingFileReport(const core::String& name, const core::String& what,
                                           const core::String& where) {
  const core::String text = u"ファイル " + name + u" が見つかりません";
  forms::Trace(u"error", what);
  engine::ReportWhere(where);
  forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical);
  if (frmMainExists()) {
    frmMain().blnForceQuit = true;
    frmMain().Close(1);
  }
  forms::App::EndProcess(1);
}
}  // namespace

void ReportMissingFile(const core::String& name) {
  EndWithMissingFileReport(name, u"file " + name,
                           u"file \"" + name + u"\" is not in " + engine::ContentDir());
}

void ReportUnreadableFile(const core::String& name) {
  // The player has only the one report for a file it cannot use; the trace and standard error
  // tell the two cases apart.
  EndWithMissingFileReport(
      name, u"file " + name + u" exists but cannot be read",
      u"file \"" + name + u"\" in " + engine::ContentDir() + u" exists but cannot be read");
}

void LoadContentPicture(forms::PictureBox& box, const core::String& name) {
  const core::String path = ResolvePicture(name);
  if (!box.LoadPicture(ToQString(path))) ReportUnreadableFile(AddBmpExt(name));
}

QImage ReadContentPicture(const core::String& name) {
  const core::String path = ResolvePicture(name);
  QImage image = coreqt::ToQImage(forms::LoadBmp(ToQString(path)));
  if (image.isNull()) ReportUnreadableFile(AddBmpExt(name));
  return image;
}

namespace {

bool g_contentInstalled = false;

// The user's home folder: $HOME (cleaned), or the root when it is empty.
core::String HomeDir() {
  const char* home = std::getenv("HOME");
  const core::String dir = core::CleanPath(core::DecodeName(home != nullptr ? home : ""));
  return dir.isEmpty() ? core::String(u"/") : dir;
}

// Where descrambled scenarios go when the content directory must not be written: one folder of
// the user's cache per content directory.
core::String ScenarioCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const core::String base = xdg != nullptr && xdg[0] == '/' ? core::DecodeName(xdg) : HomeDir() + u"/.cache";
  const std::string dir = engine::ContentDir().toUtf8();
  const std::string key = core::Sha1::Hex(core::Sha1::Of(dir));
  return base + u"/tiru_demo/scenarios/" + core::String::fromLatin1(std::string_view(key).substr(0, 16)) +
         u'/';
}

bool ContentTakesFiles() {
  if (g_contentInstalled) return false;
  const core::String dir = engine::ContentDir();
  return core::IsDir(dir) && ::access(core::EncodeName(dir).c_str(), W_OK) == 0;
}

// A file's time of last change in whole milliseconds (the precision the cache compares at), or
// nothing when it cannot be read.
std::optional<int64_t> ModifiedMs(const core::String& path) {
  struct stat st {};
  if (::stat(core::EncodeName(path).c_str(), &st) != 0) return std::nullopt;
  return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace

bool ContentIsInstalled() { return g_contentInstalled; }
void SetContentIsInstalled(bool installed) { g_contentInstalled = installed; }

core::String PrepareScenarioFile(const core::String& name) {
  // A plain file always wins over a scrambled one.
  if (!FileExists(name)) {
    const core::String::size_type dot = name.indexOf(u'.');
    if (dot < 0) {
      // No scrambled name can be formed. Inside a command that is a script error; for the first
      // scenario (start-up, command line) the plain name is reported missing.
      if (engine::InsideCommand()) ScriptError();
      ReportMissingFile(name);
    }
    const core::String scrambled = engine::FindContentFile(name.left(dot) + u".scz");
    if (!scrambled.isEmpty() && engine::IsBareContentName(name)) {
      const core::String content = engine::ContentDir();
      if (ContentTakesFiles()) {
        DescrambleFile(content + scrambled, content + name);
      } else {
        // Descrambled once into the cache, like a plain file beside it would be; again when the
        // scrambled file is newer.
        const core::String dir = ScenarioCacheDir();
        const core::String cached = dir + name;
        const core::String source = content + scrambled;
        const std::optional<int64_t> plainTime = core::IsFile(cached) ? ModifiedMs(cached) : std::nullopt;
        const std::optional<int64_t> sourceTime = ModifiedMs(source);
        if (!plainTime || (sourceTime && *plainTime < *sourceTime)) {
          std::error_code ec;
          std::filesystem::create_directories(core::EncodeName(dir), ec);
          DescrambleFile(source, cached);
        }
        if (core::IsFile(cached)) return cached;
      }
    }
  }
  return ResolvePath(name);
}

void RemoveStaleScenarioTemporaries(int ageSeconds) {
  // "NAME.SCN.XXXXXX" for a NAME.scz of the content directory, in any letter case, and no larger
  // than that file: beside it (nothing is descrambled into installed content) and in the cache.
  const core::String content = engine::ContentDir();
  std::vector<core::String> dirs;
  if (!ContentIsInstalled()) dirs.push_back(content);
  dirs.push_back(ScenarioCacheDir());
  std::unordered_map<core::String, int64_t> scrambled;  // folded stem -> size
  for (const core::String& name : core::ListNonDirectories(content)) {
    if (!name.endsWith(u".scz", core::Case::Insensitive)) continue;
    struct stat st {};
    const std::string path = core::EncodeName(content + name);
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    scrambled[name.chopped(4).toCaseFolded()] = int64_t(st.st_size);
  }
  if (scrambled.empty()) return;
  for (const core::String& dir : dirs) {
    const std::string path = core::EncodeName(dir);
    for (const core::String& name : core::ListNonDirectories(dir)) {
      if (name.size() < 12 || name.at(name.size() - 7) != u'.') continue;
      const core::String plain = name.chopped(7);
      if (!plain.endsWith(u".scn", core::Case::Insensitive)) continue;
      const auto source = scrambled.find(plain.left(plain.indexOf(u'.')).toCaseFolded());
      if (source == scrambled.end()) continue;
      PlatformRemoveStaleTemporaries(path.c_str(), core::EncodeName(plain + u'.').c_str(), source->second,
                                     ageSeconds);
    }
  }
}

void DescrambleFile(const core::String& scrambledPath, const core::String& plainPath) {
  std::string bytes;
  if (platform::ReadRegularFile(core::EncodeName(scrambledPath).c_str(), platform::kLimitScenario, bytes) !=
      0)
    return;
  if (bytes.empty()) return;  // nothing is written for an empty scrambled file
  const std::span<uint8_t> image(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  const uint8_t seed = image[0];
  const size_t keys = scramble::TransformImage(image);

  // The scrambled file's permission bits (read-only and the like); the file system's own, not a
  // per-user view, which would grant the writing user's rights back.
  std::error_code ec;
  const auto source = std::filesystem::status(core::EncodeName(scrambledPath), ec);
  const unsigned mode =
      ec ? scramble::NewFileMode() : unsigned(source.permissions() & std::filesystem::perms::mask);
  // Written under a temporary name and renamed, so a run cut short never leaves a partial plain
  // file that would win over the scrambled one from then on; and a link standing in the plain
  // file's place is replaced, not followed, so the bytes never land outside the folder.
  std::string why;
  if (!scramble::ReplaceFile(core::EncodeName(plainPath),
                             std::span<const uint8_t>(image.data(), image.size()), mode, why)) {
    ScriptError();
  }

  // The program's generator is reseeded from byte 0 and advanced one draw per block, as the key
  // draws would leave it; RND and RNDSCN go on from there.
  forms::App::Randomize(seed);
  for (size_t i = 0; i < keys; ++i) forms::App::Rnd();
}
