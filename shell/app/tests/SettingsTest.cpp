// Settings read and written by the player's rules; the dialogs answered from a script; the quit
// question from the menu, the close box and the quit label.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include "engine/PlayerState.h"
#include "toolkit/testing/TestMain.h"
#include "shell/app/InputRoutes.h"
#include "platform/profile.h"
#include "shell/app/Comforts.h"
#include "shell/app/Dialogs.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Menus.h"
#include "shell/app/Settings.h"
#include "shell/app/SettingsDialog.h"
#include "shell/app/Startup.h"
#include "shell/app/basDichange.h"
#include "toolkit/qt/CoreQt.h"

namespace {

using tiru_testing::EndCodeOf;
using tiru_testing::TraceDetails;

// The fixture starts a test without a KESTREL.INI and gives it two ways to that file: Put stores
// text as CP932 bytes, File reads them back as text. Tests that care about the exact encoding open
// the file themselves and compare bytes. DialogTest below is this same class under a second name,
// so its tests get the same start.
class SettingsTest : public tiru_testing::MainWindowTest {
 protected:
  // The file goes after the base class has set up, so values stored by an earlier test cannot
  // stand in for the defaults.
  void SetUp() override {
    MainWindowTest::SetUp();
    QFile::remove(Path());
  }
  static QString Path() { return QDir(SettingsDirectory()).filePath(QStringLiteral("KESTREL.INI")); }
  // The text becomes the whole file, since opening with WriteOnly cuts off what was there. No Text
  // flag is given, so the \r\n in a test's string reaches the disk as written.
  static void Put(const QString& text) {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("CP932").encode(text));
  }
  // A file that cannot be opened gives an empty text, the same as an empty file; tests that need
  // to know whether it exists ask QFile::exists instead.
  static QString File() {
    QFile f(Path());
    return f.open(QIODevice::ReadOnly) ? QStringDecoder("CP932").decode(f.readAll()) : QString();
  }
};

TEST_F(SettingsTest, SwitchesAndTextsReadByTheRules) {
  struct Case {
    const char* stored;  // the Midi line, or nothing
    bool midi;
  };
  // Just the word True switches the music on, in whatever letter case and with outer spaces
  // dropped; 1, yes and on count as off.
  const Case cases[] = {
      {nullptr, true},  // absent: the default "True"
      {"Midi=True", true},     {"Midi=TRUE", true}, {"Midi=true", true},
      {"Midi=  True  ", true}, {"Midi=1", false},   {"Midi=yes", false},
      {"Midi=on", false},      {"Midi=", false},  // empty is not absent
      {"Midi=False", false},
  };
  for (const Case& c : cases) {
    // The name line with its two spaces on both sides is in the file for every case, while Wave is
    // in none, so trimming and Wave's default are checked along with each Midi line.
    Put(QStringLiteral("[tiru]\r\nName=  健一  \r\n") +
        (c.stored != nullptr ? QString::fromLatin1(c.stored) + QStringLiteral("\r\n") : QString()));
    ReadSettings();
    EXPECT_EQ(Player().blnMidiOn, c.midi) << (c.stored != nullptr ? c.stored : "(absent)");
    EXPECT_TRUE(Player().blnWaveOn);
    EXPECT_EQ(coreqt::ToQString(Player().strPlayerName), QStringLiteral("健一"))
        << "spaces around a value are dropped";
  }
}

