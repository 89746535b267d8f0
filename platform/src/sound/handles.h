// Owning handles for the C libraries of the sound services.
#pragma once

#include <cstdio>
#include <memory>

struct sf_private_tag;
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

}  // namespace plat::snd
