// The player's text: UTF-16, as the scenario language counts and cuts it (a position is a UTF-16
// unit, a character outside the Basic Multilingual Plane counts two). Standard C++ only, so the
// game code builds wherever a C++20 compiler does.
//
// The operations are the ones the game code uses, named and behaving as the desktop toolkit's
// string class does (so code moved onto this type reads the same and does the same):
// - positions are signed; mid/left/right clamp out-of-range arguments, sliced/first/chopped
//   expect valid ones;
// - toUpper is Unicode's full upper-case mapping ("ß" -> "SS"), toCaseFolded the simple
//   folding, one code point to one ("ẞ" -> "ß", "ß" stays); case-blind comparisons compare the
//   simple foldings; a lone surrogate (which no decoding of CP932 or UTF-8 gives) stays as it is;
// - trimmed removes white space as the toolkit counts it (ASCII 9-13 and 32, U+0085, U+00A0
//   and the Unicode space separators, U+3000 among them);
// - fromUtf8 drops a leading byte-order mark and puts one U+FFFD for each byte that does not
//   start or continue a well-formed sequence; toUtf8 writes "?" for a lone surrogate;
// - toInt / toLongLong: ASCII white space around, an optional sign, digits of the base (0: by
//   its prefix "0x", "0b" or "0" for octal; 16 also takes "0x"); anything else, an empty text,
//   or a value out of range gives 0 with *ok false.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class Case : uint8_t { Sensitive, Insensitive };

using StringView = std::u16string_view;

class String {
 public:
  using size_type = std::ptrdiff_t;

  String() = default;
  String(const char16_t* text) : s_(text) {}            // NOLINT: literals convert, as u"..." to QString
  String(const char* utf8) : String(fromUtf8(utf8)) {}  // NOLINT: as "..." to QString, UTF-8
  String(std::u16string text) : s_(std::move(text)) {}  // NOLINT
  explicit String(StringView text) : s_(text) {}
  String(size_type count, char16_t c) : s_(static_cast<size_t>(count), c) {}

  // Bytes as UTF-8 (see above), or as Latin-1 (each byte one unit; ASCII stays itself).
  static String fromUtf8(std::string_view bytes);
  static String fromLatin1(std::string_view bytes);
  static String number(int64_t value);  // decimal, "-" before a negative value
  std::string toUtf8() const;

  const std::u16string& str() const { return s_; }
  std::u16string& str() { return s_; }
  StringView view() const { return s_; }
  operator StringView() const { return s_; }  // NOLINT

  size_type size() const { return static_cast<size_type>(s_.size()); }
  size_type length() const { return size(); }
  bool isEmpty() const { return s_.empty(); }
  const char16_t* data() const { return s_.data(); }
  const char16_t* constData() const { return s_.data(); }
  char16_t at(size_type i) const { return s_[static_cast<size_t>(i)]; }
  char16_t operator[](size_type i) const { return s_[static_cast<size_t>(i)]; }
  char16_t& operator[](size_type i) { return s_[static_cast<size_t>(i)]; }
  char16_t front() const { return s_.front(); }
  char16_t back() const { return s_.back(); }
  auto begin() const { return s_.begin(); }
  auto end() const { return s_.end(); }
  void clear() { s_.clear(); }
  void reserve(size_type n) { s_.reserve(static_cast<size_t>(n)); }

  // Pieces. mid: from pos, n units or to the end (n < 0); a range partly outside is cut to the
  // string, one wholly outside gives an empty string. left / right: the whole string for n < 0
  // or n >= size.
  String mid(size_type pos, size_type n = -1) const;
  String left(size_type n) const;
  String right(size_type n) const;
  // Valid ranges only.
  String sliced(size_type pos) const { return String(view().substr(static_cast<size_t>(pos))); }
  String sliced(size_type pos, size_type n) const {
    return String(view().substr(static_cast<size_t>(pos), static_cast<size_t>(n)));
  }
  String first(size_type n) const { return sliced(0, n); }
  String last(size_type n) const { return sliced(size() - n); }
  String chopped(size_type n) const { return sliced(0, size() - n); }

