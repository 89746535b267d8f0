// Blits through the raster-operation engine: truth tables, format conversions, pattern tiling,
// clipping and scaling.
#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "surface.h"

namespace {

using platform::SelectGuard;
using platform::UniqueGdiObject;
using testing_platform::CoordColour;
using testing_platform::kBlack;
using testing_platform::Kind;
using testing_platform::kWhite;
using testing_platform::PlatformTest;
using testing_platform::Surface;

// ---- truth tables --------------------------------------------------------------------------------

// The named codes as the desktop documents them, written as bitwise formulas over words.
struct RopCase {
  // Appears in failure messages and in the generated test name, so it must be unique and hold
  // nothing but letters, digits and underscores.
  const char* name;
  DWORD rop;
  // A plain function pointer, so the table's lambdas must not capture anything. It works on all 32
  // bits, and formulas with a NOT also set the top byte, so callers mask the result before
  // comparing.
  uint32_t (*f)(uint32_t p, uint32_t s, uint32_t d);
};

// The count is written out by hand. If it is raised without adding an entry, the last element has
// a null name and a null formula, and the suite still walks over it, because its range comes from
// size().
const std::array<RopCase, 15> kRops = {{
    {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
    {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
    {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~s & ~d; }},
    {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
    {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
    {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
    {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
}};

using RopParam = std::tuple<int, Kind, bool>;

// PlatformTest is a plain fixture, and the parameter interface is mixed in so that TEST_P can use
// GetParam() on top of it.
class RopTruthTable : public PlatformTest, public ::testing::WithParamInterface<RopParam> {};

// Eight pixels in a row; on a one-bit surface pixel i holds the combination P = bit 2 of i,
// S = bit 1, D = bit 0, so every row of the truth table is checked. On colour surfaces every
// pixel carries unrelated words, so all bits see all combinations.
TEST_P(RopTruthTable, EveryNamedCodeFollowsItsFormula) {
  const auto& [index, kind, fast] = GetParam();
  const RopCase& rc = kRops[static_cast<size_t>(index)];
  // Set before the blit, so that each code, on each kind of surface, is held to the same formula
  // with the fast paths switched on and switched off.
  PlatformUseRopFastPaths(fast ? TRUE : FALSE);

  const bool mono = kind == Kind::Mono;
  // Source and destination are of the same kind. The brush is one-bit only for a one-bit
  // destination, so the 24-bit cases run with an ordinary colour brush.
  Surface dst(kind, 8, 1), src(kind, 8, 1), brushBits(mono ? Kind::Mono : Kind::Colour, 8, 8);
  std::array<uint32_t, 8> p{}, s{}, d{};
  // A fixed seed gives the same words on every run, so a failure can be repeated. The unsigned
  // multiplication wraps by definition. The shift drops the lowest bits, the least random ones of
  // such a generator: bit 0 merely alternates.
  uint32_t seed = 0x12345u;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 4) & 0x00FFFFFFu;
  };
  for (int i = 0; i < 8; ++i) {
    if (mono) {
      // Pixel 6, for example, is 110 in binary and gets P = 1, S = 1, D = 0.
      p[i] = (i >> 2) & 1;
      s[i] = (i >> 1) & 1;
      d[i] = i & 1;
    } else {
      p[i] = next();
      s[i] = next();
      d[i] = next();
    }
  }
  // Words are 0x00RRGGBB here; COLORREF swaps red and blue.
  auto colour = [&](uint32_t v) {
    // On one bit any non-zero word means white. Otherwise 0x00123456 becomes RGB(0x12, 0x34,
    // 0x56); v must have an empty top byte, which is why both the generator and the expected value
    // are masked to 24 bits.
    return mono ? (v ? kWhite : kBlack) : RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
  };
  for (int i = 0; i < 8; ++i) {
    dst.set(i, 0, colour(d[i]));
    src.set(i, 0, colour(s[i]));
    // All eight rows of the brush are alike, so the result depends on the column alone and not on
    // the pattern's vertical alignment.
    for (int y = 0; y < 8; ++y) brushBits.set(i, y, colour(p[i]));
  }
  UniqueGdiObject brush(CreatePatternBrush(PlatformGetSelectedBitmap(brushBits.dc())));
  ASSERT_TRUE(brush);
  // Declared after the brush, so it is destroyed first, and the brush is not deleted until the
  // guard has gone.
  SelectGuard sel(dst.dc(), brush.get());

  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 8, 1, src.dc(), 0, 0, rc.rop));
  for (int i = 0; i < 8; ++i) {
    // One-bit operands are widened to all ones or all zeros, so the word formulas serve both
    // cases. SRCERASE at pixel 2 has S = 1 and D = 0: s & ~d is all ones, bit 0 is 1, and white is
    // expected. For colour the mask removes what NOT puts in the top byte: ~0x00FFFFFF is
    // 0xFF000000 and counts as black.
    const uint32_t want = mono ? rc.f(p[i] ? ~0u : 0u, s[i] ? ~0u : 0u, d[i] ? ~0u : 0u) & 1u
                               : rc.f(p[i], s[i], d[i]) & 0x00FFFFFFu;
    EXPECT_EQ(dst.at(i, 0), colour(want)) << rc.name << " pixel " << i << " fast=" << fast;
  }
}

// Fifteen codes, three surface kinds and two path settings make 90 tests.
INSTANTIATE_TEST_SUITE_P(NamedCodes, RopTruthTable,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(kRops.size())),
                                            ::testing::Values(Kind::Colour, Kind::Mono, Kind::Dib24),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<RopParam>& info) {
                           // The tuple is read with std::get because commas in the square brackets
                           // of a structured binding would be taken as separators of the macro's
                           // arguments.
                           return std::string(kRops[static_cast<size_t>(std::get<0>(info.param))].name) +
                                  "_" + testing_platform::KindName(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) ? "_fast" : "_generic");
                         });