TEST_F(SettingsTest, WithoutAFileTheDefaultsAndNoFontChange) {
  // A marker no font has: if ReadSettings applied the default face although no file asks for a
  // change, this name would be overwritten.
  f().PicText.Font.Name = u"untouched";
  ReadSettings();
  EXPECT_EQ(coreqt::ToQString(Player().strPlayerName), QStringLiteral("健汰"));
  EXPECT_TRUE(Player().blnMidiOn);
  EXPECT_TRUE(Player().blnWaveOn);
  EXPECT_EQ(coreqt::ToQString(Player().strFontName), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(coreqt::ToQString(f().PicText.Font.Name), QStringLiteral("untouched"))
      << "ApplyFont runs only for another face";
  EXPECT_FALSE(QFile::exists(Path())) << "reading writes nothing";
}

TEST_F(SettingsTest, AnotherFaceGoesOnTheTextControlsAt18Points) {
  // The face is taken from the list the font dialog offers, because ApplyFont ignores a face the
  // system cannot show.
  const QStringList faces = FontDialogFaces();
  ASSERT_FALSE(faces.isEmpty());
  const QString face = faces.last();
  // A size other than 18, so the 18 points checked below must come from applying the face and not
  // from what the label had before.
  f().lblAddText.Font.Size = 12;
  Put(QStringLiteral("[tiru]\r\nFontName=") + face + QStringLiteral("\r\n"));
  ReadSettings();
  // A sample over the kinds of text control: message text, added text, choices, exit label,
  // picture name and main picture. For the control arrays one element stands for the rest.
  for (const forms::FontSpec* font : {&f().PicText.Font, &f().lblAddText.Font, &f().lblSelect3[1].Font,
                                      &f().lblExit[0].Font, &f().lblPicName[1].Font, &f().MainPicture.Font}) {
    EXPECT_EQ(coreqt::ToQString(font->Name), face);
    EXPECT_EQ(font->Size, 18.0);
  }
  EXPECT_NE(coreqt::ToQString(f().lblDate.Font.Name), face) << "the date plate keeps its own";

  // A face the system cannot show leaves every control as it was; the name is still kept.
  Player().strFontName = u"No Such Face 123";
  // The name was set in memory, so ApplyFont is called directly; it is the step ReadSettings takes
  // when the file names another face.
  ApplyFont();
  EXPECT_EQ(coreqt::ToQString(f().PicText.Font.Name), face);
}

TEST_F(SettingsTest, WritingKeepsWhatItDoesNotOwnAndNeedsAReadFirst) {
  Put(QStringLiteral("; kept\r\n[tiru]\r\nName=old\r\nExtra=1\r\n[other]\r\nk=v\r\n"));
  // Set without a ReadSettings before it. Were WriteSettings to write now, this name would replace
  // "old" in the file.
  Player().strPlayerName = u"never read";
  WriteSettings();
  EXPECT_EQ(File(), QStringLiteral("; kept\r\n[tiru]\r\nName=old\r\nExtra=1\r\n[other]\r\nk=v\r\n"));

  // After this read the name in memory is "old", so the write below stores the same Name again and
  // the difference in the file comes from the other keys.
  ReadSettings();
  Player().blnFullScreen = true;
  Player().blnMidiOn = false;
  WriteSettings();
  // Keys the file lacked are added at the end of their own section, before [other], in the order
  // Screen, Midi, Wave, FontName. The comment line, Extra and the other section stay where they
  // were.
  EXPECT_EQ(File(), QStringLiteral("; kept\r\n[tiru]\r\nName=old\r\nExtra=1\r\nScreen=True\r\nMidi=False\r\n"
                                   "Wave=True\r\nFontName=ＭＳ ゴシック\r\n[other]\r\nk=v\r\n"));
}

// The trace tells whether the values reached the file; the player is told nothing either way.
TEST_F(SettingsTest, TheTraceSaysWhetherTheSettingsWereWritten) {
  // Kept as encoded bytes so the read-only case can compare the file exactly, without a decoding
  // step in between.
  const QByteArray old = QStringEncoder("CP932").encode(QStringLiteral("[tiru]\r\nName=健一\r\n"));
  enum class Kind { Plain, FullDisk, Folder, ReadOnlyFile };
  struct Case {
    const char* what;
    Kind kind;
    QString trace;
  };
  const Case cases[] = {
      {"a file that takes the values", Kind::Plain, QStringLiteral("written")},
      {"a full disk", Kind::FullDisk, QStringLiteral("not written (No space left on device)")},
      {"a folder in the file's place", Kind::Folder, QStringLiteral("not written (Is a directory)")},
      {"a file without write permission", Kind::ReadOnlyFile,
       QStringLiteral("not written (Permission denied)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case left in this place: write permission comes back first,
    // then a file is removed, then a folder. The call that does not fit what is there has no
    // effect.
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(Path());
    QDir(Path()).removeRecursively();
    if (c.kind == Kind::Folder) {
      // A folder with the file's own name makes the later write fail with "Is a directory".
      ASSERT_TRUE(QDir().mkpath(Path()));
    } else {
      QFile f(Path());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    // Permission is taken away only after the old contents are in. Reading stays allowed, because
    // ReadSettings has to succeed for the write to be attempted at all.
    if (c.kind == Kind::ReadOnlyFile)
      QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    // WriteSettings does nothing before a read, so the read is needed even though its values are
    // not looked at. The trace is cleared after it, which leaves the write's own line to compare.
    ReadSettings();
    ::testing::TraceLines().clear();
    // The simulated failure is armed between the read and the write and taken back with 0 right
    // after, so it meets this one write and not the setup of the next case.
    if (c.kind == Kind::FullDisk) PlatformFailProfileWriteAfter(1);
    WriteSettings();
    PlatformFailProfileWriteAfter(0);
    EXPECT_EQ(TraceDetails(QStringLiteral("settings")), std::vector<QString>{c.trace});
    EXPECT_TRUE(TraceDetails(QStringLiteral("msgbox")).empty());
    // A refused write must leave the stored settings whole, neither emptied nor half replaced.
    if (c.kind == Kind::ReadOnlyFile) {
      QFile f(Path());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), old);
    }
  }
  // The last case ends with a read-only file; write permission is given back so that later tests
  // can use the same place.
  QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QDir(Path()).removeRecursively();
}

TEST_F(SettingsTest, OwnSettingsAreWrittenWithTheirDefaultsAndReadBack) {
  const QString own = QDir(SettingsDirectory()).filePath(QStringLiteral("tiru_demo.ini"));
  QFile::remove(own);
  // With no file there, reading puts the defaults in force and also writes them out, unlike
  // KESTREL.INI, where reading writes nothing.
  ReadOwnSettings();
  EXPECT_EQ(Own().windowScale, 1);
  QFile in(own);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // Compared as bytes, so the order of the keys, the \r\n line ends and the spelling of the
  // default values are fixed as well.
  EXPECT_EQ(in.readAll(), QByteArray("[tiru_demo]\r\nWindowScale=1\r\nFullScreenScaling=Integer\r\n"
                                     "SmoothScaling=False\r\nSoundFont=\r\nMusicVolume=100\r\n"
                                     "EffectsVolume=100\r\nCdVolume=100\r\nMute=False\r\nWindowSize=\r\n"
                                     "CopyText=False\r\n"));
  // Closed before the cases below rewrite the same file through another QFile.
  in.close();
  struct Case {
    const char* text;
    int scale;
    bool fill, smooth;
    const char* font;
  };
  // A scale that is out of range falls back to 1 instead of being cut to the nearest limit: 9 and
  // 0 both read as 1, while 3 is kept. An unknown scaling word counts as Integer, and
  // SmoothScaling=1 is not True.
  const Case cases[] = {
      {"WindowScale=3\nFullScreenScaling=aspect\nSmoothScaling=TRUE\nSoundFont=/x/Ünï.sf2\n", 3, true, true,
       "/x/Ünï.sf2"},
      {"WindowScale=9\nFullScreenScaling=odd\nSmoothScaling=1\nSoundFont=\n", 1, false, false, ""},
      {"WindowScale=0\n", 1, false, false, ""},
  };
  for (const Case& c : cases) {
    QFile out(own);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The text goes out as UTF-8 with plain \n line ends, so the cases also show that this file is
    // read with either line end and that a font path keeps its letters, here Ünï, without passing
    // through CP932.
    out.write(QByteArray("[tiru_demo]\n") + c.text);
    out.close();
    ReadOwnSettings();
    EXPECT_EQ(Own().windowScale, c.scale) << c.text;
    EXPECT_EQ(Own().fillHeight, c.fill) << c.text;
    EXPECT_EQ(Own().smooth, c.smooth) << c.text;
    EXPECT_EQ(Own().soundFont, QString::fromUtf8(c.font)) << c.text;
  }
  EXPECT_FALSE(File().contains(QStringLiteral("WindowScale"))) << "KESTREL.INI keeps only its five";
}

TEST_F(SettingsTest, VolumesMuteAndWindowSizeAreReadInRangeAndWrittenOnlyWhenChanged) {
  const QString own = QDir(SettingsDirectory()).filePath(QStringLiteral("tiru_demo.ini"));
  struct Case {
    const char* text;
    int music, effects, cd;
    bool mute;
    QSize size;
  };
  // A number outside the range is cut to it, so 150 gives 100 and -4 gives 0, but a value that is
  // no number, such as loud or an empty one, gives the default of 100. A window size needs two
  // numbers above zero: 1280 alone and 0x480 read as no size, while spaces around the numbers are
  // accepted.
  const Case cases[] = {
      {"MusicVolume=50\nEffectsVolume=0\nCdVolume=73\nMute=true\nWindowSize=1280x960\n", 50, 0, 73, true,
       QSize(1280, 960)},
      {"MusicVolume=150\nEffectsVolume=-4\nCdVolume=loud\nMute=1\nWindowSize=1280\n", 100, 0, 100, false, {}},
      {"MusicVolume=\nWindowSize=0x480\n", 100, 100, 100, false, {}},
      {"WindowSize= 700 x 500 \n", 100, 100, 100, false, QSize(700, 500)},
  };
  for (const Case& c : cases) {
    QFile out(own);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("[tiru_demo]\n") + c.text);
    out.close();
    ReadOwnSettings();
    EXPECT_EQ(Own().musicVolume, c.music) << c.text;
    EXPECT_EQ(Own().effectsVolume, c.effects) << c.text;
    EXPECT_EQ(Own().cdVolume, c.cd) << c.text;
    EXPECT_EQ(Own().mute, c.mute) << c.text;
    EXPECT_EQ(Own().windowSize, c.size) << c.text;
  }
  // Opens the file anew at each call, so the same lambda gives the contents before and after a
  // write.
  const auto contents = [&] {
    QFile in(own);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  };
  // Nothing changed: the file stays as it is, byte for byte.
  const QByteArray before = contents();
  // The file still holds the last case: one oddly spaced WindowSize line with \n ends and no other
  // key. Even a write of unchanged values would tidy it, so equal bytes show that nothing was
  // written.
  WriteOwnState();
  EXPECT_EQ(contents(), before);
  // Mute and a new size reach the file and read back.
  SetOwnMute(true);
  SetOwnWindowSize(QSize(900, 675));
  WriteOwnState();
  // Reading again replaces the values in memory, so the checks below see what the file holds and
  // not what the setters left.
  ReadOwnSettings();
  EXPECT_TRUE(Own().mute);
  EXPECT_EQ(Own().windowSize, QSize(900, 675));
  EXPECT_TRUE(contents().contains("WindowSize=900x675")) << contents().constData();
}

// A stored window size is the person's own, from this screen or another: one larger than the
// screen's free area opens the window cut to that area (never below the game screen at 1x), the game
// screen centred in it at the largest whole factor that fits.
TEST_F(SettingsTest, AStoredWindowSizeLargerThanTheScreenIsCutToIt) {
  // The free area is asked from the platform and the cases are built from it, so "one too wide"
  // means exactly one pixel more than there is.
  const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
  // The case stored as 700x500 must fit together with the menu bar and the window's frame; on a
  // smaller screen it would be cut and its expectation would not hold.
  ASSERT_GE(free.width(), 700);  // the offscreen platform's screen is 800x600
  ASSERT_GE(free.height(), 560);
  struct Case {
    const char* what;
    QSize stored;
    int width, height;  // of the game area of the shown window; -1: the screen's free room
  };
  const Case cases[] = {
      {"far beyond the screen", QSize(16384, 16384), -1, -1},
      {"too wide only", QSize(free.width() + 1, 500), -1, 500},
      {"too high only", QSize(700, free.height()), 700, -1},
      {"inside the screen: as stored", QSize(700, 500), 700, 500},
      {"smaller than the game screen: 1x, as before", QSize(100, 100), 640, 480},
  };
  for (const Case& c : cases) {
    // Everything but the window size is at its default, and the settings are set before the window
    // is shown because the size is used as the window opens.
    OwnSettings own;
    own.windowSize = c.stored;
    SetOwn(own);
    ShowWindowWhenHeadless(true);
    ShowMainWindowOnScreen();
    frmMainWindow* w = MainQtWindowOnScreen();
    ASSERT_NE(w, nullptr) << c.what;
    ASSERT_TRUE(w->MenuBar()->isVisible()) << c.what;
    // What is left for the game area after the window's frame and the menu bar. With a free area
    // of 800x600, no frame and a menu bar 20 high, the room is 800x580.
    const QSize room = free - (w->frameGeometry().size() - w->size()) - QSize(0, w->MenuBar()->height());
    const QSize area(c.width < 0 ? room.width() : c.width, c.height < 0 ? room.height() : c.height);
    EXPECT_EQ(w->View()->size(), area) << c.what;
    EXPECT_LE(w->frameGeometry().width(), free.width()) << c.what;
    EXPECT_LE(w->frameGeometry().height(), free.height()) << c.what;
    // The largest whole factor of 640x480 that fits (1x on a screen this small), centred on whole pixels.
    const ViewGeometry g = w->Geometry();
    // Whole-number division keeps the origin on whole pixels. An area of 700x500 puts the game
    // screen at (700 - 640) / 2 = 30 and (500 - 480) / 2 = 10; an area of exactly 640x480 puts it
    // at 0, 0.
    EXPECT_EQ(g.game, QRectF((area.width() - 640) / 2, (area.height() - 480) / 2, 640, 480)) << c.what;
    EXPECT_EQ(Own().windowSize, c.stored) << c.what << ": the stored size stays until the person resizes";
    // The window is taken down in each round so that the next case opens a new one from its own
    // stored size.
    DestroyMainWindowOnScreen();
    ShowWindowWhenHeadless(false);
  }
}

TEST_F(SettingsTest, TheFullScreenToggleLeavesTheChosenDisplayModeAsStored) {
  for (const bool chosenFull : {false, true}) {
    SCOPED_TRACE(chosenFull ? "full screen chosen" : "window chosen");
    // Both rounds begin from the same state: display reset, no settings file, settings read. The
    // read is also what lets WriteSettings write at the end of the round.
    ResetDisplay();
    QFile::remove(Path());
    ReadSettings();
    Player().blnFullScreen = chosenFull;
    // Puts the display into the mode the player is said to have chosen. The menus are then set to
    // match, since they are shown in a window and hidden in full screen.
    if (chosenFull) ASSERT_TRUE(ChangeDisplay(640, 480));
    f().mnuSys.Visible = f().mnuHelp.Visible = !chosenFull;
    for (int press = 1; press <= 3; ++press) {
      ToggleFullScreen();
      // An odd number of presses leaves the display in the mode that was not chosen. With full
      // screen chosen, press 1 gives true != true, a window, and press 2 gives false != true, full
      // screen again.
      const bool full = (press % 2 == 1) != chosenFull;
      EXPECT_EQ(CurrentDisplay().fullScreen, full) << press;
      EXPECT_EQ(CurrentDisplay().captionRemoved, full) << press;
      EXPECT_EQ(f().mnuSys.Visible, !full) << press;
      EXPECT_EQ(f().mnuHelp.Visible, !full) << press;
      EXPECT_EQ(Player().blnFullScreen, chosenFull) << press;
    }
    // After three presses the display is in the opposite mode, so this shows that the file takes
    // the chosen mode and not the one on the screen.
    WriteSettings();
    EXPECT_TRUE(File().contains(chosenFull ? QStringLiteral("Screen=True") : QStringLiteral("Screen=False")));
  }
  // The lines of both rounds in order: three toggles starting from a window, then "fullscreen"
  // from ChangeDisplay in the second round, then its three toggles. Resetting the display leaves
  // no line.
  EXPECT_EQ(TraceDetails(QStringLiteral("display")),
            (std::vector<QString>{QStringLiteral("toggled fullscreen"), QStringLiteral("toggled window"),
                                  QStringLiteral("toggled fullscreen"), QStringLiteral("fullscreen"),
                                  QStringLiteral("toggled window"), QStringLiteral("toggled fullscreen"),
                                  QStringLiteral("toggled window")}));
}

TEST_F(SettingsTest, MuteTogglesAndIsRemembered) {
  const QString own = QDir(SettingsDirectory()).filePath(QStringLiteral("tiru_demo.ini"));
  QFile::remove(own);
  ReadOwnSettings();
  ToggleMute();
  EXPECT_TRUE(Own().mute);
  // Writing and then reading back makes the next check depend on the file, since the read replaces
  // the value in memory.
  WriteOwnState();
  ReadOwnSettings();
  EXPECT_TRUE(Own().mute);
  ToggleMute();
  EXPECT_FALSE(Own().mute);
  WriteOwnState();
  ReadOwnSettings();
  EXPECT_FALSE(Own().mute);
  // Two lines for two toggles: writing and reading the muted state add none of their own.
  EXPECT_EQ(TraceDetails(QStringLiteral("sound")),
            (std::vector<QString>{QStringLiteral("muted"), QStringLiteral("unmuted")}));
}

using DialogTest = SettingsTest;

TEST_F(DialogTest, TheOptionsDialogRefusesAnEmptyNameAndActsOnOK) {
  Player().strPlayerName = u"健太";
  Player().blnMidiOn = true;
  Player().blnWaveOn = true;
  // The answers are used up in order, across both boxes. The emptied name and the first OK bring
  // up the error box, the second OK answers that box, and the options dialog, still open, takes
  // the new name, the switch and the last OK.
  forms::SetScriptedAnswerList({{u"name", {}},
                                {u"OK", {}},
                                {u"OK", {}},  // the error box
                                {u"name", u"健一"},
                                {u"bgm", u"off"},
                                {u"OK", {}}});
  ShowOptionsDialog();
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            std::vector<QString>{QStringLiteral("error 名前を入力して下さい。 -> OK")});
  EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
            std::vector<QString>{QStringLiteral("frmOption -> OK name=健一 bgm=off wave=on")});
  EXPECT_EQ(coreqt::ToQString(Player().strPlayerName), QStringLiteral("健一"));
  EXPECT_FALSE(Player().blnMidiOn);
  EXPECT_TRUE(Player().blnWaveOn);
  EXPECT_FALSE(QFile::exists(Path())) << "the options reach the file at shutdown only";

  // Cancel changes nothing; an empty name with nobody left to answer gives up the same way.
  ::testing::TraceLines().clear();
  forms::SetScriptedAnswerList({{u"bgm", u"on"}, {u"Cancel", {}}});
  ShowOptionsDialog();
  Player().strPlayerName.clear();
  // An empty list is still a script: the dialog opens, finds no answer for its error and ends as
  // Cancel. ClearScriptedAnswers, used further down, is what brings up real widgets.
  forms::SetScriptedAnswerList({});
  ShowOptionsDialog();
  EXPECT_FALSE(Player().blnMidiOn);
  EXPECT_TRUE(Player().strPlayerName.isEmpty());
  EXPECT_EQ(
      TraceDetails(QStringLiteral("dialog")),
      (std::vector<QString>{QStringLiteral("frmOption -> Cancel"), QStringLiteral("frmOption -> Cancel")}));
}

