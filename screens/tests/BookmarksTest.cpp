// Bookmarks and the save and load screen: the file layout, the round trip through the screen,
// every refusal with the files and the flags checked afterwards, and the plates' captions.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "engine/PlayerState.h"
#include "screens/ScreensInternal.h"
#include "screens/tests/ScreensFixture.h"
#include "toolkit/qt/PictureQt.h"

namespace screens_test {
namespace {

class BookmarkScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    AddPlain(QStringLiteral("tirumap.bmp"), 640, 480, 0x808080);
    WriteScenario(QStringLiteral("morning.scn"),
                  {QStringLiteral("MEMO:start"), QStringLiteral("*:load"), QStringLiteral("RESUMED:here")});
  }
  void Command(const QString& word) {
    core::String none;
    RunCommand(coreqt::View(word), none);
  }
  // Saves the current flags into `slot` through the screen, confirming with OK.
  void SaveThroughScreen(int slot) {
    Command(QStringLiteral("SAVE"));
    tiru_testing::AnswerMessageBoxes({forms::vbOK});
    PickBookmark(slot);
    LeaveScreen();
  }
  static bookmarks::Flags Pattern() {
    bookmarks::Flags flags{};
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = static_cast<uint8_t>(i * 7 + 3);
    return flags;
  }
  QStringList Entries() const { return QDir(Dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(BookmarkScreenTest, SavingWritesTheMarkThenEveryFlagInIndexOrder) {
  Player().bytFlag.fill(0);
  Player().bytFlag[255] = 5;
  SaveThroughScreen(2);
  QByteArray expected("\x01\x00", 2);
  expected += QByteArray(255, '\0');
  expected += '\x05';
  EXPECT_EQ(ReadAll(SlotPath(2)), expected);
  EXPECT_EQ(Player().intSaveMark, 1);
  EXPECT_FALSE(QFile::exists(SlotPath(0)));
  EXPECT_FALSE(QFile::exists(SlotPath(1)));

  // Flags at both ends land at offsets 2 and 257.
  Player().bytFlag[0] = 0xAB;
  Player().bytFlag[255] = 0xFE;
  SaveThroughScreen(0);
  const QByteArray bytes = ReadAll(SlotPath(0));
  ASSERT_EQ(bytes.size(), 258);
  EXPECT_EQ(uint8_t(bytes[2]), 0xAB);
  EXPECT_EQ(uint8_t(bytes[257]), 0xFE);
  EXPECT_EQ(Boxes(), (std::vector<QString>{QStringLiteral("none 保存してよろしいですか？ -> OK"),
                                           QStringLiteral("none 保存してよろしいですか？ -> OK")}));
}

// Slots live beside the content, which may come from anyone: a link in a slot's place is replaced
// by the bookmark, never written through.
TEST_F(BookmarkScreenTest, ALinkInASlotsPlaceIsReplacedNotWrittenThrough) {
  const QTemporaryDir elsewhere;
  const QString outside = elsewhere.path() + QStringLiteral("/outside.txt");
  for (const bool dangling : {true, false}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
    QFile::remove(outside);
    if (!dangling) WriteFile(outside, "keep");
    QFile::remove(SlotPath(0));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(SlotPath(0)).constData()),
              0);
    Player().bytFlag.fill(9);
    SaveThroughScreen(0);
    EXPECT_FALSE(QFileInfo(SlotPath(0)).isSymLink());
    EXPECT_EQ(ReadAll(SlotPath(0)), Encoded(1, Player().bytFlag));
    if (dangling) {
      EXPECT_FALSE(QFileInfo::exists(outside));
    } else {
      EXPECT_EQ(ReadAll(outside), QByteArray("keep"));
    }
  }
}

TEST_F(BookmarkScreenTest, SaveScreenShowsThePlatesAndTheBackLabel) {
  Command(QStringLiteral("SAVE"));
  frmMain_t& m = f();
  EXPECT_TRUE(Player().blnShioriMode());
  for (const forms::PictureBox& plate : m.picShiori) {
    EXPECT_TRUE(plate.ShownOnScreen());
    EXPECT_EQ(plate.Width(), 600);
    // Background: the darkened picture (0x80 - 100 per channel).
    EXPECT_EQ(plate.Point(300, 60), RGB(28, 28, 28));
    // Front box in white (band x 1-2), shadow box in black (band x 3-4).
    EXPECT_EQ(plate.Point(2, 60), forms::vbWhite);
    EXPECT_EQ(plate.Point(4, 60), forms::vbBlack);
  }
  EXPECT_TRUE(m.lblPrev[1].ShownOnScreen());
  // Cancel writes nothing and the screen stays.
  tiru_testing::AnswerMessageBoxes({forms::vbCancel});
  PickBookmark(1);
  EXPECT_FALSE(QFile::exists(SlotPath(1)));
  EXPECT_TRUE(Player().blnShioriMode());
  LeaveScreen();
  EXPECT_FALSE(Player().blnShioriMode());
  EXPECT_FALSE(m.lblPrev[1].Visible());
  EXPECT_EQ(ScreenImage().pixel(320, 240) & 0xFFFFFF, 0u);  // faded to black
}

TEST_F(BookmarkScreenTest, LoadingRestoresTheFlagsAndResumesAtTheLoadLabel) {
  struct Case {
    uint8_t savedDay, resumedDay;
  };
  for (const Case c : {Case{7, 7}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{255, 255}}) {
    SCOPED_TRACE(c.savedDay);
    bookmarks::Flags saved = Pattern();
    saved[255] = c.savedDay;
    Player().bytFlag = saved;
    SaveThroughScreen(1);
    Player().bytFlag.fill(0xEE);
    Player().intSaveMark = 9;
    ::testing::TraceLines().clear();

    Command(QStringLiteral("LOAD"));
    EXPECT_FALSE(f().lblPrev[0].Visible());  // no way back from loading
    tiru_testing::AnswerMessageBoxes({forms::vbOK});
    PickBookmark(1);
    bookmarks::Flags expected = saved;
    expected[255] = c.resumedDay;
    EXPECT_EQ(Player().bytFlag, expected);
    EXPECT_EQ(Player().intSaveMark, 1);
    EXPECT_FALSE(Player().blnShioriMode());
    EXPECT_FALSE(Player().blnLoadMode);
    EXPECT_TRUE(coreqt::ToQString(f().lblDate.Caption())
                    .endsWith(QString::number(c.resumedDay) + QStringLiteral("日")));
    EXPECT_EQ(Commands(),
              (std::vector<QString>{QStringLiteral("LOAD:"), QStringLiteral("SCN:morning.scn|load"),
                                    QStringLiteral("RESUMED:here")}));
    EXPECT_EQ(Boxes(), std::vector<QString>{QStringLiteral("none ロードしてよろしいですか？ -> OK")});
  }
}

TEST_F(BookmarkScreenTest, UnreadableSlotsChangeNoFileAndNoFlag) {
  QByteArray good = Encoded(1, Pattern());
  QByteArray wrongMark = good;
  wrongMark[0] = '\x02';
  QByteArray highMark = good;
  highMark[1] = '\x01';  // 257, not 1
  struct Case {
    const char* what;
    std::optional<QByteArray> file;
    bool pipe = false;  // a named pipe in the slot's place: refused, not waited on
  };
  const std::vector<Case> cases{
      {"no file", std::nullopt},      {"empty", QByteArray()},   {"short", good.left(257)},
      {"long", good + '\0'},          {"wrong mark", wrongMark}, {"high byte of the mark", highMark},
      {"a pipe", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(SlotPath(0));
    if (c.file) WriteFile(SlotPath(0), *c.file);
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(SlotPath(0)).constData(), 0600), 0);
    }
    Player().bytFlag.fill(0x11);
    Player().intSaveMark = 7;
    ::testing::TraceLines().clear();
    const QStringList before = Entries();

