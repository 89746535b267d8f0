// Linked into every test binary (tiru_add_test_binary): before anything else of the process runs,
// a fresh temporary folder becomes its HOME and XDG folders (OwnFolders.h); it goes at exit.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/testing/OwnFolders.h"

namespace {

// Plain storage: no destructor of its own may run before the removal at exit.
char g_root[PATH_MAX];
pid_t g_owner = 0;

// The folder of the test binary that started this process, if one did.
constexpr const char* kInheritedVariable = "TIRU_OWN_TEST_FOLDERS";

void RemoveOwnFolders() {
  // Only the process that made them: a child that forked and ended with exit() leaves them.
  if (g_root[0] == '\0' || ::getpid() != g_owner) return;
  std::error_code ec;
  tiru_testing::RemoveFolderTree(g_root, ec);
}

// Before the C++ objects of every translation unit, so none of them sees the caller's folders.
__attribute__((constructor(101))) void EnterOwnFolders() {
  // A test binary started by a test binary with the folders unchanged (a death test's child, which
  // may end by _exit and never remove folders of its own) is part of the same test: it keeps them.
  if (const char* inherited = std::getenv(kInheritedVariable)) {
    const std::string root = inherited;
    const auto names = [&](const char* variable, const char* folder) {
      const char* value = std::getenv(variable);
      return value != nullptr && root + folder == value;
    };
    if (root.find(std::string("/") + tiru_testing::kOwnFoldersMark + '.') != std::string::npos &&
        names("HOME", "/home") && names("XDG_CONFIG_HOME", "/config") && names("XDG_DATA_HOME", "/data")) {
      return;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string name = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  name += std::string("/") + tiru_testing::kOwnFoldersMark + ".XXXXXX";
  if (name.size() >= sizeof g_root || ::mkdtemp(name.data()) == nullptr ||
      !tiru_testing::UseOwnFolders(name)) {
    // A test that cannot be kept away from the person's folders does not run.
    std::fprintf(stderr, "no folders of the test's own at %s: %s\n", name.c_str(), std::strerror(errno));
    std::_Exit(1);
  }
  ::setenv(kInheritedVariable, name.c_str(), 1);
  std::memcpy(g_root, name.c_str(), name.size() + 1);
  g_owner = ::getpid();
  std::atexit(RemoveOwnFolders);
}

}  // namespace
