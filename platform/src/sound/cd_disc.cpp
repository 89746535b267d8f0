// Discs from ripped tracks, .cue/.bin images and drives, and the reader that plays them.
#include "cd_disc.h"

#include <SDL2/SDL.h>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <sndfile.h>

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "mixer.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace plat::snd {

void CdioCloser::operator()(CdIo_t* p) const {
  if (p) cdio_destroy(p);
}
void SndfileCloser::operator()(SNDFILE* f) const { sf_close(f); }
void AudioStreamFreer::operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }

UniqueSndfile OpenSoundFile(const std::string& path, uint64_t limit, SF_INFO& info) {
  const int fd = platform::OpenRegularFile(path.c_str(), limit);
  if (fd < 0) return nullptr;
  // The library owns the descriptor from here on, and closes it also when the file does not open.
  return UniqueSndfile(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
}

UniqueFile OpenBinaryFile(const std::string& path, uint64_t limit) {
  const int fd = platform::OpenRegularFile(path.c_str(), limit);
  if (fd < 0) return nullptr;
  UniqueFile file(::fdopen(fd, "rb"));
  if (!file) ::close(fd);
  return file;
}

const DiscTrack* Disc::Track(int number) const {
  for (const DiscTrack& t : tracks) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

const DiscTrack* Disc::TrackAt(uint32_t address) const {
  if (tracks.empty()) return nullptr;
  for (const DiscTrack& t : tracks) {
    if (address < t.start + t.length) return &t;
  }
  return &tracks.back();
}

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// "track02.flac", "Track 2.ogg", "track_10.mp3": the track number, or 0.
int TrackNumberOf(const std::string& fileName) {
  static constexpr std::array<const char*, 9> kExtensions{"flac", "ogg",  "oga", "opus", "mp3",
                                                          "wav",  "wave", "aif", "aiff"};
  const std::string name = LowerAscii(fileName);
  if (name.rfind("track", 0) != 0) return 0;
  size_t i = 5;
  if (i < name.size() && (name[i] == ' ' || name[i] == '_' || name[i] == '-')) ++i;
  int number = 0, digits = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 3) {
    number = number * 10 + (name[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || number < 1 || number > 99 || i >= name.size() || name[i] != '.') return 0;
  const std::string ext = name.substr(i + 1);
  return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end() ? number : 0;
}

// The folder itself and its "cd" folder (any letter case), the "cd" folder first.
std::vector<fs::path> MediaFolders(const std::string& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path root(dir.empty() ? "." : dir);
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (LowerAscii(entry.path().filename().string()) == "cd" && entry.is_directory(ec)) {
      out.push_back(entry.path());
      break;
    }
  }
  out.push_back(root);
  return out;
}

std::vector<fs::path> SortedFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void QuietCdio(cdio_log_level_t, const char*) {}

}  // namespace

std::shared_ptr<Disc> ScanRippedTracks(const std::string& dir) {
  std::map<int, DiscTrack> found;
  for (const fs::path& folder : MediaFolders(dir)) {
    for (const fs::path& file : SortedFiles(folder)) {
      const int number = TrackNumberOf(file.filename().string());
      if (number == 0 || found.count(number)) continue;
      SF_INFO info{};
      if (!OpenSoundFile(file.string(), platform::kLimitDisc, info))
        continue;  // not a track this machine decodes
      // The rates sound effects are taken at too: the resampler fails on absurd ones.
      if (info.samplerate < 1000 || info.samplerate > 768000 || info.channels <= 0 || info.frames <= 0)
        continue;
      DiscTrack t;
      t.number = number;
      t.file = file.string();
      const uint64_t cdFrames = (static_cast<uint64_t>(info.frames) * kCdFramesPerSecond +
                                 static_cast<uint64_t>(info.samplerate) - 1) /
                                static_cast<uint64_t>(info.samplerate);
      if (cdFrames > 100u * 60u * kCdFramesPerSecond) continue;  // longer than any disc
      t.length = static_cast<uint32_t>(std::max<uint64_t>(cdFrames, 1));
      found.emplace(number, std::move(t));
    }
  }
  if (found.empty()) return nullptr;
  auto disc = std::make_shared<Disc>();
  uint32_t address = kLeadIn;
  for (auto& [number, t] : found) {
    t.start = address;
    address += t.length;
    disc->tracks.push_back(std::move(t));
  }
  disc->end = address;
  disc->source = "ripped tracks in " + dir;
  return disc;
}

namespace {

std::shared_ptr<Disc> FromCdio(CdIo_t* raw, std::string source) {
  std::unique_ptr<CdIo_t, CdioCloser> p(raw);
  if (!p) return nullptr;
  const track_t first = cdio_get_first_track_num(p.get());
  const track_t count = cdio_get_num_tracks(p.get());
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return nullptr;
  auto disc = std::make_shared<Disc>();
  bool anyAudio = false;
  for (track_t t = first; t < first + count; ++t) {
    const lsn_t lsn = cdio_get_track_lsn(p.get(), t);
    const lsn_t next = cdio_get_track_lsn(p.get(), t + 1 < first + count ? t + 1 : CDIO_CDROM_LEADOUT_TRACK);
    if (lsn == CDIO_INVALID_LSN || next == CDIO_INVALID_LSN || next <= lsn) return nullptr;
    DiscTrack d;
    d.number = t;
    d.audio = cdio_get_track_format(p.get(), t) == TRACK_FORMAT_AUDIO;
    d.lsn = lsn;
    d.start = static_cast<uint32_t>(lsn) + kLeadIn;
    d.length = static_cast<uint32_t>(next - lsn);
    anyAudio = anyAudio || d.audio;
    disc->tracks.push_back(d);
  }
  if (!anyAudio) return nullptr;
  disc->end = disc->tracks.back().start + disc->tracks.back().length;
  disc->cdio = std::move(p);
  disc->source = std::move(source);
  return disc;
}

// "mm:ss:ff" in CD frames; false when malformed.
bool ParseMsf(const std::string& text, uint64_t& frames) {
  unsigned m = 0, s = 0, f = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%u:%u:%u%c", &m, &s, &f, &tail) != 3 || s >= 60 || f >= kCdFramesPerSecond) {
    return false;
  }
  frames = (uint64_t{m} * 60 + s) * kCdFramesPerSecond + f;
  return true;
}

// Words of a cue line; a double-quoted word may hold spaces.
std::vector<std::string> CueWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      const size_t end = close == std::string::npos ? line.size() : close;
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      words.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return words;
}

