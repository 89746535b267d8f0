/*
 * Implements the UTF-16 string: conversion to and from UTF-8, cutting, searching, comparing, case
 * mapping and number parsing. Positions and lengths count UTF-16 units, while case mapping and
 * UTF-8 output walk whole code points through ForEachCodePoint. Case-blind operations rest on
 * SimpleFold, one code point to one, whereas toUpper uses FullUpper and may lengthen the text. Bad
 * input does not throw here: it becomes a replacement character, an empty string, -1 or a false ok
 * flag.
 */
#include "toolkit/core/String.h"

#include <algorithm>
#include <limits>

namespace core {

namespace {

// An upper-case mapping of up to three code points; a shorter one is ended by a 0 in `to`.
struct CaseMapping {
  char32_t from;
  char32_t to[3];
};
// One folding pair. The tables of both types must be sorted by `from`, since they are searched
// with lower_bound.
struct CaseFold {
  char32_t from, to;
};
#include "toolkit/core/CaseTables.inc"

bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Walks UTF-16 by code points; a lone surrogate is a code point of its own.
template <typename F>
void ForEachCodePoint(StringView s, F&& f) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (IsHigh(c) && i + 1 < s.size() && IsLow(s[i + 1])) {
      // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
      f((char32_t(c - 0xD800) << 10) + (s[i + 1] - 0xDC00) + 0x10000);
      ++i;
    } else {
      f(char32_t(c));
    }
  }
}

// The inverse of the join in ForEachCodePoint: 0x1F600 becomes D83D DE00. A lone surrogate is
// below 0x10000 and passes through unchanged.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

std::u16string Folded(StringView s) {
  std::u16string out;
  out.reserve(s.size());
  ForEachCodePoint(s, [&](char32_t c) { AppendCodePoint(out, SimpleFold(c)); });
  return out;
}

bool AllAscii(StringView s) {
  for (const char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

// ASCII is answered without the table; a code point that has no entry folds to itself.
char32_t SimpleFold(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  const auto* end = std::end(kFold);
  const auto* it =
      std::lower_bound(std::begin(kFold), end, c, [](const CaseFold& m, char32_t x) { return m.from < x; });
  return it != end && it->from == c ? it->to : c;
}

// Returns how many entries of `out` were set, and the rest are left untouched. Unicode's full
// mapping turns U+00DF into two letters S, which is why one result is not enough.
int FullUpper(char32_t c, char32_t out[3]) {
  if (c < 0x80) {
    out[0] = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    return 1;
  }
  const auto* end = std::end(kUpper);
  const auto* it = std::lower_bound(std::begin(kUpper), end, c,
                                    [](const CaseMapping& m, char32_t x) { return m.from < x; });
  if (it == end || it->from != c) {
    out[0] = c;
    return 1;
  }
  int n = 0;
  while (n < 3 && it->to[n] != 0) {
    out[n] = it->to[n];
    ++n;
  }
  return n;
}

bool IsSpace(char32_t c) {
  if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return true;
  if (c < 0x80) return false;
  // U+0085 and the Unicode separators (Zs, Zl, Zp).
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

String String::fromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  // A byte-order mark is dropped only at the very start; a later one is decoded as a character.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < bytes.size()) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The length of a well-formed sequence starting here, with the ranges of its second byte
    // (which exclude overlong forms, surrogates and values past U+10FFFF); 0 if none.
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, c = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    // The length is checked before any following byte is read, so a sequence cut off by the end of
    // input fails here.
    bool ok = len > 0 && i + len <= bytes.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const unsigned char t = byte(i + k);
      ok = k == 1 ? t >= lo && t <= hi : t >= 0x80 && t <= 0xBF;
      // For E3 81 82, c goes 3, 0xC1, 0x3042.
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);  // one for each byte that starts no well-formed sequence
      // Only one byte is skipped, so the bytes after it are tried afresh: 41 E3 81 gives "A" and
      // two U+FFFD.
      ++i;
      continue;
    }
    AppendCodePoint(out, c);
    i += len;
  }
  return String(std::move(out));
}

String String::fromLatin1(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  // The cast to unsigned matters: where char is signed, 0xE9 would otherwise widen to 0xFFE9.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return String(std::move(out));
}

String String::number(int64_t value) {
  const std::string digits = std::to_string(value);
  return fromLatin1(digits);
}

