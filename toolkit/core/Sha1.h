// SHA-1 (FIPS 180-4). Used only to name things stably (a cache folder per content directory),
// never for security. Standard C++ only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

class Sha1 {
 public:
  using Digest = std::array<uint8_t, 20>;

  void Update(std::string_view bytes);
  // The digest of everything given so far; the object is spent afterwards.
  Digest Finish();

  static Digest Of(std::string_view bytes);
  // Lower-case hexadecimal, 40 digits.
  static std::string Hex(const Digest& digest);

 private:
  void Block(const uint8_t* p);

  std::array<uint32_t, 5> h_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::array<uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes
};

}  // namespace core