// Codes without a name go through the truth table alone: check a few against formulas.
TEST_F(PlatformTest, UnnamedCodesReadTheirTruthTable) {
  struct Case {
    // Bit 4P + 2S + D of this byte is the result for that combination. 0xE2 is 11100010, so bits
    // 1, 5, 6 and 7 are set: D where S is clear, P where S is set.
    uint8_t table;
    uint32_t (*f)(uint32_t, uint32_t, uint32_t);
  };
  const std::array<Case, 3> cases = {{
      {0xE2,
       [](uint32_t p, uint32_t s, uint32_t d) { return (p & s) | (d & ~s); }},  // P where S is set, else D
      {0x96, [](uint32_t p, uint32_t s, uint32_t d) { return p ^ s ^ d; }},
      {0x0A, [](uint32_t p, uint32_t, uint32_t d) { return ~p & d; }},
  }};
  for (const Case& c : cases) {
    Surface dst(Kind::Colour, 1, 1), src(Kind::Colour, 1, 1);
    // Bit n of these three bytes spells out combination n: 0xF0 has P set in bits 4 to 7, 0xCC has
    // S in bits 2, 3, 6 and 7, and 0xAA has D in the odd bits. One pixel therefore covers all
    // eight combinations, and the result byte equals the table itself, 0xE2 for the first case.
    const uint32_t p = 0x00F0F0F0u, s = 0x00CCCCCCu, d = 0x00AAAAAAu;
    dst.set(0, 0, RGB(0xAA, 0xAA, 0xAA));
    src.set(0, 0, RGB(0xCC, 0xCC, 0xCC));
    UniqueGdiObject brush(CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0)));
    SelectGuard sel(dst.dc(), brush.get());
    // The table goes into bits 16 to 23 and the low word stays zero, so the engine has to work
    // from the table byte alone.
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, DWORD{c.table} << 16));
    const uint32_t want = c.f(p, s, d) & 0xFFu;
    EXPECT_EQ(dst.at(0, 0), RGB(want, want, want)) << std::hex << int{c.table};
  }
}

TEST_F(PlatformTest, CodesThatReadASourceNeedOne) {
  Surface dst(Kind::Colour, 2, 2);
  // PatBlt has no source to offer, so a code that reads S is refused. A null source DC is refused
  // for SRCAND in the same way but accepted for WHITENESS, whose result does not depend on S.
  EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCAND));
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, nullptr, 0, 0, WHITENESS));
  EXPECT_EQ(dst.at(1, 1), kWhite);
}

// ---- conversions ---------------------------------------------------------------------------------

