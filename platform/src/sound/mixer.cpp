// The mixer, the synthesizer and the SDL output.
#include "mixer.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file.h"

namespace fs = std::filesystem;

namespace plat::snd {

namespace {

std::mutex g_noticeMutex;
PlatformSoundNoticeFn g_noticeFn = nullptr;
void* g_noticeContext = nullptr;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Interleaved stereo at `rate` to the mixer's rate.
bool Resample(std::vector<float>& samples, int rate) {
  if (rate == PLATFORM_SOUND_RATE) return true;
  const UniqueAudioStream stream(
      SDL_NewAudioStream(AUDIO_F32SYS, 2, rate, AUDIO_F32SYS, 2, PLATFORM_SOUND_RATE));
  SDL_AudioStream* s = stream.get();
  if (!s) return false;
  const size_t inBytes = samples.size() * sizeof(float);
  bool ok = true;
  // Fed in pieces: one call takes an int's worth of bytes. (The stream's resampler starts its
  // steps again at each piece: smaller pieces would change the samples.)
  constexpr size_t kPiece = size_t{1} << 24;
  for (size_t off = 0; ok && off < inBytes; off += kPiece) {
    const size_t n = std::min(kPiece, inBytes - off);
    ok = SDL_AudioStreamPut(s, reinterpret_cast<const uint8_t*>(samples.data()) + off, static_cast<int>(n)) ==
         0;
  }
  // The stream keeps the last few frames back until more come: feed silence past the end, then
  // cut the result to the exact duration.
  const size_t expected = static_cast<size_t>(
      (static_cast<uint64_t>(samples.size() / 2) * PLATFORM_SOUND_RATE + static_cast<uint64_t>(rate) / 2) /
      static_cast<uint64_t>(rate));
  const std::vector<float> tail(static_cast<size_t>(rate / 10) * 2, 0.0f);
  if (ok) ok = SDL_AudioStreamPut(s, tail.data(), static_cast<int>(tail.size() * sizeof(float))) == 0;
  if (ok) ok = SDL_AudioStreamFlush(s) == 0;
  if (!ok) return false;
  // The stream holds the whole result now: the input goes before the result is made, and the
  // result is made at its final size (grown as it came, it took up to twice that).
  std::vector<float>().swap(samples);
  std::vector<float> out;
  out.reserve(expected * 2);
  std::array<float, 8192> piece{};
  for (;;) {
    const int got = SDL_AudioStreamGet(s, piece.data(), static_cast<int>(sizeof piece));
    if (got < 0) return false;
    if (got == 0) break;
    const size_t n = std::min(static_cast<size_t>(got) / sizeof(float), expected * 2 - out.size());
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
  }
  out.resize(out.size() / 2 * 2);
  samples = std::move(out);
  return true;
}

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes every failed step of a device lookup to standard error by itself (nine
// lines when there is no sound card); the output's own notice says what matters. The library is
// the one SDL loads for its ALSA driver, so its handler is set before SDL starts. No ALSA, nothing.
void QuietAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept: SDL opens the same
    if (alsa == nullptr) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&DropAlsaMessage);
    return true;
  }();
  (void)done;
}

}  // namespace

void Notice(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::lock_guard lock(g_noticeMutex);
  if (g_noticeFn) g_noticeFn(line.c_str(), g_noticeContext);
}

std::shared_ptr<const Pcm> DecodeSoundFile(const std::string& path) {
  SF_INFO info{};
  const UniqueSndfile file = OpenSoundFile(path, platform::kLimitSound, info);
  SNDFILE* sf = file.get();
  if (!sf) return nullptr;
  auto pcm = std::make_shared<Pcm>();
  bool ok = info.channels > 0 && info.samplerate >= 1000 && info.samplerate <= 768000;
  std::vector<float> block;
  constexpr sf_count_t kBlock = 4096;
  if (ok) block.resize(static_cast<size_t>(kBlock * info.channels));
  while (ok) {
    const sf_count_t got = sf_readf_float(sf, block.data(), kBlock);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      const float* s = &block[static_cast<size_t>(i * info.channels)];
      pcm->samples.push_back(PlayableSample(s[0]));
      pcm->samples.push_back(PlayableSample(info.channels > 1 ? s[1] : s[0]));
    }
  }
  // A file whose data cannot be read at all is a failure, not a silent effect.
  if (ok && pcm->samples.empty() && info.frames > 0) ok = false;
  if (!ok || !Resample(pcm->samples, info.samplerate)) return nullptr;
  return pcm;
}

