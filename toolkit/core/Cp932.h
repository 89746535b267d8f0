// Code page 932, Windows' Shift-JIS (the scenario files' and the settings file's text), both
// ways, exactly as the desktop build has always read and written it through Qt's "CP932"
// converter (ICU's ibm-943_P15A-2003 table). Standard C++ only.
//
// Reading goes left to right:
// - a byte of 0x00-0x7F or 0xA1-0xDF is one character (ASCII, 0x5C and 0x7E included, except that
//   0x1A, 0x1C and 0x7F read as U+001C, U+007F and U+001A; half-width katakana);
// - a lead byte (0x81-0x9F, 0xE0-0xFC) with a trail byte of 0x40-0xFC other than 0x7F is one
//   pair: its character, or U+FFFD where the pair stands for none;
// - a lead byte before any other byte is one bad byte, and that next byte is read afresh;
// - a bad byte (such a lead, 0x80, 0xA0, 0xFD-0xFF) reads as U+001A;
// - a lead byte that ends the input reads as nothing.
// Every U+FFFD, every U+001A from a bad byte and a lead byte at the end count as invalid.
//
// Writing: a character that code page 932 holds is its one or two bytes; any other (a character
// outside the Basic Multilingual Plane, a surrogate without its partner) is written as 0xFC 0xFC,
// except that Unicode's default-ignorable characters (soft hyphen, zero-width and direction
// marks, variation selectors, the byte-order mark, ...) are left out. Each counts as unmappable,
// and so does a high surrogate that ends the input (it writes nothing).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace core {

// Decodes into `out`, which must hold at least bytes.size() units (one byte never makes more than
// one unit); returns the number of units written. Adds the invalid sequences to *invalid if given.
std::size_t DecodeCp932(std::string_view bytes, std::span<char16_t> out, std::size_t* invalid = nullptr);
std::u16string DecodeCp932(std::string_view bytes, std::size_t* invalid = nullptr);
// Whether every byte is part of code page 932 text (decoding finds nothing invalid).
bool IsCp932Text(std::string_view bytes);

// Encodes, adding the characters that code page 932 lacks to *unmappable if given.
std::string EncodeCp932(std::u16string_view text, std::size_t* unmappable = nullptr);

}  // namespace core
