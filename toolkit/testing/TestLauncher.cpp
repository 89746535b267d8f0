// tiru_test_launcher FOLDER COMMAND [ARG...]: runs COMMAND with HOME and the XDG folders below
// FOLDER (OwnFolders.h), made afresh: what an earlier run left there goes first. CTest starts every
// test that is not a test binary through it (tiru_add_test); what the test leaves stays there to be
// looked at until its next run.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "toolkit/testing/OwnFolders.h"

namespace fs = std::filesystem;

namespace {

// Marks a folder as the launcher's, the only kind it ever empties.
constexpr const char* kMarkFile = ".tiru-own-test-folders";

int Fail(const std::string& what, const std::error_code& ec) {
  std::fprintf(stderr, "tiru_test_launcher: %s: %s\n", what.c_str(), ec.message().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tiru_test_launcher FOLDER COMMAND [ARG...]\n");
    return 2;
  }
  std::error_code ec;
  const fs::path folder = fs::absolute(argv[1], ec);
  if (ec) return Fail(argv[1], ec);
  if (fs::exists(fs::symlink_status(folder, ec))) {
    // A folder it did not make, or anything else of that name, is never emptied.
    if (!fs::is_directory(fs::symlink_status(folder, ec)) ||
        (!fs::is_empty(folder, ec) && !fs::exists(folder / kMarkFile, ec))) {
      return Fail(folder.string(), std::make_error_code(std::errc::file_exists));
    }
    if (!tiru_testing::RemoveFolderTree(folder.string(), ec))
      return Fail("cannot empty " + folder.string(), ec);
  }
  fs::create_directories(folder, ec);
  if (ec) return Fail(folder.string(), ec);
  std::ofstream(folder / kMarkFile).put('\n');
  if (!tiru_testing::UseOwnFolders(folder.string())) {
    return Fail(folder.string(), std::error_code(errno, std::generic_category()));
  }
  ::execvp(argv[2], argv + 2);
  Fail(argv[2], std::error_code(errno, std::generic_category()));
  return 127;
}
