// File names and the case-blind lookup, on a folder of the test's own.
#include "toolkit/core/Files.h"

#include <gtest/gtest.h>

#include "toolkit/core/tests/PrintString.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using core::CaseBlindDirectory;
using core::String;

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder under two names: root_ for making files through the standard
// library, dir_ for the calls under test. dir_ ends in a slash because the tests append file names
// straight to it.
class CaseBlindLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = (fs::temp_directory_path() / "tiru-core-files-XXXXXX").string();
    // mkdtemp writes the real name over the X's in base, so root_ and dir_ can be set only after
    // it.
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    root_ = base;
    dir_ = core::DecodeName(base) + u"/";
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed clean-up there instead of throwing a
    // filesystem error out of the fixture.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The stream is a temporary, closed at the end of the statement, so the file is complete when
  // this returns. The name is taken as UTF-8.
  void Touch(const char* name) { std::ofstream(root_ / fs::u8path(name)) << "x"; }

  fs::path root_;
  String dir_;
};

// Needs a file system that tells case apart, since Map.bmp and map.BMP must exist side by side.
// For MAP.BMP neither is exact, and "M" (0x4D) sorts before "m" (0x6D).
TEST_F(CaseBlindLookup, FindsNamesInAnyCaseTheExactOneFirst) {
  Touch("OPEN.SCN");
  Touch("Map.bmp");
  Touch("map.BMP");
  Touch("\xEF\xBC\xA1.bmp");  // full-width A
  CaseBlindDirectory listing;
  EXPECT_EQ(listing.Find(dir_, u"open.scn"), u"OPEN.SCN");
  EXPECT_EQ(listing.Find(dir_, u"map.BMP"), u"map.BMP");  // written exactly as asked
  EXPECT_EQ(listing.Find(dir_, u"Map.bmp"), u"Map.bmp");
  EXPECT_EQ(listing.Find(dir_, u"MAP.BMP"), u"Map.bmp");  // else the first in UTF-16 order
  EXPECT_EQ(listing.Find(dir_, u"ａ.BMP"), u"Ａ.bmp");    // folded as Unicode, after decoding
  EXPECT_EQ(listing.Find(dir_, u"missing.bmp"), u"");
}

TEST_F(CaseBlindLookup, SeesFilesWrittenOrRemovedMeanwhile) {
  Touch("a.txt");
  CaseBlindDirectory listing;
  EXPECT_EQ(listing.Find(dir_, u"A.TXT"), u"a.txt");
  Touch("tiru0.sav");
  EXPECT_EQ(listing.Find(dir_, u"TIRU0.SAV"), u"tiru0.sav");  // not in the cached listing
  fs::remove(root_ / "a.txt");
  EXPECT_EQ(listing.Find(dir_, u"a.txt"), u"");
}

// Find follows links: one to a real file counts as a file, a dangling one does not.
// ListNonDirectories leaves out just the folder here, so the dangling link and the pipe stay in
// its result.
TEST_F(CaseBlindLookup, FindsOnlyFiles) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node's file layer under WebAssembly makes a FIFO a plain file";
#endif
  fs::create_directory(root_ / "sub.bmp");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling.bmp");
  Touch("real.bmp");
  fs::create_symlink(root_ / "real.bmp", root_ / "link.bmp");
  ASSERT_EQ(::mkfifo((root_ / "pipe.bmp").c_str(), 0600), 0);
  CaseBlindDirectory listing;
  EXPECT_EQ(listing.Find(dir_, u"SUB.BMP"), u"");
  EXPECT_EQ(listing.Find(dir_, u"dangling.bmp"), u"");
  EXPECT_EQ(listing.Find(dir_, u"pipe.bmp"), u"");
  EXPECT_EQ(listing.Find(dir_, u"LINK.bmp"), u"link.bmp");
  const std::vector<String> names = core::ListNonDirectories(dir_);
  // Vectors compare element by element, so this also fixes the order of the names.
  EXPECT_EQ(names, (std::vector<String>{u"dangling.bmp", u"link.bmp", u"pipe.bmp", u"real.bmp"}));
  EXPECT_TRUE(core::IsDir(dir_ + u"sub.bmp"));
  EXPECT_FALSE(core::IsFile(dir_ + u"sub.bmp"));
  EXPECT_TRUE(core::IsFile(dir_ + u"link.bmp"));
}

// None of these paths is created, so the cleaning works on the text alone. A ".." cancels the name
// before it; with none to cancel it stays, as in "./../share/x", even after the root. "a/.." comes
// to ".", but an empty path stays empty.
TEST(Paths, CleanAndName) {
  struct Row {
    const char16_t *path, *clean;
  };
  for (const Row& r : std::vector<Row>{{u"/usr/bin/../share/tiru_demo", u"/usr/share/tiru_demo"},
                                       {u"bin/../share/x", u"share/x"},
                                       {u"./../share/x", u"../share/x"},
                                       {u"/../share", u"/../share"},
                                       {u"a//b/./c/", u"a/b/c"},
                                       {u"a/..", u"."},
                                       {u"/", u"/"},
                                       {u"", u""}}) {
    EXPECT_EQ(core::CleanPath(r.path), r.clean) << String(r.path).toUtf8();
  }
  EXPECT_EQ(core::FileName(u"/a/b/OPEN.SCN"), u"OPEN.SCN");
  EXPECT_EQ(core::FileName(u"OPEN.SCN"), u"OPEN.SCN");
  // The name is what follows the last slash, so a path ending in one has an empty name.
  EXPECT_EQ(core::FileName(u"/a/"), u"");
}

}  // namespace
