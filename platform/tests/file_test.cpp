// The one reader of files the program reads: regular files up to their limit come back whole;
// anything else is refused at once with its reason, without waiting on it and without changing it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/file.h"
#include "platform/profile.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tiru_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// What stands at a path, without following a link.
std::string KindOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISREG(st.st_mode)) return "file of " + std::to_string(st.st_size) + " bytes";
  return "other";
}

constexpr uint64_t kLimit = 64;

TEST_F(FileTest, RegularFilesUpToTheLimitAreReadAndAllElseIsRefusedAsItIs) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node's file layer under WebAssembly has no FIFOs and reads by rules of its own";
#endif
  const std::string ini = "[tiru]\r\nName=a\r\n";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    int error;          // of ReadRegularFile
    std::string bytes;  // read
    std::string after;  // what stands there afterwards
  };
  const Case cases[] = {
      {"a file", [&](const fs::path& p) { Write(p, ini); }, 0, ini, "file of 16 bytes"},
      {"an empty file", [](const fs::path& p) { Write(p, ""); }, 0, "", "file of 0 bytes"},
      {"a file of exactly the limit", [](const fs::path& p) { Write(p, std::string(kLimit, 'x')); }, 0,
       std::string(kLimit, 'x'), "file of 64 bytes"},
      {"one byte more", [](const fs::path& p) { Write(p, std::string(kLimit + 1, 'x')); }, EFBIG, "",
       "file of 65 bytes"},
      {"nothing", [](const fs::path&) {}, ENOENT, "", "none"},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("absent", p); }, ENOENT, "",
       "link to absent"},
      {"a link to a file",
       [&](const fs::path& p) {
         Write(p.parent_path() / "target", ini);
         fs::create_symlink("target", p);
       },
       0, ini, "link to target"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, EISDIR, "", "folder"},
      // With no writer, an ordinary open of a pipe never returns.
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, EINVAL, "", "pipe"},
      // Would read without end.
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, EINVAL, "",
       "link to /dev/zero"},
      {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, EINVAL, "",
       "link to /dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir_ / "x.ini";
    c.make(p);
    std::string bytes = "left over";
    EXPECT_EQ(platform::ReadRegularFile(p.c_str(), kLimit, bytes), c.error) << std::strerror(c.error);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(KindOf(p), c.after);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// The profile routines read through it with the settings limit: a settings file that is anything
// but a plain file of a sane size reads as absent (the defaults) and is never written over.
TEST_F(FileTest, AProfileThatCannotBeReadGivesTheDefaultAndIsNotReplaced) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node's file layer under WebAssembly has no FIFOs and reads by rules of its own";
#endif
  PlatformSetProfileDirectory(dir_.c_str());
  const std::string big = "[tiru]\r\nName=big\r\n" + std::string(platform::kLimitSettings, ';');
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string value;  // of Name, default "-"
    BOOL written;
    std::string after;  // what stands there afterwards, when it was not written
  };
  const Case cases[] = {
      {"a settings file of 1 MiB",
       [](const fs::path& p) {
         Write(p, "[tiru]\r\nName=full\r\n" + std::string(platform::kLimitSettings - 19, ';'));
       },
       "full", TRUE, ""},
      {"more than 1 MiB", [&](const fs::path& p) { Write(p, big); }, "-", FALSE,
       "file of " + std::to_string(big.size()) + " bytes"},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "-", FALSE, "pipe"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "-", FALSE,
       "link to /dev/zero"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "-", FALSE, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir_ / "KESTREL.INI";
    c.make(p);
    char out[64] = {};
    GetPrivateProfileStringA("tiru", "Name", "-", out, sizeof out, "KESTREL.INI");
    EXPECT_EQ(std::string(out), c.value);
    EXPECT_EQ(WritePrivateProfileStringA("tiru", "Midi", "False", "KESTREL.INI"), c.written);
    if (!c.written) {
      EXPECT_EQ(KindOf(p), c.after);
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary was left beside it";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  PlatformSetProfileDirectory(nullptr);
}

}  // namespace