TEST_F(PlatformTest, ColourToOneBitMarksTheSourceBackgroundColour) {
  const COLORREF key = RGB(10, 200, 30);
  Surface src(Kind::Colour, 4, 1), mask(Kind::Mono, 4, 1);
  src.set(0, 0, key);
  src.set(1, 0, RGB(11, 200, 30));  // one step off the key
  // White is not the key, so it turns black on the mask: the conversion compares with the
  // background colour and does not go by brightness.
  src.set(2, 0, kWhite);
  src.set(3, 0, key);
  // Text drawn through a QImage leaves 0xFF in the unused top byte; it must still match.
  auto* px = static_cast<uint32_t*>(src.info().bits);
  // The pixel already holds the key from set(), and the OR touches the top byte alone, so a
  // comparison of whole 32-bit words would miss the match.
  px[3] |= 0xFF000000u;
  // The key is taken from the source DC at the time of the blit, so it has to be set first.
  SetBkColor(src.dc(), key);
  ASSERT_TRUE(BitBlt(mask.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
  const std::array<COLORREF, 4> want = {kWhite, kBlack, kBlack, kWhite};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(mask.at(x, 0), want[x]) << x;
  // The one-bit bitmap stores one byte per pixel.
  const auto* bits = static_cast<const uint8_t*>(mask.info().bits);
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[1], 0);
}

TEST_F(PlatformTest, OneBitToColourUsesTheDestinationColours) {
  Surface mask(Kind::Mono, 2, 1), fresh(Kind::Colour, 2, 1), tinted(Kind::Colour, 2, 1);
  // Pixel 1 is left as created, which on a one-bit surface is 0, black.
  mask.set(0, 0, kWhite);
  // A fresh memory DC: 1 is white, 0 black.
  ASSERT_TRUE(BitBlt(fresh.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(fresh.at(0, 0), kWhite);
  EXPECT_EQ(fresh.at(1, 0), kBlack);
  // The source DC's colours play no part.
  SetBkColor(mask.dc(), RGB(1, 1, 1));
  // Neither of these two colours is an expected result, so any use of them would show up below.
  SetTextColor(mask.dc(), RGB(2, 2, 2));
  SetBkColor(tinted.dc(), RGB(10, 20, 30));
  SetTextColor(tinted.dc(), RGB(200, 100, 50));
  ASSERT_TRUE(BitBlt(tinted.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, SRCCOPY));
  // A 1 takes the destination's background colour and a 0 its text colour.
  EXPECT_EQ(tinted.at(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(tinted.at(1, 0), RGB(200, 100, 50));
}

// Rows of 3 pixels (9 bytes) end in 3 fill bytes, rows of 6 (18 bytes) in 2, rows of 27 (81
// bytes) in 3; 27 pixels also take every path of the wide row conversions.
TEST_F(PlatformTest, DibSectionKeepsItsMemoryLayout) {
  for (const auto& [w, stride] : std::array<std::pair<int, int>, 3>{{{3, 12}, {6, 20}, {27, 84}}}) {
    for (const bool bottomUp : {true, false}) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = w;
      // A positive height stores the bottom row first, a negative one the top row first.
      info.bmiHeader.biHeight = bottomUp ? 2 : -2;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      void* raw = nullptr;
      platform::MemorySurface dib;
      ASSERT_TRUE(dib.Attach(CreateCompatibleDC(nullptr),
                             CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0)));
      ASSERT_NE(raw, nullptr);
      auto* bytes = static_cast<uint8_t*>(raw);
      // A marker over the whole block, fill bytes included. The blit must replace 3 * w bytes in
      // each row and leave the rest at 0xAB, so a copy of full strides would be caught.
      for (int i = 0; i < 2 * stride; ++i) bytes[i] = 0xAB;

      Surface src(Kind::Colour, w, 2), back(Kind::Colour, w, 2);
      src.fill(CoordColour);
      ASSERT_TRUE(BitBlt(dib.hdc(), 0, 0, w, 2, src.dc(), 0, 0, SRCCOPY));
      for (int y = 0; y < 2; ++y) {
        // With two rows stored bottom-up, image row 0 lies one stride into the block: at byte 12
        // for a width of 3.
        const uint8_t* row = bytes + stride * (bottomUp ? 1 - y : y);
        for (int x = 0; x < w; ++x) {
          const COLORREF c = CoordColour(x, y);
          // Bytes lie in memory as blue, green, red, the reverse of the RGB() arguments.
          EXPECT_EQ(row[3 * x], GetBValue(c)) << x << "," << y;
          EXPECT_EQ(row[3 * x + 1], GetGValue(c));
          EXPECT_EQ(row[3 * x + 2], GetRValue(c));
        }
        for (int i = 3 * w; i < stride; ++i)
          EXPECT_EQ(row[i], 0xAB) << "fill byte " << i << " width " << w << " bottomUp=" << bottomUp;
      }
      // Writing through the pointer is what the blit back sees.
      bytes[bottomUp ? stride : 0] = 0x42;  // blue of pixel (0, 0)
      ASSERT_TRUE(BitBlt(back.dc(), 0, 0, w, 2, dib.hdc(), 0, 0, SRCCOPY));
      const COLORREF c00 = CoordColour(0, 0);
      EXPECT_EQ(back.at(0, 0), RGB(GetRValue(c00), GetGValue(c00), 0x42));
      // Row 0 starts at x = 1 because pixel (0, 0) was changed through the pointer and is checked
      // above.
      for (int y = 0; y < 2; ++y)
        for (int x = y == 0 ? 1 : 0; x < w; ++x) EXPECT_EQ(back.at(x, y), CoordColour(x, y)) << x << "," << y;
    }
  }
}

// ---- brushes -------------------------------------------------------------------------------------

// The pattern pixel of destination (x, y) is brush[y mod 8][x mod 8], whatever the rectangle.
TEST_F(PlatformTest, PatternTilesFromTheSurfaceCorner) {
  // For x and y from 0 to 7 the values stay at or below 217, so they fit a byte. All 64 colours
  // differ, and none is black or white, so any shift of the pattern shows.
  auto brushColour = [](int x, int y) { return RGB(x * 30 + 5, y * 30 + 7, 99); };
  Surface pattern(Kind::Colour, 8, 8), dst(Kind::Colour, 21, 14), mono(Kind::Mono, 21, 14);
  pattern.fill(brushColour);
  pattern.set(5, 6, kWhite);  // one white pixel shows how a colour brush lands on one bit
  UniqueGdiObject brush(CreatePatternBrush(PlatformGetSelectedBitmap(pattern.dc())));
  ASSERT_TRUE(brush);
  {
    SelectGuard sel(dst.dc(), brush.get());
    // The corner (3, 5) is deliberately off the 8-pixel grid: it must show brush pixel (3, 5),
    // where a pattern anchored to the rectangle would show (0, 0).
    ASSERT_TRUE(PatBlt(dst.dc(), 3, 5, 13, 7, PATCOPY));
  }
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 21; ++x) {
      // The limits are 3 + 13 = 16 and 5 + 7 = 12, both exclusive. The white brush pixel falls
      // inside at (5, 6) and (13, 6).
      const bool inside = x >= 3 && x < 16 && y >= 5 && y < 12;
      const COLORREF want = !inside                      ? kBlack
                            : (x % 8 == 5 && y % 8 == 6) ? kWhite
                                                         : brushColour(x % 8, y % 8);
      ASSERT_EQ(dst.at(x, y), want) << x << "," << y;
    }
  }
  {
    SelectGuard sel(mono.dc(), brush.get());
    // On one bit the white brush pixel alone gives white; every other brush colour turns black.
    ASSERT_TRUE(PatBlt(mono.dc(), 0, 0, 21, 14, PATCOPY));
  }
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 21; ++x)
      ASSERT_EQ(mono.at(x, y), (x % 8 == 5 && y % 8 == 6) ? kWhite : kBlack) << x << "," << y;
}

