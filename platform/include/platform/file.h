// Opening the files the program reads, for C++ callers (no library to link). A name given to the program may
// stand for anything: a pipe or a device (which would block the open or never end), a link to one, or a file
// far larger than any real one of its kind. Every read goes through here: the file is opened without waiting,
// must be a regular file once open, and may not be larger than the limit of its kind.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

// The limits, each far above anything real content of its kind reaches.
// Settings files: a handful of short lines.
constexpr uint64_t kLimitSettings = uint64_t{1} << 20;
// Scenario scripts, their scrambled form and the liner-notes text: a whole game's script is a few
// megabytes.
constexpr uint64_t kLimitScenario = uint64_t{64} << 20;
// Pictures: the decoder allocates at most 256 MiB for one picture, and no bitmap file is larger
// than its pixels at 32 bits plus its headers.
constexpr uint64_t kLimitPicture = uint64_t{256} << 20;
// MIDI files: the longest real songs are a few hundred kilobytes.
constexpr uint64_t kLimitMidi = uint64_t{16} << 20;
// Sound effects, decoded whole into memory: 256 MiB is over 25 minutes of CD-quality PCM.
constexpr uint64_t kLimitSound = uint64_t{256} << 20;
// Cue sheets: 99 tracks with every optional line take a few kilobytes.
constexpr uint64_t kLimitCueSheet = uint64_t{1} << 20;
// Game controller mappings (SDL_GAMECONTROLLERCONFIG_FILE): the community's database of every known
// controller is under a megabyte.
constexpr uint64_t kLimitControllerMappings = uint64_t{16} << 20;
// Disc images and ripped tracks, streamed while they play: a 99-minute disc of raw 2352-byte
// sectors is just under 1 GiB, with subchannel data just over.
constexpr uint64_t kLimitDisc = uint64_t{2} << 30;

// Opens `path` for reading (close-on-exec). Returns the descriptor, or -1 with errno set: the
// open's own error (ENOENT: nothing there, a dangling link included), EISDIR for a directory,
// EINVAL for anything else that is not a regular file, EFBIG for a file of more than `limit`
// bytes. `size` (may be null) receives the file's size.
inline int OpenRegularFile(const char* path, uint64_t limit, uint64_t* size = nullptr) {
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK: opening a pipe with no writer, or a device, must not wait. It changes nothing for
  // the regular files that are all this lets through.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    error = EFBIG;
  }
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

// The whole of a regular file of at most `limit` bytes into `out` (std::string, std::vector of
// bytes, QByteArray). 0, or the errno that refused it (EFBIG also for a file that grew past the
// limit while it was read); `out` is then empty.
template <class Bytes>
int ReadRegularFile(const char* path, uint64_t limit, Bytes& out) {
  out.clear();
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, limit, &size);
  if (fd < 0) return errno;
  int error = 0;
  // One byte more than the limit is asked for, so a file that grew since the check is noticed.
  size_t capacity = static_cast<size_t>(size) + 1;
  size_t got = 0;
  out.resize(static_cast<decltype(out.size())>(capacity));
  for (;;) {
    if (got == capacity) {
      if (got > limit) {
        error = EFBIG;
        break;
      }
      capacity = static_cast<size_t>(
          capacity + capacity / 2 + 4096 > limit + 1 ? limit + 1 : capacity + capacity / 2 + 4096);
      out.resize(static_cast<decltype(out.size())>(capacity));
    }
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + got, capacity - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (error == 0 && got > limit) error = EFBIG;
  if (error != 0) {
    out.clear();
    return error;
  }
  out.resize(static_cast<decltype(out.size())>(got));
  return 0;
}

}  // namespace platform
