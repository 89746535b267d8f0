#include "engine/ScriptText.h"

#include <cfloat>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace script {

core::StringView TrimSpaces(core::StringView text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.substr(begin, end - begin);
}

bool SplitField(core::StringView text, core::StringView& head, core::StringView& rest) {
  const size_t bar = text.find(u'|');
  if (bar == core::StringView::npos) {
    head = text;
    rest = core::StringView();
    return false;
  }
  head = text.substr(0, bar);
  rest = text.substr(bar + 1);
  return true;
}

namespace {

// The parts of a number as written: sign, integer digits, fraction digits.
struct Lexed {
  bool negative = false;
  core::StringView whole, fraction;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<Lexed> Lex(core::StringView text) {
  const core::StringView t = TrimSpaces(text);
  Lexed out;
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out.negative = t[i++] == u'-';
  const size_t wholeStart = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  out.whole = t.substr(wholeStart, i - wholeStart);
  if (i < t.size() && t[i] == u'.') {
    const size_t fracStart = ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    out.fraction = t.substr(fracStart, i - fracStart);
  }
  if (i != t.size() || (out.whole.empty() && out.fraction.empty())) return std::nullopt;
  return out;
}

// The digits as ASCII (they are ASCII digits already).
std::string Ascii(core::StringView digits) { return std::string(digits.begin(), digits.end()); }

}  // namespace

std::optional<int64_t> ToInteger(core::StringView text, int64_t min, int64_t max) {
  const auto lexed = Lex(text);
  if (!lexed) return std::nullopt;
  // Magnitude of the integer part; anything past 18 digits is out of every range we use.
  core::StringView whole = lexed->whole;
  while (!whole.empty() && whole.front() == u'0') whole.remove_prefix(1);
  if (whole.size() > 18) return std::nullopt;
  int64_t magnitude = 0;
  for (const char16_t c : whole) magnitude = magnitude * 10 + (c - u'0');
  // Round the fraction exactly on its digits: above a half up, below down, a half to even.
  const core::StringView f = lexed->fraction;
  if (!f.empty()) {
    const int lead = f[0] - u'0';
    bool tail = false;
    for (const char16_t c : f.substr(1)) tail = tail || c != u'0';
    if (lead > 5 || (lead == 5 && (tail || magnitude % 2 == 1))) ++magnitude;
  }
  const int64_t value = lexed->negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<float> ToSingle(core::StringView text) {
  const auto lexed = Lex(text);
  if (!lexed) return std::nullopt;
  const std::string ascii = std::string(lexed->negative ? "-" : "") +
                            (lexed->whole.empty() ? std::string("0") : Ascii(lexed->whole)) + "." +
                            (lexed->fraction.empty() ? std::string("0") : Ascii(lexed->fraction));
  // The classic locale: the same result whatever the C locale's decimal point. (Correctly
  // rounded; a value past the double range fails the read.)
  std::istringstream in(ascii);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  if (in.fail() || in.peek() != std::char_traits<char>::eof() || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
    return std::nullopt;
  // A number too small for a double is out of range too, not zero.
  if (v == 0 && ascii.find_first_of("123456789") != std::string::npos) return std::nullopt;
  return static_cast<float>(v);
}

void LabelKeyFolded(core::StringView name, std::string& key) {
  key.clear();
  const std::string utf8 = core::String(name).toCaseFolded().toUtf8();
  bool asciiFold = true;
  for (const char c : utf8) asciiFold = asciiFold && static_cast<unsigned char>(c) < 0x80;
  if (!asciiFold) key.push_back('\xFF');
  key.append(utf8);
}

int RandomIndex(double r, int k) {
  const double x = r * k;
  const double below = std::floor(x);
  const double frac = x - below;
  int i = static_cast<int>(below);
  // With k = 2, r up to 0.25 gives 0, r from 0.75 gives 2, and 1 takes the half between. The
  // result never exceeds k, so it can index k + 1 items directly.
  if (frac > 0.5 || (frac == 0.5 && i % 2 == 1)) ++i;
  return i;
}

}  // namespace script