TEST_F(PlatformTest, OneBitBrushOnColourUsesTheDestinationColours) {
  Surface pattern(Kind::Mono, 8, 8), dst(Kind::Colour, 8, 8);
  pattern.fill([](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; });
  UniqueGdiObject brush(CreatePatternBrush(PlatformGetSelectedBitmap(pattern.dc())));
  SetBkColor(dst.dc(), RGB(10, 20, 30));
  SetTextColor(dst.dc(), RGB(200, 0, 0));
  SelectGuard sel(dst.dc(), brush.get());
  ASSERT_TRUE(PatBlt(dst.dc(), 0, 0, 8, 8, PATCOPY));
  // Pixel (1, 0) has an odd sum and is a 1 in the pattern, so it takes the background colour; (0,
  // 0) is a 0 and takes the text colour.
  EXPECT_EQ(dst.at(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(dst.at(0, 0), RGB(200, 0, 0));
}

TEST_F(PlatformTest, SolidAndDefaultBrushes) {
  Surface colour(Kind::Colour, 2, 2), mono(Kind::Mono, 2, 2);
  // A fresh DC paints with white.
  ASSERT_TRUE(PatBlt(colour.dc(), 0, 0, 2, 2, PATCOPY));
  EXPECT_EQ(colour.at(1, 1), kWhite);
  UniqueGdiObject red(CreateSolidBrush(RGB(255, 0, 0))), white(CreateSolidBrush(kWhite));
  {
    SelectGuard sel(colour.dc(), red.get());
    // Only the top row is painted, so the bottom one must keep the white of the default brush.
    ASSERT_TRUE(PatBlt(colour.dc(), 0, 0, 2, 1, PATCOPY));
  }
  EXPECT_EQ(colour.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(colour.at(0, 1), kWhite);
  {
    SelectGuard sel(mono.dc(), white.get());
    // The surface is made white first; otherwise the black that red turns into below could not be
    // told from an untouched pixel.
    ASSERT_TRUE(PatBlt(mono.dc(), 0, 0, 2, 2, PATCOPY));
  }
  EXPECT_EQ(mono.at(0, 0), kWhite);
  {
    SelectGuard sel(mono.dc(), red.get());
    ASSERT_TRUE(PatBlt(mono.dc(), 0, 0, 1, 2, PATCOPY));
  }
  EXPECT_EQ(mono.at(0, 0), kBlack);
  EXPECT_EQ(mono.at(1, 0), kWhite);
}

// ---- clipping ------------------------------------------------------------------------------------

TEST_F(PlatformTest, BlitsClipAtBothBitmaps) {
  struct Case {
    const char* what;
    int x, y, w, h, sx, sy;
    int x0, y0, x1, y1;  // destination pixels written, [x0, x1) x [y0, y1); read from (x + ox, y + oy)
    // The offset is sx - x and sy - y and survives clipping. In "both negative" it is (-1, 1):
    // source column 0 lands on x = 1, and the rectangle ends at -1 + 4 = 3, so columns 1 and 2 are
    // written.
    int ox, oy;
  };
  // Source and destination are 10x8.
  const std::array<Case, 7> cases = {{
      {"past the right and bottom", 6, 5, 10, 10, 0, 0, 6, 5, 10, 8, -6, -5},
      {"negative destination", -3, -2, 6, 5, 0, 0, 0, 0, 3, 3, 3, 2},
      {"negative source", 2, 1, 5, 4, -2, -1, 4, 2, 7, 5, -4, -2},
      {"source past its right and bottom", 0, 0, 10, 8, 7, 6, 0, 0, 3, 2, 7, 6},
      {"both negative", -1, -1, 4, 4, -2, 0, 1, 0, 3, 3, -1, 1},
      {"entirely right of the destination", 12, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0},
      {"entirely above and left", -20, -20, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
  }};
  for (const Kind kind : {Kind::Colour, Kind::Dib24}) {
    for (const Case& c : cases) {
      Surface src(Kind::Colour, 10, 8), dst(kind, 10, 8);
      src.fill(CoordColour);
      // A blit that lies wholly outside still reports success; it just writes nothing, which its
      // empty range 0 to 0 expresses.
      ASSERT_TRUE(BitBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, SRCCOPY)) << c.what;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
          const bool written = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
          ASSERT_EQ(dst.at(x, y), written ? CoordColour(x + c.ox, y + c.oy) : kBlack)
              << c.what << " at " << x << "," << y << " " << testing_platform::KindName(kind);
        }
      }
    }
  }
}

TEST_F(PlatformTest, BlitWithinOneBitmapReadsTheOldPixels) {
  for (const int shift : {1, -1}) {
    Surface s(Kind::Colour, 10, 3);
    s.fill(CoordColour);
    // Rows 0 and 1 go to rows 1 and 2, so row 1 is both read and written. Copying from the top
    // down in place would spread row 0 into row 2. The two shifts ask the same of the horizontal
    // direction.
    ASSERT_TRUE(BitBlt(s.dc(), shift, 1, 10, 2, s.dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool written = y >= 1 && x - shift >= 0 && x - shift < 10;
        ASSERT_EQ(s.at(x, y), written ? CoordColour(x - shift, y - 1) : CoordColour(x, y))
            << shift << " " << x << "," << y;
      }
    }
  }
}

// ---- scaling -------------------------------------------------------------------------------------

TEST_F(PlatformTest, StretchBltSamplesTheNearestPixel) {
  struct Case {
    const char* what;
    int sw, sh;  // source size; the destination is as large unless dw/dh say otherwise
    int x, y, w, h;
    // A std::function and not a plain pointer, because the "halved" case captures the helper
    // below. No value means the pixel must still be black.
    std::function<std::optional<std::pair<int, int>>(int, int)> from;  // source pixel, or untouched
  };
  auto inside = [](int x, int y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; };
  const std::array<Case, 5> cases = {{
      {"twice about the centre", 6, 4, -3, -2, 12, 8,
       [](int x, int y) { return std::optional(std::pair((x + 3) / 2, (y + 2) / 2)); }},
      {"three times to the bottom-right corner", 6, 4, -12, -8, 18, 12,
       [](int x, int y) { return std::optional(std::pair((x + 12) / 3, (y + 8) / 3)); }},
      {"three times about the centre of a larger screen", 64, 48, -64, -48, 192, 144,
       [](int x, int y) { return std::optional(std::pair((x + 64) / 3, (y + 48) / 3)); }},
      {"twice from the top-left", 6, 4, 0, 0, 12, 8,
       [](int x, int y) { return std::optional(std::pair(x / 2, y / 2)); }},
      {"halved", 6, 4, 0, 0, 3, 2,
       [&](int x, int y) {
         // The sample is taken at the centre of the destination pixel: (x + 0.5) * 2 = 2x + 1, so
         // pixel 0 reads source column 1, not 0. The same rule gives x / 2 and x / 3 when
         // enlarging.
         return inside(x, y, 3, 2) ? std::optional(std::pair(2 * x + 1, 2 * y + 1)) : std::nullopt;
       }},
  }};
  for (const Case& c : cases) {
    Surface src(Kind::Colour, c.sw, c.sh), dst(Kind::Colour, c.sw, c.sh);
    src.fill(CoordColour);
    // The destination is only as large as the source, so most of the enlarged rectangles run over
    // its edges. Clipping must not shift the sampling: in the first case x = 0 reads column (0 +
    // 3) / 2 = 1.
    ASSERT_TRUE(StretchBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), 0, 0, c.sw, c.sh, SRCCOPY)) << c.what;
    for (int y = 0; y < c.sh; ++y) {
      for (int x = 0; x < c.sw; ++x) {
        const auto from = c.from(x, y);
        ASSERT_EQ(dst.at(x, y), from ? CoordColour(from->first, from->second) : kBlack)
            << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PlatformTest, StretchBltRejectsMirroring) {
  Surface src(Kind::Colour, 4, 4), dst(Kind::Colour, 4, 4);
  // Desktop GDI mirrors the image when the signs of the extents differ; here a negative
  // destination width or source height fails the call.
  EXPECT_FALSE(StretchBlt(dst.dc(), 4, 0, -4, 4, src.dc(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 4, 4, -4, SRCCOPY));
}

// The mask sequence the compositing code uses: keep the background where the mask is 1, put the
// figure where it is 0 (SRCAND with the mask, then SRCINVERT with the figure blacked out).
TEST_F(PlatformTest, ColourKeyedSequenceThroughAOneBitMask) {
  const COLORREF key = RGB(0, 255, 0);
  Surface figure(Kind::Colour, 3, 1), mask(Kind::Mono, 3, 1), inverse(Kind::Mono, 3, 1),
      cut(Kind::Colour, 3, 1), screen(Kind::Colour, 3, 1);
  figure.set(0, 0, key);
  figure.set(1, 0, RGB(200, 10, 10));
  figure.set(2, 0, key);
  screen.fill([](int x, int) { return RGB(50, 60, 70 + x); });
  // Must come before the mask blit, which turns the pixels of this colour into 1: the mask becomes
  // 1, 0, 1 and its inverse 0, 1, 0.
  SetBkColor(figure.dc(), key);
  BitBlt(mask.dc(), 0, 0, 3, 1, figure.dc(), 0, 0, SRCCOPY);
  BitBlt(inverse.dc(), 0, 0, 3, 1, mask.dc(), 0, 0, NOTSRCCOPY);
  BitBlt(cut.dc(), 0, 0, 3, 1, figure.dc(), 0, 0, SRCCOPY);
  // The inverse widens to white and black through the default colours of cut's DC, so the key
  // pixels become 0 and the figure's pixel stays as it is.
  BitBlt(cut.dc(), 0, 0, 3, 1, inverse.dc(), 0, 0, SRCAND);
  // Has to precede the SRCINVERT: it clears the place of the figure to 0, and 0 ^ figure is the
  // figure. Where the mask is 1, cut is 0 and the background passes unchanged. In the other order
  // this step would erase the figure.
  BitBlt(screen.dc(), 0, 0, 3, 1, mask.dc(), 0, 0, SRCAND);
  BitBlt(screen.dc(), 0, 0, 3, 1, cut.dc(), 0, 0, SRCINVERT);
  EXPECT_EQ(screen.at(0, 0), RGB(50, 60, 70));
  EXPECT_EQ(screen.at(1, 0), RGB(200, 10, 10));
  EXPECT_EQ(screen.at(2, 0), RGB(50, 60, 72));
}

// ---- the one-pass keyed lay-over -----------------------------------------------------------------

// Random bits in every byte a surface stores: colour words with their top byte set or not, 0/1
// for one-bit surfaces, the fill bytes of 24-bit rows too.
void Scramble(const Surface& s, std::mt19937& rng) {
  const PlatformBitmapInfo i = s.info();
  auto* bytes = static_cast<uint8_t*>(i.bits);
  const size_t n = static_cast<size_t>(i.stride) * static_cast<size_t>(i.height);
  for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(i.bitsPerPixel == 1 ? rng() & 1 : rng());
}

std::vector<uint8_t> Bytes(const Surface& s) {
  const PlatformBitmapInfo i = s.info();
  const auto* b = static_cast<const uint8_t*>(i.bits);
  return {b, b + static_cast<size_t>(i.stride) * static_cast<size_t>(i.height)};
}

struct KeyedLayOver {
  Kind mask = Kind::Mono, src = Kind::Colour;
  DWORD rop = SRCINVERT;
  int dw = 0, dh = 0, mw = 0, mh = 0, sw = 0, sh = 0;  // destination, mask and source sizes
  int x = 0, y = 0, w = 0, h = 0, mx = 0, my = 0, sx = 0, sy = 0;
  enum class Alias { None, SourceIsDestination, MaskIsDestination, MaskIsSource, NoMask } alias = Alias::None;
};

std::string Describe(const KeyedLayOver& c) {
  return std::string(KindName(c.mask)) + " mask " + std::to_string(c.mw) + "x" + std::to_string(c.mh) +
         " at " + std::to_string(c.mx) + "," + std::to_string(c.my) + ", " + KindName(c.src) + " source " +
         std::to_string(c.sw) + "x" + std::to_string(c.sh) + " at " + std::to_string(c.sx) + "," +
         std::to_string(c.sy) + ", destination " + std::to_string(c.dw) + "x" + std::to_string(c.dh) +
         " rect " + std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
         std::to_string(c.h) + " rop " + std::to_string(c.rop >> 16) + " alias " +
         std::to_string(static_cast<int>(c.alias));
}

// The call against the pair it stands for, from the same random pictures and colours: every byte
// of the destination and the result must agree.
void ExpectKeyedLikeThePair(const KeyedLayOver& c, std::mt19937& rng) {
  using Alias = KeyedLayOver::Alias;
  Surface dst1(Kind::Colour, c.dw, c.dh), dst2(Kind::Colour, c.dw, c.dh);
  Surface mask(c.mask, c.mw, c.mh), src(c.src, c.sw, c.sh);
  Scramble(dst1, rng);
  Scramble(mask, rng);
  Scramble(src, rng);
  ASSERT_TRUE(BitBlt(dst2.dc(), 0, 0, c.dw, c.dh, dst1.dc(), 0, 0, SRCCOPY));
  ASSERT_EQ(Bytes(dst1), Bytes(dst2));  // the top bytes too: a plain copy keeps them
  // A one-bit mask takes these two colours; random ones, so that neither is white or black.
  const COLORREF bk = rng() & 0xFFFFFF, text = rng() & 0xFFFFFF;
  for (const Surface* d : {&dst1, &dst2}) {
    SetBkColor(d->dc(), bk);
    SetTextColor(d->dc(), text);
  }
  const auto maskOf = [&](const Surface& d) -> HDC {
    switch (c.alias) {
      case Alias::MaskIsDestination:
        return d.dc();
      case Alias::MaskIsSource:
        return src.dc();
      case Alias::NoMask:
        return nullptr;
      default:
        return mask.dc();
    }
  };
  const auto srcOf = [&](const Surface& d) {
    return c.alias == Alias::SourceIsDestination ? d.dc() : src.dc();
  };

  const BOOL fused = PlatformKeyedBlt(dst1.dc(), c.x, c.y, c.w, c.h, maskOf(dst1), c.mx, c.my, srcOf(dst1),
                                      c.sx, c.sy, c.rop);
  const BOOL first = BitBlt(dst2.dc(), c.x, c.y, c.w, c.h, maskOf(dst2), c.mx, c.my, SRCAND);
  const BOOL second = BitBlt(dst2.dc(), c.x, c.y, c.w, c.h, srcOf(dst2), c.sx, c.sy, c.rop);
  EXPECT_EQ(fused, first && second) << Describe(c);
  EXPECT_EQ(Bytes(dst1), Bytes(dst2)) << Describe(c);
}

TEST_F(PlatformTest, KeyedLayOverGivesThePairsPixels) {
  using Alias = KeyedLayOver::Alias;
  const auto same = [](int dw, int dh, int w, int h, int x, int y, int ox, int oy) {
    KeyedLayOver c;
    c.dw = dw, c.dh = dh, c.mw = c.sw = w, c.mh = c.sh = h, c.w = w, c.h = h, c.x = x, c.y = y;
    c.mx = c.sx = ox, c.my = c.sy = oy;
    return c;
  };
  const auto with = [](KeyedLayOver c, auto change) {
    change(c);
    return c;
  };
  const std::vector<KeyedLayOver> cases = {
      same(64, 48, 64, 48, 0, 0, 0, 0),  // whole frames
      same(37, 5, 19, 3, 5, 1, 0, 0),    // odd widths, inside
      same(37, 5, 33, 4, 9, 2, 0, 0),    // past the right and bottom
      same(37, 5, 33, 4, -7, -2, 0, 0),  // past the left and top
      same(37, 5, 33, 4, 2, 1, 3, 1),    // offsets into the mask and the source
      same(37, 5, 33, 4, 2, 1, -3, -1),  // negative offsets into them
      same(16, 4, 1, 1, 15, 3, 0, 0),    // one pixel in the corner
      same(16, 4, 17, 5, 40, 0, 0, 0),   // entirely outside
      with(same(16, 4, 8, 2, 0, 0, 0, 0), [](auto& c) { c.w = 0; }),
      with(same(16, 4, 8, 2, 0, 0, 0, 0), [](auto& c) { c.h = 0; }),
      with(same(16, 4, 8, 2, 0, 0, 0, 0), [](auto& c) { c.w = -1; }),  // both blits fail
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.rop = SRCPAINT; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.mask = Kind::Colour; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.mask = Kind::Colour, c.rop = SRCPAINT; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.mask = Kind::Dib24; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.src = Kind::Dib24; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.src = Kind::Mono; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.rop = SRCCOPY; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.rop = MERGEPAINT; }),
      // Mask and source clip differently: the pair leaves their own parts to one blit each.
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.mw = 20, c.mh = 3; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.sw = 12; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.mx = 4; }),
      with(same(40, 6, 31, 5, 3, 0, 0, 0), [](auto& c) { c.sy = -2; }),
      // Sources that are the destination, or each other, and a mask that is missing.
      with(same(40, 6, 40, 6, 3, 1, 0, 0), [](auto& c) { c.alias = Alias::SourceIsDestination; }),
      with(same(40, 6, 40, 6, 3, 1, 0, 0),
           [](auto& c) { c.mask = Kind::Colour, c.alias = Alias::MaskIsDestination; }),
      with(same(40, 6, 31, 5, 3, 1, 0, 0),
           [](auto& c) { c.mask = Kind::Colour, c.alias = Alias::MaskIsSource; }),
      with(same(40, 6, 31, 5, 3, 1, 0, 0), [](auto& c) { c.alias = Alias::NoMask; }),
  };
  std::mt19937 rng(26);
  for (const KeyedLayOver& c : cases) ExpectKeyedLikeThePair(c, rng);
  // And at random: sizes, places and offsets over every format and both codes.
  std::uniform_int_distribution<int> size(1, 70), place(-20, 70), offset(-6, 6), coin(0, 1);
  for (int round = 0; round < 300; ++round) {
    KeyedLayOver c;
    c.mask = coin(rng) ? Kind::Mono : Kind::Colour;
    c.rop = coin(rng) ? SRCINVERT : SRCPAINT;
    c.dw = size(rng), c.dh = size(rng) / 4 + 1;
    c.mw = c.sw = size(rng), c.mh = c.sh = size(rng) / 4 + 1;
    c.x = place(rng), c.y = place(rng) / 8, c.w = size(rng), c.h = size(rng) / 4 + 1;
    if (coin(rng)) c.mx = c.sx = offset(rng), c.my = c.sy = offset(rng);
    if (round % 5 == 0) c.sw = size(rng);  // now and then a source that clips apart from the mask
    ExpectKeyedLikeThePair(c, rng);
  }
}