    Command(QStringLiteral("LOAD"));
    tiru_testing::AnswerMessageBoxes({forms::vbOK, forms::vbOK});
    PickBookmark(0);
    bookmarks::Flags untouched{};
    untouched.fill(0x11);
    EXPECT_EQ(Player().bytFlag, untouched);
    EXPECT_EQ(Player().intSaveMark, 7);
    EXPECT_EQ(Entries(), before);
    if (c.file) {
      EXPECT_EQ(ReadAll(SlotPath(0)), *c.file);
    }
    EXPECT_TRUE(Player().blnShioriMode());
    EXPECT_TRUE(Player().blnLoadMode);
    EXPECT_TRUE(f().picShiori[0].Visible());
    const std::vector<QString> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("warning 日記1 のしおりを読み込めませんでした（")))
        << boxes[1].toStdString();
    for (const QString& cmd : Commands()) EXPECT_FALSE(cmd.startsWith(QStringLiteral("SCN:")));
    Player().screen = Screen::story;
    Player().blnLoadMode = false;
  }
}

TEST_F(BookmarkScreenTest, AFailedWriteKeepsTheOldBookmarkWhole) {
  const QByteArray old = Encoded(1, Pattern());
  WriteFile(SlotPath(1), old);
  bool hookRan = false;
  bookmarks::SetBeforeRenameHook([&] {
    hookRan = true;
    // Everything is written beside the slot by now: the new bytes in a temporary file.
    const QStringList temporaries = QDir(Dir()).entryList({QStringLiteral("tiru1.sav.*")}, QDir::Files);
    EXPECT_EQ(temporaries.size(), 1);
    if (!temporaries.isEmpty()) {
      EXPECT_EQ(ReadAll(Dir() + temporaries[0]).size(), 258);
    }
    return false;
  });
  Player().bytFlag.fill(0x42);
  Command(QStringLiteral("SAVE"));
  tiru_testing::AnswerMessageBoxes({forms::vbOK, forms::vbOK});
  PickBookmark(1);
  EXPECT_TRUE(hookRan);
  EXPECT_EQ(ReadAll(SlotPath(1)), old);
  EXPECT_EQ(QDir(Dir()).entryList({QStringLiteral("tiru1.sav.*")}, QDir::Files), QStringList());
  bookmarks::Flags flags{};
  flags.fill(0x42);
  EXPECT_EQ(Player().bytFlag, flags);
  EXPECT_TRUE(Player().blnShioriMode());
  const std::vector<QString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("warning 日記2 に保存できませんでした（")))
      << boxes[1].toStdString();
}

