#include "engine/ScriptText.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace script {

QString TrimSpaces(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  if (begin == 0 && end == text.size()) return text;
  return text.mid(begin, end - begin);
}

bool SplitField(const QString& text, QString& head, QString& rest) {
  const qsizetype bar = text.indexOf(u'|');
  if (bar < 0) {
    head = text;
    rest.clear();
    return false;
  }
  head = text.left(bar);
  rest = text.mid(bar + 1);
  return true;
}

namespace {

// The parts of a number as written: sign, integer digits, fraction digits.
struct Lexed {
  bool negative = false;
  QString whole, fraction;
};

std::optional<Lexed> Lex(const QString& text) {
  const QString t = TrimSpaces(text);
  Lexed out;
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out.negative = t[i++] == u'-';
  const qsizetype wholeStart = i;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
  out.whole = t.mid(wholeStart, i - wholeStart);
  if (i < t.size() && t[i] == u'.') {
    const qsizetype fracStart = ++i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    out.fraction = t.mid(fracStart, i - fracStart);
  }
  if (i != t.size() || (out.whole.isEmpty() && out.fraction.isEmpty())) return std::nullopt;
  return out;
}

}  // namespace

std::optional<int64_t> ToInteger(const QString& text, int64_t min, int64_t max) {
  const auto lexed = Lex(text);
  if (!lexed) return std::nullopt;
  // Magnitude of the integer part; anything past 18 digits is out of every range we use.
  qsizetype first = 0;
  while (first < lexed->whole.size() && lexed->whole[first] == u'0') ++first;
  if (lexed->whole.size() - first > 18) return std::nullopt;
  int64_t magnitude = 0;
  for (qsizetype i = first; i < lexed->whole.size(); ++i)
    magnitude = magnitude * 10 + (lexed->whole[i].unicode() - u'0');
  // Round the fraction exactly on its digits: above a half up, below down, a half to even.
  const QString& f = lexed->fraction;
  if (!f.isEmpty()) {
    const int lead = f[0].unicode() - u'0';
    bool tail = false;
    for (qsizetype i = 1; i < f.size(); ++i) tail = tail || f[i] != u'0';
    if (lead > 5 || (lead == 5 && (tail || magnitude % 2 == 1))) ++magnitude;
  }
  const int64_t value = lexed->negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<float> ToSingle(const QString& text) {
  const auto lexed = Lex(text);
  if (!lexed) return std::nullopt;
  const std::string ascii = std::string(lexed->negative ? "-" : "") +
                            (lexed->whole.isEmpty() ? "0" : lexed->whole.toStdString()) + "." +
                            (lexed->fraction.isEmpty() ? "0" : lexed->fraction.toStdString());
  const double v = std::strtod(ascii.c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return std::nullopt;
  return static_cast<float>(v);
}

int RandomIndex(double r, int k) {
  const double x = r * k;
  const double below = std::floor(x);
  const double frac = x - below;
  int i = static_cast<int>(below);
  if (frac > 0.5 || (frac == 0.5 && i % 2 == 1)) ++i;
  return i;
}

}  // namespace script
