/*
 * Turns the text after a command's colon into typed arguments, and finds a command word's row in
 * the table. Most readers cut the text with SplitField, convert the number fields with the script
 * converters and return either a value or a worded problem, so the caller must test the result
 * before using the value. The transition and scenario readers have no failing case and return
 * plain structs. Flag statements have their own result type, because a value out of range and a
 * malformed text are different outcomes there. Nothing is kept between calls.
 */
#include "engine/Commands.h"

#include <cmath>

#include "engine/ScriptText.h"

namespace engine {

using core::String;
using core::StringView;
using script::SplitField;

namespace {

String Quoted(StringView text) { return u'"' + String(text) + u'"'; }

// The number fields' problems, worded by range.
String NotA(StringView what, StringView text, const char* range) {
  return String(what) + u' ' + Quoted(text) + u" is not a number from " + String::fromLatin1(range);
}

// An upper-case ASCII word of the table against a text.
bool SameWord(StringView text, std::string_view word) {
  // Equal lengths are checked first, so the loop can index both texts with one counter.
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (text[i] != static_cast<unsigned char>(word[i])) return false;
  return true;
}

}  // namespace

// Scans the rows in order and compares exactly, so the caller upper-cases the word first: "goto"
// gives -1. An empty word matches the last row, the text line.
int CommandIndex(StringView upperWord) {
  for (size_t i = 0; i < kCommandTable.size(); ++i)
    if (SameWord(upperWord, kCommandTable[i].word)) return static_cast<int>(i);
  return -1;
}

// Coordinates left out stay 0: "a|10" gives x 10 and y 0. One that is present but not a number
// fails the whole read.
Read<PlacedPicture> ReadPlaced(StringView argument) {
  PlacedPicture p;
  StringView picture, rest;
  const bool hasX = SplitField(argument, picture, rest);
  p.picture = String(picture);
  if (hasX) {
    StringView xText, yText;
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

// The split's result is not needed: without a "|" the picture is empty and only the kind can fail.
Read<SlideArgs> ReadSlide(StringView argument) {
  StringView kind, picture;
  SplitField(argument, kind, picture);
  const auto k = script::ToInt16(kind);
  if (!k) return {std::nullopt, NotA(u"kind", kind, "-32768 to 32767")};
  return {SlideArgs{*k, String(picture)}, {}};
}

// hasPicture keeps "3" apart from "3|", which both leave the picture empty.
Read<ScrollArgs> ReadScroll(StringView argument) {
  StringView kind, picture;
  const bool hasPicture = SplitField(argument, kind, picture);
  const auto k = script::ToByte(kind);
  if (!k) return {std::nullopt, NotA(u"kind", kind, "0 to 255")};
  return {ScrollArgs{*k, String(picture), hasPicture}, {}};
}

TransitionArgs ReadTransition(StringView argument) {
  StringView mode, picture;
  SplitField(argument, mode, picture);
  return {String(mode), String(picture)};
}

// Compares the mode as text, not as a number, so "02" loads nothing.
bool TransitionLoadsPicture(StringView mode) {
  return mode == u"2" || mode == u"4" || mode == u"5" || mode == u"6";
}

Read<ChoiceArgs> ReadChoice(StringView argument) {
  StringView caption, label;
  if (!SplitField(argument, caption, label))
    return {std::nullopt, u"no \"|\" between the caption and the label"};
  return {ChoiceArgs{String(caption), String(label)}, {}};
}

ScenarioTarget ReadScenarioTarget(StringView argument) {
  StringView file, label;
  const bool hasLabel = SplitField(argument, file, label);
  return {String(file), String(label), hasLabel};
}

Read<std::vector<String>> ReadAlternatives(StringView argument) {
  std::vector<String> alternatives = String(argument).split(u'|');
  if (alternatives.size() < 2 || alternatives.size() > 10) {
    return {std::nullopt, u"takes 2 to 10 alternatives separated by \"|\", not " +
                              String::number(static_cast<int64_t>(alternatives.size()))};
  }
  return {alternatives, {}};
}

Read<uint8_t> ReadByte(StringView argument) {
  const auto v = script::ToByte(argument);
  if (!v) return {std::nullopt, NotA(u"the argument", argument, "0 to 255")};
  return {*v, {}};
}

Read<float> ReadFontSize(StringView argument) {
  // Must come before the conversion, so that an empty argument means the default size and not a
  // bad number.
  if (argument.empty()) return {18.0f, {}};
  const auto v = script::ToSingle(argument);
  if (!v) return {std::nullopt, Quoted(argument) + u" is not a number"};
  // The toolkit refuses a font size outside (0, 2160] points.
  if (!std::isfinite(*v) || *v <= 0.0f || *v > 2160.0f)
    return {std::nullopt, u"size " + Quoted(argument) + u" is not above 0 and up to 2160"};
  return {*v, {}};
}

bool IsOff(StringView argument) { return core::CompareCaseBlind(argument, u"OFF") == 0; }

FlagRead ReadFlagStatement(StringView argument) {
  using Op = FlagStatement::Op;
  FlagRead out;
  // Writes into out itself and also returns a copy, so it serves both as a direct return and,
  // inside the value lambda, for its effect alone.
  const auto scriptError = [&](String problem) {
    out.result = FlagRead::Result::ScriptError;
    out.problem = std::move(problem);
    return out;
  };
  StringView number, rest;
  if (!SplitField(argument, number, rest)) return scriptError(u"no \"|\" after the flag number");
  const auto flag = script::ToByte(number);
  if (!flag) return scriptError(NotA(u"flag number", number, "0 to 255"));
  FlagStatement& s = out.statement;
  s.flag = *flag;

  // A value: a 32-bit number (text that is not one is a script error) within 0-255 (outside it the
  // flag error, which skips the statement).
  const auto value = [&](StringView text, StringView what) {
    const auto v = script::ToInt32(text);
    if (!v) {
      scriptError(String(what) + u' ' + Quoted(text) + u" is not a number");
      return false;
    }
    if (*v < 0 || *v > 255) {
      out.result = FlagRead::Result::FlagError;
      out.problem = String(what) + u' ' + Quoted(text) + u" is outside 0-255";
      return false;
    }
    s.value = static_cast<uint8_t>(*v);
    return true;
  };

  StringView condition, label;
  // A second "|" makes the statement a condition: "5|ON" sets flag 5, while "5|ON|A" tests it and
  // carries label A.
  if (!SplitField(rest, condition, label)) {
    const StringView op = rest;
    if (IsOff(op)) {
      s.op = Op::Off;
    } else if (core::CompareCaseBlind(op, u"ON") == 0) {
      s.op = Op::On;
    } else if (op == u"+") {
      s.op = Op::Increment;
    } else if (op == u"-") {
      s.op = Op::Decrement;
    } else {
      s.op = Op::Set;
      // The returned bool is not used; a failure is already in out.result. The op is set even
      // then, so callers check the result before they use the statement.
      value(op, u"value");
    }
    return out;
  }
  s.label = String(label);
  size_t at = StringView::npos;
  if (core::CompareCaseBlind(condition, u"ON") == 0) {
    s.op = Op::IfOn;
  } else if (IsOff(condition)) {
    // The words are tested before the signs, and ">" before "<" and "=". Only the text after the
    // sign found is read: ">12" gives IfGreater with 12.
    s.op = Op::IfOff;
  } else if ((at = condition.find(u'>')) != StringView::npos) {
    s.op = Op::IfGreater;
    value(condition.substr(at + 1), u"value");
  } else if ((at = condition.find(u'<')) != StringView::npos) {
    s.op = Op::IfLess;
    value(condition.substr(at + 1), u"value");
  } else if ((at = condition.find(u'=')) != StringView::npos) {
    s.op = Op::IfEqual;
    value(condition.substr(at + 1), u"value");
  } else {
    // With no word or sign the condition is another flag's number: "3|7|A" pairs flag 3 with flag
    // 7. A misspelt word also lands here and is reported as a bad second flag number.
    s.op = Op::IfBoth;
    value(condition, u"second flag number");
  }
  return out;
}

}  // namespace engine
