/*
 * Scrambles or descrambles scenario images in memory and puts the result on disk as a complete
 * file. TransformFile reads the whole input, lets TransformImage walk its blocks, and hands the
 * bytes to ReplaceFile. The output is touched only after the input has been read and transformed,
 * so both paths may name the same file.
 */
#include "engine/Scramble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/file.h"

namespace scramble {

void DescrambleBlock(std::span<uint8_t> block, uint8_t key) {
  // With key 0x10, byte 0x41 at index 0 becomes 0x41 ^ 0x10 ^ 0x25 = 0x74, and a second pass gives
  // 0x41 again.
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(block[i] ^ key ^ PositionByte(i));
}

std::size_t TransformImage(std::span<uint8_t> image) {
  if (image.empty()) return 0;
  KeyGenerator keys(image[0]);
  std::size_t drawn = 0;
  // An image of 2050 bytes has blocks at 1, 1025 and 2049 with lengths 1024, 1024 and 1, so three
  // keys are drawn; a one-byte image draws none.
  for (std::size_t at = 1; at < image.size(); at += kBlockSize, ++drawn) {
    const std::size_t length = std::min(kBlockSize, image.size() - at);
    DescrambleBlock(image.subspan(at, length), keys.NextKey());
  }
  return drawn;
}

bool TransformFile(const std::string& inPath, const std::string& outPath, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<uint8_t> image;
  if (const int e = platform::ReadRegularFile(inPath.c_str(), platform::kLimitScenario, image); e != 0) {
    error = "cannot read " + inPath + ": " + std::strerror(e);
    return false;
  }
  if (image.empty()) {
    error = inPath + " is empty";
    return false;
  }
  TransformImage(image);
  std::error_code ec;
  const fs::file_status source = fs::status(inPath, ec);
  const unsigned mode = ec ? NewFileMode() : unsigned(source.permissions() & fs::perms::mask);
  std::string why;
  if (!ReplaceFile(outPath, image, mode, why)) {
    error = "cannot write " + outPath + ": " + why;
    return false;
  }
  return true;
}

unsigned NewFileMode() {
  // umask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A umask of 022 gives 0644.
  return 0666u & ~unsigned(mask);
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, unsigned mode, std::string& error) {
  // The code comes by value, so unlink cannot change the errno being reported. An empty `left`
  // means there is no temporary file to remove.
  const auto fail = [&error](int code, const std::string& left) {
    if (!left.empty()) ::unlink(left.c_str());
    error = std::strerror(code);
    return false;
  };
  // mkstemp creates a new file (O_EXCL), so nothing already standing under the temporary name is
  // followed either.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno, {});
  const uint8_t* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so a full disk is reported instead.
      const int code = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return fail(code, temporary);
    }
    data += n;
    left -= size_t(n);
  }
  // mkostemp creates the file with mode 0600, hence the fchmod. The sync must precede the rename,
  // or a crash could leave the target's name on incomplete data.
  if (::fchmod(fd, mode_t(mode)) != 0 || ::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(code, temporary);
  }
  if (::close(fd) != 0) return fail(errno, temporary);
  // rename replaces whatever has the target's name, a link included, and never writes through it.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno, temporary);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  // Syncing the folder makes the rename itself durable. The new file is already in place by then,
  // so a failure here is not reported.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace scramble