// With the program directory closed to new files, slots go to the user's data directory, for
// reading and writing alike; when that cannot be made either, the save is refused.
TEST_F(BookmarkScreenTest, AClosedProgramDirectorySendsSlotsToTheDataDirectory) {
  const QByteArray keepXdg = qgetenv("XDG_DATA_HOME");
  const QString program = Dir();
  bookmarks::SetWritableProbe([program](const core::String& dir) { return dir != coreqt::ToCore(program); });
  const QByteArray inProgramDir = Encoded(1, {});
  WriteFile(SlotPath(0), inProgramDir);

  qputenv("XDG_DATA_HOME", QFile::encodeName(Dir() + QStringLiteral("data")));
  Player().bytFlag = Pattern();
  SaveThroughScreen(0);
  const QString elsewhere = Dir() + QStringLiteral("data/tiru_demo/tiru0.sav");
  EXPECT_EQ(ReadAll(elsewhere), Encoded(1, Pattern()));
  EXPECT_EQ(ReadAll(SlotPath(0)), inProgramDir);
  Player().bytFlag.fill(0);
  Command(QStringLiteral("LOAD"));
  tiru_testing::AnswerMessageBoxes({forms::vbOK});
  PickBookmark(0);
  EXPECT_EQ(Player().bytFlag[10], Pattern()[10]);

  // A data directory that cannot be made (a file stands in its way): nothing written anywhere.
  WriteFile(Dir() + QStringLiteral("blocker"), "x");
  qputenv("XDG_DATA_HOME", QFile::encodeName(Dir() + QStringLiteral("blocker")));
  ::testing::TraceLines().clear();
  Player().bytFlag.fill(0x33);
  Command(QStringLiteral("SAVE"));
  tiru_testing::AnswerMessageBoxes({forms::vbOK, forms::vbOK});
  PickBookmark(2);
  EXPECT_FALSE(QFile::exists(SlotPath(2)));
  EXPECT_EQ(Player().bytFlag[0], 0x33);
  const std::vector<QString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("warning 日記3 に保存できませんでした（")));

  if (keepXdg.isNull()) {
    qunsetenv("XDG_DATA_HOME");
  } else {
    qputenv("XDG_DATA_HOME", keepXdg);
  }
}