std::string String::toUtf8() const {
  std::string out;
  out.reserve(s_.size());
  ForEachCodePoint(s_, [&](char32_t c) {
    // Proper pairs were joined by the walk, so a value in this range is a lone surrogate. It
    // becomes "?", and such a string does not survive a round trip through UTF-8.
    if (c >= 0xD800 && c < 0xE000) {
      out.push_back('?');
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  });
  return out;
}

// A negative n means up to the end. A negative pos uses up part of n before the text begins:
// mid(-2, 5) of "abcdef" is "abc". The result is empty when the range ends at or before the start,
// or when pos is past the end.
String String::mid(size_type pos, size_type n) const {
  const size_type len = size();
  if (pos > len) return String();
  if (pos < 0) {
    if (n < 0 || n + pos >= len) return *this;
    if (n + pos <= 0) return String();
    n += pos;
    pos = 0;
  } else if (n < 0 || n > len - pos) {
    n = len - pos;
  }
  return sliced(pos, n);
}

// A negative n gives the whole string, unlike truncate, where it empties the string.
String String::left(size_type n) const {
  if (n < 0 || n >= size()) return *this;
  return sliced(0, n);
}

String String::right(size_type n) const {
  if (n < 0 || n >= size()) return *this;
  return sliced(size() - n, n);
}

// A zero or negative n changes nothing.
String& String::chop(size_type n) {
  if (n >= size())
    s_.clear();
  else if (n > 0)
    s_.resize(s_.size() - static_cast<size_t>(n));
  return *this;
}

String& String::truncate(size_type n) {
  if (n < size()) s_.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return *this;
}

// A negative pos counts from the end: remove(-2, 1) on "abcd" leaves "abd". A pos still outside
// the text, or an n of 0 or less, changes nothing.
String& String::remove(size_type pos, size_type n) {
  if (pos < 0) pos += size();
  if (pos < 0 || pos >= size()) return *this;
  if (n >= size() - pos) return truncate(pos);
  if (n > 0) s_.erase(static_cast<size_t>(pos), static_cast<size_t>(n));
  return *this;
}

// A negative pos counts from the end, so -1 in "abc" inserts before the "c"; one that reaches
// before the start is ignored. Position 5 in "abc" pads with two spaces first.
String& String::insert(size_type pos, StringView text) {
  if (pos < 0) pos += size();
  if (pos < 0) return *this;
  if (pos > size()) s_.resize(static_cast<size_t>(pos), u' ');  // as the toolkit: spaces up to pos
  s_.insert(static_cast<size_t>(pos), text);
  return *this;
}

// A start of -1 means the last unit; one further back than the string is long finds nothing.
String::size_type String::indexOf(char16_t c, size_type from, Case cs) const {
  if (-from > size()) return -1;
  if (from < 0) from = std::max<size_type>(from + size(), 0);
  if (from >= size()) return -1;
  if (cs == Case::Insensitive) {
    const char32_t folded = SimpleFold(c);
    for (size_type i = from; i < size(); ++i)
      if (SimpleFold(s_[static_cast<size_t>(i)]) == folded) return i;
    return -1;
  }
  const size_t at = s_.find(c, static_cast<size_t>(from));
  return at == std::u16string::npos ? -1 : static_cast<size_type>(at);
}

String::size_type String::indexOf(StringView text, size_type from, Case cs) const {
  const size_type len = size(), n = static_cast<size_type>(text.size());
  // As the toolkit: a negative start counts from the end once, and a one-unit needle is searched
  // for as a character (whose own rule counts a negative start from the end again).
  if (from < 0) from += len;
  // Rejects a start from which the needle cannot fit, and also one so far before the text that the
  // needle would end before it.
  if (from + n < 0 || from + n > len) return -1;
  // An empty needle is found at the start position itself, which may equal the length.
  if (n == 0) return from;
  // In "abcd" a start of -5 has become -1 here, and the character search reads that as the last
  // unit. A longer needle is clamped to 0 instead.
  if (n == 1) return indexOf(text[0], from, cs);
  from = std::max<size_type>(from, 0);
  size_t at;
  if (cs == Case::Sensitive) {
    at = s_.find(text, static_cast<size_t>(from));
  } else {
    // The simple folding keeps every code point in its plane, so positions stay.
    at = Folded(s_).find(Folded(text), static_cast<size_t>(from));
  }
  return at == std::u16string::npos ? -1 : static_cast<size_type>(at);
}

String::size_type String::lastIndexOf(char16_t c) const {
  const size_t at = s_.rfind(c);
  return at == std::u16string::npos ? -1 : static_cast<size_type>(at);
}

// An empty text matches. Comparing equal lengths of units works for the case-blind form too,
// because folding keeps the number of units.
bool String::startsWith(StringView text, Case cs) const {
  if (text.size() > s_.size()) return false;
  const StringView head = view().substr(0, text.size());
  return cs == Case::Sensitive ? head == text : Folded(head) == Folded(text);
}

bool String::endsWith(StringView text, Case cs) const {
  if (text.size() > s_.size()) return false;
  const StringView tail = view().substr(s_.size() - text.size());
  return cs == Case::Sensitive ? tail == text : Folded(tail) == Folded(text);
}

// The two modes can order text differently: the sensitive one compares UTF-16 units, the other
// code points. U+FF61 sorts after U+10000 by units (0xFF61 against 0xD800) but before it by code
// points.
int String::compare(StringView other, Case cs) const {
  if (cs == Case::Sensitive) {
    const int r = view().compare(other);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  return CompareCaseBlind(view(), other);
}

int CompareCaseBlind(StringView a, StringView b) {
  // Code point by code point, without copies: IsOff and the flag statements ask this per line.
  const auto next = [](StringView s, size_t& i) -> char32_t {
    const char16_t c = s[i++];
    if (IsHigh(c) && i < s.size() && IsLow(s[i]))
      return (char32_t(c - 0xD800) << 10) + (s[i++] - 0xDC00) + 0x10000;
    return c;
  };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = SimpleFold(next(a, i)), y = SimpleFold(next(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // All shared code points matched, so the text with something left over is the greater: "ab"
  // comes before "ABC".
  return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}

// Looking at single units is enough, since IsSpace accepts nothing above U+3000 and so no
// surrogate.
String String::trimmed() const {
  size_t begin = 0, end = s_.size();
  while (begin < end && IsSpace(s_[begin])) ++begin;
  while (end > begin && IsSpace(s_[end - 1])) --end;
  if (begin == 0 && end == s_.size()) return *this;
  return String(view().substr(begin, end - begin));
}

// Pure ASCII is mapped in place, without table searches or a change of length.
String String::toUpper() const {
  if (AllAscii(s_)) {
    std::u16string out = s_;
    for (char16_t& c : out)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
    return String(std::move(out));
  }
  std::u16string out;
  out.reserve(s_.size());
  ForEachCodePoint(s_, [&](char32_t c) {
    char32_t m[3];
    const int n = FullUpper(c, m);
    for (int k = 0; k < n; ++k) AppendCodePoint(out, m[k]);
  });
  return String(std::move(out));
}

String String::toCaseFolded() const { return String(Folded(s_)); }

// Gives one part more than there are separators, empty ones included: "a//b" makes "a", "" and
// "b", and an empty string makes one empty part.
std::vector<String> String::split(char16_t sep) const {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s_.find(sep, start);
    if (at == std::u16string::npos) break;
    parts.emplace_back(view().substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(view().substr(start));
  return parts;
}

// Accepts ASCII white space around the number, one sign, an optional prefix and then digits to the
// very end; anything else fails with 0. Base 0 picks the base from the text: "0x1F" is 31, "0b101"
// is 5, "017" is 15, and "08" fails as octal.
int64_t String::toLongLong(bool* ok, int base) const {
  const auto fail = [&]() -> int64_t {
    if (ok != nullptr) *ok = false;
    return 0;
  };
  const auto ascii = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); };
  size_t i = 0, end = s_.size();
  while (i < end && ascii(s_[i])) ++i;
  while (end > i && ascii(s_[end - 1])) --end;
  bool negative = false;
  if (i < end && (s_[i] == u'+' || s_[i] == u'-')) negative = s_[i++] == u'-';
  // Reads past the end as a zero unit, which is no digit, so the prefix tests need no length
  // checks.
  const auto at = [&](size_t k) -> char16_t { return k < end ? s_[k] : u'\0'; };
  const auto isX = [&](size_t k) { return at(k) == u'x' || at(k) == u'X'; };
  const auto isB = [&](size_t k) { return at(k) == u'b' || at(k) == u'B'; };
  const auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    // Larger than any permitted base, so the digit test in the loop rejects it.
    return 99;
  };
  // A prefix is taken only with a digit of its base after it ("0x" alone is no number).
  if ((base == 0 || base == 16) && at(i) == u'0' && isX(i + 1) && digit(at(i + 2)) < 16) {
    i += 2;
    base = 16;
  } else if (base == 0 && at(i) == u'0' && isB(i + 1) && digit(at(i + 2)) < 2) {
    i += 2;
    base = 2;
  } else if (base == 0) {
    base = at(i) == u'0' ? 8 : 10;
  }
  if (base < 2 || base > 36 || i >= end) return fail();
  // The magnitude as unsigned, so the most negative value fits.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t magnitude = 0;
  for (; i < end; ++i) {
    const int d = digit(s_[i]);
    if (d >= base) return fail();
    // Tests for overflow before multiplying. With the positive limit 9223372036854775807 and
    // magnitude 922337203685477580 in base 10, a 7 is accepted, but an 8 lowers the quotient to
    // 922337203685477579 and fails.
    if (magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return fail();
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (ok != nullptr) *ok = true;
  // Negating as unsigned also covers the magnitude 2^63, which has no positive int64_t.
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// Parses in 64 bits and then narrows: "3000000000" parses but is out of range for a 32-bit int, so
// it gives 0 and a false ok.
int String::toInt(bool* ok, int base) const {
  bool fine = false;
  const int64_t v = toLongLong(&fine, base);
  if (!fine || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    if (ok != nullptr) *ok = false;
    return 0;
  }
  if (ok != nullptr) *ok = true;
  return static_cast<int>(v);
}

}  // namespace core
