#include "engine/Scramble.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace scramble {

void DescrambleBlock(std::span<uint8_t> block, uint8_t key) {
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(block[i] ^ key ^ PositionByte(i));
}

std::size_t TransformImage(std::span<uint8_t> image) {
  if (image.empty()) return 0;
  KeyGenerator keys(image[0]);
  std::size_t drawn = 0;
  for (std::size_t at = 1; at < image.size(); at += kBlockSize, ++drawn) {
    const std::size_t length = std::min(kBlockSize, image.size() - at);
    DescrambleBlock(image.subspan(at, length), keys.NextKey());
  }
  return drawn;
}

bool TransformFile(const std::string& inPath, const std::string& outPath, std::string& error) {
  namespace fs = std::filesystem;
  std::ifstream in(inPath, std::ios::binary);
  if (!in) {
    error = "cannot read " + inPath;
    return false;
  }
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + inPath;
    return false;
  }
  if (image.empty()) {
    error = inPath + " is empty";
    return false;
  }
  TransformImage(image);
  const fs::path tmp = outPath + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      error = "cannot write " + outPath;
      return false;
    }
  }
  std::error_code ec;
  const fs::file_status source = fs::status(inPath, ec);
  if (!ec) fs::permissions(tmp, source.permissions() & fs::perms::mask, ec);
  fs::rename(tmp, outPath, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    error = "cannot write " + outPath + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace scramble