// Whether a file libcdio would open is a regular file within the limit, or not there at all
// (then libcdio fails by itself). Anything else would block it or feed it without end.
bool AbsentOrRegular(const std::string& path, uint64_t limit) {
  const int fd = platform::OpenRegularFile(path.c_str(), limit);
  if (fd >= 0) ::close(fd);
  return fd >= 0 || errno == ENOENT || errno == ENOTDIR;
}

// The files libcdio opens for a sheet, checked before it does: the sheet, the image named like it,
// and every FILE the sheet names, relative to the sheet's folder. And its TRACK numbers, which must
// each be above the one before, within 1..99: libcdio indexes its table by the number less the
// first, so a number below the first reads before the table (a disc of garbage, or a crash).
bool CdioMayOpen(const std::string& cuePath) {
  std::string text;
  if (platform::ReadRegularFile(cuePath.c_str(), platform::kLimitCueSheet, text) != 0) return false;
  const std::string stem = cuePath.size() > 3 ? cuePath.substr(0, cuePath.size() - 3) : std::string();
  if (!AbsentOrRegular(stem + "bin", platform::kLimitDisc) ||
      !AbsentOrRegular(stem + "BIN", platform::kLimitDisc))
    return false;
  const std::string dir = fs::path(cuePath).parent_path().string();
  int lastTrack = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::vector<std::string> w = CueWords(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (w.size() >= 2 && LowerAscii(w[0]) == "track") {
      const int number = std::atoi(w[1].c_str());
      if (number < 1 || number > 99 || number <= lastTrack) return false;
      lastTrack = number;
    }
    if (w.size() < 2 || LowerAscii(w[0]) != "file") continue;
    const std::string path = !w[1].empty() && w[1][0] == '/' ? w[1] : (dir.empty() ? "." : dir) + "/" + w[1];
    if (!AbsentOrRegular(path, platform::kLimitDisc)) return false;
  }
  return true;
}