// The name dialog lets through only what KESTREL.INI can hold: a character CP932 has no code for
// shows as "？" as it is typed, the dashes and signs input methods type become CP932's own forms.
TEST_F(DialogTest, TheNameDialogTakesOnlyWhatTheSettingsFileCanHold) {
  const QByteArray kenta("\x8C\x92\x91\xBE");  // 健太
  struct Case {
    const char* what;
    QString typed, shown;
    QByteArray stored;
  };
  // In "Zoë" the ë has no CP932 code and becomes the full-width question mark, stored as 81 48.
  // The wave dash and the minus are not lost but replaced by look-alikes that have codes, 81 60
  // and 81 7C.
  const Case cases[] = {
      {"a letter without a code", QStringLiteral("Zoë"), QStringLiteral("Zo？"), "Zo\x81\x48"},
      {"a character beyond 16 bits is one mark", QStringLiteral("健😀太"), QStringLiteral("健？太"),
       "\x8C\x92\x81\x48\x91\xBE"},
      {"the wave dash and the minus of input methods", QStringLiteral("健太〜−"), QStringLiteral("健太～－"),
       kenta + "\x81\x60\x81\x7C"},
      {"what CP932 holds stays", QStringLiteral("健太 ｹﾝ-1"), QStringLiteral("健太 ｹﾝ-1"),
       kenta + " \xB9\xDD-1"},
  };
  // Reads the raw bytes, because decoding them would hide which of several similar characters was
  // stored.
  const auto stored = [&] {
    QFile file(Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Answered from a script.
    QFile::remove(Path());
    ::testing::TraceLines().clear();
    forms::SetScriptedAnswerList({{u"name", coreqt::ToCore(c.typed)}, {u"OK", {}}});
    // The dialog takes a plain function to call, here one that does nothing; the plus sign turns
    // the lambda into a function pointer.
    RunNameDialog(+[] {});
    EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
              std::vector<QString>{QStringLiteral("frmName -> OK ") + c.shown});
    // The name dialog creates the file at its OK with the name alone in it, whereas the options
    // dialog leaves the writing to the shutdown.
    EXPECT_EQ(stored(), "[tiru]\r\nName=" + c.stored + "\r\n");

    // Typed into the dialog key by key.
    QFile::remove(Path());
    // From here the real dialog appears, so the conversion is also checked at the line edit, where
    // it has to happen while the person types.
    forms::ClearScriptedAnswers();
    QString shown;
    // Queued before the dialog opens, because RunNameDialog does not return until the dialog is
    // closed; the dialog's own event loop then runs this. It may use the locals by reference for
    // the same reason.
    QTimer::singleShot(0, [&] {
      QWidget* dialog = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("名前を入力してくださーいっ")) dialog = w;
      }
      ASSERT_NE(dialog, nullptr);
      auto* text = dialog->findChild<QLineEdit*>();
      text->clear();
      // Goes by whole characters and not by QString's 16-bit units, so the emoji arrives as one
      // key press carrying both halves and must turn into one mark, not two.
      for (const char32_t ch : c.typed.toUcs4()) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&ch, 1));
        QApplication::sendEvent(text, &key);
      }
      // Taken before OK is clicked, while the line edit still holds what the person would see.
      shown = text->text();
      for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Ｏ　Ｋ")) b->click();
      }
    });
    RunNameDialog(+[] {});
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(stored(), "[tiru]\r\nName=" + c.stored + "\r\n");
    forms::SetScriptedAnswers({});
  }
}