// A reset selects the first program on every channel and the drum kit on the drum channel, and
// selecting an instrument reads all of its samples: with a large soundfont the piano and the drums
// were most of the memory a song took, though few songs play them. While the mixer resets the
// synthesizer, this soundfont on top of the stack answers every lookup with an instrument that
// sounds nothing; a channel gets the soundfont's own one before its first note, so what a song
// plays is what it played after a plain reset. Outside a reset it has no instruments at all.
struct StandIn {
  bool resetting = false;
  fluid_preset_t* preset = nullptr;
};

namespace {

StandIn* StandInOf(fluid_sfont_t* font) { return static_cast<StandIn*>(fluid_sfont_get_data(font)); }

const char* StandInName(fluid_sfont_t*) { return "reset stand-in"; }
const char* StandInPresetName(fluid_preset_t*) { return "reset stand-in"; }
int StandInNumber(fluid_preset_t*) { return 0; }
int StandInNoteOn(fluid_preset_t*, fluid_synth_t*, int, int, int) { return FLUID_OK; }
void StandInPresetFree(fluid_preset_t*) {}
void StandInIterationStart(fluid_sfont_t*) {}
fluid_preset_t* StandInIterationNext(fluid_sfont_t*) { return nullptr; }

fluid_preset_t* StandInLookup(fluid_sfont_t* font, int, int) {
  StandIn* s = StandInOf(font);
  return s->resetting ? s->preset : nullptr;
}

int StandInFree(fluid_sfont_t* font) {
  StandIn* s = StandInOf(font);
  delete_fluid_preset(s->preset);
  delete s;
  delete_fluid_sfont(font);
  return 0;
}

// Puts the stand-in on top of the synthesizer's soundfonts; nullptr when it cannot (the synthesizer
// then resets as FluidSynth does).
StandIn* AddStandIn(fluid_synth_t* synth) {
  fluid_sfont_t* font =
      new_fluid_sfont(StandInName, StandInLookup, StandInIterationStart, StandInIterationNext, StandInFree);
  if (font == nullptr) return nullptr;
  auto* s = new StandIn;
  s->preset = new_fluid_preset(font, StandInPresetName, StandInNumber, StandInNumber, StandInNoteOn,
                               StandInPresetFree);
  if (s->preset == nullptr || fluid_sfont_set_data(font, s) != FLUID_OK) {
    if (s->preset != nullptr) delete_fluid_preset(s->preset);
    delete s;
    delete_fluid_sfont(font);
    return nullptr;
  }
  s->resetting = true;  // adding a soundfont resets the channels' programs
  if (fluid_synth_add_sfont(synth, font) == FLUID_FAILED) {
    StandInFree(font);
    return nullptr;
  }
  s->resetting = false;
  return s;
}

}  // namespace

void Mixer::SynthDeleter::operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
void Mixer::SettingsDeleter::operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }

Mixer& Mixer::Get() {
  static Mixer mixer;
  return mixer;
}

