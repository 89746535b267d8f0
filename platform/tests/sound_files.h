// Small sound files for the tests, written from numbers the tests know: Standard MIDI Files built
// event by event, and PCM or compressed files written with libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace sound_files {

// ---- MIDI ----------------------------------------------------------------------------------------
inline void Vlq(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7F;
  while (v >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n) out.push_back(bytes[--n]);
}

// One track's events: delta ticks and raw bytes.
struct Track {
  std::vector<uint8_t> bytes;
  Track& Event(uint32_t delta, std::initializer_list<uint8_t> data) {
    Vlq(bytes, delta);
    bytes.insert(bytes.end(), data);
    return *this;
  }
  Track& Tempo(uint32_t delta, uint32_t usPerQuarter) {
    return Event(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                         static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
  }
  Track& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
};

inline void Be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> Smf(uint16_t format, uint16_t division, const std::vector<Track>& tracks) {
  std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
  Be(out, 6, 4);
  Be(out, format, 2);
  Be(out, static_cast<uint32_t>(tracks.size()), 2);
  Be(out, division, 2);
  for (const Track& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Be(out, static_cast<uint32_t>(t.bytes.size()), 4);
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
  }
  return out;
}

// A melody of `notes` quarter notes at 120 beats a minute (480 ticks a beat): notes * 500 ms.
inline std::vector<uint8_t> Melody(int notes) {
  Track t;
  t.Tempo(0, 500000).Event(0, {0xC0, 0x00});
  for (int i = 0; i < notes; ++i) {
    const uint8_t key = static_cast<uint8_t>(60 + (i * 2) % 12);
    t.Event(0, {0x90, key, 100}).Event(480, {0x80, key, 0});
  }
  t.End();
  return Smf(0, 480, {t});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ---- PCM and compressed files ------------------------------------------------------------------------
// `frames` frames at `rate`; sample(i, channel) gives the value. False when this libsndfile cannot
// write the format.
inline bool WriteSound(const std::string& path, int format, int rate, int channels, int64_t frames,
                       const std::function<float(int64_t, int)>& sample) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) return false;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::vector<float> block;
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) block.push_back(sample(i, c));
    if (block.size() >= 8192 || i + 1 == frames) {
      sf_writef_float(sf, block.data(),
                      static_cast<sf_count_t>(block.size() / static_cast<size_t>(channels)));
      block.clear();
    }
  }
  sf_close(sf);
  return true;
}

inline std::function<float(int64_t, int)> Sine(double hz, int rate, float amplitude = 0.5f) {
  return [=](int64_t i, int) {
    return amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  };
}
inline std::function<float(int64_t, int)> Constant(float v) {
  return [v](int64_t, int) { return v; };
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

}  // namespace sound_files