// Both lines of the name dialog's prompt show whole above the name box with the faces installed
// here (they stand in for the one the dialog was laid out for, and have taller lines).
TEST_F(DialogTest, TheNameDialogShowsItsPromptWhole) {
  forms::ClearScriptedAnswers();
  // Stays at -1 if no label with the prompt is found, which the check after the dialog then
  // reports instead of comparing empty rectangles.
  int needed = -1;
  QRect label, box, dialogRect;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == QStringLiteral("名前を入力してくださーいっ")) dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    dialogRect = dialog->rect();
    for (QLabel* l : dialog->findChildren<QLabel*>()) {
      if (!l->text().contains(QStringLiteral("デフォルトは「健太」です。"))) continue;
      // What the text needs at the label's width, wrapped, in the font it is drawn with.
      const QFontMetrics metrics(l->font());
      // The height of 10000 is just ample room: the label's width alone decides where the lines
      // wrap, so the result is the height the wrapped text needs.
      needed = metrics.boundingRect(QRect(0, 0, l->width(), 10000), Qt::TextWordWrap, l->text()).height();
      label = l->geometry();
    }
    box = dialog->findChild<QLineEdit*>()->geometry();
    // The dialog has to be closed from in here, or RunNameDialog would go on waiting for a person.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Ｏ　Ｋ")) b->click();
    }
  });
  RunNameDialog(+[] {});
  // Checked out here because an assertion that fails inside the timer's lambda leaves the lambda
  // and not the test.
  ASSERT_GT(needed, 0);
  EXPECT_GE(label.height(), needed);
  // Measured from the label's top by the height the text needs, not by the label's own height, so
  // a tall label that reaches behind the name box is no failure as long as its text ends above it.
  EXPECT_LE(label.top() + needed, box.top()) << "the name box covers the prompt";
  EXPECT_TRUE(dialogRect.contains(label)) << "the prompt leaves the dialog";
  // The room for the prompt must not come from a larger dialog.
  EXPECT_EQ(dialogRect.size(), QSize(312, 160));
}