Mixer::~Mixer() {
  // Nothing plays what a running load makes: the process ends without waiting for its file read.
  if (loader_.joinable()) {
    std::lock_guard lock(job_->mutex);
    job_->abandoned = true;
    loader_.detach();
  }
  CloseOutput();
  {
    std::lock_guard lock(mutex_);
    liveSynth_ = nullptr;
    standIn_ = nullptr;
  }
  synth_.reset();
  settings_.reset();
  if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- with the lock held ----------------------------------------------------------------------------

void Mixer::Dispatch(const MidiEvent& e) {
  fluid_synth_t* s = liveSynth_;
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(s, ch, e.data1);
      break;
    case 0x90:
      if (e.data2 != 0) TakeResetInstrument(ch);
      fluid_synth_noteon(s, ch, e.data1, e.data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(s, ch, e.data1, e.data2);
      break;
    case 0xB0:
      fluid_synth_cc(s, ch, e.data1, e.data2);
      break;
    case 0xC0:
      fluid_synth_program_change(s, ch, e.data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(s, ch, e.data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(s, ch, e.data1 | (e.data2 << 7));
      break;
    case 0xF0:
      fluid_synth_sysex(s, reinterpret_cast<const char*>(song_->sysex.data() + e.sysexOffset),
                        static_cast<int>(e.sysexLength), nullptr, nullptr, nullptr, 0);
      break;
    default:
      break;
  }
}

void Mixer::StartMidi(std::shared_ptr<const MidiSong> song, uint64_t from, uint64_t to, uint64_t owner) {
  song_ = std::move(song);
  midiOwner_ = owner;
  if (!liveSynth_) {
    // No soundfont: the device keeps its time, the output stays silent and idle.
    midiPlaying_ = synthRinging_ = false;
    return;
  }
  midiPos_ = from;
  midiEnd_ = std::min(to, song_->lengthFrames);
  nextEvent_ = 0;
  midiPlaying_ = midiPos_ < midiEnd_;
  {
    ResetSynth();
    // Everything but the notes before the starting point: programs, controllers, bends.
    for (; nextEvent_ < song_->events.size() && song_->events[nextEvent_].frame < from; ++nextEvent_) {
      const MidiEvent& e = song_->events[nextEvent_];
      const int kind = e.status & 0xF0;
      if (kind != 0x80 && kind != 0x90 && kind != 0xA0) Dispatch(e);
    }
    synthRinging_ = midiPlaying_;
  }
}

void Mixer::ResetSynth() {
  if (standIn_) standIn_->resetting = true;
  fluid_synth_system_reset(liveSynth_);
  if (standIn_) standIn_->resetting = false;
}

void Mixer::TakeResetInstrument(int channel) {
  if (!standIn_ || fluid_synth_get_channel_preset(liveSynth_, channel) != standIn_->preset) return;
  // No program change since the reset (that would have replaced the stand-in): the reset's own
  // choice, program 0 of bank 0 (the drum channel takes its drum bank by itself), made with the
  // bank a bank select may have set since put aside for the moment.
  int font = 0, bank = 0, program = 0;
  fluid_synth_get_program(liveSynth_, channel, &font, &bank, &program);
  if (bank != 0) fluid_synth_bank_select(liveSynth_, channel, 0);
  fluid_synth_program_change(liveSynth_, channel, 0);
  if (bank != 0) fluid_synth_bank_select(liveSynth_, channel, bank);
}

void Mixer::StopMidi(uint64_t owner, bool cut) {
  if (owner != midiOwner_ || !song_) return;
  midiPlaying_ = false;
  if (liveSynth_) {
    if (cut) {
      fluid_synth_all_sounds_off(liveSynth_, -1);
      synthRinging_ = false;
    } else {
      fluid_synth_all_notes_off(liveSynth_, -1);
    }
  }
  if (cut) {
    song_.reset();
    midiOwner_ = 0;
  }
}

void Mixer::StartWave(std::shared_ptr<const Pcm> pcm, bool loop) {
  wave_ = pcm && pcm->Frames() > 0 ? std::move(pcm) : nullptr;
  wavePos_ = 0;
  waveLoop_ = loop;
}

void Mixer::StopWave() {
  wave_.reset();
  wavePos_ = 0;
}

void Mixer::StartCd(std::unique_ptr<DiscReader> reader) { cd_ = std::move(reader); }
void Mixer::StopCd() { cd_.reset(); }

void Mixer::StopAll() {
  StopMidi(midiOwner_, true);
  StopWave();
  StopCd();
  SnapSilent();
}

bool Mixer::Active() const { return midiPlaying_ || synthRinging_ || wave_ != nullptr || cd_ != nullptr; }

void Mixer::RenderMidi(float* out, int frames) {
  scratch_.resize(static_cast<size_t>(frames) * 2);
  float peak = 0.0f;
  int offset = 0;
  while (offset < frames) {
    int chunk = frames - offset;
    if (midiPlaying_) {
      const auto& events = song_->events;
      while (nextEvent_ < events.size() && events[nextEvent_].frame <= midiPos_) {
        if (events[nextEvent_].frame < midiEnd_ && liveSynth_) Dispatch(events[nextEvent_]);
        ++nextEvent_;
      }
      if (midiPos_ >= midiEnd_) {
        midiPlaying_ = false;
        if (liveSynth_) fluid_synth_all_notes_off(liveSynth_, -1);
        continue;
      }
      uint64_t until = midiEnd_;
      if (nextEvent_ < events.size()) until = std::min(until, events[nextEvent_].frame);
      chunk = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(chunk), until - midiPos_));
    }
    if (liveSynth_ && synthRinging_) {
      fluid_synth_write_float(liveSynth_, chunk, scratch_.data(), 0, 2, scratch_.data(), 1, 2);
      MixIn(PLATFORM_SOUND_MUSIC, out + 2 * offset, scratch_.data(), chunk);
      // How loud the end of this piece is.
      peak = 0.0f;
      for (int i = std::max(0, 2 * chunk - 1024); i < 2 * chunk; ++i) {
        peak = std::max(peak, std::fabs(scratch_[static_cast<size_t>(i)]));
      }
    }
    if (midiPlaying_) midiPos_ += static_cast<uint64_t>(chunk);
    offset += chunk;
  }
  // After the song or a stop, the synthesizer rings out until its last voice is done or nothing
  // audible is left (some instruments hold a voice at a whisper for long).
  if (!midiPlaying_ && synthRinging_ &&
      (!liveSynth_ || fluid_synth_get_active_voice_count(liveSynth_) == 0 || peak < 1e-4f)) {
    synthRinging_ = false;
    if (liveSynth_) fluid_synth_all_sounds_off(liveSynth_, -1);
  }
}

void Mixer::Render(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (frames <= 0 || !Active()) {
    SettleUnheard();
    return;
  }
  if (midiPlaying_ || synthRinging_) RenderMidi(out, frames);
  if (wave_) {
    int done = 0;
    while (done < frames && wave_) {
      const uint64_t left = wave_->Frames() - wavePos_;
      const int n = static_cast<int>(std::min<uint64_t>(left, static_cast<uint64_t>(frames - done)));
      const float* src = wave_->samples.data() + 2 * wavePos_;
      MixIn(PLATFORM_SOUND_EFFECTS, out + 2 * done, src, n);
      wavePos_ += static_cast<uint64_t>(n);
      done += n;
      if (wavePos_ >= wave_->Frames()) {
        if (waveLoop_) {
          wavePos_ = 0;
        } else {
          wave_.reset();
        }
      }
    }
  }
  if (cd_) {
    scratch_.resize(static_cast<size_t>(frames) * 2);
    const int got = cd_->Read(scratch_.data(), frames);
    MixIn(PLATFORM_SOUND_CD, out, scratch_.data(), got);
    if (cd_->Done()) cd_.reset();
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  SettleUnheard();
}

namespace {
// A full change of gain (0 to 1) takes this many frames: about 5 ms, too short to hear as a fade,
// long enough not to click.
constexpr int kRampFrames = PLATFORM_SOUND_RATE / 200;
constexpr float kRampStep = 1.0f / kRampFrames;
}  // namespace

float Mixer::Target(int source) const {
  return muted_ ? 0.0f : static_cast<float>(volume_[static_cast<size_t>(source)]) / 100.0f;
}

bool Mixer::Heard(int source) const {
  switch (source) {
    case PLATFORM_SOUND_MUSIC:
      return midiPlaying_ || synthRinging_;
    case PLATFORM_SOUND_EFFECTS:
      return wave_ != nullptr;
    default:
      return cd_ != nullptr;
  }
}

// Only a source that sounds glides to its new gain; a silent one starts its next sound there.
void Mixer::SnapSilent() {
  for (size_t s = 0; s < gain_.size(); ++s) {
    if (!Heard(static_cast<int>(s))) gain_[s] = Target(static_cast<int>(s));
  }
}

void Mixer::SetVolume(int source, int percent) {
  if (source < 0 || source >= static_cast<int>(volume_.size())) return;
  volume_[static_cast<size_t>(source)] = std::clamp(percent, 0, 100);
  SnapSilent();
}

void Mixer::SetMute(bool on) {
  muted_ = on;
  SnapSilent();
}

void Mixer::MixIn(int source, float* dst, const float* src, int frames) {
  const auto s = static_cast<size_t>(source);
  mixed_[s] = true;
  const float target = Target(source);
  float g = gain_[s];
  int i = 0;
  // The ramp, frame by frame, until the gain has arrived.
  for (; i < frames && g != target; ++i) {
    g = g < target ? std::min(target, g + kRampStep) : std::max(target, g - kRampStep);
    dst[2 * i] += src[2 * i] * g;
    dst[2 * i + 1] += src[2 * i + 1] * g;
  }
  gain_[s] = g;
  if (g == 1.0f) {
    for (int k = 2 * i; k < 2 * frames; ++k) dst[k] += src[k];  // full volume: the samples as they are
  } else if (g != 0.0f) {
    for (int k = 2 * i; k < 2 * frames; ++k) dst[k] += src[k] * g;
  }
}

// A source that made no sound in this buffer starts its next sound at its volume: nothing to ramp.
void Mixer::SettleUnheard() {
  for (size_t s = 0; s < gain_.size(); ++s) {
    if (!mixed_[s]) gain_[s] = Target(static_cast<int>(s));
    mixed_[s] = false;
  }
}

// ---- the synthesizer -------------------------------------------------------------------------------

void Mixer::SetSoundFontSetting(const std::string& path) {
  std::vector<std::string> notices;
  {
    std::lock_guard lock(synthMutex_);
    FinishLoadLocked(notices);
    if (path != fontSetting_ && !synth_) synthTried_ = false;
    fontSetting_ = path;
  }
  for (const std::string& n : notices) Notice(n);
}

void Mixer::SetSystemSearch(bool on) {
  std::vector<std::string> notices;
  {
    std::lock_guard lock(synthMutex_);
    FinishLoadLocked(notices);
    if (on != systemSearch_ && !synth_) synthTried_ = false;
    systemSearch_ = on;
  }
  for (const std::string& n : notices) Notice(n);
}

std::string Mixer::SoundFontInUse() {
  std::vector<std::string> notices;
  std::string font;
  {
    std::lock_guard lock(synthMutex_);
    FinishLoadLocked(notices);
    font = fontInUse_;
  }
  for (const std::string& n : notices) Notice(n);
  return font;
}

namespace {

// Debian's FluidSynth reads a soundfont's samples in OpenMP tasks, by default on a thread for every
// core, and those threads spin while they wait for work: many times the load's own CPU for a load
// no faster. The team of a parallel region takes its size from the thread that starts it, so the
// loading thread asks for one. A FluidSynth built without OpenMP leaves the runtime unloaded.
void UseOneLoaderThread() {
  using SetNumThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetNumThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

}  // namespace

Mixer::Loaded Mixer::LoadSynth(const std::string& setting, bool systemSearch) {
  UseOneLoaderThread();
  Loaded out;
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  if (!settings) return out;
  fluid_settings_setnum(settings.get(), "synth.sample-rate", PLATFORM_SOUND_RATE);
  fluid_settings_setnum(settings.get(), "synth.gain", 0.6);
  fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);  // every call is under the mixer's lock
  fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
  // Only the samples of the instruments a song selects are read, when it selects them: a large
  // General MIDI soundfont (FluidR3, 141 MB) is otherwise read and kept whole.
  fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth) return out;

  // The environment, our setting, FluidSynth's own default, then the usual Debian places.
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("TIRU_SOUNDFONT"); env && *env) candidates.emplace_back(env);
  if (!setting.empty()) candidates.push_back(setting);
  const size_t named = candidates.size();
  char* def = nullptr;
  if (systemSearch &&
      fluid_settings_getstr_default(settings.get(), "synth.default-soundfont", &def) == FLUID_OK && def) {
    candidates.emplace_back(def);
  }
  for (const char* folder : {"/usr/share/sounds/sf2", "/usr/share/soundfonts", "/usr/share/sounds/sf3"}) {
    if (!systemSearch) break;
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".sf2" || ext == ".sf3" || ext == ".SF2" || ext == ".SF3")
        found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    candidates.insert(candidates.end(), found.begin(), found.end());
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& path = candidates[i];
    // No reset at the load: the first song resets the synthesizer, with the stand-in.
    if (IsFile(path) && fluid_synth_sfload(synth.get(), path.c_str(), 0) != FLUID_FAILED) {
      out.standIn = AddStandIn(synth.get());
      out.font = path;
      out.settings = std::move(settings);
      out.synth = std::move(synth);
      return out;
    }
    if (i < named)
      out.notices.push_back("sound: the soundfont " + path + " cannot be loaded; looking further");
  }
  out.notices.push_back(
      "sound: no General MIDI soundfont found, MIDI music stays silent; install one with "
      "'apt-get install timgm6mb-soundfont' or name a .sf2/.sf3 file in TIRU_SOUNDFONT");
  return out;
}

