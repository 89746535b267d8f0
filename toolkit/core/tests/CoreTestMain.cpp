// The core tests' main: the tests run with HOME and every XDG folder in a fresh folder of their
// own, whatever the environment holds, so nothing of the user's is read or written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string base = (std::filesystem::temp_directory_path() / "tiru-core-tests-XXXXXX").string();
  if (::mkdtemp(base.data()) == nullptr) return 2;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"}) {
    const std::string dir = base + "/" + name;
    std::filesystem::create_directory(dir);
    ::setenv(name, dir.c_str(), 1);
  }
  ::unsetenv("XDG_CONFIG_DIRS");
  ::unsetenv("XDG_DATA_DIRS");
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return result;
}
