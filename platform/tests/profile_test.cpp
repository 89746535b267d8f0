// Profile files: lookup rules, single-line edits, atomic replacement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace {

namespace fs = std::filesystem;

// "健太" and "ゾ" in code page 932; the second byte of "ゾ" is ']'.
const std::string kKenta = "\x8C\x92\x91\xBE";
const std::string kZo = "\x83\x5D";

std::string Get(const std::string& file, const char* section, const char* key, const char* def,
                DWORD size = 260) {
  std::vector<char> out(size + 1, 'X');
  const DWORD n = PlatformProfileGetString(file.data(), file.size(), section, key, def, out.data(), size);
  EXPECT_EQ(out[n], '\0');
  return std::string(out.data(), n);
}

TEST(ProfileLookup, FindsValuesByTheRules) {
  const std::string file = "; settings\r\n[tiru]\r\nName=" + kKenta +
                           "\r\n  midi  =  TRUE  \r\nEmpty=\r\nQuoted=\"  two  \"\r\nodd line\r\n[" + kZo +
                           "]\r\nKey=zo\r\n[Other]\nName=other\n[tiru]\nLate=no\n";
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
  };
  const Case cases[] = {
      {"tiru", "Name", "d", kKenta},
      {"TIRU", "nAmE", "d", kKenta},            // names without regard to letter case
      {"tiru", "Midi", "d", "TRUE"},            // blanks around names and values dropped
      {"tiru", "Empty", "d", ""},               // an empty value is not the default
      {"tiru", "Quoted", "d", "  two  "},       // matching quotes go, what they hold stays
      {"tiru", "Missing", "dflt  \t", "dflt"},  // the default loses trailing blanks
      {"tiru", "Missing", nullptr, ""},
      {"nope", "Name", "d", "d"},
      {"Other", "name", "d", "other"},  // LF-only lines too
      {kZo.c_str(), "key", "d", "zo"},  // ']' inside a double-byte character is no bracket
      {"tiru", "Late", "d", "d"},       // only the first section of a name counts
      {"tiru", "odd line", "d", "d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(file, c.section, c.key, c.def), c.expected) << c.key;
}

TEST(ProfileLookup, CaseFoldingLeavesDoubleByteCharactersAlone) {
  // 0x83 0x41 and 0x83 0x61 are two different katakana, though 0x41 and 0x61 are 'A' and 'a'.
  const std::string file = "[s]\r\n\x83\x41=first\r\n";
  EXPECT_EQ(Get(file, "s", "\x83\x41", "none"), "first");
  EXPECT_EQ(Get(file, "s", "\x83\x61", "none"), "none");
}

TEST(ProfileLookup, ABufferOf260BytesHoldsAt259) {
  const std::string ascii(300, 'a');
  EXPECT_EQ(Get("[s]\r\nk=" + ascii + "\r\n", "s", "k", ""), std::string(259, 'a'));
  // A double-byte character that would be cut in half stays out whole.
  const std::string mixed = std::string(258, 'b') + kKenta;
  EXPECT_EQ(Get("[s]\r\nk=" + mixed + "\r\n", "s", "k", ""), std::string(258, 'b'));
  const std::string fits = std::string(257, 'c') + kKenta;  // the first character ends at byte 259
  EXPECT_EQ(Get("[s]\r\nk=" + fits + "\r\n", "s", "k", ""), fits.substr(0, 259));
  EXPECT_EQ(Get("[s]\r\nk=abc\r\n", "s", "k", "", 1), "");
}

TEST(ProfileLookup, ListsSectionsAndKeys) {
  const std::string file = "[one]\r\na=1\r\nb=2\r\n[two]\r\nc=3\r\n";
  EXPECT_EQ(Get(file, nullptr, nullptr, nullptr), std::string("one\0two\0", 8));
  EXPECT_EQ(Get(file, "ONE", nullptr, nullptr), std::string("a\0b\0", 4));
}

class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/profile_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    dir = root / "nested" / "tiru_demo";
    PlatformSetProfileDirectory(dir.c_str());
  }
  void TearDown() override {
    PlatformFailProfileWriteAfter(0);
    PlatformSetProfileDirectory(nullptr);
    fs::remove_all(root);
  }
  std::string Bytes() const {
    std::ifstream in(dir / "KESTREL.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& bytes) const {
    fs::create_directories(dir);
    std::ofstream(dir / "KESTREL.INI", std::ios::binary) << bytes;
  }
  static BOOL Write(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, "KESTREL.INI");
  }
  static std::string Read(const char* key, const char* def = "?") {
    char out[260];
    const DWORD n = GetPrivateProfileStringA("tiru", key, def, out, sizeof out, "KESTREL.INI");
    return std::string(out, n);
  }
  fs::path root, dir;
};

