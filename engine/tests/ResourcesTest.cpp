// Content files: names, the case-blind lookup inside the content directory, the missing-file
// report, and scrambled scenario files (player and tool).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>
#include <random>

#include "EngineTest.h"
#include "engine/Scramble.h"
#include "engine/TextLoad.h"

namespace engine_test {
namespace {

using Lines = std::vector<QString>;

// Fixture for the content-file tests. The tests put files into Dir() with WriteFile, call the
// lookup or the descrambler, then compare the path, the bytes read back with Read, or the traced
// errors and boxes. Tests that expect the program to end wrap the call in EndCodeOf, so the end
// becomes a value that can be checked.
class ResourcesTest : public EngineTest {
 protected:
  QByteArray Read(const core::String& path) { return Read(ToQString(path)); }
  // EXPECT is used because ASSERT macros return without a value and so need a void function. If
  // the open fails, the test is marked failed and goes on with the empty bytes that readAll then
  // gives.
  QByteArray Read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
  }
};

// A dot anywhere in the name counts, even first or last: "x." and ".bg" stay as they are, while
// the empty name becomes ".bmp".
TEST(AddBmpExt, AddsTheExtensionOnlyWhenThereIsNoDot) {
  const std::vector<std::pair<core::String, core::String>> cases{
      {"title", "title.bmp"}, {"a.b", "a.b"}, {"x.", "x."}, {".bg", ".bg"}, {"", ".bmp"}, {"a.b.c", "a.b.c"}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(AddBmpExt(name), expected) << name.toUtf8();
}

TEST_F(ResourcesTest, ProgramDirEndsInOneSeparator) {
  // The root is already a separator by itself, so nothing may be added; "//" would be wrong here
  // just as for a path that is given with its final separator.
  forms::App::SetPath(u"/");
  EXPECT_EQ(ProgramDir(), u"/");
  forms::App::SetPath(u"/opt/tiru/");
  EXPECT_EQ(ProgramDir(), u"/opt/tiru/");
  forms::App::SetPath(u"/opt/tiru");
  EXPECT_EQ(ProgramDir(), u"/opt/tiru/");
}

TEST_F(ResourcesTest, NamesMatchWithoutRegardToCase) {
  WriteFile(QStringLiteral("Title.BMP"), "x");
  WriteFile(QStringLiteral("背景Ａ.bmp"), "x");
  EXPECT_TRUE(FileExists(u"title.bmp"));
  // ResolvePicture first makes "TITLE.bmp" from the name without a dot, and the lookup then finds
  // "Title.BMP". The result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(ToQString(ResolvePicture(u"TITLE")), Dir() + QStringLiteral("Title.BMP"));
  // The full-width letter differs in case too, so the folding has to reach beyond ASCII.
  EXPECT_EQ(ToQString(ResolvePath(u"背景ａ.BMP")), Dir() + QStringLiteral("背景Ａ.bmp"));
  // FileExists adds no extension, so the bare stem finds nothing.
  EXPECT_FALSE(FileExists(u"title"));
}

// Needs a file system that tells case apart; otherwise the two writes would land in one file. Both
// spellings are asked for, so taking just the first match of a case-blind listing would fail one
// of the checks.
TEST_F(ResourcesTest, TheExactSpellingWinsOverACaseVariant) {
  WriteFile(QStringLiteral("a.bmp"), "x");
  WriteFile(QStringLiteral("A.bmp"), "x");
  EXPECT_EQ(ToQString(ResolvePath(u"A.bmp")), Dir() + QStringLiteral("A.bmp"));
  EXPECT_EQ(ToQString(ResolvePath(u"a.bmp")), Dir() + QStringLiteral("a.bmp"));
}

TEST_F(ResourcesTest, FilesThatAppearOrGoAreSeen) {
  // Asking before the file exists matters: a listing of the folder remembered from this call would
  // make the next check fail. The removal below tests the same in the other direction.
  EXPECT_FALSE(FileExists(u"late.bmp"));
  WriteFile(QStringLiteral("late.bmp"), "x");
  EXPECT_TRUE(FileExists(u"late.bmp"));
  ASSERT_TRUE(QFile::remove(Dir() + QStringLiteral("late.bmp")));
  EXPECT_FALSE(FileExists(u"late.bmp"));
}

TEST_F(ResourcesTest, DirectoriesAndEmptyNamesAreNotFiles) {
  // The folder bears a picture's name, so a lookup that compares names without looking at the kind
  // of entry would accept it.
  ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("pics.bmp")));
  EXPECT_FALSE(FileExists(u"pics.bmp"));
  EXPECT_FALSE(FileExists(core::String()));
}

