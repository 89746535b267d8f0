// Text helpers of the scenario language: trimming, field splitting and the number conversion that
// every numeric argument goes through.
//
// Settled choices:
// - Only U+0020 counts as a space when lines, command words, fields and numbers are trimmed. The
//   full-width space U+3000 is text: Japanese prose indents paragraphs with it, and a text line
//   keeps that indentation.
// - Numbers: optional spaces, an optional "+" or "-", decimal digits with an optional fraction
//   ("12", " -3 ", "2.5", ".5", "7."), optional spaces. No exponents, hexadecimal or digit
//   grouping, and no full-width digits. A fraction is rounded to the nearest integer, a half to the
//   even neighbour, before the range check, so "255.5" does not fit a byte while "254.5" gives 254.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/core/String.h"

namespace script {

// Views into the caller's text: they live as long as it does.
core::StringView TrimSpaces(core::StringView text);  // U+0020 at both ends

// Splits at the first "|": head before it, rest after it. False (head = whole text, rest empty)
// when the text holds no "|".
bool SplitField(core::StringView text, core::StringView& head, core::StringView& rest);

// The number conversion. nullopt when the text is not a number or the rounded value lies outside
// [min, max].
std::optional<int64_t> ToInteger(core::StringView text, int64_t min, int64_t max);
inline std::optional<uint8_t> ToByte(core::StringView text) {
  auto v = ToInteger(text, 0, 255);
  return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
}
inline std::optional<int16_t> ToInt16(core::StringView text) {
  auto v = ToInteger(text, INT16_MIN, INT16_MAX);
  return v ? std::optional<int16_t>(static_cast<int16_t>(*v)) : std::nullopt;
}
inline std::optional<int32_t> ToInt32(core::StringView text) {
  auto v = ToInteger(text, INT32_MIN, INT32_MAX);
  return v ? std::optional<int32_t>(static_cast<int32_t>(*v)) : std::nullopt;
}
// Single precision, same syntax, not rounded; nullopt beyond the float range.
std::optional<float> ToSingle(core::StringView text);

// The key of a label name, into `key`: equal for two names exactly when their Unicode case
// foldings are equal (labels compare without regard to case). The folding itself when it is ASCII
// (where folding only lowers A-Z), else a mark byte and its UTF-8.
// Inline for the ASCII names of nearly every label: each jump computes one.
void LabelKeyFolded(core::StringView name, std::string& key);
inline void LabelKey(core::StringView name, std::string& key) {
  key.clear();
  for (const char16_t c : name)
    if (c >= 0x80) return LabelKeyFolded(name, key);
  for (const char16_t c : name) {
    const char a = static_cast<char>(c);
    key.push_back(a >= 'A' && a <= 'Z' ? static_cast<char>(a + ('a' - 'A')) : a);
  }
}

// Index drawn by RND and RNDSCN from r in [0, 1) over k + 1 alternatives: r * k rounded to the
// nearest integer, a half to the even neighbour (so the first and last come up half as often).
int RandomIndex(double r, int k);

}  // namespace script