TEST_F(ProfileFile, ABareNameLivesInTheProfileDirectory) {
  char path[4096];
  ASSERT_GT(PlatformProfilePath("KESTREL.INI", path, sizeof path), 0u);
  EXPECT_EQ(std::string(path), (dir / "KESTREL.INI").string());
  EXPECT_EQ(Read("Name", "none"), "none") << "a missing file reads the defaults";
  // The first write makes the folders and the file.
  EXPECT_TRUE(Write("tiru", "Name", kKenta.c_str()));
  EXPECT_EQ(Bytes(), "[tiru]\r\nName=" + kKenta + "\r\n");
  EXPECT_EQ(Read("name"), kKenta);
}

TEST_F(ProfileFile, AWriteChangesOneLineAndKeepsEverythingElse) {
  const std::string before =
      "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name = old \r\nWave=True\r\n\r\n[Last]\r\nz";
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  const Case cases[] = {
      {"replace, keeping the stored key's spelling and place", "tiru", "Name", "new",
       "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name=new\r\nWave=True\r\n\r\n[Last]\r\nz"},
      {"add a key after the section's last line", "tiru", "Midi", "False",
       "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name = old \r\nWave=True\r\nMidi=False\r\n\r\n[Last]\r\nz"},
      {"add to a last section without a final line break", "last", "k", "v",
       "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name = old \r\nWave=True\r\n\r\n[Last]\r\nz\r\nk=v"},
      {"add a section", "New", "k", "v",
       "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name = old "
       "\r\nWave=True\r\n\r\n[Last]\r\nz\r\n[New]\r\nk=v\r\n"},
      {"delete a key", "tiru", "wave", nullptr,
       "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name = old \r\n\r\n[Last]\r\nz"},
      {"delete a section", "other", nullptr, nullptr,
       "; kept\n[TIRU]\r\n  name = old \r\nWave=True\r\n\r\n[Last]\r\nz"},
      {"a line break in a value ends it", "tiru", "Name", "a\r\nScreen=True",
       "; kept\n[Other]\nName=x\n\n[TIRU]\r\n  name=a\r\nWave=True\r\n\r\n[Last]\r\nz"},
  };
  for (const Case& c : cases) {
    Put(before);
    EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.what;
    EXPECT_EQ(Bytes(), c.after) << c.what;
  }
}

TEST_F(ProfileFile, ValuesRoundTripAsBytes) {
  // Every byte a CP932 text can hold, double-byte characters with '\' and ']' second bytes too.
  const std::string value = kKenta + "\x83\x5C" + kZo + "\xB6\xC5\xEA\xA2 mixed";
  Put("[tiru]\r\nName=x\r\n");
  ASSERT_TRUE(Write("tiru", "Name", value.c_str()));
  EXPECT_EQ(Read("Name"), value);
  EXPECT_EQ(Bytes(), "[tiru]\r\nName=" + value + "\r\n");
}

TEST_F(ProfileFile, AFailedWriteLeavesTheOldFileWhole) {
  const std::string before = "[tiru]\r\nName=" + kKenta + "\r\nMidi=True\r\n";
  Put(before);
  PlatformFailProfileWriteAfter(1);
  EXPECT_FALSE(Write("tiru", "Name", "someone else"));
  EXPECT_EQ(Bytes(), before);
  // Nothing half-written is left beside it either.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"KESTREL.INI"});
  // The next write goes through.
  EXPECT_TRUE(Write("tiru", "Midi", "False"));
  EXPECT_EQ(Read("Midi"), "False");
  EXPECT_EQ(Read("Name"), kKenta);
}