  // Changes in place; each returns the string.
  String& chop(size_type n);  // n >= size empties it
  String& truncate(size_type n);
  String& remove(size_type pos, size_type n);  // a range partly outside is cut to the string
  String& insert(size_type pos, StringView text);
  String& append(StringView text) {
    s_.append(text);
    return *this;
  }
  String& append(char16_t c) {
    s_.push_back(c);
    return *this;
  }
  String& prepend(StringView text) {
    s_.insert(0, text);
    return *this;
  }
  String& operator+=(StringView text) { return append(text); }
  String& operator+=(char16_t c) { return append(c); }
  String& operator+=(const String& text) { return append(text.view()); }
  String& operator+=(const char16_t* text) { return append(StringView(text)); }

  // Searching; -1 when not found. A negative `from` counts from the end.
  size_type indexOf(char16_t c, size_type from = 0, Case cs = Case::Sensitive) const;
  size_type indexOf(StringView text, size_type from = 0, Case cs = Case::Sensitive) const;
  size_type lastIndexOf(char16_t c) const;
  bool contains(char16_t c, Case cs = Case::Sensitive) const { return indexOf(c, 0, cs) >= 0; }
  bool contains(StringView text, Case cs = Case::Sensitive) const { return indexOf(text, 0, cs) >= 0; }
  bool startsWith(StringView text, Case cs = Case::Sensitive) const;
  bool endsWith(StringView text, Case cs = Case::Sensitive) const;
  bool startsWith(char16_t c) const { return !s_.empty() && s_.front() == c; }
  bool endsWith(char16_t c) const { return !s_.empty() && s_.back() == c; }
  // < 0, 0 or > 0, by UTF-16 units (case-blind: of their simple foldings).
  int compare(StringView other, Case cs = Case::Sensitive) const;

  String trimmed() const;
  String toUpper() const;
  String toCaseFolded() const;
  // At every `sep`, empty parts kept: "a||b" gives three, "" gives one empty part.
  std::vector<String> split(char16_t sep) const;

  int toInt(bool* ok = nullptr, int base = 10) const;
  int64_t toLongLong(bool* ok = nullptr, int base = 10) const;

  friend bool operator==(const String& a, const String& b) { return a.s_ == b.s_; }
  friend bool operator==(const String& a, StringView b) { return StringView(a.s_) == b; }
  friend bool operator==(const String& a, const char16_t* b) { return StringView(a.s_) == StringView(b); }
  friend std::strong_ordering operator<=>(const String& a, const String& b) {
    return a.s_.compare(b.s_) <=> 0;  // by UTF-16 units, as the desktop toolkit orders
  }

 private:
  std::u16string s_;
};

inline String operator+(String a, StringView b) { return std::move(a.append(b)); }
inline String operator+(String a, const String& b) { return std::move(a.append(b.view())); }
inline String operator+(String a, const char16_t* b) { return std::move(a.append(StringView(b))); }
inline String operator+(String a, char16_t b) { return std::move(a.append(b)); }
inline String operator+(StringView a, const String& b) { return String(a) + b; }
inline String operator+(const char16_t* a, const String& b) { return String(a) + b; }
inline String operator+(char16_t a, const String& b) { return String(1, a) + b; }

// compare(b, Case::Insensitive) of two views.
int CompareCaseBlind(StringView a, StringView b);

// The same mappings for one code point (Unicode scalar value), and the desktop toolkit's
// white-space test.
char32_t SimpleFold(char32_t c);
bool IsSpace(char32_t c);
// Writes the full upper-case mapping of c into out (one to three code points); returns the count.
int FullUpper(char32_t c, char32_t out[3]);

}  // namespace core

template <>
struct std::hash<core::String> {
  size_t operator()(const core::String& s) const noexcept { return std::hash<std::u16string>()(s.str()); }
};