TEST_F(ResourcesTest, NamesThatLeaveTheContentDirectoryAreMissing) {
  // Real files outside and below the content directory that each name would reach.
  ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("sub")));
  WriteFile(QStringLiteral("sub/in.bmp"), "x");
  QFile outside(Root() + QStringLiteral("out.bmp"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.close();
  for (const QString& name :
       {QStringLiteral("../out.bmp"), QStringLiteral("sub/in.bmp"), QStringLiteral("..\\out.bmp"),
        Root() + QStringLiteral("out.bmp"), QStringLiteral(".."), QStringLiteral(".")}) {
    EXPECT_FALSE(FileExists(ToCore(name))) << name.toStdString();
    ::testing::TraceLines().clear();
    // EndCodeOf gives an optional, so EXPECT_TRUE asks whether the program ended at all, not which
    // code it ended with.
    EXPECT_TRUE(tiru_testing::EndCodeOf([&] { ResolvePath(ToCore(name)); })) << name.toStdString();
    // The trace writes a backslash doubled.
    EXPECT_EQ(Boxes(), Lines{MissingFileBox(QString(name).replace(u'\\', QStringLiteral("\\\\")))});
  }
  // Two dots inside a name are no step to the parent folder. A check that refused each name
  // containing ".." would lose this file.
  WriteFile(QStringLiteral("a..b.bmp"), "x");
  EXPECT_TRUE(FileExists(u"a..b.bmp"));
}

TEST_F(ResourcesTest, AMissingFileIsReportedWithTheNameAsGivenAndEndsTheProgram) {
  // The extension is added before the lookup, so the report names "nothere.bmp" though the caller
  // asked for "nothere". The folder is left out of the message.
  EXPECT_TRUE(tiru_testing::EndCodeOf([] { ResolvePicture(u"nothere"); }));
  EXPECT_EQ(Errors(), Lines{QStringLiteral("file nothere.bmp")});
  EXPECT_EQ(Boxes(), Lines{QStringLiteral("error ファイル nothere.bmp が見つかりません -> OK")});
  EXPECT_TRUE(frmMain().blnForceQuit);
}

// ---- scrambled scenario files ----

// The format as documented beside the scrambler, written out again here: keys from mt19937
// seeded with byte 0 (top eight bits of each output), position byte (i*181 + 37 + (i>>8)*89) & 255.
QByteArray Scrambled(const QByteArray& plain) {
  QByteArray out = plain;
  // The seed is byte 0, so the input must not be empty. That byte stays unscrambled, as the reader
  // needs it to draw the same keys.
  std::mt19937 keys(static_cast<uint8_t>(plain[0]));
  for (qsizetype start = 1; start < out.size(); start += 1024) {
    const uint32_t key = keys() >> 24;
    // i starts again at 0 in each block, so the position bytes repeat from block to block and only
    // the key changes. They begin 37, 218, 143; at i = 256 the product is 0 modulo 256 and the
    // byte is 37 + 89 = 126. The second condition ends a short last block.
    for (qsizetype i = 0; i < 1024 && start + i < out.size(); ++i)
      out[start + i] = static_cast<char>(static_cast<uint8_t>(out[start + i]) ^ key ^
                                         ((i * 181 + 37 + (i >> 8) * 89) & 255));
  }
  return out;
}

// The same size and seed give the same bytes on each run, since the standard fixes the output of
// mt19937. The bytes are not meant to be valid text, which shows that descrambling works on bytes
// and not on lines.
QByteArray Sample(qsizetype size, uint32_t seed) {
  std::mt19937 gen(seed);
  QByteArray bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
  return bytes;
}

class Sizes : public ResourcesTest, public ::testing::WithParamInterface<int> {};

TEST_P(Sizes, DescramblingWritesThePlainFileAndLeavesTheGeneratorAfterItsDraws) {
  const QByteArray plain = Sample(GetParam(), 7);
  WriteFile(QStringLiteral("S.scz"), Scrambled(plain));
  namespace fs = std::filesystem;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
  // The scrambled file is made read-only so that the check below can tell that the plain file
  // takes over its permissions rather than getting the default ones.
  fs::permissions((Dir() + QStringLiteral("S.scz")).toStdString(), readOnly);
  const QString path = ToQString(PrepareScenarioFile(u"S.SCN"));
  EXPECT_EQ(path, Dir() + QStringLiteral("S.SCN"));
  EXPECT_EQ(Read(path), plain);
  EXPECT_EQ(fs::status(path.toStdString()).permissions(), readOnly);
  // One key per block of 1024 bytes after byte 0; the program's generator goes on after them.
  const int blocks = (GetParam() - 1 + 1023) / 1024;
  std::mt19937 expected(static_cast<uint8_t>(plain[0]));
  expected.discard(blocks);
  // The draws used for the keys come from the program's own generator, so the random numbers a
  // scenario sees afterwards depend on them. A 32-bit integer divided by 2^32 is exact in a
  // double, which is why plain equality will do.
  EXPECT_EQ(forms::App::Rnd(), expected() / 4294967296.0);
}

// Sizes at the edges of the blocks: 1 byte needs no key, 2 and 1025 need one, 1026 needs a second
// for its last byte, and 3000 needs three with the last block partly filled.
INSTANTIATE_TEST_SUITE_P(Blocks, Sizes, ::testing::Values(1, 2, 1025, 1026, 3000));

// Descrambling that cannot write the plain file (here its name is taken by a folder, which no
// permission can get round) is the script error, inside a command and at start-up alike.
TEST_F(ResourcesTest, APlainFileThatCannotBeWrittenIsTheScriptError) {
  WriteFile(QStringLiteral("NEXT.scz"), QByteArray("\x05") + QByteArray(40, 'x'));
  ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("NEXT.SCN")));
  // The exact end code is compared here, since a script error ends the program with 1 while EXIT
  // ends it with 0.
  EXPECT_EQ(tiru_testing::EndCodeOf([] { PrepareScenarioFile(u"NEXT.SCN"); }), 1);
  EXPECT_EQ(Errors(), Lines{QStringLiteral("script")});
  EXPECT_EQ(Boxes(), Lines{kScriptErrorBox});
  EXPECT_TRUE(QFileInfo(Dir() + QStringLiteral("NEXT.SCN")).isDir()) << "nothing replaced the folder";
}