// What a write does to each kind of thing standing in the settings file's place: the file the
// user may write is replaced, a read-only one is left alone, a link is followed and its target
// replaced in the target's own folder, so the link stays a link.
TEST_F(ProfileFile, AWriteTreatsEachKindOfFileByItsRules) {
  const std::string old = "[tiru]\r\nName=old\r\n";
  const std::string changed = "[tiru]\r\nName=new\r\n";
  const fs::path ini = dir / "KESTREL.INI";
  const fs::path elsewhere = root / "shop";
  enum class Kind { Plain, ReadOnly, LinkToFile, RelativeLinkChain, LinkToReadOnly, DanglingLink, Folder };
  struct Case {
    const char* what;
    Kind kind;
    bool written;
    int error;                // errno of a refused write
    std::string target;       // the file the bytes end in, relative to root
    std::string targetAfter;  // its bytes afterwards
  };
  const Case cases[] = {
      {"a plain file is replaced", Kind::Plain, true, 0, "nested/tiru_demo/KESTREL.INI", changed},
      {"a file without write permission is left alone", Kind::ReadOnly, false, EACCES,
       "nested/tiru_demo/KESTREL.INI", old},
      {"a link's target is replaced", Kind::LinkToFile, true, 0, "shop/KESTREL.INI", changed},
      {"relative links are followed to the end", Kind::RelativeLinkChain, true, 0, "shop/real.ini", changed},
      {"a link to a read-only file leaves it alone", Kind::LinkToReadOnly, false, EACCES, "shop/KESTREL.INI",
       old},
      {"a dangling link makes its target", Kind::DanglingLink, true, 0, "shop/KESTREL.INI",
       "[tiru]\r\nName=new\r\n"},
      {"a folder in the file's place", Kind::Folder, false, EISDIR, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "nested");
    fs::remove_all(elsewhere);
    fs::create_directories(dir);
    fs::create_directories(elsewhere);
    const auto put = [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << old; };
    switch (c.kind) {
      case Kind::Plain:
        put(ini);
        break;
      case Kind::ReadOnly:
        put(ini);
        fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
      case Kind::LinkToFile:
        put(elsewhere / "KESTREL.INI");
        fs::create_symlink(elsewhere / "KESTREL.INI", ini);
        break;
      case Kind::RelativeLinkChain:
        put(elsewhere / "real.ini");
        fs::create_symlink("real.ini", elsewhere / "middle.ini");
        fs::create_symlink("../../shop/middle.ini", ini);
        break;
      case Kind::LinkToReadOnly:
        put(elsewhere / "KESTREL.INI");
        fs::permissions(elsewhere / "KESTREL.INI", fs::perms::owner_read);
        fs::create_symlink(elsewhere / "KESTREL.INI", ini);
        break;
      case Kind::DanglingLink:
        fs::create_symlink(elsewhere / "KESTREL.INI", ini);
        break;
      case Kind::Folder:
        fs::create_directories(ini);
        break;
    }
    const bool linked = fs::is_symlink(ini);
    errno = 0;
    const BOOL ok = Write("tiru", "Name", "new");
    const int error = errno;
    EXPECT_EQ(ok != FALSE, c.written);
    if (!c.written) {
      EXPECT_EQ(error, c.error) << std::strerror(error);
    }
    if (!c.target.empty()) {
      std::ifstream in(root / c.target, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.targetAfter);
    }
    EXPECT_EQ(fs::is_symlink(ini), linked) << "a link stays a link";
    if (c.kind == Kind::ReadOnly) {
      EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // No temporary is left behind in either folder.
    for (const fs::path& folder : {dir, elsewhere}) {
      for (const auto& e : fs::directory_iterator(folder)) {
        EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << e.path();
      }
    }
  }
}

TEST_F(ProfileFile, AFolderThatCannotBeMadeFailsTheWrite) {
  fs::create_directories(root);
  std::ofstream(root / "nested") << "a file where the folder should be";
  EXPECT_FALSE(Write("tiru", "Name", "x"));
  EXPECT_EQ(Read("Name", "none"), "none");
}

// What a run killed during a write leaves: the prefix and the six characters glibc's mkstemp puts
// there, each one of [A-Za-z0-9] in any mix. Once old enough they all go; nothing else does.
TEST_F(ProfileFile, StaleTemporariesAreEveryNameMkstempCanMake) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "node's file layer under WebAssembly cannot set a file's times";
#endif
  fs::create_directories(dir);
  const auto put = [](const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    const fs::file_time_type old = fs::last_write_time(p) - std::chrono::minutes(1);
    fs::last_write_time(p, old);
  };
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {"tiru0.sav.a1B2c3", true},  {"tiru0.sav.HVMNST", true},  // all capitals
      {"tiru0.sav.qwerty", true},  {"tiru0.sav.302718", true},  // all small letters, all digits
      {"tiru0.sav.Zebras", true},  {"tiru0.sav.zzzzzz", true},
      {"tiru0.sav.HVMNS", false},  {"tiru0.sav.HVMNSTU", false},  // five or seven
      {"tiru0.sav.HV-NST", false}, {"tiru0.sav.HVMN_T", false},
      {"tiru0.sav.HVMNS.", false}, {"tiru0.sav.HVMN\xC3\x84", false},  // Ä is no letter of ASCII
      {"tiru1.sav.HVMNST", false},                                     // another prefix
  };
  for (const Case& c : cases) put(dir / c.name, "slot");
  EXPECT_EQ(PlatformRemoveStaleTemporaries(dir.c_str(), "tiru0.sav.", 258, 10), 6);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;

  // A profile file's own temporaries by the same rule.
  put(dir / ".KESTREL.INI.qwerty", "[tiru]\r\n");
  put(dir / ".KESTREL.INI.KESTRL", "[tiru]\r\n");
  EXPECT_EQ(PlatformRemoveStaleProfileTemporaries("KESTREL.INI", 10), 2);
  EXPECT_FALSE(fs::exists(dir / ".KESTREL.INI.qwerty"));

  // And the names mkstemp itself made: about one in a hundred is of a single kind of character.
  std::vector<std::string> made;
  for (int i = 0; i < 1000; ++i) {
    std::string name = (dir / "tiru2.sav.XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    put(name, "");
    made.push_back(name);
  }
  EXPECT_EQ(PlatformRemoveStaleTemporaries(dir.c_str(), "tiru2.sav.", 258, 10), 1000);
  for (const std::string& name : made) EXPECT_FALSE(fs::exists(name)) << name;
}

}  // namespace
