// Trimming, splitting and the number conversion of the scenario language.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ScriptText.h"
#include "engine/TextLoad.h"
#include "toolkit/qt/CoreQt.h"

namespace {

using coreqt::View;

// SplitAt cuts at the first separator: it returns what stands before it and shortens the text,
// passed by reference, to what follows. Without a separator the head is empty and the text stays
// whole, so "abc" and ":abc" give the same pair.
TEST(SplitAt, ReturnsTheHeadAndKeepsTheRest) {
  struct Case {
    core::String text, head, rest;
  };
  for (const Case& c : {Case{"abc", "", "abc"}, Case{":", "", ""}, Case{":abc", "", "abc"},
                        Case{"a:b:c", "a", "b:c"}, Case{"ab:", "ab", ""}, Case{"", "", ""}}) {
    core::String text = c.text;
    EXPECT_EQ(SplitAt(text, u':'), c.head) << c.text.toUtf8();
    EXPECT_EQ(text, c.rest) << c.text.toUtf8();
  }
}

// Tabs and the full-width space must survive trimming; that is also why "\t1" is refused as a
// number further down.
TEST(TrimSpaces, RemovesOnlyU0020) {
  EXPECT_TRUE(script::TrimSpaces(u"  a b  ") == u"a b");
  EXPECT_TRUE(script::TrimSpaces(u"\ta\t") == u"\ta\t");
  EXPECT_TRUE(script::TrimSpaces(u"　a　") == u"　a　");
  EXPECT_TRUE(script::TrimSpaces(u"   ").empty());
}

// One text with the result expected for each of three target ranges; an empty optional means the
// text is refused for that range.
struct NumberCase {
  const char* text;
  std::optional<int64_t> byte, int16, int32;
};

TEST(Numbers, ConvertRoundAndCheckTheRange) {
  const std::optional<int64_t> no;
  // Rounding comes before the range check. "255.5" becomes 256 and no longer fits a byte, while
  // "-0.5" becomes 0 and does, and "-32768.5" becomes -32768, which still fits 16 bits.
  const NumberCase cases[] = {
      {"0", 0, 0, 0},
      {" 12 ", 12, 12, 12},
      {"+7", 7, 7, 7},
      {"007", 7, 7, 7},
      {"2.5", 2, 2, 2},  // a half to the even neighbour
      {"3.5", 4, 4, 4},
      {"2.51", 3, 3, 3},
      {"2.4999", 2, 2, 2},
      {".5", 0, 0, 0},
      {"7.", 7, 7, 7},
      {"-0.5", 0, 0, 0},
      {"-2.5", no, -2, -2},
      {"-1", no, -1, -1},
      {"255", 255, 255, 255},
      {"255.5", no, 256, 256},
      {"254.5", 254, 254, 254},
      {"256", no, 256, 256},
      {"32767", no, 32767, 32767},
      {"32768", no, no, 32768},
      {"-32768", no, -32768, -32768},
      {"-32768.5", no, -32768, -32768},
      {"-32769", no, no, -32769},
      {"2147483647", no, no, 2147483647},
      {"2147483647.5", no, no, no},
      {"-2147483648", no, no, INT32_MIN},
      {"2147483648", no, no, no},
      {"99999999999999999999999", no, no, no},
      {"", no, no, no},
      {"   ", no, no, no},
      {"abc", no, no, no},
      {"1 2", no, no, no},
      {"1e2", no, no, no},
      {"0x10", no, no, no},
      {"+", no, no, no},
      {".", no, no, no},
      {"- 1", no, no, no},
      {"１２", no, no, no},
      {"\t1", no, no, no},
  };
  for (const NumberCase& c : cases) {
    const QString t = QString::fromUtf8(c.text);
    EXPECT_EQ(script::ToInteger(View(t), 0, 255), c.byte) << c.text;
    EXPECT_EQ(script::ToInteger(View(t), INT16_MIN, INT16_MAX), c.int16) << c.text;
    EXPECT_EQ(script::ToInteger(View(t), INT32_MIN, INT32_MAX), c.int32) << c.text;
  }
}

TEST(Numbers, SinglePrecisionKeepsTheFraction) {
  EXPECT_EQ(script::ToSingle(u" 12.5 "), 12.5f);
  EXPECT_EQ(script::ToSingle(u"-3"), -3.0f);
  EXPECT_EQ(script::ToSingle(u".25"), 0.25f);
  EXPECT_EQ(script::ToSingle(u"0.1"), 0.1f);  // the nearest double, then the nearest float
  EXPECT_EQ(script::ToSingle(u""), std::nullopt);
  EXPECT_EQ(script::ToSingle(u"x"), std::nullopt);
  // This is 1e40: a double holds it, but the largest float is about 3.4e38, so the range must be
  // checked again when narrowing.
  EXPECT_EQ(script::ToSingle(View(QStringLiteral("1") + QString(40, u'0'))), std::nullopt);   // past a float
  EXPECT_EQ(script::ToSingle(View(QStringLiteral("1") + QString(400, u'0'))), std::nullopt);  // past a double
  // Too small for a double is out of range too, not zero; a tiny double is a float zero.
  EXPECT_EQ(script::ToSingle(View(QStringLiteral("0.") + QString(400, u'0') + u'1')), std::nullopt);
  // About 1e-301 is still an ordinary double but lies far below the smallest float, so narrowing
  // gives zero and is not an error.
  EXPECT_EQ(script::ToSingle(View(QStringLiteral("0.") + QString(300, u'0') + u'1')), 0.0f);
  EXPECT_EQ(script::ToSingle(u"0.000"), 0.0f);
}

// The index is r * k rounded, a half going to the even neighbour: 0.25 * 2 = 0.5 gives 0, 0.75 * 2
// = 1.5 gives 2. The result can equal k, so k is the highest index and not a count of entries.
TEST(RandomIndex, RoundsHalvesToEven) {
  struct Case {
    double r;
    int k, index;
  };
  for (const Case& c :
       {Case{0.0, 1, 0}, Case{0.5, 1, 0}, Case{0.5000001, 1, 1}, Case{0.25, 2, 0}, Case{0.75, 2, 2},
        Case{0.5, 3, 2}, Case{0.9999, 9, 9}, Case{0.05, 9, 0}, Case{0.0556, 9, 1}})
    EXPECT_EQ(script::RandomIndex(c.r, c.k), c.index) << c.r << " " << c.k;
}

}  // namespace
