// Opening the files the program reads, for C++ callers (no library to link). A name given to the program may
// stand for anything: a pipe or a device (which would block the open or never end), a link to one, or a file
// far larger than any real one of its kind. Every read goes through here: the file is opened without waiting,
// must be a regular file once open, and may not be larger than the limit of its kind.
//
// And writing a new file so that nothing half-written ever stands under its name (NewFile).
#pragma once

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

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

// A new file written under a temporary name in its folder and named only once it is whole and on
// the disk: a kill leaves at most the temporary, `prefix` and six letters and digits as mkstemp
// makes them (PlatformRemoveStaleTemporaries knows them by that), and a failure leaves nothing.
// Neither name is ever written through: the temporary is made new (O_EXCL), so a link lying under
// it is not followed, and the name is given by a rename that never replaces what stands there.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() { Discard(); }

  // Makes the temporary in `dir` with the permissions `mode` less the umask. 0 or the errno.
  int Create(const std::string& dir, const std::string& prefix, mode_t mode) {
    Discard();
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned char random[6];
      if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return errno != 0 ? errno : EIO;
      std::string name = dir + "/" + prefix;
      for (const unsigned char r : random) name += kCharacters[r % 62];
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        temporary_ = std::move(name);
        dir_ = dir;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  // Appends `size` bytes through `write` (::write, or a stand-in of its shape). 0 or the errno; a
  // write that takes nothing counts as a full disk.
  template <class WriteFunction>
  int Write(const void* data, size_t size, WriteFunction&& write) {
    if (fd_ < 0) return EBADF;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      bytes += n;
      size -= size_t(n);
    }
    return 0;
  }
  int Write(const void* data, size_t size) { return Write(data, size, ::write); }

  // Syncs and closes the temporary: a failure the disk reports late is seen here. 0 or the errno.
  int Finish() {
    if (fd_ < 0) return EBADF;
    int error = ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    return error;
  }

  // Gives the finished temporary the name `path` in the same folder, never replacing anything
  // that stands there: EEXIST then, and the temporary stays for another name. 0 or the errno.
  int Name(const std::string& path) {
    if (temporary_.empty() || fd_ >= 0) return EBADF;
    int error = 0;
#ifdef __EMSCRIPTEN__
    // Its C library has no renameat2: the fallbacks below at once.
    {
      error = ENOSYS;
#else
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
#endif
      // A file system without that kind of rename: a hard link fails on a taken name just as well.
      if (error == EINVAL || error == ENOSYS) {
        error = ::link(temporary_.c_str(), path.c_str()) == 0 ? 0 : errno;
        if (error == 0) ::unlink(temporary_.c_str());
        // Nor links: a rename onto a name that was free a moment ago.
        struct stat st {};
        if (error == EPERM || error == EOPNOTSUPP) {
          if (::lstat(path.c_str(), &st) == 0) {
            error = EEXIST;
          } else if (errno == ENOENT) {
            error = ::rename(temporary_.c_str(), path.c_str()) == 0 ? 0 : errno;
          }
        }
      }
    }
    if (error != 0) return error;
    temporary_.clear();
    // The new name reaches the disk with its folder.
    const int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
    return 0;
  }

  // Removes the temporary (nothing once it has its name).
  void Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  // The temporary's path while there is one.
  const std::string& Temporary() const { return temporary_; }

 private:
  int fd_ = -1;
  std::string temporary_;
  std::string dir_;
};

}  // namespace platform
