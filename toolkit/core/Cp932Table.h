// The generated tables behind Cp932.cpp (gen_cp932_table.py writes them at build time).
#pragma once

#include <cstdint>

namespace core::cp932 {

constexpr char16_t kNone = 0xFFFF;  // in every table: no character, not writable
constexpr uint8_t kTrailFirst = 0x40, kTrailLast = 0xFC, kTrailGap = 0x7F;

// A byte on its own: its character, or kNone for a lead byte and for bytes that are no character.
extern const char16_t kSingle[256];
// 0 for a byte that leads no pair, else 1 + its row in kDouble.
extern const uint8_t kLeadIndex[256];
// A lead and a well-formed trail (kTrailFirst..kTrailLast except kTrailGap): the character, or
// kNone where the pair is well formed but stands for nothing.
extern const char16_t kDouble[][kTrailLast - kTrailFirst + 1];
// Writing: kEncode[kEncodePage[u >> 8]][u & 0xFF] is the code of the BMP character u (one byte
// below 0x100, else lead * 256 + trail), or kNone.
extern const uint8_t kEncodePage[256];
extern const uint16_t kEncode[][256];

}  // namespace core::cp932