TEST_F(DialogTest, NoOtherWayWritesWhatCp932CannotHold) {
  // The options dialog's name reaches the file at shutdown; a face name goes there as it is.
  forms::SetScriptedAnswerList({{u"name", u"Zoë"}, {u"OK", {}}});
  ShowOptionsDialog();
  // The replacement is already made when OK takes the name, so memory and file agree.
  EXPECT_EQ(coreqt::ToQString(Player().strPlayerName), QStringLiteral("Zo？"));
  // Needed before WriteSettings will write. It also loads the name anew, which is why the two
  // values are set after it.
  ReadSettings();
  // Setting the fields directly goes round the dialog's conversion, so here the writing itself has
  // to replace what CP932 has no code for.
  Player().strPlayerName = u"Zoë";
  Player().strFontName = u"Noto Sans Ñ";
  WriteSettings();
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The line break in front of Name= ties the match to the start of a line; without it the end of
  // FontName= would match too.
  EXPECT_TRUE(bytes.contains("\r\nName=Zo\x81\x48\r\n")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("\r\nFontName=Noto Sans \x81\x48\r\n")) << bytes.toStdString();
}

TEST_F(DialogTest, TheFontDialogKeepsItsSelectionOverCancelOnly) {
  const QStringList faces = FontDialogFaces();
  ASSERT_GE(faces.size(), 2);
  EXPECT_TRUE(std::none_of(faces.begin(), faces.end(), [](const QString& s) { return s.startsWith('@'); }));
  EXPECT_TRUE(faces.contains(QStringLiteral("ＭＳ ゴシック")))
      << "the classic names the program maps are offered";
  f().PicText.Font.Name = u"ＭＳ ゴシック";
  // Has to differ from the face in use, or applying it would change nothing that can be seen. The
  // first face serves unless it is that very one, then the last; hence at least two faces are
  // required above.
  const QString picked = faces.first() == QStringLiteral("ＭＳ ゴシック") ? faces.last() : faces.first();

  // Picks a face and then cancels: the message text must keep its face, although the dialog
  // remembers the pick.
  forms::SetScriptedAnswerList({{u"font", coreqt::ToCore(picked)}, {u"Cancel", {}}});
  ShowFontDialog();
  EXPECT_EQ(coreqt::ToQString(f().PicText.Font.Name), QStringLiteral("ＭＳ ゴシック"));
  // No face is named this time, so the one applied can only be the selection left from the
  // cancelled dialog.
  forms::SetScriptedAnswerList({{u"OK", {}}});
  ShowFontDialog();  // opened again: the selection made before Cancel is still there
  EXPECT_EQ(coreqt::ToQString(Player().strFontName), picked);
  EXPECT_EQ(coreqt::ToQString(f().PicText.Font.Name), picked);

  // After OK the list is built afresh, selecting the message window's face.
  f().PicText.Font.Name = u"not offered";
  forms::SetScriptedAnswerList({{u"OK", {}}});
  ShowFontDialog();
  EXPECT_EQ(
      TraceDetails(QStringLiteral("dialog")),
      (std::vector<QString>{QStringLiteral("frmFont -> Cancel"), QStringLiteral("frmFont -> OK ") + picked,
                            QStringLiteral("frmFont -> OK (nothing selected)")}));
  // With a face in the message window that the list does not have, nothing is selected, and OK
  // must then leave the stored name alone.
  EXPECT_EQ(coreqt::ToQString(Player().strFontName), picked) << "OK without a selection changes nothing";
}

TEST_F(DialogTest, TheQuitQuestionFromTheMenuTheQuitLabelAndTheCloseBox) {
  // The close box, the quit label and the menu all need their handlers connected before the window
  // gets its first event, so unloading, input routing and menus are set up first.
  f().Unload = UnloadMainWindow;
  InitInputRouting();
  WireMenus(f());
  frmMainWindow window(f());
  // One answer for each of the three ways to quit, in the order they are tried below. EndCodeOf
  // turns the end of the program into a value: nothing when the program goes on, 0 when it ended
  // through the menu.
  tiru_testing::AnswerMessageBoxes({forms::vbCancel, forms::vbCancel, forms::vbOK});
  // The close box: Cancel leaves the window open.
  QCloseEvent close;
  // sendEvent delivers the event before it returns, so whether the window accepted it can be read
  // on the next line.
  QApplication::sendEvent(&window, &close);
  EXPECT_FALSE(close.isAccepted());
  // The quit label: Cancel again.
  EXPECT_EQ(EndCodeOf([&] { f().lblExit[1].Click(); }), std::nullopt);
  // The menu's 終了: OK ends the program through the shutdown.
  EXPECT_EQ(EndCodeOf([&] { f().mnuEnd.Click(); }), 0);
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            (std::vector<QString>{QStringLiteral("none 終了しますか？ -> Cancel"),
                                  QStringLiteral("none 終了しますか？ -> Cancel"),
                                  QStringLiteral("none 終了しますか？ -> OK")}));
}

// The windows' icon comes from the sizes installed beside the program's bin/, else the theme; they
// name the desktop entry tiru_demo.desktop (Wayland's app id).
TEST_F(DialogTest, TheWindowsTakeTheInstalledIconAndNameTheDesktopEntry) {
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
  // Builds the layout of an installed program with two of the icon sizes; the icon directory lies
  // beside bin, so ProgramIcon, given bin, has to go up one level.
  for (const int size : {16, 48}) {
    const QString dir = prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps").arg(size));
    ASSERT_TRUE(QDir().mkpath(dir));
    QImage png(size, size, QImage::Format_ARGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dir + QStringLiteral("/tiru_demo.png")));
  }
  const QIcon icon = ProgramIcon(prefix.filePath(QStringLiteral("bin")));
  // Exactly the two sizes made above: a size that is not installed must not be listed.
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
  // A pixel from the middle shows that the picture file itself was loaded and not just its size
  // noted.
  EXPECT_EQ(icon.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::red));

  QTemporaryDir bare;
  ASSERT_TRUE(bare.isValid());
  // Compares with what the theme gives, because the machine running the test may or may not have a
  // theme icon of this name.
  EXPECT_EQ(ProgramIcon(bare.path()).isNull(), QIcon::fromTheme(QStringLiteral("tiru_demo")).isNull())
      << "without the sizes: the theme's icon";

  const QIcon before = QGuiApplication::windowIcon();
  PresentToTheDesktop(false);
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tiru_demo"));
  // An equal cache key means the application's icon is still the same one; the desktop entry's
  // name is set all the same.
  EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), before.cacheKey()) << "a run without windows sets none";
}

// The about box has no close box; besides なるほど, Escape closes it (and nothing else does).
TEST_F(DialogTest, TheAboutBoxClosesWithEscapeOrItsButtonOnly) {
  forms::ClearScriptedAnswers();
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  };
  // The modifiers count as well: Escape closes the box when pressed alone, and together with Shift
  // it does nothing.
  const Case cases[] = {
      {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
      {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, false},
      {"Q", Qt::Key_Q, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    ::testing::TraceLines().clear();
    bool closedByKey = false;
    QTimer::singleShot(0, [&] {
      // The box is modal and opens below, in ShowAboutBox; by the time the timer fires in its
      // event loop it is the active modal window.
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QStringLiteral("about... tiruデモ版"));
      QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
      QApplication::sendEvent(box, &key);
      // Lets a close that the key has only queued take effect before the box is looked at.
      QApplication::processEvents();
      closedByKey = !box->isVisible();
      // Whatever the key did, the button ends it, so the test never hangs.
      if (!closedByKey) {
        for (QPushButton* b : box->findChildren<QPushButton*>()) {
          if (b->text() == QStringLiteral("なるほど")) b->click();
        }
      }
    });
    ShowAboutBox();
    EXPECT_EQ(closedByKey, c.closes) << c.what;
    // The trace reads the same whether the key or the button closed the box, so closedByKey is
    // what tells the two apart.
    EXPECT_EQ(TraceDetails(QStringLiteral("dialog")), std::vector<QString>{QStringLiteral("frmVer -> OK")})
        << c.what;
  }
}

