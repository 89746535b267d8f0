// Folders of a test's own. A test reads and writes nothing of the person who runs it (settings,
// saves, caches, pictures), and tests running side by side never share a settings folder, nor the
// instance lock in it, whatever HOME and the XDG variables of the caller name:
//   - every test binary made by tiru_add_test_binary carries OwnFoldersEntry.cpp, which does this
//     for a fresh temporary folder before anything else of the process runs and removes the
//     folder at exit, so a test binary started by hand is kept away from them as well;
//   - tests that are scripts run through tiru_test_launcher FOLDER COMMAND... (tiru_add_test).
// Children started by a test inherit the folders.
#pragma once

#include <string>
#include <system_error>

namespace tiru_testing {

// In the names of the temporary folders of test binaries (and so in every test binary).
inline constexpr const char* kOwnFoldersMark = "tiru-own-test-folders";

// Makes ROOT's subfolders and points the variables there:
//   HOME=ROOT/home, XDG_CONFIG_HOME=ROOT/config, XDG_DATA_HOME=ROOT/data, XDG_CACHE_HOME=ROOT/cache,
//   XDG_STATE_HOME=ROOT/state, XDG_RUNTIME_DIR=ROOT/runtime (mode 0700, as the convention asks);
// the search paths XDG_CONFIG_DIRS and XDG_DATA_DIRS name the system's folders only (their
// defaults); the user folders' variables (XDG_PICTURES_DIR and its siblings) are removed, so the
// pictures folder is that of ROOT/config/user-dirs.dirs, which does not exist: ROOT/home/Pictures.
// ROOT is an absolute path. False, with errno, when a folder could not be made.
bool UseOwnFolders(const std::string& root);

// Removes ROOT and everything below it, folders whose rights a test took away to see a write fail
// included. False, with the reason in `ec`, when something stays.
bool RemoveFolderTree(const std::string& root, std::error_code& ec);

}  // namespace tiru_testing
