// The multimedia command interface, WAVE playback and the mixer, rendered offline on the virtual
// clock: command strings and their replies, MIDI files and their lengths, CD tracks from ripped
// files and a disc image, and what the mixer puts out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fluidsynth.h>

#include "../src/sound/midi_file.h"
#include "platform/mmsystem.h"
#include "sound_files.h"

namespace {

namespace fs = std::filesystem;
using namespace sound_files;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformSoundUseDevice(FALSE);
    PlatformSoundReset();
    PlatformUseVirtualClock(TRUE, 100000);
    PlatformSetCdDriveProbe(FALSE);
    dir_ = fs::temp_directory_path() / ("tiru_sound_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    PlatformSetMediaDirectory(dir_.c_str());
  }
  void TearDown() override {
    PlatformSoundReset();
    PlatformUseVirtualClock(FALSE, 0);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The command's result, and its reply in `reply_`.
  MCIERROR Send(const std::string& command) {
    reply_.fill('#');
    return mciSendStringA(command.c_str(), reply_.data(), static_cast<UINT>(reply_.size()), nullptr);
  }
  std::string Reply() const { return reply_.data(); }
  std::string Ask(const std::string& command) {
    const MCIERROR r = Send(command);
    return r == 0 ? Reply() : "error " + std::to_string(r);
  }

  // Renders `frames` frames; returns them.
  static std::vector<float> Render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    PlatformSoundRender(out.data(), frames);
    return out;
  }

  fs::path dir_;
  std::array<char, 256> reply_{};
};

bool Silent(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  for (size_t i = from; i < std::min(to, v.size()); ++i) {
    if (std::fabs(v[i]) > 1e-6f) return false;
  }
  return true;
}