// A link standing in the plain file's place, put there by whoever packed the content, must not
// carry the descrambled bytes out of the folder: the plain file is made in the folder itself.
TEST_F(ResourcesTest, ALinkInThePlainFilesPlaceIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    bool targetIsFolder;  // else the link dangles
  };
  for (const Case c : {Case{"dangling link", false}, Case{"link to a folder", true}}) {
    SCOPED_TRACE(c.what);
    const fs::path outside = (Root() + QStringLiteral("outside")).toStdString();
    // Clears what the round before left, so that each round starts with its own kind of link
    // target.
    fs::remove_all(outside);
    if (c.targetIsFolder) fs::create_directory(outside);
    const QByteArray plain = Scenario({QStringLiteral("MEMO:中身"), QStringLiteral("EXIT:")});
    WriteFile(QStringLiteral("X.scz"), Scrambled(plain));
    const fs::path link = (Dir() + QStringLiteral("X.SCN")).toStdString();
    // Removes the entry itself and does not follow a link; it is no error if nothing is there.
    fs::remove(link);
    fs::create_symlink(c.targetIsFolder ? outside : outside / "profile", link);

    // Neither kind of link leads to a regular file, so the link must not pass for an existing
    // plain file, and the scrambled form is used.
    EXPECT_EQ(Read(PrepareScenarioFile(u"X.SCN")), plain);
    // is_symlink looks at the entry itself, whereas is_regular_file below follows links. Both are
    // needed to show that a real file now stands here.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_regular_file(link));
    if (c.targetIsFolder) {
      EXPECT_TRUE(fs::is_empty(outside)) << "nothing written into the link's folder";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "profile")))
          << "nothing created at the link's target";
    }
    // No temporary left beside it either.
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("X.SCN"), QStringLiteral("X.scz")}));
    QFile::remove(Dir() + QStringLiteral("X.SCN"));
  }
}

TEST_F(ResourcesTest, APlainFileWinsOverItsScrambledForm) {
  // The two files hold different text, so the bytes read show which one was used.
  WriteFile(QStringLiteral("OPEN.SCN"), "plain\r\n");
  WriteFile(QStringLiteral("OPEN.scz"), Scrambled("other\r\n"));
  EXPECT_EQ(Read(PrepareScenarioFile(u"OPEN.SCN")), QByteArray("plain\r\n"));
}

// "DAY1.part.SCN" is cut to "DAY1", which with the scrambled extension finds "day1.scz" without
// regard to case. Cutting at the last dot would look for "DAY1.part" instead.
TEST_F(ResourcesTest, TheScrambledNameIsTheStemBeforeTheFirstDot) {
  WriteFile(QStringLiteral("day1.scz"), Scrambled("MEMO:x\r\n"));
  EXPECT_EQ(Read(PrepareScenarioFile(u"DAY1.part.SCN")), QByteArray("MEMO:x\r\n"));
}

