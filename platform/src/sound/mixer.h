// The one audio mixer: a MIDI synthesizer, one WAVE voice and one CD stream summed into the
// single SDL output (or into a caller's buffer). One lock guards the mixer and the multimedia
// devices above it; the output's callback takes it for each buffer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cd_disc.h"
#include "midi_file.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace plat::snd {

// The instrument a reset gives every channel until the channel plays a note (mixer.cpp).
struct StandIn;

// Decoded WAVE effect at the mixer's rate, interleaved stereo.
struct Pcm {
  std::vector<float> samples;
  uint64_t Frames() const { return samples.size() / 2; }
  uint32_t Ms() const {
    return static_cast<uint32_t>((Frames() * 1000 + PLATFORM_SOUND_RATE - 1) / PLATFORM_SOUND_RATE);
  }
};
// Any file libsndfile reads; nullptr when it cannot be decoded.
std::shared_ptr<const Pcm> DecodeSoundFile(const std::string& path);

// The notice line goes to standard error and the hook.
void Notice(const std::string& line);

class Mixer {
 public:
  static Mixer& Get();
  ~Mixer();
  std::mutex& Lock() { return mutex_; }

  // ---- with the lock held ----
  // Plays `song` from frame `from` to frame `to`; `owner` names the device that plays it.
  void StartMidi(std::shared_ptr<const MidiSong> song, uint64_t from, uint64_t to, uint64_t owner);
  // Releases the notes (they ring out) or, with `cut`, silences at once; only when `owner` plays.
  void StopMidi(uint64_t owner, bool cut);
  void StartWave(std::shared_ptr<const Pcm> pcm, bool loop);
  void StopWave();
  bool WavePlaying() const { return wave_ != nullptr; }
  void StartCd(std::unique_ptr<DiscReader> reader);
  void StopCd();
  void StopAll();
  bool Active() const;
  void Render(float* out, int frames);
  // Volumes of the three sources (0 to 100) and the mute over all of them; a change is ramped.
  void SetVolume(int source, int percent);
  void SetMute(bool on);

  // ---- without the lock ----
  // Starts loading the synthesizer and a soundfont on a thread of its own, once.
  void StartSynthLoad();
  // Loads the synthesizer and a soundfont once, or waits for the load started before; false
  // (after one notice) when no soundfont loads.
  bool EnsureSynth();
  // Frees the synthesizer, so that the next start or MIDI open loads it again.
  void UnloadSynth();
  void SetSoundFontSetting(const std::string& path);
  void SetSystemSearch(bool on);
  std::string SoundFontInUse();
  // Opens, runs or pauses the output to match what plays.
  void SyncOutput();
  void SetUseDevice(bool on);
  bool DeviceRunning();
  void CloseOutput();

 private:
  Mixer() = default;
  static void Callback(void* self, uint8_t* stream, int len);
  void RenderMidi(float* out, int frames);
  void Dispatch(const MidiEvent& e);
  // A reset as FluidSynth's, the channels left with the stand-in.
  void ResetSynth();
  // Before a note on `channel`: the instrument the reset would have given it, if it still has the
  // stand-in.
  void TakeResetInstrument(int channel);
  // Adds `frames` frames of `src` into `dst` at the gain of `source`, moving it towards its target.
  void MixIn(int source, float* dst, const float* src, int frames);
  float Target(int source) const;
  void SettleUnheard();
  bool Heard(int source) const;
  void SnapSilent();

  std::mutex mutex_;
  // MIDI
  std::shared_ptr<const MidiSong> song_;
  uint64_t midiOwner_ = 0;
  size_t nextEvent_ = 0;
  uint64_t midiPos_ = 0, midiEnd_ = 0;
  bool midiPlaying_ = false;
  bool synthRinging_ = false;
  // WAVE
  std::shared_ptr<const Pcm> wave_;
  uint64_t wavePos_ = 0;
  bool waveLoop_ = false;
  // CD
  std::unique_ptr<DiscReader> cd_;
  std::vector<float> scratch_;
  // Gains: the volumes set, and the gain of each source now (it follows the target a step a frame).
  std::array<int, 3> volume_{100, 100, 100};
  std::array<float, 3> gain_{1.0f, 1.0f, 1.0f};
  std::array<bool, 3> mixed_{};  // during one Render: which sources were heard
  bool muted_ = false;

  // Synthesizer (made once; used under the lock).
  struct SynthDeleter {
    void operator()(fluid_synth_t* s) const;
  };
  struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const;
  };
  // What a load made; the loading thread owns it until it is joined.
  struct Loaded {
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    StandIn* standIn = nullptr;
    std::string font;
    std::vector<std::string> notices;
  };
  static Loaded LoadSynth(const std::string& setting, bool systemSearch);
  // With synthMutex_ held.
  void StartLoadLocked();
  void FinishLoadLocked(std::vector<std::string>& notices);

  // A load's result, shared with its thread: a process that ends while a large soundfont is read
  // leaves the thread to the end instead of waiting for it (the mixer is gone by then).
  struct LoadJob {
    std::mutex mutex;
    bool abandoned = false;
    Loaded result;
  };
  std::mutex synthMutex_;
  std::thread loader_;
  std::shared_ptr<LoadJob> job_;
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
  fluid_synth_t* liveSynth_ = nullptr;  // set under the lock once loaded
  StandIn* standIn_ = nullptr;          // with liveSynth_
  bool synthTried_ = false;
  bool systemSearch_ = true;
  std::string fontSetting_, fontInUse_;

  // Output
  std::mutex outputMutex_;
  bool useDevice_ = true;
  bool sdlReady_ = false, sdlFailed_ = false;
  std::atomic<uint32_t> device_{0};  // read by the callback
};

}  // namespace plat::snd