void Mixer::StartLoadLocked() {
  if (synth_ || synthTried_ || loader_.joinable()) return;
  synthTried_ = true;
  job_ = std::make_shared<LoadJob>();
  loader_ = std::thread([job = job_, setting = fontSetting_, search = systemSearch_] {
    Loaded made = LoadSynth(setting, search);
    std::lock_guard lock(job->mutex);
    if (!job->abandoned) {
      job->result = std::move(made);
      return;
    }
    // The process is ending: its libraries may be going too, so nothing of FluidSynth is freed.
    (void)made.synth.release();
    (void)made.settings.release();
  });
}

// The notices of the load go to the caller, to be given out once no lock is held: on the thread
// that waits for the load, where they always came.
void Mixer::FinishLoadLocked(std::vector<std::string>& notices) {
  if (!loader_.joinable()) return;
  loader_.join();
  Loaded done = std::move(job_->result);
  job_.reset();
  notices = std::move(done.notices);
  if (!done.synth) return;
  fontInUse_ = std::move(done.font);
  settings_ = std::move(done.settings);
  synth_ = std::move(done.synth);
  std::lock_guard mix(mutex_);
  liveSynth_ = synth_.get();
  standIn_ = done.standIn;
}

void Mixer::StartSynthLoad() {
  std::lock_guard lock(synthMutex_);
  StartLoadLocked();
}

