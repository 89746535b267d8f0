// The liner notes: entries parsed from the file, the screen with its list, text and pictures, and
// the way back.
#include "engine/PlayerState.h"
#include "screens/ScreensInternal.h"
#include "screens/tests/ScreensFixture.h"
#include "toolkit/qt/PictureQt.h"

namespace screens_test {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

class LinerTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    AddPlain(QStringLiteral("title.bmp"), 640, 480, 0xA0B0C0);
    WriteFile(Dir() + "kes.mid", QByteArray("MThd"));
    // Each staff picture has a size of its own, so the one shown can be told apart.
    int k = 0;
    for (const char* stem :
         {"staff_hoshino", "staff_piyo", "staff_tsuki", "staff_ren", "staff_sm", "staff_kaede"}) {
      AddPlain(QString::fromLatin1(stem) + ".bmp", 100 + k, 120 + k, 0x102030);
      ++k;
    }
  }
  void WriteLiner(const QString& text) { WriteFile(Dir() + "liner.scn", Cp932(text)); }
  void Open() {
    core::String none;
    RunCommand(u"LINER", none);
  }
};

TEST_F(LinerTest, EntriesSplitAtEveryLineHoldingAStar) {
  struct Case {
    const char* what;
    QString file;
    std::vector<QString> entries;  // from entry 0; the rest keep "old"
  };
  const std::vector<Case> cases{
      {"two entries",
       "星野です。\r\n二行目。\r\n*\r\n風間です。\r\n",
       {"星野です。\r\n二行目。", "風間です。"}},
      {"separator first", "*\r\nB\r\n", {"", "B"}},
      {"star inside a line", "A\r\n-- * --\r\nB", {"A", "B"}},
      {"blank lines", "\r\n\r\nA\r\n\r\nB\r\n\r\n*\r\n", {"A\r\n\r\nB\r\n", ""}},
      {"no separator", "only\r\ntext", {"only\r\ntext"}},
      {"nine separators",
       "0*\r\n1\r\n*\r\n2\r\n*\r\n3\r\n*\r\n4\r\n*\r\n5\r\n*\r\n6\r\n*\r\n7\r\n*\r\n8\r\n*\r\n9",
       {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player().strLiner.fill(u"old");
    WriteLiner(c.file);
    ReadLinerFile(coreqt::ToCore(Dir() + "liner.scn"));
    for (size_t k = 0; k < Player().strLiner.size(); ++k) {
      EXPECT_EQ(coreqt::ToQString(Player().strLiner[k]),
                k < c.entries.size() ? c.entries[k] : QStringLiteral("old"))
          << k;
    }
  }
}

TEST_F(LinerTest, AnEleventhEntryIsAScriptError) {
  QString file;
  for (int i = 0; i < 10; ++i) file += QString::number(i) + kCrLf + "*" + kCrLf;
  WriteLiner(file);
  EXPECT_EQ(tiru_testing::EndCodeOf([&] { ReadLinerFile(coreqt::ToCore(Dir() + "liner.scn")); }), 1);
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("error")),
            std::vector<QString>{QStringLiteral("script")});
}