// `bytes` as code page 932 in UTF-8; empty when they are no CP932 text.
std::string Cp932ToUtf8(const std::string& bytes) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(bytes.size() * 3, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* to = out.data();
  size_t toLeft = out.size();
  const bool ok = ::iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0;
  ::iconv_close(cd);
  if (!ok) return {};
  out.resize(out.size() - toLeft);
  return out;
}

// The file beside the sheet with this name (its directories dropped), matched without regard to
// case; empty when there is none. Sheets written on Windows name their files in code page 932,
// while the files themselves are usually named in UTF-8 here: that reading of the name counts too.
std::string BesideSheet(const fs::path& sheet, const std::string& name) {
  const std::string wanted = fs::path(name).filename().string();
  if (wanted.empty() || wanted == "." || wanted == "..") return {};
  std::vector<std::string> spellings{wanted};
  if (const std::string decoded = Cp932ToUtf8(wanted); !decoded.empty() && decoded != wanted)
    spellings.push_back(decoded);
  const std::vector<fs::path> files = SortedFiles(sheet.parent_path());
  for (const bool blind : {false, true}) {
    for (const std::string& spelling : spellings) {
      for (const fs::path& file : files) {
        const std::string n = file.filename().string();
        if (blind ? LowerAscii(n) == LowerAscii(spelling) : n == spelling) return file.string();
      }
    }
  }
  return {};
}

// Whether `path` lies in `folder` (canonical) once its "." and "..", and the links on its way, are
// resolved; a name that is not there counts by where it would be.
bool LeadsInto(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const auto [f, r] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
  return f == folder.end() && r != resolved.end();
}