bool Mixer::EnsureSynth() {
  std::vector<std::string> notices;
  bool ok;
  {
    std::lock_guard lock(synthMutex_);
    StartLoadLocked();
    FinishLoadLocked(notices);
    ok = synth_ != nullptr;
  }
  for (const std::string& n : notices) Notice(n);
  return ok;
}

void Mixer::UnloadSynth() {
  std::vector<std::string> notices;
  std::lock_guard lock(synthMutex_);
  FinishLoadLocked(notices);
  {
    std::lock_guard mix(mutex_);
    StopMidi(midiOwner_, true);
    liveSynth_ = nullptr;
    standIn_ = nullptr;
  }
  synth_.reset();
  settings_.reset();
  fontInUse_.clear();
  synthTried_ = false;
}

// ---- the output ------------------------------------------------------------------------------------

void Mixer::Callback(void* self, uint8_t* stream, int len) {
  Mixer& m = *static_cast<Mixer*>(self);
  bool idle;
  {
    std::lock_guard lock(m.mutex_);
    m.Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
    idle = !m.Active();
  }
  // Nothing left to play: the output pauses itself (SDL's device lock is recursive), so an idle
  // output costs nothing until the next command starts it.
  if (idle) SDL_PauseAudioDevice(m.device_, 1);
}