double Rms(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double{v[i]} * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// ---- the command grammar -------------------------------------------------------------------------

TEST(MciParse, MalformedStringsGiveTheirErrorAndWellFormedOnesParse) {
  struct Case {
    const char* command;
    MCIERROR expected;
  };
  const std::vector<Case> cases{
      {"", MCIERR_MISSING_COMMAND_STRING},
      {" \t ", MCIERR_MISSING_COMMAND_STRING},
      {"frobnicate midifile", MCIERR_UNRECOGNIZED_COMMAND},
      {"open", MCIERR_MISSING_DEVICE_NAME},
      {"open \"a b.mid type sequencer", MCIERR_NO_CLOSING_QUOTE},
      {"open a.mid type", MCIERR_MISSING_STRING_ARGUMENT},
      {"open a.mid alias x alias y", MCIERR_DUPLICATE_FLAGS},
      {"open a.mid colour blue", MCIERR_UNRECOGNIZED_KEYWORD},
      {"status midifile", MCIERR_MISSING_PARAMETER},
      {"status midifile colour", MCIERR_UNRECOGNIZED_KEYWORD},
      {"status cdaudio current", MCIERR_MISSING_PARAMETER},
      {"status cdaudio current disc", MCIERR_UNRECOGNIZED_KEYWORD},
      {"status cdaudio position track two", MCIERR_BAD_INTEGER},
      {"status cdaudio mode please", MCIERR_EXTRA_CHARACTERS},
      {"seek cdaudio", MCIERR_MISSING_PARAMETER},
      {"seek cdaudio to", MCIERR_MISSING_PARAMETER},
      {"seek cdaudio to 1:x", MCIERR_BAD_INTEGER},
      {"seek cdaudio to 1:2:3:4:5", MCIERR_BAD_INTEGER},
      {"play midifile from", MCIERR_MISSING_PARAMETER},
      {"play midifile from 0 from 1", MCIERR_DUPLICATE_FLAGS},
      {"play midifile wait wait", MCIERR_DUPLICATE_FLAGS},
      {"play all", MCIERR_CANNOT_USE_ALL},
      {"set cdaudio time format fortnights", MCIERR_BAD_TIME_FORMAT},
      {"set cdaudio", MCIERR_MISSING_PARAMETER},
      {"stop cdaudio now", MCIERR_UNRECOGNIZED_KEYWORD},
      {"open \"/tmp/a b.mid\" type sequencer alias midifile", 0},
      {"PLAY MidiFile FROM 0", 0},
      {"\tstop\tcdaudio  wait notify", 0},
      {"status cdaudio position track 02", 0},
      {"status cdaudio number of tracks", 0},
      {"seek cdaudio to 00:02:00", 0},
      {"seek cdaudio to start", 0},
      {"set cdaudio time format tmsf wait", 0},
      {"close all", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PlatformMciParse(c.command), c.expected) << '"' << c.command << '"';
  EXPECT_EQ(PlatformMciParse(nullptr), MCIERR_MISSING_COMMAND_STRING);
}

TEST_F(SoundTest, RandomCommandStringsNeverCrashAndFailWithAnErrorCode) {
  const std::vector<std::string> words{
      "open",        "close",     "play",    "stop", "seek",      "status", "set",
      "cdaudio",     "midifile",  "all",     "to",   "from",      "track",  "\"",
      "position",    "mode",      "current", "time", "format",    "tmsf",   "00:02:00",
      "99999999999", "shareable", "alias",   "type", "sequencer", "",       "\t"};
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string command;
    const int n = static_cast<int>(rng() % 7);
    for (int w = 0; w < n; ++w) command += words[rng() % words.size()] + (rng() % 5 ? " " : "");
    const MCIERROR r = Send(command);
    EXPECT_TRUE(r == 0 || (r > MCIERR_BASE && r < MCIERR_BASE + 100)) << command << " -> " << r;
  }
}

// ---- the sequencer ---------------------------------------------------------------------------------

TEST_F(SoundTest, SequencerModeAndPositionFollowTheClock) {
  WriteBytes(Path("the song.mid"), Melody(4));  // 4 beats at 120 a minute: 2000 ms
  ASSERT_EQ(Send("open \"" + Path("the song.mid") + "\" type sequencer alias midifile"), 0u);
  EXPECT_EQ(Ask("status midifile mode"), "stopped");
  EXPECT_EQ(Ask("status midifile length"), "2000");
  ASSERT_EQ(Send("play midifile"), 0u);
  PlatformAdvanceClock(1999);
  EXPECT_EQ(Ask("status midifile mode"), "playing");
  EXPECT_EQ(Ask("status midifile position"), "1999");
  PlatformAdvanceClock(1);
  EXPECT_EQ(Ask("status midifile mode"), "stopped");
  EXPECT_EQ(Ask("status midifile position"), "2000");
  ASSERT_EQ(Send("play midifile from 0"), 0u);
  PlatformAdvanceClock(700);
  ASSERT_EQ(Send("stop midifile"), 0u);
  PlatformAdvanceClock(5000);
  // A stopped sequence keeps its place; play goes on from there.
  EXPECT_EQ(Ask("status midifile position"), "700");
  ASSERT_EQ(Send("play midifile"), 0u);
  PlatformAdvanceClock(300);
  EXPECT_EQ(Ask("status midifile position"), "1000");
  EXPECT_EQ(Send("open \"" + Path("the song.mid") + "\" type sequencer alias MIDIFILE"),
            MCIERR_DUPLICATE_ALIAS);
  ASSERT_EQ(Send("close midifile"), 0u);
  EXPECT_EQ(Send("status midifile mode"), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(Send("stop midifile"), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(Send("close midifile"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(SoundTest, MidiLengthsFollowTheTempoMapAndTiming) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* lengthMs;
  };
  Track tempoChange;  // a beat at 120 a minute, then a beat at 60 a minute
  tempoChange.Tempo(0, 500000).Event(0, {0x90, 60, 100}).Tempo(480, 1000000).Event(480, {0x80, 60, 0}).End();
  Track conductor;  // format 1: the tempo in its own track, the notes in another
  conductor.Tempo(0, 600000).End();
  Track notes;
  notes.Event(0, {0x90, 64, 90}).Event(960, {0x80, 64, 0}).End();
  Track smpte;  // 25 frames of 40 ticks: 1000 ticks a second
  smpte.Event(0, {0x90, 60, 100}).Event(3000, {0x80, 60, 0}).End();
  Track running;  // running status for the note-offs (velocity 0 note-ons), 2 beats at 120
  running.Event(0, {0x90, 60, 100}).Event(480, {60, 0}).Event(0, {62, 100}).Event(480, {62, 0}).End();
  Track trailing;  // the end of track comes a beat after the last note
  trailing.Event(0, {0x90, 60, 100}).Event(480, {0x80, 60, 0}).End(480);
  const std::vector<Case> cases{
      {"one tempo", Melody(3), "1500"},
      {"tempo change", Smf(0, 480, {tempoChange}), "1500"},
      {"conductor track", Smf(1, 480, {conductor, notes}), "1200"},
      {"SMPTE timing", Smf(0, static_cast<uint16_t>((0x100 - 25) << 8 | 40), {smpte}), "3000"},
      {"running status", Smf(0, 480, {running}), "1000"},
      {"rest before the end", Smf(0, 480, {trailing}), "1000"},
  };
  for (const Case& c : cases) {
    WriteBytes(Path("m.mid"), c.file);
    ASSERT_EQ(Send("open " + Path("m.mid") + " alias m"), 0u) << c.what;
    EXPECT_EQ(Ask("status m length"), c.lengthMs) << c.what;
    EXPECT_EQ(Send("close m"), 0u);
  }
}

TEST_F(SoundTest, UnreadableMidiFilesFailToOpen) {
  // Tracks that hold bytes but not one event.
  std::vector<uint8_t> noStatus = Smf(0, 480, {Track().Event(0, {60}).Event(0, {100})});
  std::vector<uint8_t> systemBytes = Smf(0, 480, {Track().Event(0, {0xF2, 1, 2}).Event(0, {0xF4})});
  std::vector<uint8_t> cutEnd = Smf(0, 480, {Track().Event(0, {0xFF, 0x2F})});
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases{
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'}},
      {"nothing but data bytes with no status", noStatus},
      {"nothing but system messages", systemBytes},
      {"nothing but a cut-off end of track", cutEnd},
      {"header only", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0}},
  };
  for (const auto& [what, bytes] : cases) {
    WriteBytes(Path("bad.mid"), bytes);
    EXPECT_EQ(Send("open \"" + Path("bad.mid") + "\" type sequencer alias midifile"), MCIERR_INVALID_FILE)
        << what;
    EXPECT_EQ(Send("status midifile mode"), MCIERR_INVALID_DEVICE_NAME) << what;
  }
  EXPECT_EQ(Send("open \"" + Path("none.mid") + "\" type sequencer alias midifile"), MCIERR_FILE_NOT_FOUND);
  EXPECT_EQ(Send("open " + Path("a.xyz")), MCIERR_EXTENSION_NOT_FOUND);
  EXPECT_EQ(Send("open " + Path("a.wav") + " type waveaudio"), MCIERR_DEVICE_NOT_INSTALLED);
}

// A C-major scale from C5 to C6 at 96 ticks a beat and the 120 beats a minute of a file without a
// tempo: note n (from 0) sounds from n * 500 ms to n * 500 + 500 ms; the song lasts 4000 ms. Each
// event is kept apart, so a fault can go between two of them: event 0 names the track, events
// 2n + 1 and 2n + 2 start and end note n, event 17 ends the track. With `running`, the note-offs
// are note-ons of velocity 0 and the last four notes leave out their status bytes.
std::vector<std::vector<uint8_t>> ScaleEvents(bool running = false) {
  const uint8_t keys[8] = {60, 62, 64, 65, 67, 69, 71, 72};
  std::vector<std::vector<uint8_t>> events{{0x00, 0xFF, 0x03, 0x05, 'S', 'c', 'a', 'l', 'e'}};
  for (int n = 0; n < 8; ++n) {
    const uint8_t k = keys[n];
    if (!running) {
      events.push_back({0x00, 0x90, k, 100});
      events.push_back({0x60, 0x80, k, 64});
    } else if (n < 4) {
      events.push_back({0x00, 0x90, k, 100});
      events.push_back({0x60, 0x90, k, 0});
    } else {
      events.push_back({0x00, k, 100});
      events.push_back({0x60, k, 0});
    }
  }
  events.push_back({0x00, 0xFF, 0x2F, 0x00});
  return events;
}

std::vector<uint8_t> ScaleFile(const std::vector<std::vector<uint8_t>>& events) {
  Track t;
  for (const auto& e : events) t.bytes.insert(t.bytes.end(), e.begin(), e.end());
  return Smf(0, 96, {t});
}

// The scale with `fault` put in before event `at`.
std::vector<uint8_t> ScaleWith(size_t at, std::vector<uint8_t> fault, bool running = false) {
  auto events = ScaleEvents(running);
  events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), std::move(fault));
  return ScaleFile(events);
}

struct Note {
  int key;
  uint64_t on, off;  // output frames
  bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "key " << n.key << " " << n.on << ".." << n.off;
}

// The notes of a read song, in order of their starts.
std::vector<Note> NotesOf(const plat::snd::MidiSong& song) {
  std::vector<Note> notes;
  for (const plat::snd::MidiEvent& e : song.events) {
    const int kind = e.status & 0xF0;
    if (kind == 0x90 && e.data2 > 0) {
      notes.push_back({e.data1, e.frame, 0});
    } else if (kind == 0x80 || kind == 0x90) {
      for (Note& n : notes) {
        if (n.key == e.data1 && n.off == 0) n.off = e.frame;
      }
    }
  }
  return notes;
}

TEST_F(SoundTest, AScaleWithAStrayOrMissingByteStillPlaysEveryNoteOnTime) {
  const uint64_t kHalfSecond = PLATFORM_SOUND_RATE / 2;
  const std::vector<Note> scale{{60, 0, 1 * kHalfSecond},
                                {62, 1 * kHalfSecond, 2 * kHalfSecond},
                                {64, 2 * kHalfSecond, 3 * kHalfSecond},
                                {65, 3 * kHalfSecond, 4 * kHalfSecond},
                                {67, 4 * kHalfSecond, 5 * kHalfSecond},
                                {69, 5 * kHalfSecond, 6 * kHalfSecond},
                                {71, 6 * kHalfSecond, 7 * kHalfSecond},
                                {72, 7 * kHalfSecond, 8 * kHalfSecond}};
  struct Case {
    std::string what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases{{"the scale itself", ScaleFile(ScaleEvents())}};
  std::vector<uint8_t> cut = ScaleFile(ScaleEvents());
  cut.pop_back();  // the end of track loses its length byte
  cases.push_back({"last byte missing", cut});
  std::vector<uint8_t> longer = ScaleFile(ScaleEvents());
  longer[21] += 100;  // the track's length, 100 bytes more than there are
  cases.push_back({"track longer than the file", longer});
  // Between the fourth and the fifth note, where the fifth needs the running status of the fourth.
  cases.push_back({"running status across a system exclusive",
                   ScaleWith(9, {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, true)});
  cases.push_back(
      {"running status across a meta event", ScaleWith(9, {0x00, 0xFF, 0x01, 0x02, 'h', 'i'}, true)});
  cases.push_back({"data byte before any status", ScaleWith(1, {0x00, 0x45})});
  // Half a beat into the fourth note, with its note-off half a beat after them: the stray
  // message keeps its place in time.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> stray{
      {"F1", {0xF1, 0x7F}}, {"F2", {0xF2, 0x7F, 0x7F}},
      {"F3", {0xF3, 0x7F}}, {"F4", {0xF4}},
      {"F5", {0xF5}},       {"F6", {0xF6}},
      {"F8", {0xF8}},       {"F9", {0xF9}},
      {"FA", {0xFA}},       {"FB", {0xFB}},
      {"FC", {0xFC}},       {"FD", {0xFD}},
      {"FE", {0xFE}}};
  for (const auto& [name, bytes] : stray) {
    auto events = ScaleEvents();
    events[8][0] = 0x30;
    std::vector<uint8_t> fault{0x30};
    fault.insert(fault.end(), bytes.begin(), bytes.end());
    events.insert(events.begin() + 8, fault);
    cases.push_back({std::string("status ") + name + " inside a note", ScaleFile(events)});
  }
  {
    // A controller that lost its value and, with it, the delta time of the note-off after it.
    auto events = ScaleEvents();
    events[8] = {0x60, 0xB0, 0x07, 0x80, 65, 64};
    cases.push_back({"controller cut short by the next status", ScaleFile(events)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto song = plat::snd::ParseMidi(c.file.data(), c.file.size());
    EXPECT_NE(song, nullptr);
    if (song) {
      EXPECT_EQ(NotesOf(*song), scale);
      EXPECT_EQ(song->lengthFrames, 8 * kHalfSecond);
    }
    WriteBytes(Path("scale.mid"), c.file);
    if (Send("open \"" + Path("scale.mid") + "\" type sequencer alias midifile") == 0) {
      EXPECT_EQ(Ask("status midifile length"), "4000");
      EXPECT_EQ(Send("close midifile"), 0u);
    } else {
      ADD_FAILURE() << "the file does not open";
    }
  }
}

// Damaged copies of a two-track file (bytes changed, put in, taken out, the end cut): whatever is
// read from them holds whole messages only, in time order, within the song's length.
TEST(MidiReader, DamagedFilesGiveOnlyWholeMessagesInOrder) {
  Track conductor;
  conductor.Tempo(0, 400000).Event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}).Tempo(192, 600000).End();
  std::vector<uint8_t> intact = ScaleFile(ScaleEvents(true));
  const std::vector<uint8_t> notes(intact.begin() + 22, intact.end());
  Track second;
  second.bytes = notes;
  second.Event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  intact = Smf(1, 96, {conductor, second});
  std::mt19937 rng(11);
  int read = 0;
  for (int i = 0; i < 4000; ++i) {
    std::vector<uint8_t> file = intact;
    for (int damage = 1 + static_cast<int>(rng() % 4); damage > 0 && !file.empty(); --damage) {
      const size_t at = rng() % file.size();
      switch (rng() % 4) {
        case 0:
          file[at] = static_cast<uint8_t>(rng());
          break;
        case 1:
          file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng()));
          break;
        case 2:
          file.erase(file.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        default:
          file.resize(at);
          break;
      }
    }
    // In a buffer of its own size, so that a read past the end is a read out of bounds.
    const std::unique_ptr<uint8_t[]> bytes(new uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), bytes.get());
    const auto song = plat::snd::ParseMidi(bytes.get(), file.size());
    if (!song) continue;
    ++read;
    uint64_t last = 0;
    for (const plat::snd::MidiEvent& e : song->events) {
      ASSERT_GE(e.frame, last) << "case " << i;
      last = e.frame;
      ASSERT_LE(e.frame, song->lengthFrames) << "case " << i;
      if (e.status == 0xF0) {
        ASSERT_LE(uint64_t{e.sysexOffset} + e.sysexLength, song->sysex.size()) << "case " << i;
      } else {
        ASSERT_GE(e.status, 0x80) << "case " << i;
        ASSERT_LT(e.status, 0xF0) << "case " << i;
        ASSERT_LT(e.data1, 0x80) << "case " << i;
        ASSERT_LT(e.data2, 0x80) << "case " << i;
      }
    }
  }
  EXPECT_GT(read, 1000);  // most damaged files still play
}

