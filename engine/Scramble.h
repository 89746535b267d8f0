// The scrambled scenario format (".scz"), shared by the player and the content tool tiru_scramble,
// so that both run the very same operation.
//
// Layout: byte 0 in the clear; then blocks of 1024 bytes from byte 1 on, the last one holding what
// is left (1 to 1024 bytes). Every block has a key byte of its own, and each byte of a block is
// XORed with that key and with a position byte that depends only on its index in the block.
// XOR makes scrambling and descrambling one operation.
//
// Keys: a std::mt19937 seeded with the value of byte 0 (its output is fixed by the C++ standard,
// so content stays readable across compilers). Each block draws the next 32-bit output u; the
// draw as a number in [0, 1) is u / 2^32, and the key is that number scaled to 0-255, i.e. the
// top eight bits of u.
//
// Position byte of index i: (i * 181 + 37 + (i >> 8) * 89) mod 256. 181 is odd, so within each run
// of 256 positions every byte value occurs once; the (i >> 8) term shifts the pattern per run.
//
// No Qt here: the tool links only this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace scramble {

constexpr std::size_t kBlockSize = 1024;

class KeyGenerator {
 public:
  explicit KeyGenerator(uint8_t seed) : engine_(seed) {}
  uint8_t NextKey() { return static_cast<uint8_t>(engine_() >> 24); }

 private:
  std::mt19937 engine_;
};

constexpr uint8_t PositionByte(std::size_t i) {
  return static_cast<uint8_t>((i * 181u + 37u + (i >> 8) * 89u) & 0xFFu);
}

// Applies key and position bytes to one block in place (index 0 is the block's first byte).
void DescrambleBlock(std::span<uint8_t> block, uint8_t key);

// Scrambles or descrambles a whole file image in place: byte 0 stays, the body is done block by
// block with keys drawn from a generator seeded by byte 0. Returns the number of keys drawn.
std::size_t TransformImage(std::span<uint8_t> image);

// File to file, for the tool. Empty or unreadable input writes nothing. The output gets the
// input's permission bits. On failure returns false and says why in `error`.
bool TransformFile(const std::string& inPath, const std::string& outPath, std::string& error);

// Writes `bytes` as the file `path` with the permission bits `mode`: into a new temporary file
// beside it, synced, then renamed over it. So nothing is ever half-written, and a symbolic link
// standing in the target's place is replaced, never written through: the bytes stay in the
// target's own folder. On failure nothing is left behind and `error` says why.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, unsigned mode, std::string& error);
// The permission bits of a new file under the process's umask.
unsigned NewFileMode();

}  // namespace scramble