void Mixer::SetUseDevice(bool on) {
  if (!on) CloseOutput();
  std::lock_guard lock(outputMutex_);
  useDevice_ = on;
}

void Mixer::SyncOutput() {
  bool active;
  {
    std::lock_guard lock(mutex_);
    active = Active();
  }
  std::lock_guard lock(outputMutex_);
  if (!useDevice_) return;
  // An open output that reports itself stopped has gone (a headset unplugged): open the default
  // output again.
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (active && device_ == 0 && !sdlFailed_) {
    if (!sdlReady_) {
      // SDL would otherwise take over SIGINT and SIGTERM for its own quit event, which nothing
      // here reads: the player could then no longer be ended by a signal.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      QuietAlsa();
      sdlReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      if (!sdlReady_) {
        sdlFailed_ = true;
        Notice(std::string("sound: no audio output (") + SDL_GetError() + "); the game goes on silently");
        return;
      }
    }
    SDL_AudioSpec want{};
    want.freq = PLATFORM_SOUND_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = PLATFORM_SOUND_BUFFER_FRAMES;
    want.callback = &Mixer::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      sdlFailed_ = true;
      Notice(std::string("sound: no audio output (") + SDL_GetError() + "); the game goes on silently");
      return;
    }
  }
  if (device_ != 0) SDL_PauseAudioDevice(device_, active ? 0 : 1);
}

bool Mixer::DeviceRunning() {
  std::lock_guard lock(outputMutex_);
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
}

void Mixer::CloseOutput() {
  std::lock_guard lock(outputMutex_);
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  sdlFailed_ = false;
}

}  // namespace plat::snd

extern "C" void PlatformSoundStartSynth(void) { plat::snd::Mixer::Get().StartSynthLoad(); }

extern "C" void PlatformSoundUnloadSynth(void) { plat::snd::Mixer::Get().UnloadSynth(); }

extern "C" void PlatformSetSoundFontSystemSearch(BOOL on) {
  plat::snd::Mixer::Get().SetSystemSearch(on != FALSE);
}

extern "C" void PlatformSetSoundNotice(PlatformSoundNoticeFn fn, void* context) {
  std::lock_guard lock(plat::snd::g_noticeMutex);
  plat::snd::g_noticeFn = fn;
  plat::snd::g_noticeContext = context;
}