TEST_F(DialogTest, MenuDocumentsOpenOnlyFromTheContentDirectory) {
  WireMenus(f());
  f().mnukaihatu.Click();
  f().mnuWeb.Click();
  const std::vector<QString> opened = TraceDetails(QStringLiteral("open"));
  // A fatal check, since the lines below index both entries.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], QStringLiteral("index.htm missing"));
  EXPECT_FALSE(opened[1].isEmpty());
  // The traced text must be the very address HomePageAddress gives; the check before it rules out
  // that both are merely empty.
  EXPECT_EQ(opened[1], HomePageAddress());
}

TEST_F(DialogTest, TheHomePageIsTheGuideBesideTheProgramElseTheInstalledOne) {
  struct Case {
    const char* what;
    QStringList files;  // under a prefix: "bin/..." is the program's directory
    QString opened;     // relative to the prefix
  };
  // The guide beside the program comes first, and only if it is a regular file. Otherwise the
  // installed path is returned, even where nothing exists there, so that opening it can report the
  // missing file by its full path.
  const Case cases[] = {
      {"the build tree", {"bin/guide.html", "share/doc/tiru-demo/guide.html"}, "bin/guide.html"},
      {"an installed program",
       {"bin/tiru_demo", "share/doc/tiru-demo/guide.html"},
       "share/doc/tiru-demo/guide.html"},
      {"the developers' README beside it is not the guide",
       {"bin/README.md", "share/doc/tiru-demo/guide.html"},
       "share/doc/tiru-demo/guide.html"},
      {"a folder of that name beside it",
       {"bin/guide.html/x", "share/doc/tiru-demo/guide.html"},
       "share/doc/tiru-demo/guide.html"},
      {"neither: the installed place, reported when opened",
       {"bin/tiru_demo"},
       "share/doc/tiru-demo/guide.html"},
  };
  for (const Case& c : cases) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    for (const QString& file : c.files) {
      const QString path = prefix.filePath(file);
      // Creates the parents of the path first. For "bin/guide.html/x" that makes guide.html a
      // folder, which is how the folder case comes about; the files themselves stay empty because
      // only their presence counts.
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(HomePageFile(prefix.filePath(QStringLiteral("bin"))), prefix.filePath(c.opened)) << c.what;
  }
}

TEST_F(DialogTest, ADocumentThatCannotBeOpenedIsReportedInABox) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString there = dir.filePath(QStringLiteral("README.md"));
  QFile f(there);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString missing = dir.filePath(QStringLiteral("share/doc/tiru-demo/README.md"));
  // The document that exists comes first, so the box found after the second call can belong only
  // to the missing one.
  OpenDocument(QUrl::fromLocalFile(there).toString());
  EXPECT_TRUE(TraceDetails(QStringLiteral("msgbox")).empty())
      << "a document that is there opens without a word";
  OpenDocument(QUrl::fromLocalFile(missing).toString());
  EXPECT_EQ(
      TraceDetails(QStringLiteral("open")),
      (std::vector<QString>{QUrl::fromLocalFile(there).toString(), QUrl::fromLocalFile(missing).toString()}));
  // The box names the missing file, and its line break stands in the trace as a backslash followed
  // by n.
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            std::vector<QString>{QStringLiteral("warning 文書を開けませんでした。\\n") + missing +
                                 QStringLiteral(" -> OK")});
}

// Our settings dialog, answered from a script: it starts from the settings in force (the first
// OK changes nothing and says what it had), OK applies and writes what it was given, Cancel
// writes and changes nothing.
class OwnSettingsDialogTest : public DialogTest {
 protected:
  // Removing the file before ReadOwnSettings makes that call write a new one with the defaults, so
  // a test starts with file and memory in agreement. The display is reset because some of these
  // tests leave it in full screen.
  void SetUp() override {
    DialogTest::SetUp();
    QFile::remove(OwnPath());
    ReadOwnSettings();
    ResetDisplay();
  }
  // Some tests leave the copying switched on; it is turned off here so that it does not reach into
  // the tests that follow.
  void TearDown() override {
    SetCopyEachMessage(false);
    DialogTest::TearDown();
  }
  static QString OwnPath() { return QDir(SettingsDirectory()).filePath(QStringLiteral("tiru_demo.ini")); }
  static QByteArray OwnFile() {
    QFile in(OwnPath());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  // The volumes differ from each other and from their default of 100, and smooth scaling differs
  // from its default of off. A dialog that showed defaults or mixed up two volumes would be
  // noticed.
  static OwnSettings Start() {
    OwnSettings s;
    s.musicVolume = 40;
    s.effectsVolume = 70;
    s.cdVolume = 20;
    s.smooth = true;
    return s;
  }
};

TEST_F(OwnSettingsDialogTest, ItStartsFromTheSettingsAndOKAppliesAndWritesThem) {
  // Changes the settings in memory alone; the file still has the defaults, so finding 40, 70 and
  // 20 there later shows that OK wrote them.
  SetOwn(Start());
  // One above the top of the range: the answer is refused and traced, and the volume stays at 40
  // instead of being cut to 100.
  forms::SetScriptedAnswerList({{u"music", u"101"}, {u"OK", {}}});
  ShowSettingsDialog();
  EXPECT_EQ(
      TraceDetails(QStringLiteral("dialog")),
      (std::vector<QString>{
          QStringLiteral("frmSettings ignores music=101 (does not fit)"),
          QStringLiteral(
              "frmSettings -> OK music=40 effects=70 cd=20 mute=off screen=window smooth=on copy=off")}));
  EXPECT_TRUE(TraceDetails(QStringLiteral("sound")).empty());
  EXPECT_TRUE(TraceDetails(QStringLiteral("display")).empty());
  // OK writes what it shows, also where nothing was changed in it.
  EXPECT_EQ(OwnFile(), QByteArray("[tiru_demo]\r\nWindowScale=1\r\nFullScreenScaling=Integer\r\n"
                                  "SmoothScaling=True\r\nSoundFont=\r\nMusicVolume=40\r\nEffectsVolume=70\r\n"
                                  "CdVolume=20\r\nMute=False\r\nWindowSize=\r\nCopyText=False\r\n"));

  ::testing::TraceLines().clear();
  forms::SetScriptedAnswerList({{u"music", u"55"},
                                {u"effects", u"0"},
                                {u"cd", u"100"},
                                {u"mute", u"on"},
                                {u"smooth", u"off"},
                                {u"copy", u"on"},
                                {u"FullScreen", {}},
                                {u"OK", {}}});
  ShowSettingsDialog();
  EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
            std::vector<QString>{QStringLiteral(
                "frmSettings -> OK music=55 effects=0 cd=100 mute=on screen=full smooth=off copy=on")});
  // Mute and the display as M and F11 switch them; the mode chosen at start stays as stored.
  EXPECT_EQ(TraceDetails(QStringLiteral("sound")), std::vector<QString>{QStringLiteral("muted")});
  EXPECT_EQ(TraceDetails(QStringLiteral("display")),
            std::vector<QString>{QStringLiteral("toggled fullscreen")});
  EXPECT_TRUE(CurrentDisplay().fullScreen);
  EXPECT_FALSE(Player().blnFullScreen);
  // Written at once, each key in its place, the others as they were.
  EXPECT_EQ(OwnFile(), QByteArray("[tiru_demo]\r\nWindowScale=1\r\nFullScreenScaling=Integer\r\n"
                                  "SmoothScaling=False\r\nSoundFont=\r\nMusicVolume=55\r\nEffectsVolume=0\r\n"
                                  "CdVolume=100\r\nMute=True\r\nWindowSize=\r\nCopyText=True\r\n"));
  // Replaces the values in memory with the file's, so the checks below test the way back from the
  // file.
  ReadOwnSettings();
  EXPECT_EQ(Own().musicVolume, 55);
  EXPECT_EQ(Own().effectsVolume, 0);
  EXPECT_EQ(Own().cdVolume, 100);
  EXPECT_TRUE(Own().mute);
  EXPECT_FALSE(Own().smooth);
  EXPECT_TRUE(Own().copyText);
  // Nothing left for the shutdown to write.
  const QByteArray written = OwnFile();
  // OK has already written everything, so the write made at shutdown must find nothing to do.
  WriteOwnState();
  EXPECT_EQ(OwnFile(), written);
}

