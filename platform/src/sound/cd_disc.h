// The audio CD without a drive: ripped tracks or a disc image, and a real drive where one exists.
// Addresses are CD frames (75 a second) on the disc, where the first track of a pressed disc
// starts at 00:02:00 (frame 150).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "handles.h"
#include "platform/mmsystem.h"

typedef struct _CdIo CdIo_t;

namespace plat::snd {

constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kSamplesPerCdFrame = PLATFORM_SOUND_RATE / kCdFramesPerSecond;  // 588
constexpr uint32_t kLeadIn = 150;

struct DiscTrack {
  int number = 0;
  bool audio = true;
  uint32_t start = 0;   // address
  uint32_t length = 0;  // CD frames
  std::string file;     // ripped tracks: the file; image and drive tracks: empty
  int32_t lsn = 0;      // image and drive tracks: first sector
  // Tracks of a cue sheet read without libcdio: raw sectors of 2352 bytes in a .bin file.
  std::string bin;
  uint64_t binOffset = 0;  // byte of the track's first sector
  bool bigEndian = false;  // MOTOROLA files
};

struct CdioCloser {
  void operator()(CdIo_t* p) const;
};

struct Disc {
  std::vector<DiscTrack> tracks;             // ascending numbers
  uint32_t end = 0;                          // address just past the last track
  std::unique_ptr<CdIo_t, CdioCloser> cdio;  // image or drive
  std::string source;                        // what was found, for messages

  const DiscTrack* Track(int number) const;
  // The track holding the address; in a gap the one that follows; past the end the last.
  const DiscTrack* TrackAt(uint32_t address) const;
  uint32_t Start() const { return tracks.empty() ? 0 : tracks.front().start; }
  int LastNumber() const { return tracks.empty() ? 0 : tracks.back().number; }
};

// Ripped tracks in dir or its "cd" folder (trackNN.flac and the like, any format libsndfile reads),
// else the first .cue image there, else (when probeDrive) a drive holding an audio disc.
// nullptr when none is found. A sheet whose names lead out of its folder ("..", an absolute path,
// a link) is passed over with a notice.
std::shared_ptr<Disc> FindDisc(const std::string& dir, bool probeDrive);
// A .cue (with its .bin) or a ripped-track folder: exposed for tests. Both readers of a sheet give
// nullptr for one whose names lead out of its folder.
std::shared_ptr<Disc> OpenCueImage(const std::string& cuePath);
// The cue sheet read by hand: any number of BINARY or MOTOROLA files, named as the sheet names them
// (only their file names, looked up beside the sheet). For sheets libcdio refuses.
std::shared_ptr<Disc> ReadCueSheet(const std::string& cuePath);
std::shared_ptr<Disc> ScanRippedTracks(const std::string& dir);

// Decodes the disc from one address to another as 44100 Hz stereo float frames.
class DiscReader {
 public:
  DiscReader(std::shared_ptr<const Disc> disc, uint32_t from, uint32_t to);
  ~DiscReader();
  DiscReader(const DiscReader&) = delete;
  DiscReader& operator=(const DiscReader&) = delete;
  // Writes up to `frames` frames (overwriting); returns how many, fewer only at the end.
  int Read(float* out, int frames);
  bool Done() const { return pos_ >= end_; }

 private:
  void CloseTrack();
  bool OpenTrack(const DiscTrack& t);
  int ReadFile(float* out, int frames);
  int ReadSectors(float* out, int frames);
  int ReadBin(float* out, int frames);

  std::shared_ptr<const Disc> disc_;
  uint64_t pos_ = 0, end_ = 0;  // samples from disc address 0
  const DiscTrack* track_ = nullptr;
  UniqueSndfile file_;
  int fileChannels_ = 0;
  bool fileEnded_ = false;
  UniqueAudioStream stream_;  // resampler for files not at 44100 Hz
  std::vector<float> scratch_;
  std::vector<uint8_t> sectors_;
  UniqueFile bin_;
};

}  // namespace plat::snd
