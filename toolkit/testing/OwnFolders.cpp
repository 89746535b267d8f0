// Plain C++ and POSIX: the platform layer's tests and the launcher carry it too, without Qt.
#include "toolkit/testing/OwnFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace tiru_testing {

namespace {

bool MakeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
  // Exactly MODE, whatever the umask or an earlier run left.
  return ::chmod(path.c_str(), mode) == 0;
}

void Reopen(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) Reopen(entry.path());
  }
}

}  // namespace

bool UseOwnFolders(const std::string& root) {
  if (root.empty() || root[0] != '/') {
    errno = EINVAL;
    return false;
  }
  if (!MakeFolder(root, 0700)) return false;
  struct Folder {
    const char* variable;
    const char* name;
    mode_t mode;
  };
  static constexpr Folder kFolders[] = {
      {"HOME", "home", 0755},
      {"XDG_CONFIG_HOME", "config", 0755},
      {"XDG_DATA_HOME", "data", 0755},
      {"XDG_CACHE_HOME", "cache", 0755},
      {"XDG_STATE_HOME", "state", 0755},
      {"XDG_RUNTIME_DIR", "runtime", 0700},
  };
  for (const Folder& f : kFolders) {
    const std::string path = root + '/' + f.name;
    if (!MakeFolder(path, f.mode) || ::setenv(f.variable, path.c_str(), 1) != 0) return false;
  }
  // A session's search paths may name folders of the person's (a flatpak export, a folder of
  // their own themes or configuration).
  if (::setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1) != 0) return false;
  if (::setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1) != 0) return false;
  // The user folders as xdg-user-dirs exports them into a session.
  for (const char* v : {"XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_TEMPLATES_DIR", "XDG_PUBLICSHARE_DIR",
                        "XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR"}) {
    ::unsetenv(v);
  }
  return true;
}

bool RemoveFolderTree(const std::string& root, std::error_code& ec) {
  ec.clear();
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(root, ec))) {
    std::filesystem::remove(root, ec);
    return !ec;
  }
  Reopen(root);
  std::filesystem::remove_all(root, ec);
  return !ec;
}

}  // namespace tiru_testing