TEST_F(ResourcesTest, NeitherFormOrAnEmptyScrambledFileIsAMissingPlainFile) {
  EXPECT_TRUE(tiru_testing::EndCodeOf([] { PrepareScenarioFile(u"OPEN.SCN"); }));
  EXPECT_EQ(Boxes(), Lines{MissingFileBox(QStringLiteral("OPEN.SCN"))});

  // An empty file has no byte 0 to seed the keys with, so it counts as absent. The report names
  // the plain file, and no empty plain file may be left behind, as a later run would take it for
  // the scenario.
  WriteFile(QStringLiteral("E.scz"), QByteArray());
  ::testing::TraceLines().clear();
  EXPECT_TRUE(tiru_testing::EndCodeOf([] { PrepareScenarioFile(u"E.SCN"); }));
  EXPECT_EQ(Boxes(), Lines{MissingFileBox(QStringLiteral("E.SCN"))});
  EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("E.SCN")));

  // Outside a command, a name with no "." is reported missing too.
  ::testing::TraceLines().clear();
  EXPECT_TRUE(tiru_testing::EndCodeOf([] { PrepareScenarioFile(u"OPEN"); }));
  EXPECT_EQ(Boxes(), Lines{MissingFileBox(QStringLiteral("OPEN"))});
}

TEST_F(ResourcesTest, OpeningTheFirstScenarioFromItsScrambledForm) {
  WriteFile(QStringLiteral("OPEN.scz"),
            Scrambled(Scenario({QStringLiteral("MEMO:最初"), QStringLiteral("はじめ")})));
  OpenScenarioFile(PrepareScenarioFile(u"OPEN.SCN"));
  // False means that the runner stopped at a line that waits: MEMO is read past and the text line
  // is shown.
  ASSERT_FALSE(Step());
  EXPECT_EQ(Ops(), Lines{QStringLiteral("ShowMessage[はじめ]")});
  EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("OPEN.SCN")));
}

// The tool and the player run one operation: what the tool scrambles the player reads, and the
// tool restores it.
TEST_F(ResourcesTest, ToolAndPlayerRoundTrip) {
  // The 2500 random bytes after the text carry the file into a third block and hold values that
  // text would not, so the trip is checked byte for byte.
  const QByteArray plain =
      Scenario({QStringLiteral("MEMO:往復"), QStringLiteral("本文です")}) + Sample(2500, 3);
  WriteFile(QStringLiteral("source.txt"), plain);
  ASSERT_EQ(QProcess::execute(QStringLiteral(TIRU_SCRAMBLE_PATH),
                              {QStringLiteral("scramble"), Dir() + QStringLiteral("source.txt"),
                               Dir() + QStringLiteral("TRIP.scz")}),
            0);
  const QByteArray scrambled = Read(Dir() + QStringLiteral("TRIP.scz"));
  ASSERT_EQ(scrambled.size(), plain.size());
  EXPECT_EQ(scrambled[0], plain[0]);
  // Comparing with the format written out above catches an error that the tool makes alike in both
  // directions, which a round trip alone would cancel out.
  EXPECT_EQ(scrambled, Scrambled(plain));

  EXPECT_EQ(Read(PrepareScenarioFile(u"TRIP.SCN")), plain);

  ASSERT_EQ(QProcess::execute(QStringLiteral(TIRU_SCRAMBLE_PATH),
                              {QStringLiteral("descramble"), Dir() + QStringLiteral("TRIP.scz"),
                               Dir() + QStringLiteral("back.txt")}),
            0);
  EXPECT_EQ(Read(Dir() + QStringLiteral("back.txt")), plain);
}

TEST_F(ResourcesTest, TheToolRefusesBadArguments) {
  // The tool's exit codes differ by cause: 2 when arguments are lacking, 1 when the input file is
  // not there. In the second case no output file may be created either.
  EXPECT_EQ(QProcess::execute(QStringLiteral(TIRU_SCRAMBLE_PATH), {QStringLiteral("scramble")}), 2);
  EXPECT_EQ(QProcess::execute(
                QStringLiteral(TIRU_SCRAMBLE_PATH),
                {QStringLiteral("scramble"), Dir() + QStringLiteral("none"), Dir() + QStringLiteral("o")}),
            1);
  EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("o")));
}

}  // namespace
}  // namespace engine_test