TEST_F(OwnSettingsDialogTest, CancelChangesAndWritesNothing) {
  SetOwn(Start());
  // The file holds the defaults while memory holds Start's values, so even a Cancel that wrote
  // nothing but the settings in force would change these bytes.
  const QByteArray before = OwnFile();
  forms::SetScriptedAnswerList(
      {{u"music", u"5"}, {u"mute", u"on"}, {u"FullScreen", {}}, {u"copy", u"on"}, {u"Cancel", {}}});
  ShowSettingsDialog();
  EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
            std::vector<QString>{QStringLiteral("frmSettings -> Cancel")});
  EXPECT_TRUE(TraceDetails(QStringLiteral("sound")).empty());
  EXPECT_TRUE(TraceDetails(QStringLiteral("display")).empty());
  EXPECT_EQ(OwnFile(), before);
  EXPECT_EQ(Own().musicVolume, 40);
  EXPECT_FALSE(Own().mute);
  EXPECT_FALSE(Own().copyText);
  EXPECT_FALSE(CurrentDisplay().fullScreen);
}

// The dialog for a person: its fields show the settings in force; OK takes what was changed in
// them, Cancel and Escape leave everything as it was.
TEST_F(OwnSettingsDialogTest, ThePersonsDialogShowsTheSettingsAndOKTakesItsFields) {
  forms::ClearScriptedAnswers();
  OwnSettings start = Start();
  // Switched on so that the check box has something other than its default to show, and so that
  // the click below turns it off.
  start.copyText = true;
  SetOwn(start);
  struct Case {
    const char* what;
    const char* leave;  // "OK", "Cancel" or "Escape"
  };
  // OK has to come last: it changes the settings, and each case first expects the fields to show
  // Start's values.
  const Case cases[] = {{"Cancel", "Cancel"}, {"Escape", "Escape"}, {"OK", "OK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::TraceLines().clear();
    const QByteArray before = OwnFile();
    // Set once the fields have been looked at. An assertion that fails in the timer's lambda ends
    // the lambda alone, so the test asks for this flag afterwards.
    bool checked = false;
    QTimer::singleShot(0, [&] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      const auto spin = [&](const char* name) { return d->findChild<QSpinBox*>(QLatin1String(name)); };
      // Looked up as the common base class, because mute, smooth and copyText share this lookup
      // with the window and fullScreen choice.
      const auto box = [&](const char* name) { return d->findChild<QAbstractButton*>(QLatin1String(name)); };
      // If an assertion leaves the lambda early, this cancels the dialog; otherwise
      // ShowSettingsDialog would wait for a person. After a normal end the dialog is hidden and
      // there is nothing to do.
      const auto closeAnyway = qScopeGuard([&] {
        if (d->isVisible()) d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      });
      // Fatal, and ahead of the checks, because findChild gives null for a name it does not find
      // and the lines below use the pointers.
      ASSERT_TRUE(spin("musicVolume") && spin("effectsVolume") && spin("cdVolume"));
      ASSERT_TRUE(box("mute") && box("window") && box("fullScreen") && box("smooth") && box("copyText"));
      EXPECT_EQ(spin("musicVolume")->value(), 40);
      EXPECT_EQ(spin("effectsVolume")->value(), 70);
      EXPECT_EQ(spin("cdVolume")->value(), 20);
      EXPECT_FALSE(box("mute")->isChecked());
      EXPECT_TRUE(box("window")->isChecked());
      EXPECT_FALSE(box("fullScreen")->isChecked());
      EXPECT_TRUE(box("smooth")->isChecked());
      EXPECT_TRUE(box("copyText")->isChecked());
      checked = true;
      spin("musicVolume")->setValue(65);
      d->findChild<QSlider*>(QStringLiteral("cdVolumeSlider"))->setValue(5);  // the slider moves the number
      // Both clicks turn a field round: mute goes from off to on, copyText from on to off. On
      // Cancel and Escape neither may reach the settings.
      box("mute")->click();
      box("copyText")->click();
      const QString leave = QLatin1String(c.leave);
      if (leave == QLatin1String("Escape")) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &escape);
      } else {
        d->findChild<QDialogButtonBox*>()
            ->button(leave == QLatin1String("OK") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
      }
    });
    ShowSettingsDialog();
    EXPECT_TRUE(checked);
    if (std::string(c.leave) != "OK") {
      EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
                std::vector<QString>{QStringLiteral("frmSettings -> Cancel")});
      EXPECT_EQ(OwnFile(), before);
      EXPECT_EQ(Own().musicVolume, 40);
      EXPECT_FALSE(Own().mute);
      EXPECT_TRUE(Own().copyText);
      continue;
    }
    // Music 65 was typed into its number, cd 5 came by way of the slider, and effects 70 and
    // smooth were left alone, so the line shows changed and unchanged fields together.
    EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
              std::vector<QString>{QStringLiteral(
                  "frmSettings -> OK music=65 effects=70 cd=5 mute=on screen=window smooth=on copy=off")});
    EXPECT_EQ(Own().musicVolume, 65);
    EXPECT_EQ(Own().cdVolume, 5);
    EXPECT_TRUE(Own().mute);
    EXPECT_FALSE(Own().copyText);
    EXPECT_TRUE(OwnFile().contains("MusicVolume=65\r\n") && OwnFile().contains("CdVolume=5\r\n") &&
                OwnFile().contains("Mute=True\r\n") && OwnFile().contains("CopyText=False\r\n"))
        << OwnFile().constData();
  }
}