// A failed save or load tells the player why in Japanese, whatever the error; one general phrase
// stands for errors no file operation of ours meets.
TEST_F(BookmarkScreenTest, EveryFailureIsToldInJapanese) {
  ASSERT_TRUE(QDir().mkpath(SlotPath(0)));  // a folder in the slot's place
  Command(QStringLiteral("SAVE"));
  tiru_testing::AnswerMessageBoxes({forms::vbOK, forms::vbOK});
  PickBookmark(0);
  const std::vector<QString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1],
            QStringLiteral("warning 日記1 に保存できませんでした（同じ名前のフォルダがあります）。 -> OK"));

  const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  for (int error = 0; error < 256; ++error) {
    for (const bookmarks::Use use : {bookmarks::Use::Reading, bookmarks::Use::Writing}) {
      const QString phrase = coreqt::ToQString(bookmarks::ErrorPhrase(error, use));
      EXPECT_FALSE(phrase.isEmpty()) << error;
      EXPECT_FALSE(phrase.contains(latin)) << error << " " << phrase.toStdString();
    }
  }
  const core::String general = bookmarks::ErrorPhrase(-1, bookmarks::Use::Writing);
  for (const int error :
       {EACCES, EPERM, EROFS,  ENOSPC, EDQUOT, EFBIG, ENOENT,  ENOTDIR, EISDIR, ENAMETOOLONG,
        ELOOP,  EIO,   EMFILE, ENFILE, ENOMEM, EBUSY, ETXTBSY, ESTALE,  EXDEV,  EINVAL}) {
    EXPECT_NE(bookmarks::ErrorPhrase(error, bookmarks::Use::Writing), general) << std::strerror(error);
  }
  EXPECT_NE(bookmarks::ErrorPhrase(EACCES, bookmarks::Use::Reading),
            bookmarks::ErrorPhrase(EACCES, bookmarks::Use::Writing))
      << "a file that may not be read is not one that may not be written";
}

