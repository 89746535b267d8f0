// The demo's music and sounds, composed and synthesised here so that nothing recorded ships:
// three Standard MIDI Files (the story's music, the liner notes' "kes.mid" and the ending's
// "endroll.mid"), two WAVE effects (a school chime and a slap) and two ripped "CD tracks" in Ogg
// Vorbis for the night scene. The output is the same on every run.
#include <sndfile.h>

#include <QDir>
#include <QFile>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/DemoContent.h"

namespace {

// ---- MIDI ----------------------------------------------------------------------------------------
constexpr int kTicks = 480;  // per beat

struct Note {
  int key;  // 0 rests
  // Counted in quarter-note beats, so 0.5 is an eighth, 240 ticks. A sounding note must last
  // longer than 10 ticks, because Smf releases it that much early.
  double beats;
};

// One part: a channel, an instrument and a line of notes (a chord is several keys at once).
struct Part {
  // From 0 to 15: it is ORed into the low four bits of each status byte, so a larger value would
  // corrupt the event type.
  int channel;
  // Counted from zero, as the MIDI file stores it: 73 is the flute.
  int program;
  // Used for every note of the part. Keep it from 1 to 127, since a note-on with velocity 0 means
  // a note-off in MIDI.
  int velocity;
  std::vector<std::vector<Note>> voices;  // each voice its own line, played together
};

// Writes a MIDI variable-length number: seven bits per byte, highest group first, with the top bit
// set on each byte but the last. The groups come out lowest first, so they are collected in b and
// appended backwards. 480 becomes 83 60 in hex. Five bytes are enough for any 32-bit value.
void Vlq(QByteArray& out, uint32_t v) {
  std::array<char, 5> b{};
  int n = 0;
  // Stored before the loop tests v, so that 0 still gives one byte.
  b[static_cast<size_t>(n++)] = static_cast<char>(v & 0x7F);
  while (v >>= 7) b[static_cast<size_t>(n++)] = static_cast<char>(0x80 | (v & 0x7F));
  while (n) out.append(b[static_cast<size_t>(--n)]);
}

// Appends the low `bytes` bytes of v, most significant first, as MIDI files need: 480 in two bytes
// is 01 E0. Higher bits are dropped.
void Be(QByteArray& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct Timed {
  // Absolute, counted from the start of the song; TrackChunk turns it into the distance from the
  // event before.
  uint32_t tick;
  int order;  // note-offs before note-ons at the same tick
  QByteArray bytes;
};

// Takes its own copy of the events because it sorts them in place; callers may add them in any
// order of time.
QByteArray TrackChunk(std::vector<Timed> events) {
  // Stable, so events with the same tick and order stay as they were added. Program and controller
  // events have order 0 and thus precede the first note-on at tick 0.
  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  QByteArray data;
  uint32_t now = 0;
  for (const Timed& e : events) {
    // The subtraction is unsigned and relies on the sort: an event earlier than `now` would wrap
    // to a huge delta.
    Vlq(data, e.tick - now);
    now = e.tick;
    data += e.bytes;
  }
  Vlq(data, 0);
  // The end-of-track event that closes every track. The length is given because the last byte is
  // zero, where a plain C string would stop.
  data += QByteArray("\xFF\x2F\x00", 3);
  QByteArray chunk("MTrk");
  // Counts the data alone, not the eight bytes of tag and length, so it can be written only once
  // the data is complete.
  Be(chunk, static_cast<uint32_t>(data.size()), 4);
  return chunk + data;
}

// Builds a format 1 file: a header, a track holding just the tempo, then one track per part. The
// tracks play together from tick 0.
QByteArray Smf(double bpm, const std::vector<Part>& parts) {
  QByteArray file("MThd");
  Be(file, 6, 4);
  Be(file, 1, 2);
  // One more than the parts, for the tempo track: three parts give four tracks.
  Be(file, static_cast<uint32_t>(parts.size() + 1), 2);
  Be(file, kTicks, 2);
  // Microseconds per beat, which the tempo event carries in three bytes: 92 beats a minute give
  // 652174, or 09 F3 8E in hex.
  const uint32_t us = static_cast<uint32_t>(std::lround(60e6 / bpm));
  std::vector<Timed> conductor{{0, 0,
                                QByteArray("\xFF\x51\x03", 3) + QByteArray(1, static_cast<char>(us >> 16)) +
                                    QByteArray(1, static_cast<char>((us >> 8) & 0xFF)) +
                                    QByteArray(1, static_cast<char>(us & 0xFF))}};
  file += TrackChunk(conductor);
  for (const Part& p : parts) {
    std::vector<Timed> events;
    const char ch = static_cast<char>(p.channel);
    events.push_back(
        {0, 0, QByteArray(1, static_cast<char>(0xC0 | ch)) + QByteArray(1, static_cast<char>(p.program))});
    events.push_back(
        {0, 0, QByteArray(1, static_cast<char>(0xB0 | ch)) + QByteArray("\x5B\x30", 2)});  // reverb
    for (const auto& voice : p.voices) {
      // Each voice starts again from beat 0. The position is kept in beats and rounded to ticks
      // only for each event, so rounding errors do not add up along the line.
      double at = 0;
      for (const Note& n : voice) {
        const uint32_t on = static_cast<uint32_t>(std::lround(at * kTicks));
        // Ends 10 ticks early, so a repeated key is released before it is struck again: a one-beat
        // note at 0 ends at 470 and the next starts at 480.
        const uint32_t off = static_cast<uint32_t>(std::lround((at + n.beats) * kTicks)) - 10;
        // A rest adds no events, but the position below still moves on.
        if (n.key > 0) {
          events.push_back({on, 1,
                            QByteArray(1, static_cast<char>(0x90 | ch)) +
                                QByteArray(1, static_cast<char>(n.key)) +
                                QByteArray(1, static_cast<char>(p.velocity))});
          events.push_back({off, 0,
                            QByteArray(1, static_cast<char>(0x80 | ch)) +
                                QByteArray(1, static_cast<char>(n.key)) + QByteArray(1, '\0')});
        }
        at += n.beats;
      }
    }
    file += TrackChunk(std::move(events));
  }
  return file;
}

// Chords as whole bars: each chord's keys held for `beats`.
std::vector<std::vector<Note>> Chords(const std::vector<std::vector<int>>& chords, double beats) {
  std::vector<std::vector<Note>> voices(3);
  for (const auto& c : chords) {
    // Voice v takes the v-th key of each chord. A chord with fewer than three keys is filled with
    // rests to keep the voices in step; a fourth key would be left out.
    for (size_t v = 0; v < voices.size(); ++v) voices[v].push_back({v < c.size() ? c[v] : 0, beats});
  }
  return voices;
}

// Broken chords in eighths, up and down.
std::vector<Note> Arpeggio(const std::vector<std::vector<int>>& chords, int eighthsPerChord) {
  std::vector<Note> line;
  for (const auto& c : chords) {
    // Indexes into the chord, which therefore needs at least three keys. The third of every eight
    // notes is raised an octave: 60, 64, 67 gives 60 64 79 64 60 64 67 64.
    const std::array<int, 8> order{0, 1, 2, 1, 0, 1, 2, 1};
    for (int i = 0; i < eighthsPerChord; ++i) {
      line.push_back(
          {c[static_cast<size_t>(order[static_cast<size_t>(i % 8)])] + (i % 8 == 2 ? 12 : 0), 0.5});
    }
  }
  return line;
}

// Eight chords to go with the 32 beats of kDuskMelody, four beats each at normal speed. Changing
// the length of one means changing the other, and the bass roots in DuskSong too.
const std::vector<std::vector<int>> kDuskChords{{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                                                {60, 64, 67}, {57, 60, 64}, {50, 53, 57}, {60, 64, 67}};
const std::vector<Note> kDuskMelody{{76, 1}, {74, 1}, {72, 1}, {67, 1}, {69, 1}, {72, 1}, {76, 2},
                                    {77, 1}, {76, 1}, {74, 1}, {72, 1}, {74, 2}, {71, 1}, {67, 1},
                                    {76, 1}, {79, 1}, {76, 1}, {72, 1}, {81, 2}, {79, 1}, {76, 1},
                                    {77, 1}, {74, 1}, {71, 1}, {74, 1}, {72, 4}};

// Plays the 32-beat theme twice. Melody, chords and bass each come to 64 beats and have to stay
// equal in length.
QByteArray DuskSong() {
  std::vector<Note> melody = kDuskMelody, bass;
  melody.insert(melody.end(), kDuskMelody.begin(), kDuskMelody.end());
  for (int rep = 0; rep < 2; ++rep) {
    // Each root is an octave below the first key of the matching chord in kDuskChords; it is held
    // for two beats and followed by the fifth above it, seven semitones up.
    for (int root : {48, 45, 41, 43, 48, 45, 38, 48}) bass.insert(bass.end(), {{root, 2}, {root + 7, 2}});
  }
  auto chords = kDuskChords;
  chords.insert(chords.end(), kDuskChords.begin(), kDuskChords.end());
  return Smf(92, {{0, 73, 96, {melody}},          // flute
                  {1, 4, 64, Chords(chords, 4)},  // electric piano
                  {2, 32, 84, {bass}}});          // acoustic bass
}

// Eight eighths per chord make four beats, so the eight chords last 32 beats, as the melody does
// with its closing rest.
QByteArray LinerSong() {
  const std::vector<std::vector<int>> chords{{53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64},
                                             {50, 53, 57}, {55, 59, 62}, {48, 52, 55}, {48, 52, 55}};
  const std::vector<Note> melody{{72, 3}, {69, 1}, {71, 3}, {67, 1}, {67, 2}, {71, 2}, {72, 4},
                                 {69, 2}, {65, 2}, {67, 3}, {71, 1}, {72, 4}, {0, 4}};
  return Smf(76, {{0, 0, 72, {Arpeggio(chords, 8)}}, {1, 11, 80, {melody}}});  // piano, vibraphone
}

// Everything is stretched to 64 beats: doubled melody notes, eight beats per held chord, and 16
// eighths per harp chord, which is the arpeggio figure twice.
QByteArray EndingSong() {
  std::vector<Note> melody;
  for (const Note& n : kDuskMelody) melody.push_back({n.key, n.beats * 2});  // half speed
  auto chords = kDuskChords;
  return Smf(84, {{0, 48, 70, Chords(chords, 8)},         // strings
                  {1, 71, 90, {melody}},                  // clarinet
                  {2, 46, 60, {Arpeggio(chords, 16)}}});  // harp
}

// ---- sampled sounds ------------------------------------------------------------------------------
void WriteSound(const QString& path, int format, int rate, int channels, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!sf) demo::Fail("cannot write " + path.toStdString() + ": " + sf_strerror(nullptr));
  if (format & SF_FORMAT_VORBIS) {
    double quality = 0.4;
    // Has to come after opening and before the first samples are written. The scale runs from 0 to
    // 1.
    sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  // A frame is one sample for each channel, and the samples are interleaved, so a stereo vector
  // holds half as many frames as values.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  if (sf_writef_float(sf, samples.data(), frames) != frames)
    demo::Fail("short write of " + path.toStdString());
  sf_close(sf);
}

// Equal temperament from key 69 at 440 Hz: 12 keys up doubles the frequency, so 81 gives 880.
double KeyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// A struck bell: a few inharmonic partials dying away.
void Bell(std::vector<float>& out, int rate, double at, int key, double seconds, double level) {
  static constexpr std::array<std::pair<double, double>, 4> kPartials{
      {{1.0, 1.0}, {2.76, 0.45}, {5.4, 0.25}, {8.93, 0.1}}};
  const double f = KeyHz(key);
  const size_t start = static_cast<size_t>(at * rate);
  const size_t n = static_cast<size_t>(seconds * rate);
  // Only ever grows the buffer. The bell is added to what is there, so overlapping strokes mix.
  if (out.size() < start + n) out.resize(start + n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    for (const auto& [ratio, amp] : kPartials)
      v += amp * std::exp(-t * (1.5 + ratio)) * std::sin(2 * M_PI * f * ratio * t);
    // The ramp reaches full level after 2.5 ms, which avoids a click at the start.
    out[start + i] += static_cast<float>(level * v * std::min(1.0, t * 400));
  }
}

std::vector<float> Chime(int rate) {
  std::vector<float> out;
  const std::array<int, 4> keys{76, 72, 74, 67};
  // Strokes start 0.55 s apart and ring for 2.2 s, so they overlap; the whole lasts about 3.85 s.
  for (size_t i = 0; i < keys.size(); ++i) Bell(out, rate, 0.55 * static_cast<double>(i), keys[i], 2.2, 0.3);
  return out;
}

std::vector<float> Slap(int rate) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  std::vector<float> out(static_cast<size_t>(0.3 * rate));
  double low = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // A one-pole low-pass filter: `low` moves 35% of the way to each new random value.
    low += 0.35 * (noise(rng) - low);  // a little darker than white noise
    out[i] = static_cast<float>(0.8 * low * std::exp(-t * 28) +
                                0.3 * std::sin(2 * M_PI * 180 * t) * std::exp(-t * 40));
  }
  return out;
}

// A soft pad of chords with a bell arpeggio over it: stereo at 44100 Hz.
std::vector<float> Pad(const std::vector<std::vector<int>>& chords, double secondsPerChord, uint32_t seed) {
  constexpr int kRate = 44100;
  const size_t per = static_cast<size_t>(secondsPerChord * kRate);
  std::vector<float> mono(per * chords.size(), 0.0f);
  for (size_t c = 0; c < chords.size(); ++c) {
    for (int key : chords[c]) {
      const double f = KeyHz(key);
      // Each chord runs half a second into the next one and is mixed with it; the second test
      // stops the last chord at the end of the buffer.
      for (size_t i = 0; i < per + kRate / 2 && c * per + i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Fades in over 0.8 s and out over the last 0.8 s of the overlap: with 4 s per chord the
        // fall starts at 3.7 s and reaches zero at 4.5 s.
        const double env =
            std::min(1.0, t / 0.8) * std::min(1.0, std::max(0.0, (secondsPerChord + 0.5 - t) / 0.8));
        const double v = std::sin(2 * M_PI * f * t) + 0.3 * std::sin(2 * M_PI * 2 * f * t + 0.5) +
                         0.12 * std::sin(2 * M_PI * 3 * f * t + 1.0);
        mono[c * per + i] += static_cast<float>(0.07 * env * v);
      }
    }
  }
  std::vector<float> bells;
  std::mt19937 rng(seed);
  for (size_t c = 0; c < chords.size(); ++c) {
    for (int step = 0; step < 4; ++step) {
      // A random key of the current chord, two octaves up, so the bells fit the harmony.
      const int key = chords[c][rng() % chords[c].size()] + 24;
      Bell(bells, kRate, static_cast<double>(c) * secondsPerChord + step * secondsPerChord / 4, key, 1.5,
           0.12);
    }
  }
  std::vector<float> out(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    const float b = i < bells.size() ? bells[i] : 0.0f;
    // The bells again at half level, 9000 samples or about 0.2 s later. Testing i >= 9000 first
    // keeps the unsigned subtraction from wrapping.
    const float echo = i >= 9000 && i - 9000 < bells.size() ? 0.5f * bells[i - 9000] : 0.0f;
    // The left side gets more of the direct bell and the right more of its echo, which gives the
    // width; the pad is equal in both. A bell tail beyond the pad's end is dropped.
    out[2 * i] = mono[i] + b + 0.4f * echo;
    out[2 * i + 1] = mono[i] + 0.6f * b + echo;
  }
  return out;
}

// Sample vectors carry no rate or channel count, so the numbers given to WriteSound must match how
// they were made: 22050 mono for the effects, and Pad's fixed 44100 stereo for the tracks.
void WriteSounds(const QDir& out) {
  demo::WriteFile(out.filePath(QStringLiteral("yuugure.mid")), DuskSong());
  demo::WriteFile(out.filePath(QStringLiteral("kes.mid")), LinerSong());
  demo::WriteFile(out.filePath(QStringLiteral("endroll.mid")), EndingSong());
  WriteSound(out.filePath(QStringLiteral("chime.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
             Chime(22050));
  WriteSound(out.filePath(QStringLiteral("slap.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
             Slap(22050));
  // The night scene's CD track and the one after it on the "disc".
  WriteSound(out.filePath(QStringLiteral("track02.ogg")), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2,
             Pad({{57, 64, 72}, {53, 60, 69}, {48, 55, 64}, {55, 62, 71}}, 4.0, 3));
  WriteSound(out.filePath(QStringLiteral("track03.ogg")), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2,
             Pad({{50, 57, 65}, {55, 62, 71}}, 4.0, 5));
}

// Nothing above calls WriteSounds; it is handed over through this object, constructed at namespace
// scope.
const demo::Registration sounds{"music and sounds", WriteSounds};

}  // namespace
