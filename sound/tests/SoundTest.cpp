// The sound commands and entry points as the rest of the program sees them: the exact command
// strings each caller sends (from the trace), the switches, the loop check on the virtual clock,
// and the program's end on a missing file. Sound plays offline into the mixer, no device.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "engine/PlayerState.h"
#include "toolkit/testing/TestMain.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "platform/mmsystem.h"
#include "sound/Sound.h"
#include "sound_files.h"
#include "toolkit/qt/CoreQt.h"

namespace {

using namespace sound_files;
using tiru_testing::EndCodeOf;
using tiru_testing::TraceDetails;
using Lines = std::vector<QString>;

// Runs the MIDI, WAVE and CDA commands, the sound entry points and the loop check against
// generated files, then compares the trace they leave with the expected command strings, results
// and replies. The fixture gives each test its own content folder, which the test fills through
// Song, Effect and Tracks. Line issues a command, and Mci, Sounds and TimedMci read the trace
// back. Trace lines pile up from set-up on, so a test calls Clear just before the step it
// measures. Open devices outlast a loop round, so tests that loop over cases end each round with a
// reset.
class SoundCommandTest : public tiru_testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("content")));
    forms::App::SetPath(coreqt::View(Dir()));
    Player().strAppPath = ProgramDir();
    PlatformSoundUseDevice(FALSE);
    PlatformSoundReset();
    PlatformSetCdDriveProbe(FALSE);
    // Both switches start on; a test that needs one off sets it before the command or
    // OpenSoundDevices, which read the switches when they run.
    Player().blnMidiOn = true;
    Player().blnWaveOn = true;
  }
  void TearDown() override {
    PlatformSoundReset();
    forms::App::SetPath({});
    MainWindowTest::TearDown();
  }
  // Ends in a slash, so Path and Open can append a bare file name and get the same full path that
  // the commands trace.
  QString Dir() const { return root_.path() + QStringLiteral("/content/"); }
  std::string Path(const char* name) const { return (Dir() + QString::fromUtf8(name)).toStdString(); }

  void Song(const char* name = "song.mid", int beats = 4) { WriteBytes(Path(name), Melody(beats)); }
  // 2205 samples at 22050 Hz make an effect of a tenth of a second.
  void Effect(const char* name = "fx.wav") {
    ASSERT_TRUE(WriteSound(Path(name), kWav16, 22050, 1, 2205, Sine(660, 22050)));
  }
  // CD tracks 2 and 3 of the given lengths in seconds.
  void Tracks(double second = 1.5, double third = 3.0) {
    // The count is samples per channel: 44100 * 1.5 = 66150. That is 112.5 CD frames of 1/75 s, so
    // with the default length the next track starts on a rounded-up frame.
    ASSERT_TRUE(WriteSound(Path("track02.wav"), kWav16, 44100, 2, static_cast<int64_t>(44100 * second),
                           Sine(440, 44100)));
    ASSERT_TRUE(WriteSound(Path("track03.wav"), kWav16, 44100, 2, static_cast<int64_t>(44100 * third),
                           Sine(550, 44100)));
  }

  // What the dispatcher hands a scenario line's argument to.
  static void Line(const char* command, const QString& argument) {
    // Held as a string so that == compares the text and not the pointers.
    const std::string c = command;
    if (c == "MIDI") {
      MidiCommand(coreqt::ToCore(argument));
    } else if (c == "WAVE") {
      WaveCommand(coreqt::ToCore(argument));
    } else {
      // Whatever is neither MIDI nor WAVE must be CDA; a mistyped command in a test fails here
      // instead of running the wrong one.
      ASSERT_EQ(c, "CDA");
      CdaCommand(coreqt::ToCore(argument));
    }
  }
  static void Clear() { ::testing::TraceLines().clear(); }
  static Lines Mci() { return TraceDetails(QStringLiteral("mci")); }
  static Lines Sounds() { return TraceDetails(QStringLiteral("playsound")); }
  // "<ms> mci ..." lines with their times.
  static Lines TimedMci() {
    // Keeps the whole trace line, so the virtual clock's milliseconds stay in front; Mci gives the
    // details without them.
    Lines out;
    for (const QString& l : ::testing::TraceLines()) {
      if (l.contains(QStringLiteral(" mci "))) out.push_back(l);
    }
    return out;
  }
  static int Count(const Lines& lines, const QString& text) {
    int n = 0;
    // Counts lines that contain the text, not exact matches: "2000 mci" would also match a line at
    // 12000, so timed checks need short runs.
    for (const QString& l : lines) n += l.contains(text) ? 1 : 0;
    return n;
  }
  QString Open(const char* name) const {
    // The name must be spelled as on disk: a command given SONG.MID is expected to trace song.mid.
    return QStringLiteral("open \"") + Dir() + QString::fromUtf8(name) +
           QStringLiteral("\" type sequencer alias midifile -> 0");
  }

  QTemporaryDir root_;
};

