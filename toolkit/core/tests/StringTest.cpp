// The UTF-16 string's operations, with expectations worked out by hand from the desktop toolkit's
// documented behaviour (the desktop test compares the two directly where exactness matters).
#include "toolkit/core/String.h"

#include <gtest/gtest.h>

#include "toolkit/core/tests/PrintString.h"

#include <string>
#include <vector>

using core::Case;
using core::String;
using core::StringView;

namespace {

// A negative length means everything to the end. In mid() a negative position is not counted from
// the end: it lies before the text and uses up part of the length.
TEST(String, PiecesClampAsTheToolkitDoes) {
  const String s = u"abcdef";
  struct Row {
    String::size_type pos, n;
    const char16_t* mid;
  };
  // For {-2, 4} the range runs from -2 up to 2, so two units fall before the text and "ab"
  // remains; {-2, 2} ends at 0 and leaves nothing.
  for (const Row& r : std::vector<Row>{{0, -1, u"abcdef"},
                                       {2, -1, u"cdef"},
                                       {2, 2, u"cd"},
                                       {4, 10, u"ef"},
                                       {6, 1, u""},
                                       {7, 1, u""},
                                       {-2, 4, u"ab"},
                                       {-2, 2, u""},
                                       {-2, -1, u"abcdef"},
                                       {-1, 100, u"abcdef"}}) {
    EXPECT_EQ(s.mid(r.pos, r.n), r.mid) << r.pos << "," << r.n;
  }
  EXPECT_EQ(s.left(2), u"ab");
  // A negative count gives the whole text, as a count that is too large does.
  EXPECT_EQ(s.left(-1), u"abcdef");
  EXPECT_EQ(s.left(99), u"abcdef");
  EXPECT_EQ(s.right(2), u"ef");
  EXPECT_EQ(s.right(-1), u"abcdef");
  EXPECT_EQ(s.chopped(2), u"abcd");
  String t = s;
  // Chopping more than there is empties the text and is no error.
  EXPECT_EQ(t.chop(10), u"");
  t = s;
  EXPECT_EQ(t.remove(1, 2), u"adef");
  t = s;
  // Unlike mid(), remove() counts a negative position from the end: 6 - 2 = 4, the place of "e".
  EXPECT_EQ(t.remove(-2, 1), u"abcdf");  // from the end
  t = s;
  EXPECT_EQ(t.remove(3, 99), u"abc");
  t = u"ab";
  // Position 4 lies two past the end of "ab", so two spaces fill the gap first.
  EXPECT_EQ(t.insert(4, u"x"), u"ab  x");  // padded with spaces
}

TEST(String, SearchingCountsUtf16Units) {
  // The units lie at a 0, emoji 1 and 2, b 3, the first bar 4, c 5 and the second bar 6.
  const String s = u"a\U0001F600b|c|";  // the emoji is two units
  EXPECT_EQ(s.size(), 7);
  EXPECT_EQ(s.indexOf(u'b'), 3);
  EXPECT_EQ(s.indexOf(u'|'), 4);
  EXPECT_EQ(s.indexOf(u'|', 5), 6);
  // A negative start counts from the end: 7 - 1 = 6, right on the last bar.
  EXPECT_EQ(s.indexOf(u'|', -1), 6);
  EXPECT_EQ(s.indexOf(u'|', 7), -1);
  // A start further back than the size finds nothing; it is not moved up to 0, where the search
  // would have found 4.
  EXPECT_EQ(s.indexOf(u'|', -8), -1);
  EXPECT_EQ(s.indexOf(StringView(u"c|")), 5);
  EXPECT_EQ(s.indexOf(StringView(u"")), 0);
  // An empty needle matches at every position up to and including the end, but not beyond it.
  EXPECT_EQ(s.indexOf(StringView(u""), 7), 7);
  EXPECT_EQ(s.indexOf(StringView(u""), 8), -1);
  EXPECT_EQ(s.lastIndexOf(u'|'), 6);
  EXPECT_EQ(String(u"Ｓｃｅｎｅ.SCN").indexOf(StringView(u"ｃｅ"), 0, Case::Insensitive), 1);
  // Folding reaches the full-width letters too, so a capital needle finds the small letters at the
  // same index.
  EXPECT_EQ(String(u"Ｓｃｅｎｅ.SCN").indexOf(StringView(u"ＣＥ"), 0, Case::Insensitive), 1);
  EXPECT_TRUE(String(u"open.scn").endsWith(u".SCN", Case::Insensitive));
  EXPECT_FALSE(String(u"open.scn").endsWith(u".SCN"));
  EXPECT_TRUE(String(u"Off").compare(u"OFF", Case::Insensitive) == 0);
  // A common beginning is not equality: the lengths must agree as well.
  EXPECT_FALSE(String(u"Of").compare(u"OFF", Case::Insensitive) == 0);
  EXPECT_LT(String(u"a").compare(u"b"), 0);
}

// The parts always number one more than the separators, so an empty text gives one empty part
// rather than none.
TEST(String, SplitKeepsEmptyParts) {
  using Parts = std::vector<String>;
  EXPECT_EQ(String(u"a||b").split(u'|'), (Parts{u"a", u"", u"b"}));
  EXPECT_EQ(String(u"").split(u'|'), (Parts{u""}));
  EXPECT_EQ(String(u"|").split(u'|'), (Parts{u"", u""}));
}

// Upper case may lengthen a text, as ß becomes SS, while folding maps one character to one. That
// is why "straße" and "STRASSE" do not fold to the same text.
TEST(String, CaseMappingOfTheCharactersScenariosHold) {
  struct Row {
    const char16_t *text, *upper, *folded;
  };
  for (const Row& r : std::vector<Row>{
           {u"select1", u"SELECT1", u"select1"},
           {u"ｓｅｌｅｃｔ", u"ＳＥＬＥＣＴ", u"ｓｅｌｅｃｔ"},  // full-width Latin
           {u"ＳＥＬ", u"ＳＥＬ", u"ｓｅｌ"},
           {u"ⅰⅱⅹ", u"ⅠⅡⅩ", u"ⅰⅱⅹ"},              // small Roman numerals of the IBM extensions
           {u"ΑΩαω", u"ΑΩΑΩ", u"αωαω"},           // Greek
           {u"ЁёЯя", u"ЁЁЯЯ", u"ёёяя"},           // Cyrillic
           {u"かナ漢ｶ", u"かナ漢ｶ", u"かナ漢ｶ"},  // no case
           {u"straße", u"STRASSE", u"straße"},    // full upper case, simple folding
           {u"ẞ", u"ẞ", u"ß"},
           {u"ﬀ", u"FF", u"ﬀ"},
           {u"ς", u"Σ", u"σ"},
           {u"\U00010428", u"\U00010400", u"\U00010428"},  // outside the BMP: Deseret
           {u"\U00010400", u"\U00010400", u"\U00010428"},
       }) {
    EXPECT_EQ(String(r.text).toUpper(), r.upper);
    EXPECT_EQ(String(r.text).toCaseFolded(), r.folded);
  }
  // A lone surrogate passes unchanged.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(String(lone).toUpper(), (String(u"A") + char16_t(0xD800) + u"B"));
}

TEST(String, TrimmedRemovesTheToolkitsWhiteSpace) {
  // The space between a and b stays, since only the ends are trimmed; the wide, no-break,
  // next-line and line-separator characters at the end count as white space.
  EXPECT_EQ(String(u" \t\r\n\v\fa b\u3000\u00A0\u0085\u2028").trimmed(), u"a b");
  EXPECT_EQ(String(u"\u200Ba").trimmed(), u"\u200Ba");  // zero width space is no space
  EXPECT_EQ(String(u"   ").trimmed(), u"");
}

// Each byte that belongs to no valid sequence becomes one U+FFFD, and decoding resumes at the next
// byte. In C2 C2 A9 the first C2 is replaced, and the second still forms U+00A9 with A9.
TEST(String, Utf8BothWays) {
  struct Row {
    std::string bytes;
    std::u16string text;
  };
  // The row with a zero byte gives its length explicitly, because construction from a plain
  // literal would stop at the zero.
  for (const Row& r : std::vector<Row>{
           {"abc", u"abc"},
           {"\xE6\x97\xA5\xE8\xA8\x98", u"日記"},
           {"\xF0\x9F\x98\x80", u"\U0001F600"},
           {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
           {"\xEF\xBB\xBF"
            "a",
            u"a"},                         // a leading byte-order mark goes
           {"a\xEF\xBB\xBF", u"a\uFEFF"},  // elsewhere it is a character
           {"a\x80z", u"a\uFFFDz"},
           {"\xE3\x81", u"\uFFFD\uFFFD"},  // cut short: one for each byte
           {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
           {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
           {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
           {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
           {"\xC2\xC2\xA9", u"\uFFFD\u00A9"},
       }) {
    EXPECT_EQ(String::fromUtf8(r.bytes).str(), r.text) << r.bytes;
  }
  EXPECT_EQ(String(u"日記\U0001F600").toUtf8(), "\xE6\x97\xA5\xE8\xA8\x98\xF0\x9F\x98\x80");
  const char16_t lone[] = {0xDC00, u'a', 0xD800, 0};
  // Encoding is not the mirror of decoding here: an unpaired surrogate becomes a question mark,
  // not U+FFFD.
  EXPECT_EQ(String(lone).toUtf8(), "?a?");
  // Each Latin-1 byte is its own code point, so E9 is U+00E9 and no UTF-8 decoding takes place.
  EXPECT_EQ(String::fromLatin1("\xE9z").str(), u"\u00E9z");
  EXPECT_EQ(String("\xE6\x97\xA5\xE8\xA8\x98"), u"日記");  // a plain literal is UTF-8, as for QString
  EXPECT_EQ(String::number(-2147483648LL), u"-2147483648");
}

// ASCII white space around the number is allowed, but not between sign and digits, and the whole
// text must be used up. On failure the value is 0 and ok is false, so 0 alone does not tell
// failure from a real zero.
TEST(String, ToIntAsTheToolkitParses) {
  struct Row {
    const char16_t* text;
    int base;
    bool ok;
    int value;
  };
  // The prefix depends on the base: "0b101" is 5 in base 0, but in base 16 the b is a digit and
  // gives 0xB101. "012" is 12 in base 10 and 8 + 2 = 10 in base 0. "0xFFFFFFFF" is out of range
  // and does not wrap to -1. The smallest int is written as -2147483647 - 1 because 2147483648
  // itself does not fit an int.
  for (const Row& r : std::vector<Row>{
           {u"12", 10, true, 12},
           {u" \t12\n", 10, true, 12},
           {u"\v12\f", 10, true, 12},
           {u"+12", 10, true, 12},
           {u"-12", 10, true, -12},
           {u"-0", 10, true, 0},
           {u"012", 10, true, 12},
           {u"00000000000000000000000000012", 10, true, 12},
           {u"2147483647", 10, true, 2147483647},
           {u"-2147483648", 10, true, -2147483647 - 1},
           {u"2147483648", 10, false, 0},
           {u"-2147483649", 10, false, 0},
           {u"9223372036854775808", 10, false, 0},
           {u"", 10, false, 0},
           {u" ", 10, false, 0},
           {u"+", 10, false, 0},
           {u"- 12", 10, false, 0},
           {u"1 2", 10, false, 0},
           {u"+-1", 10, false, 0},
           {u"1.0", 10, false, 0},
           {u"1e3", 10, false, 0},
           {u"1,000", 10, false, 0},
           {u"0x1F", 10, false, 0},
           {u"\u300012", 10, false, 0},  // only ASCII white space
           {u"\u00A012", 10, false, 0},
           {u"１２", 10, false, 0},  // only ASCII digits
           {u"0x1F", 16, true, 31},
           {u"-0x1F", 16, true, -31},
           {u"1e3", 16, true, 0x1E3},
           {u"0x", 16, false, 0},
           {u"0xFFFFFFFF", 16, false, 0},
           {u"0x1F", 0, true, 31},
           {u"0X1f", 0, true, 31},
           {u"012", 0, true, 10},
           {u"08", 0, false, 0},
           {u"0b101", 0, true, 5},
           {u"0b101", 16, true, 0xB101},
           {u"0x", 0, false, 0},
           {u"-0x80000000", 0, true, -2147483647 - 1},
       }) {
    // Starting from the opposite of the expected result makes the check fail if toInt() does not
    // write to ok.
    bool ok = !r.ok;
    EXPECT_EQ(String(r.text).toInt(&ok, r.base), r.value) << String(r.text).toUtf8() << " base " << r.base;
    EXPECT_EQ(ok, r.ok) << String(r.text).toUtf8() << " base " << r.base;
  }
}

}  // namespace
