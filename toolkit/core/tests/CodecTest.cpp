// Code page 932 and SHA-1 against values known from outside this code: the code page's published
// layout and the desktop converter's readings (Cp932QtTest compares every code), and the SHA-1
// vectors of FIPS 180 / RFC 3174.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "toolkit/core/Cp932.h"
#include "toolkit/core/Sha1.h"

namespace {

using core::DecodeCp932;
using core::EncodeCp932;

// Gives upper-case hex pairs with a space between bytes, so "\x82\xA0" becomes "82 A0". The cast
// to unsigned char matters where char is signed: a byte above 0x7F would otherwise be negative and
// index before the start of kDigits.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// One row: the input bytes, the text expected and the expected count of invalid sequences. A
// literal turned into a view stops at its first NUL, so a row that holds a NUL has to give its
// length.
struct DecodeCase {
  const char* what;
  std::string_view bytes;
  std::u16string_view text;
  std::size_t invalid;
};

// The count and the text are checked apart because neither follows from the other. U+001A stands
// for a bad byte but is also what 0x7F reads as, so "\x81\x7F" gives two of them and counts one. A
// lead with a bad second byte uses up only itself, while the well-formed pair 85 40 is taken whole
// and gives one U+FFFD. A lead at the end adds to the count but not to the text.
TEST(Cp932Test, DecodesCharactersAndBadBytesAsTheDesktopDid) {
  const DecodeCase cases[] = {
      {"ASCII, backslash and tilde stay themselves", "a\\~", u"a\\~", 0},
      {"kana and kanji", "\x82\xA0\x83\x41\x8A\xBF\x8E\x9A", u"あア漢字", 0},
      {"half-width katakana", "\xB1\xDF", u"ｱﾟ", 0},
      {"NEC row 13", "\x87\x40\x87\x90", u"①≒", 0},
      {"NEC-selected and IBM extensions read alike", "\xEE\xEF\xFA\x40\xED\x40", u"ⅰⅰ纊", 0},
      {"user-defined area", "\xF0\x40\xF9\xFC", u"\uE000\uE757", 0},
      {"IBM PC control layout", "\x1A\x1C\x7F", u"\u001C\u007F\u001A", 0},
      {"a well-formed pair that is no character",
       "\x85\x40"
       "a",
       u"\uFFFD"
       "a",
       1},
      {"bytes that are no character", "\x80\xA0\xFD\xFE\xFF", u"\x1A\x1A\x1A\x1A\x1A", 5},
      {"a lead before a space: the space is read afresh", "\x81 a", u"\x1A a", 1},
      {"a lead before 0x7F", "\x81\x7F", u"\x1A\x1A", 1},
      {"a lead before a lead", "\x81\xFD\x82\xA0", u"\x1A\x1Aあ", 2},
      {"a lead at the end reads as nothing", "a\x82", u"a", 1},
      {"NUL is a character", std::string_view("\0a", 2), std::u16string_view(u"\0a", 2), 0},
      {"nothing", "", u"", 0},
  };
  for (const DecodeCase& c : cases) {
    std::size_t invalid = 0;
    EXPECT_EQ(DecodeCp932(c.bytes, &invalid), c.text) << c.what;
    EXPECT_EQ(invalid, c.invalid) << c.what;
    // The yes-or-no check has to agree with the decoder: it accepts just those rows whose count is
    // zero.
    EXPECT_EQ(core::IsCp932Text(c.bytes), c.invalid == 0) << c.what;
  }
}

// The count is of characters, neither units nor bytes: three unmappable characters give 3 here and
// six bytes of output.
struct EncodeCase {
  const char* what;
  std::u16string_view text;
  std::string_view bytes;
  std::size_t unmappable;
};

// A character that can't be written still counts when it leaves no bytes: the four
// default-ignorables vanish and count 4, although U+E0001 takes two units. A high surrogate is
// replaced by FC FC before other text but leaves nothing at the end. Some literals are split
// because a hex escape would otherwise swallow a following "a" or "b" as another digit.
TEST(Cp932Test, EncodesAsTheDesktopDid) {
  const EncodeCase cases[] = {
      {"ASCII and kana", u"a\\~あｱ", "a\\~\x82\xA0\xB1", 0},
      {"IBM PC control layout", u"\u001A\u001C\u007F", "\x7F\x1A\x1C", 0},
      {"the IBM extension, not the NEC-selected one", u"ⅰ髙", "\xFA\x40\xFB\xFC", 0},
      {"JIS X 0208 before NEC row 13", u"∵≒", "\x81\xE6\x81\xE0", 0},
      {"NEC row 13 before the IBM extension", u"№", "\x87\x82", 0},
      {"full-width tilde, horizontal bar", u"～―", "\x81\x60\x81\x5C", 0},
      {"wave dash, yen sign, em dash: not in the code page", u"〜¥—", "\xFC\xFC\xFC\xFC\xFC\xFC", 3},
      {"private use: the user-defined area and one more", u"\uE000\uF86F\uE758", "\xF0\x40\x87\x82\xFC\xFC",
       1},
      {"outside the BMP: one substitute per character", u"a\U0001F600b",
       "a\xFC\xFC"
       "b",
       1},
      {"default-ignorables are left out", u"a\u00AD\u200B\uFEFF\U000E0001b", "ab", 4},
      {"surrogates without their partner",
       u"\xDC00"
       "a\xD800"
       "b",
       "\xFC\xFC"
       "a\xFC\xFC"
       "b",
       2},
      {"a high surrogate at the end", u"a\xD800", "a", 1},
      {"NUL is a character", std::u16string_view(u"\0a", 2), std::string_view("\0a", 2), 0},
  };
  for (const EncodeCase& c : cases) {
    std::size_t unmappable = 0;
    // Both sides are compared as hex so that a failure prints readable bytes rather than raw code
    // page 932 text.
    EXPECT_EQ(Hex(EncodeCp932(c.text, &unmappable)), Hex(c.bytes)) << c.what;
    EXPECT_EQ(unmappable, c.unmappable) << c.what;
  }
}

TEST(Cp932Test, DecodesIntoACallersBuffer) {
  // One unit per byte at most, so a buffer of the input's size is always enough.
  const std::string_view bytes = "\x80\x81";
  // Filled with a value the decoder would not give for these bytes, so the check of out[0] can't
  // pass on what was there before.
  char16_t out[2] = {u'x', u'x'};
  std::size_t invalid = 0;
  // 0x80 writes one U+001A; 0x81 is a lead with nothing after it and writes nothing. Hence one
  // unit returned but two invalid.
  EXPECT_EQ(DecodeCp932(bytes, out, &invalid), 1u);
  EXPECT_EQ(out[0], u'\x1A');
  EXPECT_EQ(invalid, 2u);
}

// The message is an owning string, not a view: the row of a million letters is built from a
// temporary that is gone once the table is initialised.
struct Sha1Case {
  const char* what;
  std::string message;
  const char* digest;
};

// The 448-bit message is 56 bytes long; with the padding byte and the 8-byte length it needs 65,
// so the padding spills into a second block.
TEST(Sha1Test, KnownVectors) {
  const Sha1Case cases[] = {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmn"
       "opqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Sha1Case& c : cases) EXPECT_EQ(core::Sha1::Hex(core::Sha1::Of(c.message)), c.digest) << c.what;
}

TEST(Sha1Test, PiecesOfAnyLengthGiveTheDigestOfTheWhole) {
  // Pieces that straddle the 64-byte blocks and the 56-byte mark where the length goes.
  const std::string message(1000, 'a');
  const std::string whole = core::Sha1::Hex(core::Sha1::Of(message));
  for (const std::size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 999u}) {
    // A new object for each piece size, so that no state is left from the digest finished before.
    core::Sha1 sha;
    // The last piece may be short, since substr cuts it at the end: pieces of 999 are followed by
    // one of 1, and 64 leaves 40 after fifteen full blocks.
    for (std::size_t at = 0; at < message.size(); at += piece)
      sha.Update(std::string_view(message).substr(at, piece));
    EXPECT_EQ(core::Sha1::Hex(sha.Finish()), whole) << piece;
  }
  // Checked against a fixed value too, as the comparisons above would also hold if whole and
  // pieces were wrong in the same way.
  EXPECT_EQ(whole, "291e9a6c66994949b57ba5e650361e98fc36b1ba");
}

}  // namespace