// A cue sheet's names stay in the sheet's folder: the image named like the sheet (which libcdio
// reads) and every FILE, as libcdio joins it and as our own reader finds it. The first that leads
// out: its line, 0 for the image; nothing when all stay inside (or the sheet cannot be read).
std::optional<int> NameOutsideFolder(const std::string& cuePath) {
  std::string text;
  if (platform::ReadRegularFile(cuePath.c_str(), platform::kLimitCueSheet, text) != 0) return std::nullopt;
  const fs::path sheet(cuePath);
  const fs::path dir = sheet.parent_path().empty() ? fs::path(".") : sheet.parent_path();
  std::error_code ec;
  const fs::path folder = fs::canonical(dir, ec);
  if (ec) return 0;
  const std::string stem = cuePath.size() > 3 ? cuePath.substr(0, cuePath.size() - 3) : std::string();
  if (!stem.empty() && (!LeadsInto(folder, stem + "bin") || !LeadsInto(folder, stem + "BIN"))) return 0;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::vector<std::string> w = CueWords(text.substr(pos, nl - pos));
    pos = nl + 1;
    ++number;
    if (number == 1 && !w.empty() && w[0].rfind("\xEF\xBB\xBF", 0) == 0) w[0].erase(0, 3);
    if (w.size() < 2 || LowerAscii(w[0]) != "file") continue;
    const fs::path named = !w[1].empty() && w[1][0] == '/' ? fs::path(w[1]) : dir / w[1];
    if (!LeadsInto(folder, named)) return number;
    const std::string found = BesideSheet(sheet, w[1]);
    if (!found.empty() && !LeadsInto(folder, found)) return number;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Disc> OpenCueImage(const std::string& cuePath) {
  if (NameOutsideFolder(cuePath) || !CdioMayOpen(cuePath)) return nullptr;
  cdio_log_set_handler(QuietCdio);
  return FromCdio(cdio_open_cue(cuePath.c_str()), "disc image " + cuePath);
}

std::shared_ptr<Disc> ReadCueSheet(const std::string& cuePath) {
  if (NameOutsideFolder(cuePath)) return nullptr;
  std::string text;
  if (platform::ReadRegularFile(cuePath.c_str(), platform::kLimitCueSheet, text) != 0) return nullptr;
  // Editors on Windows start a UTF-8 sheet with a byte-order mark, which libcdio does not expect.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

  struct Pending {
    DiscTrack track;
    uint64_t index1 = 0;  // frames from the start of its file
    uint64_t pregap = 0;  // silence before it that no file holds
    bool hasIndex = false;
    uint32_t sectorSize = 2352;
    size_t file = 0;
  };
  struct BinFile {
    std::string path;
    bool bigEndian;
    uint64_t bytes;
  };
  std::vector<BinFile> files;
  std::vector<Pending> tracks;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::vector<std::string> w = CueWords(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (w.empty()) continue;
    const std::string key = LowerAscii(w[0]);
    if (key == "file") {
      if (w.size() < 3) return nullptr;
      const std::string type = LowerAscii(w[2]);
      if (type != "binary" && type != "motorola") return nullptr;  // WAVE, MP3 ...: not raw sectors
      const std::string path = BesideSheet(fs::path(cuePath), w[1]);
      std::error_code ec;
      const uint64_t bytes = path.empty() ? 0 : fs::file_size(path, ec);
      if (path.empty() || ec) return nullptr;
      files.push_back({path, type == "motorola", bytes});
    } else if (key == "track") {
      if (w.size() < 3 || files.empty()) return nullptr;
      Pending p;
      p.track.number = std::atoi(w[1].c_str());
      if (p.track.number < 1 || p.track.number > 99) return nullptr;
      const std::string mode = LowerAscii(w[2]);
      p.track.audio = mode == "audio";
      p.sectorSize = mode == "mode1/2048" ? 2048 : mode == "mode2/2336" ? 2336 : 2352;
      p.file = files.size() - 1;
      tracks.push_back(p);
    } else if (key == "index" && w.size() >= 3 && !tracks.empty() && std::atoi(w[1].c_str()) == 1) {
      if (!ParseMsf(w[2], tracks.back().index1)) return nullptr;
      tracks.back().hasIndex = true;
    } else if (key == "pregap" && w.size() >= 2 && !tracks.empty()) {
      if (!ParseMsf(w[1], tracks.back().pregap)) return nullptr;
    }
  }
  if (tracks.empty()) return nullptr;

  // Each track's first byte in its file, then its length: to the next track of the same file, or
  // to the file's end. The sectors before INDEX 01 of a later file, and PREGAP, are gaps between
  // tracks on the disc; the first track starts at 00:02:00.
  std::vector<uint64_t> first(tracks.size());
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Pending& p = tracks[i];
    if (!p.hasIndex) return nullptr;
    const bool newFile = i == 0 || p.file != tracks[i - 1].file;
    if (!newFile && p.index1 < tracks[i - 1].index1) return nullptr;
    first[i] = newFile ? p.index1 * p.sectorSize
                       : first[i - 1] + (p.index1 - tracks[i - 1].index1) * tracks[i - 1].sectorSize;
  }
  auto disc = std::make_shared<Disc>();
  uint64_t address = kLeadIn;
  bool anyAudio = false;
  for (size_t i = 0; i < tracks.size(); ++i) {
    Pending& p = tracks[i];
    const bool lastOfFile = i + 1 == tracks.size() || tracks[i + 1].file != p.file;
    const uint64_t end = lastOfFile ? files[p.file].bytes : first[i + 1];
    if (end < first[i]) return nullptr;
    if (i > 0) address += p.pregap + (p.file != tracks[i - 1].file ? p.index1 : 0);
    const uint64_t length = (end - first[i]) / p.sectorSize;
    if (length == 0 || address + length > 100u * 60u * kCdFramesPerSecond) return nullptr;
    if (!disc->tracks.empty() && p.track.number <= disc->tracks.back().number) return nullptr;
    p.track.start = static_cast<uint32_t>(address);
    p.track.length = static_cast<uint32_t>(length);
    p.track.bin = files[p.file].path;
    p.track.binOffset = first[i];
    p.track.bigEndian = files[p.file].bigEndian;
    p.track.audio = p.track.audio && p.sectorSize == 2352;
    anyAudio = anyAudio || p.track.audio;
    address += length;
    disc->tracks.push_back(p.track);
  }
  if (!anyAudio) return nullptr;
  disc->end = static_cast<uint32_t>(address);
  disc->source = "cue sheet " + cuePath;
  return disc;
}

