/*
 * Turns the argument text of script commands into typed values, with one reader per argument
 * shape. The readers cut the text at "|" with SplitField and pass number fields to the script
 * converters. Those that can fail return either a value with an empty problem text or no value and
 * a sentence for the script's author. Flag statements have their own result type, because it tells
 * a script error from a flag error. No state is kept between calls.
 */
#include "engine/Commands.h"

#include <cmath>

#include "engine/ScriptText.h"

namespace engine {

using script::SplitField;

namespace {

QString Quoted(QStringView text) { return u'"' + text.toString() + u'"'; }

// The number fields' problems, worded by range.
QString NotA(QStringView what, QStringView text, const char* range) {
  return what.toString() + u' ' + Quoted(text) + QStringLiteral(" is not a number from ") +
         QLatin1StringView(range);
}

}  // namespace

// The comparison is exact, so the caller must upper-case the word first. The result is a position
// in kCommandTable, or -1 for an unknown word.
int CommandIndex(QStringView upperWord) {
  for (size_t i = 0; i < kCommandTable.size(); ++i) {
    const std::string_view w = kCommandTable[i].word;
    if (upperWord == QLatin1StringView(w.data(), static_cast<qsizetype>(w.size())))
      return static_cast<int>(i);
  }
  return -1;
}

// Accepts a picture, a picture and x, or a picture, x and y. "a|5" sets x to 5 and leaves y at its
// PlacedPicture default, while a coordinate that is present but does not convert fails the whole
// read.
Read<PlacedPicture> ReadPlaced(QStringView argument) {
  PlacedPicture p;
  QStringView picture, rest;
  const bool hasX = SplitField(argument, picture, rest);
  p.picture = picture.toString();
  if (hasX) {
    QStringView xText, yText;
    const bool hasY = SplitField(rest, xText, yText);
    const auto x = script::ToInt32(xText);
    if (!x) return {std::nullopt, NotA(u"x", xText, "-2147483648 to 2147483647")};
    p.x = *x;
    if (hasY) {
      const auto y = script::ToInt32(yText);
      if (!y) return {std::nullopt, NotA(u"y", yText, "-2147483648 to 2147483647")};
      p.y = *y;
    }
  }
  return {p, {}};
}

Read<SlideArgs> ReadSlide(QStringView argument) {
  QStringView kind, picture;
  // The return value is ignored because the picture is optional here: without a "|" the kind is
  // still read from the first field.
  SplitField(argument, kind, picture);
  const auto k = script::ToInt16(kind);
  if (!k) return {std::nullopt, NotA(u"kind", kind, "-32768 to 32767")};
  return {SlideArgs{*k, picture.toString()}, {}};
}

Read<ScrollArgs> ReadScroll(QStringView argument) {
  QStringView kind, picture;
  const bool hasPicture = SplitField(argument, kind, picture);
  const auto k = script::ToByte(kind);
  if (!k) return {std::nullopt, NotA(u"kind", kind, "0 to 255")};
  // hasPicture lets the caller tell an argument without a "|" from one whose picture field is
  // empty.
  return {ScrollArgs{*k, picture.toString(), hasPicture}, {}};
}

TransitionArgs ReadTransition(QStringView argument) {
  QStringView mode, picture;
  SplitField(argument, mode, picture);
  return {mode.toString(), picture.toString()};
}

// Modes are compared as text, so "02" does not count as "2".
bool TransitionLoadsPicture(QStringView mode) {
  return mode == u"2" || mode == u"4" || mode == u"5" || mode == u"6";
}

Read<ChoiceArgs> ReadChoice(QStringView argument) {
  QStringView caption, label;
  if (!SplitField(argument, caption, label))
    return {std::nullopt, QStringLiteral("no \"|\" between the caption and the label")};
  return {ChoiceArgs{caption.toString(), label.toString()}, {}};
}

ScenarioTarget ReadScenarioTarget(QStringView argument) {
  QStringView file, label;
  const bool hasLabel = SplitField(argument, file, label);
  return {file.toString(), label.toString(), hasLabel};
}

Read<QStringList> ReadAlternatives(QStringView argument) {
  QStringList alternatives;
  // Empty parts are kept and counted: "a||b" gives three alternatives, and text without a "|"
  // gives one, which is refused below.
  for (const QStringView a : argument.split(u'|')) alternatives << a.toString();
  if (alternatives.size() < 2 || alternatives.size() > 10) {
    return {std::nullopt,
            QStringLiteral("takes 2 to 10 alternatives separated by \"|\", not %1").arg(alternatives.size())};
  }
  return {alternatives, {}};
}

Read<uint8_t> ReadByte(QStringView argument) {
  const auto v = script::ToByte(argument);
  if (!v) return {std::nullopt, NotA(u"the argument", argument, "0 to 255")};
  return {*v, {}};
}

// An empty argument means the default of 18. Finiteness needs its own test because NaN compares
// false against both bounds; 2160 itself is accepted.
Read<float> ReadFontSize(QStringView argument) {
  if (argument.isEmpty()) return {18.0f, {}};
  const auto v = script::ToSingle(argument);
  if (!v) return {std::nullopt, Quoted(argument) + QStringLiteral(" is not a number")};
  // The toolkit refuses a font size outside (0, 2160] points.
  if (!std::isfinite(*v) || *v <= 0.0f || *v > 2160.0f)
    return {std::nullopt,
            QStringLiteral("size ") + Quoted(argument) + QStringLiteral(" is not above 0 and up to 2160")};
  return {*v, {}};
}

bool IsOff(QStringView argument) {
  return argument.compare(QLatin1StringView("OFF"), Qt::CaseInsensitive) == 0;
}

// Reads two forms. "7|ON" or "7|200" acts on flag 7, while a second "|", as in "7|>5|label", makes
// the middle field a condition and the rest its label.
FlagRead ReadFlagStatement(QStringView argument) {
  using Op = FlagStatement::Op;
  FlagRead out;
  // Changes out in place as well as returning it, so the value lambda below can call it just for
  // the effect.
  const auto scriptError = [&](QString problem) {
    out.result = FlagRead::Result::ScriptError;
    out.problem = std::move(problem);
    return out;
  };
  QStringView number, rest;
  if (!SplitField(argument, number, rest))
    return scriptError(QStringLiteral("no \"|\" after the flag number"));
  const auto flag = script::ToByte(number);
  if (!flag) return scriptError(NotA(u"flag number", number, "0 to 255"));
  FlagStatement& s = out.statement;
  s.flag = *flag;

  // A value: a 32-bit number (text that is not one is a script error) within 0-255 (outside it the
  // flag error, which skips the statement).
  const auto value = [&](QStringView text, QStringView what) {
    const auto v = script::ToInt32(text);
    if (!v) {
      scriptError(what.toString() + u' ' + Quoted(text) + QStringLiteral(" is not a number"));
      return false;
    }
    // "abc" has already failed as a script error; "300" converts and fails here as a flag error.
    // s.value is written only after both checks, so the narrowing cast cannot lose bits.
    if (*v < 0 || *v > 255) {
      out.result = FlagRead::Result::FlagError;
      out.problem = what.toString() + u' ' + Quoted(text) + QStringLiteral(" is outside 0-255");
      return false;
    }
    s.value = static_cast<uint8_t>(*v);
    return true;
  };

  QStringView condition, label;
  if (!SplitField(rest, condition, label)) {
    const QStringView op = rest;
    if (IsOff(op)) {
      s.op = Op::Off;
    } else if (op.compare(QLatin1StringView("ON"), Qt::CaseInsensitive) == 0) {
      s.op = Op::On;
    } else if (op == u"+") {
      s.op = Op::Increment;
    } else if (op == u"-") {
      s.op = Op::Decrement;
    } else {
      // Whatever is not a known word or sign must be a number to store. The operation is set
      // before the number is checked, so callers must look at out.result before using the
      // statement.
      s.op = Op::Set;
      value(op, u"value");
    }
    return out;
  }
  s.label = label.toString();
  // The signs are tried in the order >, <, =, and the first one found anywhere in the condition
  // decides the operation. Only the text after that sign is read as the number; what stands before
  // it is ignored.
  qsizetype at = -1;
  if (condition.compare(QLatin1StringView("ON"), Qt::CaseInsensitive) == 0) {
    s.op = Op::IfOn;
  } else if (IsOff(condition)) {
    s.op = Op::IfOff;
  } else if ((at = condition.indexOf(u'>')) >= 0) {
    s.op = Op::IfGreater;
    value(condition.sliced(at + 1), u"value");
  } else if ((at = condition.indexOf(u'<')) >= 0) {
    s.op = Op::IfLess;
    value(condition.sliced(at + 1), u"value");
  } else if ((at = condition.indexOf(u'=')) >= 0) {
    s.op = Op::IfEqual;
    value(condition.sliced(at + 1), u"value");
  } else {
    // With no word or sign, the condition is a second flag's number, kept in s.value: "3|4|label"
    // gives flag 3 and value 4. The 0-255 check serves flag numbers just as well.
    s.op = Op::IfBoth;
    value(condition, u"second flag number");
  }
  return out;
}

}  // namespace engine