// Each scenario line (with the switches) against the exact strings it sends.
TEST_F(SoundCommandTest, ScenarioLinesSendTheirCommandStrings) {
  struct Case {
    const char* what;
    bool bgm, wave;
    std::vector<std::pair<const char*, const char*>> lines;  // command, argument
    Lines mci, sounds;
  };
  const QString fx = QString::fromStdString(Path("fx.wav"));
  // 263 is MCIERR_INVALID_DEVICE_NAME, the answer while the alias or device is not open. A MIDI
  // line with a file gives it four times because MidiCommand stops and closes, and OpenMusic then
  // does both again; the later stop from PlayMusic gives 0, since the alias is open by then. Flag
  // names come in the order of the FlagNames table, not of the call, hence SND_NODEFAULT before
  // SND_PURGE.
  const std::vector<Case> cases{
      {"MIDI OFF with nothing open, twice",
       true,
       true,
       {{"MIDI", "OFF"}, {"MIDI", "off"}},
       {"stop midifile -> 263", "close midifile -> 263", "stop midifile -> 263", "close midifile -> 263"},
       {}},
      {"MIDI with a file",
       true,
       true,
       {{"MIDI", "song.mid"}},
       {"stop midifile -> 263", "close midifile -> 263", "stop midifile -> 263", "close midifile -> 263",
        Open("song.mid"), "stop midifile -> 0", "play midifile -> 0"},
       {}},
      {"MIDI with BGM off opens but does not play",
       false,
       true,
       {{"MIDI", "SONG.MID"}},
       {"stop midifile -> 263", "close midifile -> 263", "stop midifile -> 263", "close midifile -> 263",
        Open("song.mid")},
       {}},
      {"MIDI after MIDI closes the first",
       true,
       true,
       {{"MIDI", "song.mid"}, {"MIDI", "OFF"}},
       {"stop midifile -> 263", "close midifile -> 263", "stop midifile -> 263", "close midifile -> 263",
        Open("song.mid"), "stop midifile -> 0", "play midifile -> 0", "stop midifile -> 0",
        "close midifile -> 0"},
       {}},
      {"WAVE with a file", true, true, {{"WAVE", "fx.wav"}}, {}, {fx + " SND_ASYNC|SND_NODEFAULT -> 1"}},
      {"WAVE OFF", true, true, {{"WAVE", "Off"}}, {}, {"\"\" SND_NODEFAULT|SND_PURGE -> 1"}},
      {"WAVE while WAVE is off, even a missing file",
       true,
       false,
       {{"WAVE", "fx.wav"}, {"WAVE", "none.wav"}},
       {},
       {}},
      {"CDA without a CD device",
       true,
       true,
       {{"CDA", "2"}},
       {"status cdaudio position track 2 -> 263", "seek cdaudio to  -> 273", "play cdaudio -> 263"},
       {}},
      {"CDA OFF", true, true, {{"CDA", "OFF"}}, {"stop cdaudio -> 263"}, {}},
  };
  Song();
  Effect();
  for (const Case& c : cases) {
    Player().blnMidiOn = c.bgm;
    Player().blnWaveOn = c.wave;
    Clear();
    for (const auto& [command, argument] : c.lines) {
      // No end code means the program went on. For none.wav with WAVE off this shows that the file
      // is not even looked up.
      ASSERT_FALSE(EndCodeOf([&] { Line(command, QString::fromUtf8(argument)); })) << c.what;
    }
    EXPECT_EQ(Mci(), c.mci) << c.what;
    EXPECT_EQ(Sounds(), c.sounds) << c.what;
    // Closes what this case opened; otherwise the next case's first stop would give 0 instead of
    // 263.
    PlatformSoundReset();
  }
}

TEST_F(SoundCommandTest, CdaSeeksToTheTrackAndPlaysAndOffForgetsIt) {
  // The tracks must be on disk before the devices open, because blnCdReady is set once, from the
  // result of that open.
  Tracks();
  OpenSoundDevices();
  ASSERT_TRUE(Player().blnCdReady);
  Clear();
  Line("CDA", QStringLiteral("3"));
  EXPECT_EQ(coreqt::ToQString(Player().strCdTrack), QStringLiteral("3"));
  // Track 2 starts at 00:02:00 and lasts 113 frames (1.5 s rounded up): track 3 at 00:03:38.
  EXPECT_EQ(Mci(), (Lines{"status cdaudio position track 3 -> 0 reply 00:03:38",
                          "seek cdaudio to 00:03:38 -> 0", "play cdaudio -> 0"}));
  Clear();
  Line("CDA", QStringLiteral("off"));
  EXPECT_EQ(Mci(), (Lines{"stop cdaudio -> 0"}));
  EXPECT_TRUE(Player().strCdTrack.isEmpty());
}