std::shared_ptr<Disc> FindDisc(const std::string& dir, bool probeDrive) {
  if (auto disc = ScanRippedTracks(dir)) return disc;
  for (const fs::path& folder : MediaFolders(dir)) {
    for (const fs::path& file : SortedFiles(folder)) {
      if (LowerAscii(file.extension().string()) != ".cue") continue;
      if (const std::optional<int> line = NameOutsideFolder(file.string())) {
        // Named in no detail: what the folder holds reaches standard error as it is.
        Notice(*line == 0
                   ? "sound: a cue sheet's image is a link out of the sheet's folder; the sheet is not used"
                   : "sound: a cue sheet names a file outside its own folder (line " + std::to_string(*line) +
                         "); the sheet is not used");
        continue;
      }
      if (auto disc = OpenCueImage(file.string())) return disc;
      if (auto disc = ReadCueSheet(file.string())) return disc;
    }
  }
  if (!probeDrive) return nullptr;
  cdio_log_set_handler(QuietCdio);
  return FromCdio(cdio_open(nullptr, DRIVER_DEVICE), "the CD drive");
}

// ---- the reader ------------------------------------------------------------------------------------

DiscReader::DiscReader(std::shared_ptr<const Disc> disc, uint32_t from, uint32_t to)
    : disc_(std::move(disc)),
      pos_(uint64_t{from} * kSamplesPerCdFrame),
      end_(uint64_t{std::min(to, disc_->end)} * kSamplesPerCdFrame) {}

DiscReader::~DiscReader() { CloseTrack(); }

void DiscReader::CloseTrack() {
  file_.reset();
  stream_.reset();
  bin_.reset();
  track_ = nullptr;
  fileEnded_ = false;
}

bool DiscReader::OpenTrack(const DiscTrack& t) {
  CloseTrack();
  track_ = &t;
  if (!t.bin.empty() && t.audio) {
    bin_ = OpenBinaryFile(t.bin, platform::kLimitDisc);
    return bin_ != nullptr;
  }
  if (t.file.empty() || !t.audio) return true;
  SF_INFO info{};
  file_ = OpenSoundFile(t.file, platform::kLimitDisc, info);
  if (!file_) return false;
  fileChannels_ = info.channels;
  const uint64_t offset = pos_ - uint64_t{t.start} * kSamplesPerCdFrame;  // at 44100 Hz
  const sf_count_t fileOffset =
      static_cast<sf_count_t>(offset * static_cast<uint64_t>(info.samplerate) / PLATFORM_SOUND_RATE);
  if (fileOffset > 0 && sf_seek(file_.get(), std::min<sf_count_t>(fileOffset, info.frames), SEEK_SET) < 0) {
    fileEnded_ = true;
  }
  if (info.samplerate != PLATFORM_SOUND_RATE) {
    stream_.reset(SDL_NewAudioStream(AUDIO_F32SYS, 2, info.samplerate, AUDIO_F32SYS, 2, PLATFORM_SOUND_RATE));
    if (!stream_) return false;
  }
  return true;
}

// Frames of the open file as stereo at the file's rate into `out`; 0 at its end.
int DiscReader::ReadFile(float* out, int frames) {
  if (fileEnded_) return 0;
  const auto readStereo = [this](float* dst, int n) -> int {
    scratch_.resize(static_cast<size_t>(n) * static_cast<size_t>(fileChannels_));
    const sf_count_t got = sf_readf_float(file_.get(), scratch_.data(), n);
    if (got <= 0) return 0;
    for (sf_count_t i = 0; i < got; ++i) {
      const float* s = &scratch_[static_cast<size_t>(i) * static_cast<size_t>(fileChannels_)];
      dst[2 * i] = PlayableSample(s[0]);
      dst[2 * i + 1] = PlayableSample(fileChannels_ > 1 ? s[1] : s[0]);
    }
    return static_cast<int>(got);
  };
  if (!stream_) {
    const int got = readStereo(out, frames);
    if (got == 0) fileEnded_ = true;
    return got;
  }
  const int bytesWanted = frames * 2 * static_cast<int>(sizeof(float));
  std::array<float, 2 * 1024> chunk{};
  while (SDL_AudioStreamAvailable(stream_.get()) < bytesWanted) {
    const int got = readStereo(chunk.data(), 1024);
    if (got == 0) {
      // The stream holds its last frames back until more come: push silence past the end.
      chunk.fill(0.0f);
      SDL_AudioStreamPut(stream_.get(), chunk.data(), static_cast<int>(sizeof chunk));
      SDL_AudioStreamFlush(stream_.get());
      break;
    }
    SDL_AudioStreamPut(stream_.get(), chunk.data(), got * 2 * static_cast<int>(sizeof(float)));
  }
  const int bytes = SDL_AudioStreamGet(stream_.get(), out, bytesWanted);
  if (bytes <= 0) {
    fileEnded_ = true;
    return 0;
  }
  return bytes / (2 * static_cast<int>(sizeof(float)));
}