// Worked by hand: a one-bit mask ANDs in the destination's background colour where it is 1 and
// its text colour where it is 0; then the figure is XORed (or ORed) over the result.
TEST_F(PlatformTest, KeyedLayOverExpandsAOneBitMaskToTheDestinationColours) {
  // Three columns that repeat, eleven wide: whole vectors and the rest one by one.
  constexpr int kW = 11;
  for (const DWORD rop : {SRCINVERT, SRCPAINT}) {
    Surface screen(Kind::Colour, kW, 1), mask(Kind::Mono, kW, 1), figure(Kind::Colour, kW, 1);
    screen.fill([](int, int) { return RGB(0xF0, 0x0F, 0x99); });
    mask.fill([](int x, int) { return x % 3 == 1 ? kBlack : kWhite; });  // 1 0 1 1 0 1 ...
    figure.fill([](int x, int) { return RGB(0x01, 0x10 * (x % 3), 0x81); });
    SetBkColor(screen.dc(), RGB(0x3C, 0xFF, 0x0F));
    SetTextColor(screen.dc(), RGB(0xC3, 0x00, 0xF0));
    ASSERT_TRUE(PlatformKeyedBlt(screen.dc(), 0, 0, kW, 1, mask.dc(), 0, 0, figure.dc(), 0, 0, rop));
    // Under 1: F0 0F 99 AND 3C FF 0F = 30 0F 09; under 0: AND C3 00 F0 = C0 00 90.
    const bool orOp = rop == SRCPAINT;
    const std::array<COLORREF, 3> expected = {
        orOp ? RGB(0x31, 0x0F, 0x89) : RGB(0x31, 0x0F, 0x88),
        orOp ? RGB(0xC1, 0x10, 0x91) : RGB(0xC1, 0x10, 0x11),
        orOp ? RGB(0x31, 0x2F, 0x89) : RGB(0x31, 0x2F, 0x88),
    };
    for (int x = 0; x < kW; ++x)
      EXPECT_EQ(screen.at(x, 0), expected[static_cast<size_t>(x % 3)]) << rop << " " << x;
  }
}

}  // namespace