// The keys and the menu item switch what the dialog shows: it opens with what they left.
TEST_F(OwnSettingsDialogTest, TheDialogOpensWithWhatTheKeysLeft) {
  // These are switched outside the dialog, and the dialog has to read them as it opens. The
  // volumes of 100 in the line below are the defaults from the fixture's start.
  ToggleMute();
  ToggleFullScreen();
  SetCopyEachMessage(true);
  forms::SetScriptedAnswerList({{u"OK", {}}});
  ShowSettingsDialog();
  EXPECT_EQ(TraceDetails(QStringLiteral("dialog")),
            std::vector<QString>{QStringLiteral(
                "frmSettings -> OK music=100 effects=100 cd=100 mute=on screen=full smooth=off copy=on")});
  EXPECT_EQ(TraceDetails(QStringLiteral("sound")), std::vector<QString>{QStringLiteral("muted")})
      << "the dialog's OK switches nothing that is as it shows";
  EXPECT_EQ(TraceDetails(QStringLiteral("display")),
            std::vector<QString>{QStringLiteral("toggled fullscreen")});
}

// While muted the title bar says so after the caption, whether M or the dialog muted it; the
// mark goes with the unmuting, which the title bar tells for a moment.
TEST_F(OwnSettingsDialogTest, MutedShowsInTheTitleBar) {
  f().Caption = u"ｔｉｒｕ 店頭デモ";
  ShowWindowWhenHeadless(true);
  ShowMainWindowOnScreen();
  frmMainWindow* w = MainQtWindowOnScreen();
  ASSERT_NE(w, nullptr);
  const QString caption = coreqt::ToQString(f().Caption);
  EXPECT_EQ(w->windowTitle(), caption);
  ToggleMute();
  EXPECT_EQ(w->windowTitle(), caption + QStringLiteral(" (ミュート)"));
  ToggleMute();
  EXPECT_EQ(w->windowTitle(), caption + QStringLiteral(" — ミュート解除"));
  forms::SetScriptedAnswerList({{u"mute", u"on"}, {u"OK", {}}});
  ShowSettingsDialog();
  // Tested by its beginning, so that further text after the mark does not matter.
  EXPECT_TRUE(w->windowTitle().startsWith(caption + QStringLiteral(" (ミュート)")))
      << w->windowTitle().toStdString();
  forms::SetScriptedAnswerList({{u"mute", u"off"}, {u"OK", {}}});
  ShowSettingsDialog();
  // Only the mark must be gone; the notice of unmuting may still stand in the title, as after the
  // second toggle above.
  EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("(ミュート)"))) << w->windowTitle().toStdString();
  // A run that starts muted says so from its first title on.
  DestroyMainWindowOnScreen();
  // Set while no window exists, so the new window has to take the mark from the settings and
  // cannot get it from a toggle.
  SetOwnMute(true);
  ShowMainWindowOnScreen();
  EXPECT_EQ(MainQtWindowOnScreen()->windowTitle(), caption + QStringLiteral(" (ミュート)"));
  DestroyMainWindowOnScreen();
  ShowWindowWhenHeadless(false);
}

// Smooth scaling from the dialog reaches the window's scaling at once.
TEST_F(OwnSettingsDialogTest, SmoothScalingTakesEffectAtOnce) {
  ShowWindowWhenHeadless(true);
  ShowMainWindowOnScreen();
  frmMainWindow* w = MainQtWindowOnScreen();
  ASSERT_NE(w, nullptr);
  // The default is off, which makes the change to smooth below visible. The same window is asked
  // throughout, without being shown anew.
  EXPECT_FALSE(w->Geometry().smooth);
  forms::SetScriptedAnswerList({{u"smooth", u"on"}, {u"OK", {}}});
  ShowSettingsDialog();
  EXPECT_TRUE(w->Geometry().smooth);
  forms::SetScriptedAnswerList({{u"smooth", u"off"}, {u"OK", {}}});
  ShowSettingsDialog();
  EXPECT_FALSE(w->Geometry().smooth);
  DestroyMainWindowOnScreen();
  ShowWindowWhenHeadless(false);
}

// The settings menu keeps the game's items as they were and then has ours: the copy switch, a
// check box even while off, and the dialog; the switch and the dialog agree.
TEST_F(OwnSettingsDialogTest, TheSettingsMenuEndsWithOurItems) {
  WireMenus(f());
  WireMenus(f());  // a second wiring adds nothing
  std::vector<QString> names;
  for (const forms::MenuItem* item : f().mnuSys.Items) names.push_back(coreqt::ToQString(item->Name));
  // The order counts as much as the names: the game's five items, then a separator of our own, the
  // copy switch and the dialog. A repeated wiring would show here as more entries.
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("mnuTxtSpeed"), QStringLiteral("mnuFont"),
                                         QStringLiteral("mnuOption"), QStringLiteral("mnuSep1"),
                                         QStringLiteral("mnuEnd"), QStringLiteral("mnuSepOwn"),
                                         QStringLiteral("mnuCopyText"), QStringLiteral("mnuSettings")}));
  // Item 6 counted from 0 is mnuCopyText in the list just checked. The reference is used again
  // further down to see whether the dialog's OK changed the item.
  forms::MenuItem& copy = *f().mnuSys.Items[6];
  EXPECT_EQ(copy.Caption, u"メッセージを自動でコピー");
  EXPECT_EQ(f().mnuSys.Items[7]->Caption, u"詳細設定…");

  ShowWindowWhenHeadless(true);
  ShowMainWindowOnScreen();
  frmMainWindow* w = MainQtWindowOnScreen();
  ASSERT_NE(w, nullptr);
  // Finds the copy item in the menu as a person would see it opened. Since opening builds the menu
  // anew, the action is fetched again after each change and not kept.
  const auto action = [&]() -> QAction* {
    QMenu* menu = w->MenuBar()->actions().front()->menu();
    emit menu->aboutToShow();  // the menu is built from the items as it opens
    for (QAction* a : menu->actions()) {
      if (a->text() == coreqt::ToQString(copy.Caption)) return a;
    }
    return nullptr;
  };
  QAction* off = action();
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(off->isCheckable()) << "a check box also while off";
  EXPECT_FALSE(off->isChecked());
  // Goes through the menu's own action, so the way from the click to the setting is tested and not
  // just the setter.
  off->trigger();
  EXPECT_TRUE(Own().copyText);
  QAction* on = action();
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(on->isChecked());
  forms::SetScriptedAnswerList({{u"OK", {}}});
  ShowSettingsDialog();
  EXPECT_EQ(TraceDetails(QStringLiteral("dialog")).back(),
            QStringLiteral(
                "frmSettings -> OK music=100 effects=100 cd=100 mute=off screen=window smooth=off copy=on"));
  forms::SetScriptedAnswerList({{u"copy", u"off"}, {u"OK", {}}});
  ShowSettingsDialog();
  // The other direction: what the dialog switches must show in the menu item and in the menu built
  // from it.
  EXPECT_FALSE(copy.Checked);
  EXPECT_FALSE(action()->isChecked());
  // Switched by the menu, remembered at shutdown.
  action()->trigger();
  // The dialog's OK just before stored the copying as off, so the True found in the file must come
  // from the menu's switch and this write.
  WriteOwnState();
  EXPECT_TRUE(OwnFile().contains("CopyText=True\r\n"));
  DestroyMainWindowOnScreen();
  ShowWindowWhenHeadless(false);
}

}  // namespace
