/*
 * Converts between code page bytes and UTF-16 by table lookup, carrying on past bad input instead
 * of stopping. Both directions add their failures to the caller's counter and never reset it, so
 * one counter can run over several calls. The span decoder does all the reading; the string
 * decoder and the text check give it a buffer and use its result.
 */
#include "toolkit/core/Cp932.h"

#include <cstdint>

#include "toolkit/core/Cp932Table.h"

namespace core {

namespace {

constexpr char16_t kBadByte = 0x001A;     // one byte that is no character
constexpr char16_t kNoSuchPair = 0xFFFD;  // a well-formed pair that stands for nothing
// Two bytes without a terminator, so it is appended with an explicit length of 2.
constexpr char kUnmappable[2] = {'\xFC', '\xFC'};

bool IsWellFormedTrail(uint8_t b) {
  return b >= cp932::kTrailFirst && b <= cp932::kTrailLast && b != cp932::kTrailGap;
}

// Unicode's default-ignorable code points, as the converter's substitution skips them.
bool IsDefaultIgnorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
         (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::size_t DecodeCp932(std::string_view bytes, std::span<char16_t> out, std::size_t* invalid) {
  std::size_t n = 0, bad = 0;
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const char16_t alone = cp932::kSingle[b];
    if (alone != cp932::kNone) {
      out[n++] = alone;
      ++i;
      continue;
    }
    const uint8_t row = cp932::kLeadIndex[b];
    // This test must stay ahead of the pair test, which reads bytes[i + 1].
    if (row != 0 && i + 1 == size) {  // cut off: nothing to show for it
      ++bad;
      ++i;
      continue;
    }
    if (row != 0 && IsWellFormedTrail(static_cast<uint8_t>(bytes[i + 1]))) {
      // Lead index 3 with trail 0x41 picks kDouble[2][1].
      const char16_t c = cp932::kDouble[row - 1][static_cast<uint8_t>(bytes[i + 1]) - cp932::kTrailFirst];
      if (c == cp932::kNone) ++bad;
      out[n++] = c == cp932::kNone ? kNoSuchPair : c;
      i += 2;
      continue;
    }
    // Only one byte is consumed here: 0x81 0x20 gives U+001A and then a space.
    ++bad;
    out[n++] = kBadByte;
    ++i;
  }
  if (invalid != nullptr) *invalid += bad;
  return n;
}

// The buffer starts at the worst case, one unit per byte, and is cut to the count written.
std::u16string DecodeCp932(std::string_view bytes, std::size_t* invalid) {
  std::u16string text(bytes.size(), u'\0');
  text.resize(DecodeCp932(bytes, std::span<char16_t>(text.data(), text.size()), invalid));
  return text;
}

// The decoded text is thrown away and only the count matters; empty input passes.
bool IsCp932Text(std::string_view bytes) {
  std::size_t bad = 0;
  std::u16string scratch(bytes.size(), u'\0');
  DecodeCp932(bytes, std::span<char16_t>(scratch.data(), scratch.size()), &bad);
  return bad == 0;
}

std::string EncodeCp932(std::u16string_view text, std::size_t* unmappable) {
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t missing = 0;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t u = text[i];
    // D83D DE00 joins to 0x1F600 and counts as one missing character, not two. The join is needed
    // because the ignorable ranges reach past 0xFFFF.
    if (IsHighSurrogate(u) && i + 1 < size && IsLowSurrogate(text[i + 1])) {
      // Code page 932 has nothing outside the Basic Multilingual Plane.
      const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
      ++missing;
      if (!IsDefaultIgnorable(c)) out.append(kUnmappable, 2);
      continue;
    }
    if (IsHighSurrogate(u) && i + 1 == size) {  // its partner never came
      ++missing;
      continue;
    }
    const uint16_t code = cp932::kEncode[cp932::kEncodePage[u >> 8]][u & 0xFF];
    // Tested before the two-byte branch, which would otherwise write kNone as 0xFF 0xFF.
    if (code == cp932::kNone) {
      ++missing;
      if (!IsDefaultIgnorable(u)) out.append(kUnmappable, 2);
    } else if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  if (unmappable != nullptr) *unmappable += missing;
  return out;
}

}  // namespace core
