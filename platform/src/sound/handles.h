// Owning handles for the C libraries of the sound services.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct sf_private_tag;
struct SF_INFO;
struct _SDL_AudioStream;

namespace plat::snd {

struct SndfileCloser {
  void operator()(sf_private_tag* f) const;
};
struct AudioStreamFreer {
  void operator()(_SDL_AudioStream* s) const;
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueSndfile = std::unique_ptr<sf_private_tag, SndfileCloser>;
using UniqueAudioStream = std::unique_ptr<_SDL_AudioStream, AudioStreamFreer>;
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Sound files and disc images open only as regular files of at most `limit` bytes, without waiting
// on whatever else stands in their name (platform/file.h). Null when refused or unreadable.
UniqueSndfile OpenSoundFile(const std::string& path, uint64_t limit, SF_INFO& info);
UniqueFile OpenBinaryFile(const std::string& path, uint64_t limit);

// A sample read from a sound file, as it can be played: a float file may hold any 32 bits, and one
// that is not a number would spread through the resampler and the mix (silence wherever it
// reaches); infinities and values past full scale are full scale, as an integer file's would be.
inline float PlayableSample(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); }

}  // namespace plat::snd