TEST_F(BookmarkScreenTest, AReadOnlyDirectoryRefusesTheSaveAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const QString dir = Dir() + QStringLiteral("ro/");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QByteArray old = Encoded(1, Pattern());
  WriteFile(dir + QStringLiteral("tiru0.sav"), old);
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  bookmarks::Failure why;
  EXPECT_FALSE(bookmarks::WriteFileAtomically(coreqt::ToCore(dir + QStringLiteral("tiru0.sav")),
                                              Encoded(1, {}).toStdString(), &why));
  EXPECT_EQ(why, core::String(u"書き込みが許可されていません"));
  EXPECT_EQ(ReadAll(dir + QStringLiteral("tiru0.sav")), old);
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BookmarkScreenTest, PlatesShowTheFileTimeAndTakeTheHighlight) {
  WriteFile(SlotPath(1), Encoded(1, {}));
  const QDateTime when(QDate(1999, 12, 27), QTime(9, 5, 3));
  {
    QFile file(SlotPath(1));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(bookmarks::PlateCaption(1, bookmarks::FileTime(coreqt::ToCore(SlotPath(1)))),
            core::String(u"日記2　　1999/12/27 09:05:03　　"));
  // No file: a blank time, not the first day of some epoch.
  EXPECT_EQ(bookmarks::FileTime(coreqt::ToCore(SlotPath(0))), std::nullopt);
  EXPECT_EQ(bookmarks::PlateCaption(0, std::nullopt), core::String(u"日記1　　　　"));

  Command(QStringLiteral("SAVE"));
  frmMain_t& m = f();
  // The caption is drawn from the slot's own file time: over the plate as it was, the layer
  // drawn with that time gives the same picture.
  const QImage before = coreqt::ToQImage(m.picShiori[1].ImageView()).copy();
  DrawBookmarkPlate(1, kHighlight);
  const QImage highlighted = coreqt::ToQImage(m.picShiori[1].ImageView()).copy();
  m.picShiori[1].SetPicture(before);
  DrawPlateLayer(m.picShiori[1], 1, bookmarks::Time(std::chrono::seconds(when.toSecsSinceEpoch())),
                 kHighlight, 2);
  EXPECT_EQ(coreqt::ToQImage(m.picShiori[1].ImageView()), highlighted);
  EXPECT_EQ(m.picShiori[1].Point(2, 60), kHighlight);
  EXPECT_EQ(m.picShiori[0].Point(2, 60), forms::vbWhite);
  // The caption is redrawn in the colour too: some of its pixels now carry it.
  int lit = 0;
  for (int x = 38; x < 500; ++x)
    for (int y = 18; y < 50; ++y) lit += m.picShiori[1].Point(x, y) == kHighlight ? 1 : 0;
  EXPECT_GT(lit, 50);
  DrawBookmarkPlate(1, forms::vbWhite);
  EXPECT_EQ(m.picShiori[1].Point(2, 60), forms::vbWhite);
  // Slot 0 has no file: its caption carries no time.
  const QImage plate0 = coreqt::ToQImage(m.picShiori[0].ImageView()).copy();
  DrawBookmarkPlate(0, forms::vbWhite);
  const QImage redrawn = coreqt::ToQImage(m.picShiori[0].ImageView()).copy();
  m.picShiori[0].SetPicture(plate0);
  DrawPlateLayer(m.picShiori[0], 0, std::nullopt, forms::vbWhite, 2);
  EXPECT_EQ(coreqt::ToQImage(m.picShiori[0].ImageView()), redrawn);
}

TEST(BookmarkFormat, DecodeTakesOnlyWholeFilesWithMarkOne) {
  bookmarks::Flags flags{};
  flags[3] = 9;
  const std::string bytes = bookmarks::Encode(1, flags);
  const auto c = bookmarks::Decode(bytes);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mark, 1);
  EXPECT_EQ(c->flags, flags);
  EXPECT_FALSE(bookmarks::Decode(bookmarks::Encode(0, flags)));
  EXPECT_FALSE(bookmarks::Decode(bookmarks::Encode(-1, flags)));
  EXPECT_FALSE(bookmarks::Decode(std::string_view(bytes).substr(0, 257)));
  EXPECT_EQ(bookmarks::Encode(-2, flags).substr(0, 2), std::string("\xFE\xFF", 2));
}

// The plates' times read by the local clock, summer time included, and before 1970 too.
TEST(BookmarkFormat, PlateTimesAreLocal) {
  struct Case {
    const char* zone;  // POSIX rules, so no time zone database is needed
    int64_t seconds;
    const char16_t* shown;
  };
  const Case cases[] = {
      {"UTC0", 946684800, u"2000/01/01 00:00:00"},
      {"JST-9", 946684800, u"2000/01/01 09:00:00"},
      {"JST-9", 0, u"1970/01/01 09:00:00"},
      {"UTC0", -1, u"1969/12/31 23:59:59"},
      {"EST5EDT,M3.2.0,M11.1.0", 946684800, u"1999/12/31 19:00:00"},
      {"EST5EDT,M3.2.0,M11.1.0", 1688212800, u"2023/07/01 08:00:00"},  // summer time
  };
  const char* before = std::getenv("TZ");
  const std::string keep = before != nullptr ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(bookmarks::LocalTimeText(bookmarks::Time(std::chrono::seconds(c.seconds))),
              core::String(c.shown));
  }
  if (before != nullptr) {
    ::setenv("TZ", keep.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// A bookmark kept as an earlier build wrote it: it reads as it did then, and the same flags are
// written back byte for byte, so bookmarks pass between builds both ways.
TEST(BookmarkFormat, AStoredBookmarkReadsAndWritesBackTheSameBytes) {
  QFile file(QStringLiteral(TIRU_STORED_BOOKMARK));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  bookmarks::Flags expected{};
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 7 + 3);
  expected[255] = 3;  // the day
  const auto c = bookmarks::ReadFile(core::String(TIRU_STORED_BOOKMARK));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mark, 1);
  EXPECT_EQ(c->flags, expected);
  EXPECT_EQ(bookmarks::Encode(c->mark, c->flags), stored.toStdString());
}

}  // namespace
}  // namespace screens_test