TEST_F(SoundTest, AReplyThatDoesNotFitIsAnErrorAndLeavesTheBufferEmpty) {
  WriteBytes(Path("a.mid"), Melody(1));
  ASSERT_EQ(Send("open " + Path("a.mid") + " alias midifile"), 0u);
  std::array<char, 7> small{};
  small.fill('x');
  EXPECT_EQ(mciSendStringA("status midifile mode", small.data(), 7, nullptr), MCIERR_PARAM_OVERFLOW);
  EXPECT_EQ(small[0], '\0');
  std::array<char, 8> exact{};
  EXPECT_EQ(mciSendStringA("status midifile mode", exact.data(), 8, nullptr), 0u);
  EXPECT_STREQ(exact.data(), "stopped");
  EXPECT_EQ(mciSendStringA("status midifile mode", nullptr, 0, nullptr), 0u);
}

// ---- CD audio ----------------------------------------------------------------------------------------

TEST_F(SoundTest, NoTracksNoImageNoDriveMeansTheCdDoesNotOpen) {
  WriteBytes(Path("track02.flac"), {'n', 'o', 't', ' ', 'f', 'l', 'a', 'c'});  // undecodable: no track
  EXPECT_EQ(Send("open cdaudio shareable"), MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(Send("status cdaudio current track"), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(Send("play cdaudio"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(SoundTest, RippedTracksAreFoundByNameInEveryFormat) {
  struct Case {
    const char* name;
    int format;
    int rate;
    int channels;
    int number;
    bool exact;  // lossless: the length is known to the CD frame
  };
  const std::vector<Case> cases{
      {"track02.wav", kWav16, 44100, 2, 2, true},
      {"cd/Track3.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 3, true},
      {"cd/track_04.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 4, false},
      {"TRACK05.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 5, false},
      {"track6.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 6, false},
  };
  fs::create_directories(dir_ / "cd");
  std::vector<const Case*> written;
  for (const Case& c : cases) {
    // Track n lasts n / 2 seconds.
    if (WriteSound(Path(c.name), c.format, c.rate, c.channels, int64_t{c.rate} * c.number / 2,
                   Sine(440, c.rate))) {
      written.push_back(&c);
    } else {
      std::cerr << "this libsndfile cannot write " << c.name << "; not checked\n";
    }
  }
  ASSERT_GE(written.size(), 3u);
  WriteBytes(Path("notes.txt"), {'x'});
  ASSERT_EQ(Send("open cdaudio shareable"), 0u);
  EXPECT_EQ(Ask("status cdaudio number of tracks"), std::to_string(written.back()->number));
  EXPECT_EQ(Ask("status cdaudio position track 2"), "00:02:00");
  EXPECT_EQ(Ask("status cdaudio length track 2"), "00:01:00");  // 75 CD frames
  EXPECT_EQ(Ask("status cdaudio position track 3"), "00:03:00");
  EXPECT_EQ(Ask("status cdaudio length track 3"), "00:01:38");  // 1.5 s is 112.5 frames, rounded up
  EXPECT_EQ(Send("status cdaudio position track 1"), MCIERR_OUTOFRANGE);
  ASSERT_EQ(Send("set cdaudio time format milliseconds"), 0u);
  for (const Case* c : written) {
    const long expected = c->number * 500;
    const long got = std::stol(Ask("status cdaudio length track " + std::to_string(c->number)));
    if (c->exact) {
      EXPECT_NEAR(got, expected, 14) << c->name;  // within one CD frame
    } else {
      EXPECT_NEAR(got, expected, 120) << c->name;  // encoders pad their frames
    }
  }
}

TEST_F(SoundTest, TheCurrentTrackMovesOnWhenATrackEndsAndTheDiscRewindsAtItsEnd) {
  ASSERT_TRUE(WriteSound(Path("track02.wav"), kWav16, 44100, 2, 44100, Sine(440, 44100)));
  ASSERT_TRUE(WriteSound(Path("track03.wav"), kWav16, 44100, 2, 44100 * 2, Sine(660, 44100)));
  ASSERT_EQ(Send("open cdaudio shareable"), 0u);
  EXPECT_EQ(Send("open cdaudio shareable"), 0u);  // shareable: a second open is fine
  EXPECT_EQ(Send("open cdaudio"), MCIERR_DEVICE_OPEN);
  ASSERT_EQ(Ask("status cdaudio position track 2"), "00:02:00");
  ASSERT_EQ(Send("seek cdaudio to 00:02:00"), 0u);
  ASSERT_EQ(Send("play cdaudio"), 0u);
  EXPECT_EQ(Ask("status cdaudio mode"), "playing");
  EXPECT_EQ(Ask("status cdaudio current track"), "2");
  PlatformAdvanceClock(999);
  EXPECT_EQ(Ask("status cdaudio current track"), "2");
  PlatformAdvanceClock(1);
  EXPECT_EQ(Ask("status cdaudio current track"), "3");
  EXPECT_EQ(Ask("status cdaudio position"), "00:03:00");
  PlatformAdvanceClock(2000);
  EXPECT_EQ(Ask("status cdaudio mode"), "stopped");
  EXPECT_EQ(Ask("status cdaudio current track"), "2");
  EXPECT_EQ(Ask("status cdaudio position"), "00:02:00");

  // The other time formats of positions, both ways.
  ASSERT_EQ(Send("set cdaudio time format tmsf"), 0u);
  EXPECT_EQ(Ask("status cdaudio position track 3"), "03:00:00:00");
  ASSERT_EQ(Send("play cdaudio from 3:0:1:0 to 3:0:1:30"), 0u);
  PlatformAdvanceClock(400);
  EXPECT_EQ(Ask("status cdaudio position"), "03:00:01:30");
  EXPECT_EQ(Ask("status cdaudio mode"), "stopped");
  ASSERT_EQ(Send("set cdaudio time format ms"), 0u);
  EXPECT_EQ(Ask("status cdaudio position track 3"), "3000");
  EXPECT_EQ(Send("seek cdaudio to 999999"), MCIERR_OUTOFRANGE);
  ASSERT_EQ(Send("set cdaudio time format msf"), 0u);
  EXPECT_EQ(Send("seek cdaudio to 0:61:0"), MCIERR_OUTOFRANGE);

  ASSERT_EQ(Send("close cdaudio"), 0u);  // the first of two opens
  EXPECT_EQ(Ask("status cdaudio mode"), "stopped");
  ASSERT_EQ(Send("close all"), 0u);
  EXPECT_EQ(Send("status cdaudio mode"), MCIERR_INVALID_DEVICE_NAME);
}

// A disc image: two audio tracks of known samples in one .bin, described by a .cue of the same name.
TEST_F(SoundTest, ADiscImagePlaysItsTracksSampleForSample) {
  constexpr int kSector = 2352;
  const auto value = [](int64_t frame, int channel) {
    return static_cast<int16_t>((frame * 37 + channel * 1000) % 20000 - 10000);
  };
  std::vector<uint8_t> bin;
  const int64_t frames = 588 * 75 * 3;  // track 1: 1 s, track 2: 2 s
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const uint16_t v = static_cast<uint16_t>(value(i, c));
      bin.push_back(static_cast<uint8_t>(v & 0xFF));
      bin.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  ASSERT_EQ(bin.size() % kSector, 0u);
  WriteBytes(Path("disc.bin"), bin);
  const std::string cue =
      "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n";
  WriteBytes(Path("disc.cue"), std::vector<uint8_t>(cue.begin(), cue.end()));

  ASSERT_EQ(Send("open cdaudio shareable"), 0u);
  EXPECT_EQ(Ask("status cdaudio number of tracks"), "2");
  EXPECT_EQ(Ask("status cdaudio position track 2"), "00:03:00");
  EXPECT_EQ(Ask("status cdaudio length track 2"), "00:02:00");
  ASSERT_EQ(Send("play cdaudio from 00:03:00"), 0u);
  const std::vector<float> out = Render(3000);
  const int64_t first = 588 * 75;  // the first frame of track 2 in the image
  for (int64_t i = 0; i < 3000; ++i) {
    for (int c = 0; c < 2; ++c) {
      ASSERT_FLOAT_EQ(out[static_cast<size_t>(2 * i + c)], value(first + i, c) / 32768.0f) << i;
    }
  }
}

// Track numbers must rise: libcdio reads its table by the number less the first one, so a sheet
// whose numbers go back (or leave 1..99) is not handed to it, and opens as no disc or as a sane one.
TEST_F(SoundTest, CueSheetsWhoseTrackNumbersDoNotRiseStayWithinTheTable) {
  WriteBytes(Path("disc.bin"), std::vector<uint8_t>(2352 * 75 * 3, 0));
  const char* const sheets[] = {
      "  TRACK 99 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n",
      "  TRACK 05 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 05 AUDIO\r\n    INDEX 01 00:01:00\r\n",
      "  TRACK 00 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:01:00\r\n",
  };
  for (const char* tracks : sheets) {
    SCOPED_TRACE(tracks);
    const std::string cue = std::string("FILE \"disc.bin\" BINARY\r\n") + tracks;
    WriteBytes(Path("disc.cue"), std::vector<uint8_t>(cue.begin(), cue.end()));
    if (Send("open cdaudio shareable") != 0) continue;
    const int count = std::atoi(Ask("status cdaudio number of tracks").c_str());
    EXPECT_TRUE(count >= 1 && count <= 99) << count;
    Send("close cdaudio");
  }
}

// A sheet libcdio refuses: one file a track, named otherwise than the sheet, a data track first and
// a two-second gap before the audio, as such images are often kept.
TEST_F(SoundTest, ACueSheetWithAFileForEachTrackIsReadAsTheDisc) {
  constexpr size_t kSector = 2352;
  const auto value = [](size_t frame, int channel) {
    return static_cast<int16_t>((frame * 53 + static_cast<size_t>(channel) * 777) % 30000 - 15000);
  };
  WriteBytes(Path("Game (Track 1).bin"), std::vector<uint8_t>(75 * kSector, 0x55));  // data
  std::vector<uint8_t> audio(150 * kSector, 0);                                      // the gap
  for (size_t i = 0; i < 588 * 75; ++i) {
    for (int c = 0; c < 2; ++c) {
      const uint16_t v = static_cast<uint16_t>(value(i, c));
      audio.push_back(static_cast<uint8_t>(v & 0xFF));
      audio.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  WriteBytes(Path("Game (Track 2).bin"), audio);
  const std::string cue =
      "FILE \"Game (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
      "FILE \"Game (Track 2).bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n";
  WriteBytes(Path("game.cue"), std::vector<uint8_t>(cue.begin(), cue.end()));

  ASSERT_EQ(Send("open cdaudio shareable"), 0u);
  EXPECT_EQ(Ask("status cdaudio number of tracks"), "2");
  EXPECT_EQ(Ask("status cdaudio position track 1"), "00:02:00");
  // Track 1 ends at 00:03:00; the two seconds before INDEX 01 of the second file lie between.
  EXPECT_EQ(Ask("status cdaudio position track 2"), "00:05:00");
  EXPECT_EQ(Ask("status cdaudio length track 2"), "00:01:00");
  ASSERT_EQ(Send("play cdaudio from 00:05:00"), 0u);
  const std::vector<float> out = Render(2000);
  for (size_t i = 0; i < 2000; ++i) {
    for (int c = 0; c < 2; ++c)
      ASSERT_FLOAT_EQ(out[2 * i + static_cast<size_t>(c)], value(i, c) / 32768.0f) << i;
  }
  // The data track plays as silence.
  ASSERT_EQ(Send("play cdaudio from 00:02:00"), 0u);
  EXPECT_TRUE(Silent(Render(2000)));
  ASSERT_EQ(Send("close all"), 0u);

  // A sheet names only files beside it: a path out of the folder finds nothing.
  fs::remove(Path("game.cue"));
  fs::create_directories(dir_ / "inner");
  const std::string outside =
      "FILE \"../Game (Track 2).bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  WriteBytes((dir_ / "inner" / "x.cue").string(), std::vector<uint8_t>(outside.begin(), outside.end()));
  PlatformSetMediaDirectory((dir_ / "inner").c_str());
  EXPECT_EQ(Send("open cdaudio shareable"), MCIERR_DEVICE_NOT_READY);
}

// Sheets as editors on Windows write them: a UTF-8 byte-order mark first, file names in code
// page 932 (the file itself named in UTF-8 here) or in UTF-8. Each image has a length of its own,
// so the track's length shows which file was found.
TEST_F(SoundTest, CueSheetsWithAByteOrderMarkOrJapaneseFileNamesAreRead) {
  constexpr size_t kSector = 2352;
  struct Case {
    const char* what;
    std::string sheet;  // the FILE line's start
    std::string image;  // the file's name on disk
    const char* length;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"a byte-order mark", bom + "FILE \"image.bin\"", "image.bin", "00:01:00"},
      {"a name in code page 932", "FILE \"\x83\x66\x83\x42\x83\x58\x83\x4E.bin\"", "ディスク.bin",
       "00:02:00"},
      // 表 ends in the byte of a backslash.
      {"a code page 932 name with a backslash byte", "FILE \"\x95\x5C.bin\"", "表.bin", "00:03:00"},
      {"a UTF-8 name after a byte-order mark", bom + "FILE \"ディスク.bin\"", "ディスク.bin", "00:04:00"},
  };
  int seconds = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++seconds;
    WriteBytes(Path(c.image), std::vector<uint8_t>(75 * kSector * static_cast<size_t>(seconds), 0x11));
    const std::string cue = c.sheet + " BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
    WriteBytes(Path("game.cue"), std::vector<uint8_t>(cue.begin(), cue.end()));
    ASSERT_EQ(Send("open cdaudio shareable"), 0u);
    EXPECT_EQ(Ask("status cdaudio number of tracks"), "1");
    EXPECT_EQ(Ask("status cdaudio length track 1"), c.length);
    ASSERT_EQ(Send("close all"), 0u);
    fs::remove(Path(c.image));
  }
}

std::vector<std::string>& Notices() {
  static std::vector<std::string> lines;
  return lines;
}

// A cue sheet's names never lead out of its folder: not up with "..", not by an absolute path, not
// through a link, whether libcdio reads the sheet (the image named like it) or our own reader does
// (the files it names). Such a sheet is passed over with a notice. Inside, each image has a length
// of its own, outside 00:09:00, so the track's length shows which file was read.
TEST_F(SoundTest, CueSheetNamesStayInTheSheetsFolder) {
  constexpr size_t kSector = 2352;
  const auto image = [&](const fs::path& path, int seconds) {
    fs::create_directories(path.parent_path());
    WriteBytes(path.string(), std::vector<uint8_t>(75 * kSector * static_cast<size_t>(seconds), 0x22));
  };
  struct Case {
    const char* what;
    const char* sheet;  // the sheet's name in the media folder
    std::string file;   // its FILE name; {in} and {out} stand for the two folders
    std::function<void(const fs::path& in, const fs::path& out)> lay;
    const char* length;  // nullptr: refused
  };
  const Case cases[] = {
      {"a plain name", "disc.cue", "disc.bin", [&](auto in, auto) { image(in / "disc.bin", 1); }, "00:01:00"},
      {"a plain name, our reader", "game.cue", "a.bin", [&](auto in, auto) { image(in / "a.bin", 2); },
       "00:02:00"},
      {"a subfolder", "disc.cue", "images/disc.bin",
       [&](auto in, auto) {
         image(in / "disc.bin", 3);
         image(in / "images" / "disc.bin", 3);
       },
       "00:03:00"},
      {"up and back into the folder", "game.cue", "images/../a.bin",
       [&](auto in, auto) {
         fs::create_directories(in / "images");
         image(in / "a.bin", 4);
       },
       "00:04:00"},
      {"an absolute name inside the folder", "game.cue", "{in}/a.bin",
       [&](auto in, auto) { image(in / "a.bin", 5); }, "00:05:00"},
      {"a link inside the folder", "game.cue", "a.bin",
       [&](auto in, auto) {
         image(in / "images" / "real.bin", 6);
         fs::create_symlink("images/real.bin", in / "a.bin");
       },
       "00:06:00"},
      {"up out of the folder, our reader", "game.cue", "../a.bin",
       [&](auto in, auto) {
         image(in / "a.bin", 1);
         image(in.parent_path() / "a.bin", 9);
       },
       nullptr},
      {"up out of the folder", "disc.cue", "../disc.bin",
       [&](auto in, auto) {
         image(in / "disc.bin", 1);
         image(in.parent_path() / "disc.bin", 9);
       },
       nullptr},
      {"an absolute name outside", "disc.cue", "{out}/disc.bin",
       [&](auto in, auto out) {
         image(in / "disc.bin", 1);
         image(out / "disc.bin", 9);
       },
       nullptr},
      {"the image named like the sheet a link out", "disc.cue", "disc.bin",
       [&](auto in, auto out) {
         image(out / "real.bin", 9);
         fs::create_symlink(out / "real.bin", in / "disc.bin");
       },
       nullptr},
      {"the file our reader finds a link out", "game.cue", "a.bin",
       [&](auto in, auto out) {
         image(out / "a.bin", 9);
         fs::create_symlink(out / "a.bin", in / "a.bin");
       },
       nullptr},
      {"the file our reader finds, in another case, a link out", "game.cue", "A.BIN",
       [&](auto in, auto out) {
         image(out / "a.bin", 9);
         fs::create_symlink(out / "a.bin", in / "a.bin");
       },
       nullptr},
      {"a folder on the way a link out", "disc.cue", "out/disc.bin",
       [&](auto in, auto out) {
         image(in / "disc.bin", 1);
         image(out / "disc.bin", 9);
         fs::create_symlink(out, in / "out");
       },
       nullptr},
  };
  PlatformSetSoundNotice([](const char* line, void*) { Notices().push_back(line); }, nullptr);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path in = dir_ / std::to_string(++n) / "media", out = dir_ / std::to_string(n) / "outside";
    fs::create_directories(in);
    fs::create_directories(out);
    c.lay(in, out);
    std::string file = c.file;
    for (const auto& [mark, path] :
         {std::pair{std::string("{in}"), in}, std::pair{std::string("{out}"), out}}) {
      if (const size_t at = file.find(mark); at != std::string::npos)
        file.replace(at, mark.size(), path.string());
    }
    const std::string cue = "FILE \"" + file + "\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
    WriteBytes((in / c.sheet).string(), std::vector<uint8_t>(cue.begin(), cue.end()));
    PlatformSetMediaDirectory(in.c_str());
    Notices().clear();
    if (c.length != nullptr) {
      ASSERT_EQ(Send("open cdaudio shareable"), 0u);
      EXPECT_EQ(Ask("status cdaudio length track 1"), c.length);
      ASSERT_EQ(Send("close all"), 0u);
      EXPECT_TRUE(Notices().empty());
    } else {
      EXPECT_EQ(Send("open cdaudio shareable"), MCIERR_DEVICE_NOT_READY);
      Send("close all");
      EXPECT_EQ(Notices().size(), 1u);
      for (const std::string& notice : Notices())
        EXPECT_NE(notice.find("the sheet is not used"), std::string::npos) << notice;
    }
  }
  PlatformSetSoundNotice(nullptr, nullptr);
}

// ---- WAVE and the mixer ----------------------------------------------------------------------------

TEST_F(SoundTest, AWaveEffectPlaysOnceAtItsLengthAndANewOneCutsItOff) {
  ASSERT_TRUE(WriteSound(Path("a.wav"), kWavFloat, 44100, 1, 4410, Constant(0.25f)));
  ASSERT_TRUE(WriteSound(Path("b.wav"), kWavFloat, 44100, 2, 2000, Constant(-0.5f)));
  ASSERT_TRUE(PlaySoundA(Path("a.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  std::vector<float> out = Render(1000);
  EXPECT_FLOAT_EQ(out[0], 0.25f);  // the first sample of the output buffer
  EXPECT_FLOAT_EQ(out[1], 0.25f);  // mono on both sides
  ASSERT_TRUE(PlaySoundA(Path("b.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  out = Render(4000);
  for (size_t i = 0; i < 4000; ++i) EXPECT_FLOAT_EQ(out[2 * i], i < 2000 ? -0.5f : 0.0f) << i;
  EXPECT_FALSE(PlatformSoundActive());

  // A whole effect: exactly its length.
  ASSERT_TRUE(PlaySoundA(Path("a.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  out = Render(5000);
  EXPECT_FALSE(Silent(out, 0, 2 * 4410));
  EXPECT_TRUE(Silent(out, 2 * 4410));

  // Purge stops it at once.
  ASSERT_TRUE(PlaySoundA(Path("a.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(PlaySoundA("", nullptr, SND_PURGE | SND_NODEFAULT));
  EXPECT_TRUE(Silent(Render(1000)));
}

TEST_F(SoundTest, AWaveAtAnotherRateIsResampledToItsDuration) {
  ASSERT_TRUE(WriteSound(Path("low.wav"), kWav16, 22050, 1, 11025, Sine(300, 22050)));
  ASSERT_TRUE(PlaySoundA(Path("low.wav").c_str(), nullptr, SND_ASYNC));
  const std::vector<float> out = Render(44100);
  size_t last = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::fabs(out[i]) > 1e-4f) last = i / 2;
  }
  EXPECT_NEAR(static_cast<double>(last), 22050.0, 64.0);  // half a second at the output's rate
  EXPECT_GT(Rms(out, 0, 2 * 20000), 0.3);
}

TEST_F(SoundTest, EffectsThatCannotBeDecodedFailAndStopThePlayingOne) {
  ASSERT_TRUE(WriteSound(Path("a.wav"), kWavFloat, 44100, 1, 44100, Constant(0.25f)));
  WriteBytes(Path("bad.wav"), {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'});
  ASSERT_TRUE(PlaySoundA(Path("a.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  EXPECT_FALSE(PlaySoundA(Path("bad.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(Silent(Render(512)));
  EXPECT_FALSE(PlaySoundA(Path("missing.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
  EXPECT_FALSE(PlaySoundA(dir_.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));  // a folder
  EXPECT_FALSE(PlatformSoundActive());
}

TEST_F(SoundTest, SynchronousPlayReturnsAfterTheEffect) {
  ASSERT_TRUE(WriteSound(Path("a.wav"), kWavFloat, 44100, 1, 22050, Constant(0.1f)));
  const DWORD before = timeGetTime();
  ASSERT_TRUE(PlaySoundA(Path("a.wav").c_str(), nullptr, SND_SYNC));
  EXPECT_EQ(timeGetTime() - before, 500u);
}

bool HaveSoundFont() {
  std::array<char, 512> font{};
  return PlatformSoundFontInUse(font.data(), font.size()) > 0;
}

TEST_F(SoundTest, AShortMidiRendersAudibleMusicThatEnds) {
  WriteBytes(Path("a.mid"), Melody(2));  // 1000 ms
  ASSERT_EQ(Send("open " + Path("a.mid") + " type sequencer alias midifile"), 0u);
  if (!HaveSoundFont()) GTEST_SKIP() << "no soundfont installed (timgm6mb-soundfont)";
  ASSERT_EQ(Send("play midifile"), 0u);
  const std::vector<float> out = Render(44100 * 4);
  EXPECT_GT(Rms(out, 0, 2 * 44100), 0.005);                 // the notes
  EXPECT_LT(Rms(out, 2 * 44100 * 3, 2 * 44100 * 4), 1e-4);  // rung out by then
  EXPECT_FALSE(PlatformSoundActive());
  size_t first = 0;
  while (first < out.size() && std::fabs(out[first]) < 1e-3f) ++first;
  EXPECT_LT(first / 2, 1024u);  // starts in the first buffer

  // Stop releases the notes; play from 0 starts again.
  ASSERT_EQ(Send("play midifile from 0"), 0u);
  Render(4410);
  ASSERT_EQ(Send("stop midifile"), 0u);
  Render(44100);
  EXPECT_FALSE(PlatformSoundActive());
}

// What a song sounds like is FluidSynth's own rendering of its events after a plain reset: the
// same soundfont in a synthesizer of the test's own, the events given at the same frames. The
// cases are the ones where the instrument comes from the reset and not from the song: notes
// without a program change (the first program), the drum channel, a bank select with no program
// change after it (the reset's instrument stays), a program change after a channel's first note.
struct TimedEvent {
  uint32_t tick;
  std::vector<uint8_t> bytes;
};

// 480 ticks a beat at 500 ms a beat: 32 ticks are 1470 frames exactly.
constexpr uint32_t kFramesPer32Ticks = 1470;

std::vector<uint8_t> SongOf(const std::vector<TimedEvent>& events, uint32_t endTick) {
  Track t;
  t.Tempo(0, 500000);
  uint32_t now = 0;
  for (const TimedEvent& e : events) {
    Vlq(t.bytes, e.tick - now);
    t.bytes.insert(t.bytes.end(), e.bytes.begin(), e.bytes.end());
    now = e.tick;
  }
  t.End(endTick - now);
  return Smf(0, 480, {t});
}

// FluidSynth with the soundfont, as the mixer sets it up.
class ReferenceSynth {
 public:
  explicit ReferenceSynth(const std::string& font) {
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", PLATFORM_SOUND_RATE);
    fluid_settings_setnum(settings_, "synth.gain", 0.6);
    fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    synth_ = new_fluid_synth(settings_);
    EXPECT_NE(fluid_synth_sfload(synth_, font.c_str(), 1), FLUID_FAILED);
  }
  ~ReferenceSynth() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  ReferenceSynth(const ReferenceSynth&) = delete;
  ReferenceSynth& operator=(const ReferenceSynth&) = delete;

  // A song from its start after a reset; `cut` first silences what the song before left ringing
  // (the reverberation goes on into the next song, as on the mixer's one synthesizer).
  std::vector<float> Play(const std::vector<TimedEvent>& events, uint32_t frames, bool cut) {
    if (cut) fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_system_reset(synth_);
    std::vector<float> out(size_t{frames} * 2);
    uint32_t at = 0;
    const auto renderTo = [&](uint32_t frame) {
      if (frame > at)
        fluid_synth_write_float(synth_, static_cast<int>(frame - at), out.data(), 2 * at, 2, out.data(),
                                2 * at + 1, 2);
      at = frame;
    };
    for (const TimedEvent& e : events) {
      renderTo(e.tick / 32 * kFramesPer32Ticks);
      const int ch = e.bytes[0] & 0x0F;
      switch (e.bytes[0] & 0xF0) {
        case 0x80:
          fluid_synth_noteoff(synth_, ch, e.bytes[1]);
          break;
        case 0x90:
          fluid_synth_noteon(synth_, ch, e.bytes[1], e.bytes[2]);
          break;
        case 0xB0:
          fluid_synth_cc(synth_, ch, e.bytes[1], e.bytes[2]);
          break;
        case 0xC0:
          fluid_synth_program_change(synth_, ch, e.bytes[1]);
          break;
        default:
          ADD_FAILURE() << "the reference plays notes, controllers and programs only";
      }
    }
    renderTo(frames);
    return out;
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

// The comparison starts from the process's fresh synthesizer (ctest runs each test in a process of
// its own): songs played before leave their reverberation and a part of FluidSynth's block behind.
TEST_F(SoundTest, SongsSoundAsFluidSynthPlaysThemAfterAReset) {
  WriteBytes(Path("probe.mid"), Melody(1));
  ASSERT_EQ(Send("open " + Path("probe.mid") + " type sequencer alias midifile"), 0u);
  std::array<char, 512> font{};
  if (PlatformSoundFontInUse(font.data(), font.size()) == 0)
    GTEST_SKIP() << "no soundfont installed (timgm6mb-soundfont)";
  ASSERT_EQ(Send("close midifile"), 0u);

  struct Case {
    const char* what;
    std::vector<TimedEvent> events;
  };
  const std::vector<Case> cases{
      {"notes with no program change, on a melodic channel and the drum channel",
       {{0, {0x90, 60, 100}},
        {0, {0x99, 36, 110}},
        {320, {0x89, 36, 0}},
        {480, {0x80, 60, 0}},
        {480, {0x99, 38, 100}},
        {800, {0x89, 38, 0}}}},
      {"a bank select with no program change after it",
       {{0, {0xB1, 0x00, 8}}, {32, {0x91, 55, 90}}, {640, {0x81, 55, 0}}}},
      {"a program change after the channel's first note, then back to the first program",
       {{0, {0x92, 62, 90}},
        {320, {0x82, 62, 0}},
        {352, {0xC2, 40}},
        {384, {0x92, 62, 90}},
        {704, {0x82, 62, 0}},
        {736, {0xC2, 0}},
        {768, {0x92, 64, 90}},
        {960, {0x82, 64, 0}}}},
      {"only songs' own programs",
       {{0, {0xC0, 73}},
        {0, {0xC1, 4}},
        {0, {0x90, 72, 96}},
        {0, {0x91, 60, 64}},
        {480, {0x80, 72, 0}},
        {480, {0x81, 60, 0}}}},
  };
  // FluidSynth renders blocks of 64 frames and hands out the rest of a block at the next call:
  // each song a whole number of blocks, so that every one starts at a block's start.
  const uint32_t endTick = 1024;
  const uint32_t frames = endTick / 32 * kFramesPer32Ticks;
  ReferenceSynth reference(font.data());
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Path("song.mid"), SongOf(c.events, endTick));
    ASSERT_EQ(Send("open " + Path("song.mid") + " type sequencer alias midifile"), 0u);
    ASSERT_EQ(Send("play midifile from 0"), 0u);
    const std::vector<float> played = Render(static_cast<int>(frames));
    ASSERT_EQ(Send("close midifile"), 0u);
    const std::vector<float> expected = reference.Play(c.events, frames, !first);
    first = false;
    EXPECT_GT(Rms(expected, 0, expected.size()), 0.001);  // the case sounds at all
    size_t differ = 0;
    while (differ < played.size() && played[differ] == expected[differ]) ++differ;
    EXPECT_EQ(differ, played.size()) << "first differing sample at frame " << differ / 2;
  }
}

// The synthesizer is made once a process; ctest runs each test in a process of its own.
TEST_F(SoundTest, WithoutASoundFontMidiRunsSilentlyAfterOneNotice) {
  if (HaveSoundFont()) GTEST_SKIP() << "a soundfont is already loaded in this process";
  PlatformSetSoundFontSystemSearch(FALSE);
  setenv("TIRU_SOUNDFONT", Path("none.sf2").c_str(), 1);
  Notices().clear();
  PlatformSetSoundNotice([](const char* line, void*) { Notices().push_back(line); }, nullptr);
  WriteBytes(Path("a.mid"), Melody(2));
  EXPECT_EQ(Send("open " + Path("a.mid") + " type sequencer alias midifile"), 0u);
  EXPECT_EQ(Send("play midifile"), 0u);
  EXPECT_EQ(Ask("status midifile mode"), "playing");
  EXPECT_TRUE(Silent(Render(4096)));
  EXPECT_FALSE(PlatformSoundActive());  // nothing for the output to do
  PlatformAdvanceClock(1000);
  EXPECT_EQ(Ask("status midifile mode"), "stopped");
  EXPECT_EQ(Send("close midifile"), 0u);
  EXPECT_EQ(Send("open " + Path("a.mid") + " type sequencer alias midifile"), 0u);
  PlatformSetSoundNotice(nullptr, nullptr);
  unsetenv("TIRU_SOUNDFONT");
  PlatformSetSoundFontSystemSearch(TRUE);
  ASSERT_EQ(Notices().size(), 2u);  // the named one that failed, then what to install
  EXPECT_NE(Notices()[0].find("none.sf2"), std::string::npos);
  EXPECT_NE(Notices()[1].find("timgm6mb-soundfont"), std::string::npos);
}

int ThreadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A load started at sound start-up runs on one thread of its own, however many cores the machine
// has; the first open waits for it and plays.
TEST_F(SoundTest, TheSoundfontLoadsOnOneThreadBesideTheCaller) {
  PlatformSoundStartSynth();
  if (!HaveSoundFont()) GTEST_SKIP() << "no soundfont installed (timgm6mb-soundfont)";
  PlatformSoundUnloadSynth();
  ASSERT_FALSE(HaveSoundFont());
  const int before = ThreadsOfThisProcess();
  std::atomic<bool> done{false};
  std::atomic<int> most{0};
  std::thread counter([&] {
    while (!done) most = std::max(most.load(), ThreadsOfThisProcess());
  });
  PlatformSoundStartSynth();
  WriteBytes(Path("a.mid"), Melody(2));
  EXPECT_EQ(Send("open " + Path("a.mid") + " type sequencer alias midifile"), 0u);
  done = true;
  counter.join();
  EXPECT_TRUE(HaveSoundFont());
  EXPECT_LE(most.load(), before + 2);  // the counter and the loader
  ASSERT_EQ(Send("play midifile"), 0u);
  EXPECT_GT(Rms(Render(44100), 0, 2 * 44100), 0.005);
}

// The loading thread reports nothing itself: its notices come where the load is waited for, at the
// first MIDI open, as they did when the open loaded the soundfont.
TEST_F(SoundTest, ABackgroundLoadThatFindsNoSoundFontGivesItsNoticesAtTheFirstOpen) {
  PlatformSoundUnloadSynth();
  PlatformSetSoundFontSystemSearch(FALSE);
  setenv("TIRU_SOUNDFONT", Path("none.sf2").c_str(), 1);
  Notices().clear();
  PlatformSetSoundNotice([](const char* line, void*) { Notices().push_back(line); }, nullptr);
  PlatformSoundStartSynth();
  WriteBytes(Path("a.mid"), Melody(2));
  const size_t beforeOpen = Notices().size();
  EXPECT_EQ(Send("open " + Path("a.mid") + " type sequencer alias midifile"), 0u);
  const size_t afterOpen = Notices().size();
  EXPECT_EQ(Send("close midifile"), 0u);
  EXPECT_EQ(Send("open " + Path("a.mid") + " type sequencer alias midifile"), 0u);
  PlatformSetSoundNotice(nullptr, nullptr);
  unsetenv("TIRU_SOUNDFONT");
  PlatformSetSoundFontSystemSearch(TRUE);
  EXPECT_EQ(beforeOpen, 0u);
  EXPECT_EQ(afterOpen, 2u);
  EXPECT_EQ(Notices().size(), 2u);  // once a process
  EXPECT_FALSE(HaveSoundFont());
  PlatformSoundUnloadSynth();  // the next test may look again
}

TEST_F(SoundTest, MusicCdAndAnEffectMixWithoutClipping) {
  WriteBytes(Path("a.mid"), Melody(4));
  ASSERT_TRUE(WriteSound(Path("track02.wav"), kWav16, 44100, 2, 44100, Sine(220, 44100, 0.6f)));
  ASSERT_TRUE(WriteSound(Path("fx.wav"), kWav16, 44100, 2, 22050, Sine(880, 44100, 0.6f)));
  ASSERT_EQ(Send("open " + Path("a.mid") + " alias midifile"), 0u);
  ASSERT_EQ(Send("open cdaudio shareable"), 0u);
  ASSERT_EQ(Send("play midifile"), 0u);
  ASSERT_EQ(Send("play cdaudio from 00:02:00"), 0u);
  ASSERT_TRUE(PlaySoundA(Path("fx.wav").c_str(), nullptr, SND_ASYNC));
  const std::vector<float> out = Render(22050);
  EXPECT_GT(Rms(out, 0, out.size()), 0.3);
  for (float v : out) ASSERT_LE(std::fabs(v), 1.0f);
}

// A float file holds any 32 bits a sample: not-a-number plays as silence, infinities and values
// past full scale as full scale, on every path a file's samples take to the output.
TEST_F(SoundTest, FloatSamplesOutsideTheScaleOrNotNumbersPlayAsTheScaleAllows) {
  // 100 frames each: in range, NaN, +inf, -1e30, in range again.
  const float kIn[] = {0.25f, std::nanf(""), INFINITY, -1e30f, 0.25f};
  const float kOut[] = {0.25f, 0.0f, 1.0f, -1.0f, 0.25f};
  const auto sample = [&](int64_t i, int) { return kIn[i / 100]; };
  struct Case {
    const char* what;
    bool cd;   // a ripped track played as the CD, else an effect
    int rate;  // the file's; the output's is 44100
  };
  const Case cases[] = {
      {"an effect at the output's rate", false, 44100},
      {"an effect at another rate (resampled)", false, 22050},
      {"a ripped track at the output's rate", true, 44100},
      {"a ripped track at another rate (resampled)", true, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlatformSoundReset();
    fs::remove(Path("track02.wav"));
    const std::string file = Path(c.cd ? "track02.wav" : "fx.wav");
    ASSERT_TRUE(WriteSound(file, kWavFloat, c.rate, 1, 500 * c.rate / 44100, sample));
    if (c.cd) {
      ASSERT_EQ(Send("open cdaudio shareable"), 0u);
      ASSERT_EQ(Send("play cdaudio from 00:02:00"), 0u);
    } else {
      ASSERT_TRUE(PlaySoundA(file.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
    }
    const std::vector<float> out = Render(1000);
    const auto unplayable = std::count_if(out.begin(), out.end(),
                                          [](float v) { return !std::isfinite(v) || std::fabs(v) > 1.0f; });
    EXPECT_EQ(unplayable, 0);
    if (c.rate == 44100) {
      size_t wrong = 0;
      for (size_t i = 0; i < 500; ++i) wrong += out[2 * i] == kOut[i / 100] ? 0 : 1;
      EXPECT_EQ(wrong, 0u) << "frames 0, 100, 200, 300 give " << out[0] << " " << out[200] << " " << out[400]
                           << " " << out[600];
    } else {
      EXPECT_GT(Rms(out, 2 * 420, 2 * 480), 0.2);  // the last stretch still sounds
    }
    Send("close cdaudio");
  }
}

// ---- volumes -------------------------------------------------------------------------------------

class VolumeTest : public SoundTest {
 protected:
  void TearDown() override {
    for (int source : {PLATFORM_SOUND_MUSIC, PLATFORM_SOUND_EFFECTS, PLATFORM_SOUND_CD})
      PlatformSetSoundVolume(source, 100);
    PlatformSetSoundMute(FALSE);
    SoundTest::TearDown();
  }
  // A second of 0.5 on both sides through the effect voice or the CD (16-bit, so 0.5 is exact).
  void Start(int source) {
    if (source == PLATFORM_SOUND_EFFECTS) {
      ASSERT_TRUE(WriteSound(Path("fx.wav"), kWav16, 44100, 2, 44100, Constant(0.5f)));
      ASSERT_TRUE(PlaySoundA(Path("fx.wav").c_str(), nullptr, SND_ASYNC));
    } else {
      ASSERT_TRUE(WriteSound(Path("track02.wav"), kWav16, 44100, 2, 44100, Constant(0.5f)));
      ASSERT_EQ(Send("open cdaudio shareable"), 0u);
      ASSERT_EQ(Send("play cdaudio from 00:02:00"), 0u);
    }
  }
};

// The largest change from one sample to the next on either side.
float LargestStep(const std::vector<float>& v) {
  float step = 0;
  for (size_t i = 2; i < v.size(); ++i) step = std::max(step, std::fabs(v[i] - v[i - 2]));
  return step;
}

TEST_F(VolumeTest, EachSourcePlaysAtItsVolumeAndAChangeGlidesWithoutAClick) {
  const struct {
    int source;
    const char* name;
  } sources[] = {{PLATFORM_SOUND_EFFECTS, "effects"}, {PLATFORM_SOUND_CD, "cd"}};
  // A glide of a few milliseconds: the whole 0.5 spread over at least 2 ms, done within 10 ms.
  const float allowedStep = 0.5f / (0.002f * 44100);
  constexpr int kSettled = 441;
  for (const auto& s : sources) {
    SCOPED_TRACE(s.name);
    // Set before the sound starts: the first sample is already at the level.
    for (const auto& [volume, level] : {std::pair{100, 0.5f}, {50, 0.25f}, {0, 0.0f}}) {
      PlatformSetSoundVolume(s.source, volume);
      Start(s.source);
      const std::vector<float> out = Render(2000);
      for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], level) << volume << " at " << i;
      PlatformSoundReset();
    }
    // Another source's volume leaves this one alone.
    PlatformSetSoundVolume(s.source, 100);
    PlatformSetSoundVolume(s.source == PLATFORM_SOUND_CD ? PLATFORM_SOUND_EFFECTS : PLATFORM_SOUND_CD, 0);
    PlatformSetSoundVolume(PLATFORM_SOUND_MUSIC, 0);
    Start(s.source);
    EXPECT_FLOAT_EQ(Render(100).back(), 0.5f);

    // Changed while it plays: 100 -> 50 -> 0, muted and back, each a glide to the new level.
    std::vector<float> all = Render(1000);
    const auto step = [&](auto change, float level) {
      change();
      const std::vector<float> out = Render(1000);
      all.insert(all.end(), out.begin(), out.end());
      for (size_t i = 2 * kSettled; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], level) << i;
    };
    step([&] { PlatformSetSoundVolume(s.source, 50); }, 0.25f);
    step([&] { PlatformSetSoundVolume(s.source, 0); }, 0.0f);
    step([&] { PlatformSetSoundVolume(s.source, 100); }, 0.5f);
    step([] { PlatformSetSoundMute(TRUE); }, 0.0f);
    step([&] { PlatformSetSoundVolume(s.source, 50); }, 0.0f);  // muted: the volume waits
    step([] { PlatformSetSoundMute(FALSE); }, 0.25f);
    EXPECT_LE(LargestStep(all), allowedStep);
    PlatformSoundReset();
    for (int other : {PLATFORM_SOUND_MUSIC, PLATFORM_SOUND_EFFECTS, PLATFORM_SOUND_CD})
      PlatformSetSoundVolume(other, 100);
  }
}

TEST_F(VolumeTest, MusicFollowsItsVolume) {
  WriteBytes(Path("a.mid"), Melody(2));
  if (!HaveSoundFont()) {
    ASSERT_EQ(Send("open " + Path("a.mid") + " alias midifile"), 0u);  // loads the synthesizer
    if (!HaveSoundFont()) GTEST_SKIP() << "no soundfont installed (timgm6mb-soundfont)";
  }
  // The same notes at three volumes: the level is in proportion. The synthesizer's reverb keeps a
  // tail of what it played last, so a first round at full volume puts every round on the same tail.
  std::vector<double> levels;
  for (int volume : {100, 100, 50, 0}) {
    PlatformSoundReset();
    PlatformSetSoundVolume(PLATFORM_SOUND_MUSIC, volume);
    ASSERT_EQ(Send("open " + Path("a.mid") + " alias midifile"), 0u);
    ASSERT_EQ(Send("play midifile"), 0u);
    const std::vector<float> out = Render(22050);
    levels.push_back(Rms(out, 0, out.size()));
  }
  ASSERT_GT(levels[1], 0.005);
  EXPECT_NEAR(levels[2] / levels[1], 0.5, 0.01);
  EXPECT_EQ(levels[3], 0.0);
}

// ---- the output ------------------------------------------------------------------------------------

TEST_F(SoundTest, TheOutputRunsOnlyWhileSomethingPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  PlatformUseVirtualClock(FALSE, 0);
  PlatformSoundUseDevice(TRUE);
  ASSERT_TRUE(WriteSound(Path("a.wav"), kWavFloat, 44100, 1, 44100, Constant(0.1f)));
  EXPECT_FALSE(PlatformSoundDeviceRunning());
  ASSERT_TRUE(PlaySoundA(Path("a.wav").c_str(), nullptr, SND_ASYNC));
  EXPECT_TRUE(PlatformSoundDeviceRunning());
  // The effect lasts a second; the output pauses itself after its last buffer.
  for (int i = 0; i < 1000 && PlatformSoundDeviceRunning(); ++i) Sleep(10);
  EXPECT_FALSE(PlatformSoundDeviceRunning());
  EXPECT_FALSE(PlatformSoundActive());
  PlatformSoundUseDevice(FALSE);
}

}  // namespace
