// The mixer, offline, in output buffers of 1024 frames as the audio callback renders them:
//   - 10 s of MIDI music, a CD track (Ogg Vorbis) and a WAVE effect at once, against the same 10 s
//     with the WAVE effect alone (plain mixing) in the same run; the time over the 10 s of audio
//     it covers is the share of one core the output needs;
//   - a WAVE command until its first audible sample: `frames_to_sound` counts the output frames
//     rendered before it, and the time is the command's own (decoding, resampling) plus that;
//   - an idle mixer's buffer against clearing the same buffer (the running output pauses itself
//     when idle, so this is what a last buffer costs).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/sound_files.h"
#include "platform/mmsystem.h"

namespace {

namespace fs = std::filesystem;
using namespace sound_files;

constexpr int kBuffer = PLATFORM_SOUND_BUFFER_FRAMES;
constexpr int kTenSeconds = PLATFORM_SOUND_RATE * 10;

// Files written once for the whole run.
struct Files {
  fs::path dir;
  Files() {
    dir = fs::temp_directory_path() / ("tiru_bench_sound_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Four-part music for 12 s: chords, a melody, a bass and a drum line.
    Track t;
    t.Tempo(0, 500000).Event(0, {0xC0, 0}).Event(0, {0xC1, 73}).Event(0, {0xC2, 32});
    for (int beat = 0; beat < 24; ++beat) {
      const uint8_t root = static_cast<uint8_t>(48 + (beat / 4 % 4) * 2);
      t.Event(0, {0x90, root, 70}).Event(0, {0x90, static_cast<uint8_t>(root + 4), 70});
      t.Event(0, {0x90, static_cast<uint8_t>(root + 7), 70})
          .Event(0, {0x91, static_cast<uint8_t>(72 + beat % 5), 90});
      t.Event(0, {0x92, static_cast<uint8_t>(root - 12), 90}).Event(0, {0x99, 36, 100});
      t.Event(240, {0x99, 42, 80});
      t.Event(240, {0x80, root, 0}).Event(0, {0x80, static_cast<uint8_t>(root + 4), 0});
      t.Event(0, {0x80, static_cast<uint8_t>(root + 7), 0})
          .Event(0, {0x81, static_cast<uint8_t>(72 + beat % 5), 0});
      t.Event(0, {0x82, static_cast<uint8_t>(root - 12), 0});
    }
    t.End();
    WriteBytes((dir / "music.mid").string(), Smf(0, 480, {t}));
    WriteSound((dir / "track02.ogg").string(), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100 * 12,
               Sine(220, 44100, 0.3f));
    WriteSound((dir / "fx.wav").string(), kWav16, 22050, 1, 22050, Sine(660, 22050, 0.4f));
    PlatformSoundUseDevice(FALSE);
    PlatformSetCdDriveProbe(FALSE);
    PlatformSetMediaDirectory(dir.c_str());
  }
  ~Files() { fs::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
};

const Files& F() {
  static Files files;
  return files;
}

void Render10s(std::vector<float>& out) {
  for (int done = 0; done < kTenSeconds; done += kBuffer) PlatformSoundRender(out.data(), kBuffer);
}

void BM_MixMusicCdAndEffect10s(benchmark::State& state) {
  const Files& f = F();
  std::vector<float> out(2 * kBuffer);
  if (mciSendStringA(("open \"" + f.Path("music.mid") + "\" type sequencer alias midifile").c_str(), nullptr,
                     0, nullptr) != 0 ||
      mciSendStringA("open cdaudio shareable", nullptr, 0, nullptr) != 0) {
    state.SkipWithError("cannot open the music or the CD");
    return;
  }
  std::array<char, 512> font{};
  if (PlatformSoundFontInUse(font.data(), font.size()) == 0) state.SkipWithError("no soundfont");
  for (auto _ : state) {
    state.PauseTiming();
    mciSendStringA("play midifile from 0", nullptr, 0, nullptr);
    mciSendStringA("play cdaudio from 00:02:00", nullptr, 0, nullptr);
    PlaySoundA(f.Path("fx.wav").c_str(), nullptr, SND_ASYNC | SND_LOOP);
    state.ResumeTiming();
    Render10s(out);
    benchmark::DoNotOptimize(out.data());
  }
  PlatformSoundReset();
}
BENCHMARK(BM_MixMusicCdAndEffect10s)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixEffectAlone10s(benchmark::State& state) {
  const Files& f = F();
  std::vector<float> out(2 * kBuffer);
  for (auto _ : state) {
    state.PauseTiming();
    PlaySoundA(f.Path("fx.wav").c_str(), nullptr, SND_ASYNC | SND_LOOP);
    state.ResumeTiming();
    Render10s(out);
    benchmark::DoNotOptimize(out.data());
  }
  PlatformSoundReset();
}
BENCHMARK(BM_MixEffectAlone10s)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WaveCommandToFirstSound(benchmark::State& state) {
  const Files& f = F();
  std::vector<float> out(2 * kBuffer);
  int64_t frames = 0;
  for (auto _ : state) {
    PlaySoundA(f.Path("fx.wav").c_str(), nullptr, SND_ASYNC | SND_NODEFAULT);
    int64_t before = 0;
    for (bool heard = false; !heard && before < 8 * kBuffer;) {
      PlatformSoundRender(out.data(), kBuffer);
      for (int i = 0; i < kBuffer && !heard; ++i) {
        if (std::fabs(out[static_cast<size_t>(2 * i)]) > 1e-4f) {
          heard = true;
          before += i;
        }
      }
      if (!heard) before += kBuffer;
    }
    frames = before;
  }
  state.counters["frames_to_sound"] = static_cast<double>(frames);
  state.counters["buffer_ms"] = 1000.0 * kBuffer / PLATFORM_SOUND_RATE;
  PlatformSoundReset();
}
BENCHMARK(BM_WaveCommandToFirstSound)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_IdleBuffer(benchmark::State& state) {
  PlatformSoundReset();
  std::vector<float> out(2 * kBuffer);
  for (auto _ : state) {
    PlatformSoundRender(out.data(), kBuffer);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_IdleBuffer)->UseRealTime();

void BM_ClearBuffer(benchmark::State& state) {
  std::vector<float> out(2 * kBuffer);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearBuffer)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