TEST_F(SoundCommandTest, AMissingMusicFileEndsTheProgramWhateverTheBgmSwitch) {
  for (bool bgm : {true, false}) {
    Player().blnMidiOn = bgm;
    Clear();
    EXPECT_EQ(EndCodeOf([] { Line("MIDI", QStringLiteral("none.mid")); }), 1) << bgm;
    EXPECT_EQ(TraceDetails(QStringLiteral("error")), (Lines{"file none.mid"})) << bgm;
    // The end is caught and the process lives on, so the player state and the main window are
    // built anew for the next round, and strAppPath is set again as in SetUp.
    ResetPlayerState();
    DestroyMainWindow();
    CreateMainWindow();
    Player().strAppPath = ProgramDir();
  }
  // Unlike MidiCommand, WaveCommand returns before the lookup when its switch is off, so a missing
  // file ends the program only with WAVE on.
  Player().blnWaveOn = true;
  EXPECT_EQ(EndCodeOf([] { Line("WAVE", QStringLiteral("none.wav")); }), 1);
}

TEST_F(SoundCommandTest, StartUpOpensTheCdAndEnablesTheLoopCheckWithBgm) {
  struct Case {
    bool tracks, bgm;
    const char* open;
    bool ready;
  };
  // The case without tracks has to come first: files written by a later round stay in the folder
  // for the rest of the test.
  for (const Case& c : {Case{false, true, "open cdaudio shareable -> 276", false},
                        Case{true, false, "open cdaudio shareable -> 0", true},
                        Case{true, true, "open cdaudio shareable -> 0", true}}) {
    if (c.tracks) Tracks();
    Player().blnMidiOn = c.bgm;
    Clear();
    OpenSoundDevices();
    EXPECT_EQ(Mci(), (Lines{c.open}));
    EXPECT_EQ(Player().blnCdReady, c.ready);
    EXPECT_EQ(f().tmrMidiChk.Enabled(), c.bgm);
    PlatformSoundReset();
  }
}

