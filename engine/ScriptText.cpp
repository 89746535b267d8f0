/*
 * Cuts scenario text into fields and turns fields into numbers, label keys and random choices.
 * ToInteger and ToSingle both go through Lex, so they accept the same syntax and differ only in
 * how they convert the digits. Bad numbers come back as nullopt, leaving the caller to decide what
 * that means.
 */
#include "engine/ScriptText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace script {

QStringView TrimSpaces(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.sliced(begin, end - begin);
}

// Only the first bar counts: "a|b|c" gives "a" and "b|c". "a|" returns true with an empty rest,
// which tells it from a plain "a". Neither part is trimmed, and as `text` is passed by value,
// `rest` may be the caller's own variable for it.
bool SplitField(QStringView text, QStringView& head, QStringView& rest) {
  const qsizetype bar = text.indexOf(u'|');
  if (bar < 0) {
    head = text;
    rest = QStringView();
    return false;
  }
  head = text.first(bar);
  rest = text.sliced(bar + 1);
  return true;
}

namespace {

// The parts of a number as written: sign, integer digits, fraction digits.
struct Lexed {
  bool negative = false;
  QStringView whole, fraction;
};

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

std::optional<Lexed> Lex(QStringView text) {
  const QStringView t = TrimSpaces(text);
  Lexed out;
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out.negative = t[i++] == u'-';
  const qsizetype wholeStart = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  out.whole = t.sliced(wholeStart, i - wholeStart);
  if (i < t.size() && t[i] == u'.') {
    const qsizetype fracStart = ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    out.fraction = t.sliced(fracStart, i - fracStart);
  }
  // Anything left over rejects the text, as the inner space of "1 2" does. One side of the point
  // may be empty, but not both, so "." and "+" are no numbers.
  if (i != t.size() || (out.whole.isEmpty() && out.fraction.isEmpty())) return std::nullopt;
  return out;
}

}  // namespace

std::optional<int64_t> ToInteger(QStringView text, int64_t min, int64_t max) {
  const auto lexed = Lex(text);
  if (!lexed) return std::nullopt;
  // Magnitude of the integer part; anything past 18 digits is out of every range we use.
  QStringView whole = lexed->whole;
  while (!whole.isEmpty() && whole.front() == u'0') whole = whole.sliced(1);
  // Eighteen nines rounded up make 10^18, which fits int64_t, so the sum, the increment and the
  // negation below cannot overflow.
  if (whole.size() > 18) return std::nullopt;
  int64_t magnitude = 0;
  for (const QChar c : whole) magnitude = magnitude * 10 + (c.unicode() - u'0');
  // Round the fraction exactly on its digits: above a half up, below down, a half to even.
  const QStringView f = lexed->fraction;
  if (!f.isEmpty()) {
    const int lead = f[0].unicode() - u'0';
    bool tail = false;
    for (const QChar c : f.sliced(1)) tail = tail || c != u'0';
    // "2.5" stays 2 and "3.5" becomes 4, while "2.501" has a tail and becomes 3.
    if (lead > 5 || (lead == 5 && (tail || magnitude % 2 == 1))) ++magnitude;
  }
  // The sign is applied after rounding, so "-2.5" gives -2, mirroring "2.5".
  const int64_t value = lexed->negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<float> ToSingle(QStringView text) {
  const auto lexed = Lex(text);
  if (!lexed) return std::nullopt;
  // from_chars takes no leading "+", so the text is rebuilt from its parts: "+.5" becomes "0.5"
  // and "7." becomes "7.0".
  const std::string ascii =
      std::string(lexed->negative ? "-" : "") +
      (lexed->whole.isEmpty() ? std::string("0") : lexed->whole.toString().toStdString()) + "." +
      (lexed->fraction.isEmpty() ? std::string("0") : lexed->fraction.toString().toStdString());
  // from_chars: the same result whatever the C locale's decimal point.
  double v = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  // The range is checked as a double, because converting a value beyond the float range is
  // undefined.
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v) ||
      std::fabs(v) > FLT_MAX)
    return std::nullopt;
  return static_cast<float>(v);
}

void LabelKeyFolded(QStringView name, std::string& key) {
  key.clear();
  const QByteArray utf8 = name.toString().toCaseFolded().toUtf8();
  bool asciiFold = true;
  for (const char c : utf8) asciiFold = asciiFold && static_cast<unsigned char>(c) < 0x80;
  // A name can fold to pure ASCII, as the Kelvin sign does to "k"; it then gets no mark and
  // matches the key LabelKey makes for "K". The byte 0xFF never occurs in UTF-8.
  if (!asciiFold) key.push_back('\xFF');
  key.append(utf8.constData(), static_cast<size_t>(utf8.size()));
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