int DiscReader::ReadSectors(float* out, int frames) {
  const uint64_t trackStart = uint64_t{track_->start} * kSamplesPerCdFrame;
  const uint64_t inTrack = pos_ - trackStart;
  const lsn_t lsn = track_->lsn + static_cast<lsn_t>(inTrack / kSamplesPerCdFrame);
  const uint32_t skip = static_cast<uint32_t>(inTrack % kSamplesPerCdFrame);
  const uint32_t sectors =
      std::min<uint32_t>((skip + static_cast<uint32_t>(frames) + kSamplesPerCdFrame - 1) / kSamplesPerCdFrame,
                         track_->start + track_->length - static_cast<uint32_t>(pos_ / kSamplesPerCdFrame));
  if (sectors == 0) return 0;
  sectors_.resize(static_cast<size_t>(sectors) * CDIO_CD_FRAMESIZE_RAW);
  if (cdio_read_audio_sectors(disc_->cdio.get(), sectors_.data(), lsn, sectors) != DRIVER_OP_SUCCESS) {
    std::fill(out, out + 2 * frames, 0.0f);  // an unreadable stretch plays as silence
    return frames;
  }
  const int available = static_cast<int>(sectors * kSamplesPerCdFrame - skip);
  const int n = std::min(frames, available);
  // CD audio is 16-bit little-endian stereo.
  const uint8_t* b = sectors_.data() + static_cast<size_t>(skip) * 4;
  for (int i = 0; i < 2 * n; ++i) {
    const int16_t v = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    out[i] = static_cast<float>(v) / 32768.0f;
  }
  return n;
}

int DiscReader::ReadBin(float* out, int frames) {
  if (!bin_) return 0;
  const uint64_t inTrack = pos_ - uint64_t{track_->start} * kSamplesPerCdFrame;  // stereo frames of 4 bytes
  if (std::fseek(bin_.get(), static_cast<long>(track_->binOffset + inTrack * 4), SEEK_SET) != 0) return 0;
  sectors_.resize(static_cast<size_t>(frames) * 4);
  const size_t got = std::fread(sectors_.data(), 4, static_cast<size_t>(frames), bin_.get());
  const int lo = track_->bigEndian ? 1 : 0, hi = 1 - lo;
  for (size_t i = 0; i < 2 * got; ++i) {
    const int16_t v = static_cast<int16_t>(sectors_[2 * i + lo] | (sectors_[2 * i + hi] << 8));
    out[i] = static_cast<float>(v) / 32768.0f;
  }
  return static_cast<int>(got);
}

int DiscReader::Read(float* out, int frames) {
  int done = 0;
  while (done < frames && pos_ < end_) {
    const uint32_t address = static_cast<uint32_t>(pos_ / kSamplesPerCdFrame);
    const DiscTrack* t = disc_->TrackAt(address);
    const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(frames - done), end_ - pos_);
    float* dst = out + 2 * done;
    if (!t || address < t->start) {
      // Before the first track, or a number missing from the disc: silence up to the next track.
      const uint64_t until = t ? uint64_t{t->start} * kSamplesPerCdFrame : end_;
      const int n = static_cast<int>(std::min<uint64_t>(want, until - pos_));
      std::fill(dst, dst + 2 * n, 0.0f);
      pos_ += static_cast<uint64_t>(n);
      done += n;
      continue;
    }
    if (track_ != t && !OpenTrack(*t)) fileEnded_ = true;
    const uint64_t trackEnd = uint64_t{t->start + t->length} * kSamplesPerCdFrame;
    const int n = static_cast<int>(std::min<uint64_t>(want, trackEnd - pos_));
    int got = 0;
    if (t->audio) {
      got = !t->bin.empty()    ? ReadBin(dst, n)
            : !t->file.empty() ? ReadFile(dst, n)
            : disc_->cdio      ? ReadSectors(dst, n)
                               : 0;
    }
    if (got <= 0) {
      // Data tracks, and the rounding at the end of a ripped file, are silent.
      std::fill(dst, dst + 2 * n, 0.0f);
      got = n;
    }
    pos_ += static_cast<uint64_t>(got);
    done += got;
  }
  return done;
}

}  // namespace plat::snd