TEST_F(SoundCommandTest, ShutdownStopsEverythingAndClosesTheCdOnlyWhenReady) {
  OpenSoundDevices();
  Clear();
  CloseSoundDevices();
  // Without tracks the CD open failed, so blnCdReady is false and neither "stop cdaudio" nor
  // "close all" is sent.
  EXPECT_EQ(Mci(), (Lines{"stop midifile -> 263"}));
  EXPECT_EQ(Sounds(), (Lines{"\"\" SND_NODEFAULT|SND_PURGE -> 1"}));

  Tracks();
  Song();
  OpenSoundDevices();
  Line("MIDI", QStringLiteral("song.mid"));
  Clear();
  CloseSoundDevices();
  EXPECT_EQ(Mci(), (Lines{"stop midifile -> 0", "stop cdaudio -> 0", "close all -> 0"}));
  // Sent directly, past the tracing helper: "close all" has closed the music too, although no
  // "close midifile" was sent.
  EXPECT_EQ(mciSendStringA("status midifile mode", nullptr, 0, nullptr), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(SoundCommandTest, OptionsSwitchTheLoopCheckTheMusicAndTheEffects) {
  Song();
  Player().blnMidiOn = false;
  OpenSoundDevices();
  Line("MIDI", QStringLiteral("song.mid"));
  // BGM off: the music is open but silent, and nothing loops it.
  forms::App::Run(3500);
  // An enabled check would have asked three times in these 3500 ms, at 1000, 2000 and 3000.
  EXPECT_EQ(Count(Mci(), QStringLiteral("status midifile mode")), 0);
  Clear();
  ApplySoundSwitches(true, true);
  EXPECT_TRUE(Player().blnMidiOn);
  EXPECT_TRUE(f().tmrMidiChk.Enabled());
  // The switch only stops and plays; the file is not opened again, because the MIDI line had
  // already opened it with BGM off.
  EXPECT_EQ(Mci(), (Lines{"stop midifile -> 0", "play midifile -> 0"}));
  // It plays from where it stood: its start.
  std::array<char, 32> reply{};
  ASSERT_EQ(mciSendStringA("status midifile position", reply.data(), 32, nullptr), 0u);
  EXPECT_STREQ(reply.data(), "0");

  Clear();
  ApplySoundSwitches(false, false);
  EXPECT_FALSE(Player().blnMidiOn);
  EXPECT_FALSE(Player().blnWaveOn);
  EXPECT_FALSE(f().tmrMidiChk.Enabled());
  EXPECT_EQ(Mci(), (Lines{"stop midifile -> 0"}));
  EXPECT_EQ(Sounds(), (Lines{"\"\" SND_NODEFAULT|SND_PURGE -> 1"}));
  Clear();
  ApplySoundSwitches(false, true);
  EXPECT_TRUE(Player().blnWaveOn);
  // BGM was already off, yet its stop is sent again, while switching WAVE on sends nothing by
  // itself.
  EXPECT_EQ(Mci(), (Lines{"stop midifile -> 0"}));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(SoundCommandTest, TheLoopCheckRestartsMusicThatHasEnded) {
  Song("song.mid", 4);  // 2000 ms
  OpenSoundDevices();
  Line("MIDI", QStringLiteral("song.mid"));
  Clear();
  forms::App::Run(3500);
  // The song ends at 2000 ms, just as the second tick asks, so that tick restarts it; at 3000 it
  // is 1000 ms into the second pass and is left alone.
  EXPECT_EQ(TimedMci(),
            (Lines{"1000 mci status midifile mode -> 0 reply playing",
                   "2000 mci status midifile mode -> 0 reply stopped", "2000 mci play midifile from 0 -> 0",
                   "3000 mci status midifile mode -> 0 reply playing"}));
  EXPECT_EQ(Player().lngRet, 0);
}

TEST_F(SoundCommandTest, TheLoopCheckStopsAtTheMusicPartWhenNothingIsOpen) {
  Player().blnMidiOn = true;
  OpenSoundDevices();
  Clear();
  forms::App::Run(1000);
  // The 263 makes MidiLoopCheck return before it compares the mode, so no play follows. The CD
  // part is skipped because strCdTrack is empty.
  EXPECT_EQ(Mci(), (Lines{"status midifile mode -> 263"}));
}

TEST_F(SoundCommandTest, TheLoopCheckPullsTheCdBackOnceTheNextTrackBegan) {
  Tracks(1.5, 3.0);
  OpenSoundDevices();
  Line("CDA", QStringLiteral("2"));
  Clear();
  forms::App::Run(3000);
  const Lines timed = TimedMci();
  // 1000: still track 2. 2000: track 3 began at 1.507 s, so back to the start of track 2.
  EXPECT_EQ(Count(timed, QStringLiteral("1000 mci status cdaudio current track -> 0 reply 2")), 1);
  EXPECT_EQ(Count(timed, QStringLiteral("2000 mci status cdaudio current track -> 0 reply 3")), 1);
  EXPECT_EQ(Count(timed, QStringLiteral("2000 mci stop cdaudio -> 0")), 1);
  EXPECT_EQ(Count(timed, QStringLiteral("2000 mci seek cdaudio to 00:02:00 -> 0")), 1);
  EXPECT_EQ(Count(timed, QStringLiteral("3000 mci status cdaudio current track -> 0 reply 2")), 1);
  // One pull-back in three ticks: by 3000 track 2 has played 1000 ms since the seek, short of its
  // 1507.
  EXPECT_EQ(Count(timed, QStringLiteral("stop cdaudio")), 1);
}

// Track texts compare as numbers: a leading zero or spaces loop like the plain number.
TEST_F(SoundCommandTest, TheLoopCheckComparesTrackNumbersAsNumbers) {
  struct Case {
    const char* track;
    int restarts;  // in the first check, while track 2 still plays
  };
  Tracks(1.5, 3.0);
  // Track 2 is playing in every case. "02" reads as 0 * 10 + 2 = 2 and matches; "two" yields no
  // number, which differs from 2 and so restarts the CD just as "3" does.
  for (const Case& c : {Case{"2", 0}, Case{"02", 0}, Case{" 2 ", 0}, Case{"3", 1}, Case{"two", 1}}) {
    OpenSoundDevices();
    Line("CDA", QStringLiteral("2"));
    // Replaced after the CDA line, so the CD really plays track 2 and only the wanted text varies.
    Player().strCdTrack = core::String::fromUtf8(c.track);
    Clear();
    MidiLoopCheck();
    EXPECT_EQ(Count(Mci(), QStringLiteral("stop cdaudio")), c.restarts) << '"' << c.track << '"';
    PlatformSoundReset();
  }
}

TEST_F(SoundCommandTest, AReplyThatIsNoTrackNumberLeavesTheCdAlone) {
  Player().blnCdReady = true;  // opened, then gone: every status fails
  Player().strCdTrack = u"2";
  Clear();
  ASSERT_FALSE(EndCodeOf([] { MidiLoopCheck(); }));
  // No stop or seek follows the failed status, and the check still goes on to its music part.
  EXPECT_EQ(Mci(), (Lines{"status cdaudio current track -> 263", "status midifile mode -> 263"}));
}

}  // namespace