TEST_F(LinerTest, ScreenShowsTheFirstEntryOverTheDarkenedTitleWithMusic) {
  WriteLiner(
      QStringLiteral("最初の人。\r\n*\r\n二人目\r\n*\r\n3\r\n*\r\n4\r\n*\r\n5\r\n*\r\n楓改革のノート"));
  Open();
  frmMain_t& m = f();
  EXPECT_TRUE(Player().blnLinerMode());
  EXPECT_EQ(gfxtest::At(ScreenImage(), 320, 240), 0x3C4C5Cu);  // 0xA0B0C0 darkened by 100
  ASSERT_EQ(m.cmbLiner.ListCount(), 6);
  EXPECT_EQ(coreqt::ToQString(m.cmbLiner.List(0)), QStringLiteral("星野灯"));
  EXPECT_EQ(coreqt::ToQString(m.cmbLiner.List(3)), QStringLiteral("Ｒｅｎ"));
  EXPECT_EQ(coreqt::ToQString(m.cmbLiner.List(5)), QStringLiteral("楓改革"));
  EXPECT_EQ(m.cmbLiner.ListIndex(), 0);
  EXPECT_EQ(coreqt::ToQString(m.txtLiner.Text()), QStringLiteral("最初の人。"));
  EXPECT_EQ(m.imgStaff.Width(), 100);
  EXPECT_EQ(QPoint(m.imgStaff.Left, m.imgStaff.Top), QPoint(328, 40));
  for (const forms::Control* c : std::initializer_list<const forms::Control*>{
           &m.cmbLiner, &m.txtLiner, &m.imgStaff, &m.lblPrev[0], &m.lblPrev[1]}) {
    EXPECT_TRUE(c->ShownOnScreen()) << c->Name.toUtf8();
  }
  bool music = false;
  for (const QString& line : ::testing::TraceLines())
    music = music || line.contains(QStringLiteral("kes.mid"));
  EXPECT_TRUE(music);

  m.cmbLiner.SetListIndex(5);
  EXPECT_EQ(coreqt::ToQString(m.txtLiner.Text()), QStringLiteral("楓改革のノート"));
  EXPECT_EQ(m.imgStaff.Width(), 105);
  EXPECT_EQ(m.imgStaff.Height(), 125);
}

TEST_F(LinerTest, LeavingHidesEverythingAndReopeningRereadsTheFile) {
  WriteLiner(QStringLiteral("first\r\n*\r\nsecond"));
  Open();
  frmMain_t& m = f();
  m.cmbLiner.SetListIndex(1);
  EXPECT_EQ(coreqt::ToQString(m.txtLiner.Text()), QStringLiteral("second"));
  LeaveScreen();
  EXPECT_FALSE(Player().blnLinerMode());
  for (const forms::Control* c : std::initializer_list<const forms::Control*>{
           &m.cmbLiner, &m.txtLiner, &m.imgStaff, &m.lblPrev[0], &m.lblPrev[1]}) {
    EXPECT_FALSE(c->Visible()) << c->Name.toUtf8();
  }
  EXPECT_EQ(gfxtest::At(ScreenImage(), 320, 240), 0u);
  WriteLiner(QStringLiteral("rewritten\r\n*\r\nsecond"));
  Open();
  EXPECT_EQ(m.cmbLiner.ListIndex(), 0);
  EXPECT_EQ(coreqt::ToQString(m.txtLiner.Text()), QStringLiteral("rewritten"));
}

TEST_F(LinerTest, TheComposedFrameCarriesTheListAndTheText) {
  WriteLiner(QStringLiteral("ＡＢＣ\r\n*\r\n"));
  Open();
  // Headless there is no window for the widgets: the frame draws them in their places.
  const QImage frame = coreqt::ToQImage(forms::Screen::Instance().Compose());
  int changed = 0;
  for (int y = 8; y < 8 + 377; y += 2)
    for (int x = 16; x < 16 + 297; x += 2) changed += gfxtest::At(frame, x, y) != 0x3C4C5Cu ? 1 : 0;
  EXPECT_GT(changed, 1000);
}

TEST_F(LinerTest, AMissingStaffPictureEndsTheProgram) {
  WriteLiner(QStringLiteral("a\r\n*\r\nb"));
  QFile::remove(Dir() + "staff_piyo.bmp");
  Open();
  EXPECT_EQ(tiru_testing::EndCodeOf([&] { f().cmbLiner.SetListIndex(1); }), 1);
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("error")), std::vector<QString>{"file staff_piyo.bmp"});
}

TEST_F(LinerTest, AStaffPictureThatDoesNotDecodeEndsTheProgram) {
  WriteLiner(QStringLiteral("a\r\n*\r\nb"));
  WriteFile(Dir() + "staff_piyo.bmp", QByteArray("BM not a picture"));
  Open();
  EXPECT_EQ(tiru_testing::EndCodeOf([&] { f().cmbLiner.SetListIndex(1); }), 1);
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("error")),
            std::vector<QString>{"file staff_piyo.bmp exists but cannot be read"});
}

}  // namespace
}  // namespace screens_test
