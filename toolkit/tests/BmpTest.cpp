// .bmp loading: every layout the content uses, with exact colours, and damaged files.
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "toolkit/testing/TestMain.h"

namespace {

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, int64_t v) {
  Put16(b, int(v & 0xFFFF));
  Put16(b, int((v >> 16) & 0xFFFF));
}

struct Colour {
  int r, g, b;
};

// A file: the two headers, the palette (blue, green, red, 0 per entry) and the pixel bytes as given.
QByteArray Bmp(int width, int height, int bits, int compression, const std::vector<Colour>& palette,
               const std::vector<uint8_t>& pixels) {
  QByteArray b;
  const int offset = 14 + 40 + int(palette.size()) * 4;
  b.append("BM");
  Put32(b, offset + int64_t(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, width);
  Put32(b, height);
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, int64_t(pixels.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, int64_t(palette.size()));
  Put32(b, 0);
  for (const Colour& c : palette) {
    b.append(char(c.b));
    b.append(char(c.g));
    b.append(char(c.r));
    b.append('\0');
  }
  for (uint8_t p : pixels) b.append(char(p));
  return b;
}

std::vector<Colour> Palette16(std::initializer_list<std::pair<int, Colour>> set) {
  std::vector<Colour> p(16, Colour{0, 0, 0});
  for (const auto& [i, c] : set) p[size_t(i)] = c;
  return p;
}

std::vector<Colour> Palette256(std::initializer_list<std::pair<int, Colour>> set) {
  std::vector<Colour> p(256, Colour{0, 0, 0});
  for (const auto& [i, c] : set) p[size_t(i)] = c;
  return p;
}

struct Case {
  const char* name;
  QByteArray file;
  int width, height;
  std::vector<Colour> expected;  // row by row from the top
};

std::vector<Case> Cases() {
  const Colour k0{10, 20, 30}, k1{200, 100, 50};
  const Colour a{1, 2, 3}, z{250, 251, 252}, black{0, 0, 0};
  const Colour p7{17, 34, 51}, p200{255, 254, 253};
  const Colour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, odd{1, 2, 3};
  const Colour r1{9, 8, 7}, r2{100, 110, 120};
  return {
      // 1 bit, 3x2, bottom-up: top row 1 0 1 (0xA0), bottom row 0 1 1 (0x60), rows padded to 4 bytes.
      {"1 bit", Bmp(3, 2, 1, 0, {k0, k1}, {0x60, 0, 0, 0, 0xA0, 0, 0, 0}), 3, 2, {k1, k0, k1, k0, k1, k1}},
      // 4 bits, 3x1: indices 2, 15, 0 -> bytes 0x2F 0x00.
      {"4 bits", Bmp(3, 1, 4, 0, Palette16({{2, a}, {15, z}}), {0x2F, 0x00, 0, 0}), 3, 1, {a, z, black}},
      // 8 bits, 2x2, bottom-up: top 7 200, bottom 200 7.
      {"8 bits",
       Bmp(2, 2, 8, 0, Palette256({{7, p7}, {200, p200}}), {200, 7, 0, 0, 7, 200, 0, 0}),
       2,
       2,
       {p7, p200, p200, p7}},
      // 24 bits, 2x2, bottom-up, blue-green-red, rows of 6 bytes padded to 8.
      {"24 bits bottom-up",
       Bmp(2, 2, 24, 0, {},
           {0xFF, 0x00, 0x00, 0x03, 0x02, 0x01, 0, 0, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0}),
       2,
       2,
       {red, green, blue, odd}},
      // The same picture stored top-down (negative height).
      {"24 bits top-down",
       Bmp(2, -2, 24, 0, {},
           {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0x03, 0x02, 0x01, 0, 0}),
       2,
       2,
       {red, green, blue, odd}},
      // 32 bits with a zero fourth byte: it means nothing, the pixels are opaque.
      {"32 bits",
       Bmp(2, 1, 32, 0, {}, {0x1E, 0x14, 0x0A, 0x00, 0x3C, 0x32, 0x28, 0x00}),
       2,
       1,
       {{10, 20, 30}, {40, 50, 60}}},
      // RLE8, 4x2: bottom row a run of four 1s; top row literal 2 1 2 (padded) and a run of one 1.
      {"RLE8",
       Bmp(4, 2, 8, 1, Palette256({{1, r1}, {2, r2}}),
           {0x04, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x02, 0x00, 0x01, 0x01, 0x00, 0x01}),
       4,
       2,
       {r2, r1, r2, r1, r1, r1, r1, r1}},
  };
}

TEST(BmpTest, DecodesEveryLayoutWithExactColours) {
  for (const Case& c : Cases()) {
    const QImage image = coreqt::ToQImage(forms::DecodeBmp(coreqt::Bytes(c.file)));
    ASSERT_FALSE(image.isNull()) << c.name;
    ASSERT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
    EXPECT_EQ(image.format(), QImage::Format_RGB32) << c.name;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const Colour& e = c.expected[size_t(y * c.width + x)];
        EXPECT_EQ(image.pixel(x, y), qRgb(e.r, e.g, e.b)) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(BmpTest, DamagedFilesGiveNoPicture) {
  const QByteArray good = Cases()[3].file;  // 24 bits, 2x2
  const QByteArray rle = Cases()[6].file;
  QByteArray badMagic = good;
  badMagic[0] = 'X';
  QByteArray zeroWidth = Bmp(0, 2, 24, 0, {}, std::vector<uint8_t>(16, 0));
  QByteArray badBits = Bmp(2, 2, 7, 0, {}, std::vector<uint8_t>(16, 0));
  QByteArray huge = Bmp(100000, 100000, 24, 0, {}, std::vector<uint8_t>(16, 0));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"header only", good.left(30)},
      {"pixels cut short", good.left(good.size() - 3)},
      {"RLE without its last row or end", rle.left(rle.size() - 6)},
      {"not a bitmap", badMagic},
      {"zero width", zeroWidth},
      {"unknown depth", badBits},
      {"absurd size", huge},
  };
  for (const auto& c : cases) EXPECT_TRUE(forms::DecodeBmp(coreqt::Bytes(c.bytes)).isNull()) << c.name;
}

// ---- Headers of every size, bit-field masks and palettes of three-byte entries ----

// The file header in front of an info header, the tables after it (masks, palette) and the pixels.
QByteArray Assemble(const QByteArray& header, const QByteArray& tables, const QByteArray& pixels) {
  QByteArray b("BM");
  const int offset = 14 + int(header.size() + tables.size());
  Put32(b, offset + int64_t(pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  return b + header + tables + pixels;
}

// An info header of `size` bytes in the common layout, cut or padded to that size; the red, green,
// blue and alpha masks fill bytes 40 to 55 where the size has room for them, later fields are zero.
QByteArray InfoHeader(int size, int width, int height, int bits, int compression, int coloursUsed,
                      const std::array<uint32_t, 4>& masks = {}) {
  QByteArray h;
  Put32(h, size);
  Put32(h, width);
  Put32(h, height);
  Put16(h, 1);
  Put16(h, bits);
  Put32(h, compression);
  Put32(h, 0);
  Put32(h, 2835);
  Put32(h, 2835);
  Put32(h, coloursUsed);
  Put32(h, 0);
  for (uint32_t m : masks) Put32(h, int64_t(m));
  h.append(QByteArray(std::max(124, size) - int(h.size()), '\0'));
  h.truncate(size);
  return h;
}

QByteArray CoreHeader(int width, int height, int bits) {
  QByteArray h;
  Put32(h, 12);
  Put16(h, width);
  Put16(h, height);
  Put16(h, 1);
  Put16(h, bits);
  return h;
}

// Palette entries blue, green, red, with a fourth zero byte unless `three`.
QByteArray PaletteBytes(const std::vector<Colour>& colours, bool three) {
  QByteArray b;
  for (const Colour& c : colours) {
    b.append(char(c.b));
    b.append(char(c.g));
    b.append(char(c.r));
    if (!three) b.append('\0');
  }
  return b;
}

// Pixel words of 16 or 32 bits, little-endian, rows padded to four bytes, the bottom row first.
QByteArray PixelWords(const std::vector<uint32_t>& topDownWords, int width, int bits) {
  QByteArray b;
  const int height = int(topDownWords.size()) / width;
  for (int y = height - 1; y >= 0; --y) {
    const qsizetype start = b.size();
    for (int x = 0; x < width; ++x) {
      const uint32_t w = topDownWords[size_t(y * width + x)];
      if (bits == 16) {
        Put16(b, int(w));
      } else {
        Put32(b, int64_t(w));
      }
    }
    while ((b.size() - start) % 4 != 0) b.append('\0');
  }
  return b;
}

// Colours as "r,g,b" texts, row by row from the top, so that a failure shows them readably.
std::string Named(const Colour& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}
std::vector<std::string> Named(const std::vector<Colour>& colours) {
  std::vector<std::string> out;
  for (const Colour& c : colours) out.push_back(Named(c));
  return out;
}
// Every pixel of an opaque picture; a pixel that is not opaque shows as such.
std::vector<std::string> Pixels(const QImage& image) {
  std::vector<std::string> out;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      out.push_back(Named({qRed(p), qGreen(p), qBlue(p)}) +
                    (qAlpha(p) == 255 ? "" : " alpha " + std::to_string(qAlpha(p))));
    }
  }
  return out;
}

struct Field {
  int width, shift;  // width 0: no such channel
  uint32_t Mask() const { return width == 0 ? 0 : uint32_t(((uint64_t(1) << width) - 1) << shift); }
  uint32_t Max() const { return uint32_t((uint64_t(1) << width) - 1); }
};

struct MaskCase {
  const char* name;
  int headerSize;   // 40: the masks follow the header; larger: they are inside it
  int compression;  // 0 (the format's own masks), 3 (bit fields) or 6 (bit fields with alpha)
  int bits;
  Field r, g, b, a;
};

// A channel's value scaled to eight bits, rounded to the nearest.
int Scaled(uint32_t value, uint32_t max) { return int(std::lround(double(value) * 255.0 / double(max))); }

TEST(BmpTest, BitFieldsOfAnyWidthScaleEachChannelToEightBitsRounded) {
  const MaskCase cases[] = {
      {"5-6-5 bit fields", 40, 3, 16, {5, 11}, {6, 5}, {5, 0}, {}},
      {"5-5-5 without masks, the top bit set", 40, 0, 16, {5, 10}, {5, 5}, {5, 0}, {}},
      {"8-8-8 bit fields", 40, 3, 32, {8, 16}, {8, 8}, {8, 0}, {}},
      {"2-3-1", 40, 3, 16, {2, 4}, {3, 1}, {1, 0}, {}},
      {"3-10-3", 40, 3, 16, {3, 13}, {10, 3}, {3, 0}, {}},
      {"1-9-2-4, alpha bit fields", 40, 6, 16, {1, 15}, {9, 6}, {2, 4}, {4, 0}},
      {"10-10-10-2 in a 56-byte header", 56, 3, 32, {10, 20}, {10, 10}, {10, 0}, {2, 30}},
      {"11-11-10 in a V4 header", 108, 3, 32, {11, 21}, {11, 10}, {10, 0}, {}},
      {"7-18-7 in a V5 header", 124, 3, 32, {7, 25}, {18, 7}, {7, 0}, {}},
      {"6-17-5-4, alpha bit fields", 40, 6, 32, {6, 26}, {17, 9}, {5, 4}, {4, 0}},
      {"8-12-8-4 blue highest, 52-byte header", 52, 3, 32, {8, 4}, {12, 12}, {8, 24}, {4, 0}},
      {"V5 header without bit fields ignores its masks", 124, 0, 32, {8, 16}, {8, 8}, {8, 0}, {}},
  };
  constexpr int kWidth = 5, kHeight = 2;
  for (const MaskCase& c : cases) {
    // Ten pixels: eight steps from 0 to the top of each channel (in a different order per channel),
    // then 1 and one below the top. Bits outside the colour masks are all set: they mean nothing.
    const auto value = [](const Field& f, int p) -> uint32_t {
      const uint32_t max = f.Max();
      if (p == 8) return 1;
      if (p == 9) return max - 1;
      return uint32_t(uint64_t(max) * uint64_t(p) / 7);
    };
    const uint32_t colourBits = c.r.Mask() | c.g.Mask() | c.b.Mask();
    const uint32_t allBits = c.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    std::vector<uint32_t> words;
    std::vector<Colour> expected;
    for (int p = 0; p < kWidth * kHeight; ++p) {
      const uint32_t vr = value(c.r, p), vg = value(c.g, 7 - p % 8), vb = value(c.b, (3 * p) % 8);
      words.push_back((vr << c.r.shift) | (vg << c.g.shift) | (vb << c.b.shift) | (allBits & ~colourBits));
      expected.push_back({Scaled(vr, c.r.Max()), Scaled(vg, c.g.Max()), Scaled(vb, c.b.Max())});
    }
    const std::array<uint32_t, 4> masks = {c.r.Mask(), c.g.Mask(), c.b.Mask(), c.a.Mask()};
    QByteArray tables;
    std::array<uint32_t, 4> inHeader = masks;
    if (c.headerSize == 40) {
      inHeader = {};
      for (int i = 0; i < (c.compression == 6 ? 4 : c.compression == 3 ? 3 : 0); ++i)
        Put32(tables, masks[size_t(i)]);
    } else if (c.compression == 0) {
      inHeader = {0x30, 0x0E, 0x01, 0};  // 2-3-1 masks that must be ignored without bit fields
    }
    const QByteArray file =
        Assemble(InfoHeader(c.headerSize, kWidth, kHeight, c.bits, c.compression, 0, inHeader), tables,
                 PixelWords(words, kWidth, c.bits));
    const QImage image = coreqt::ToQImage(forms::DecodeBmp(coreqt::Bytes(file)));
    EXPECT_EQ(image.size(), QSize(kWidth, kHeight)) << c.name;
    if (image.size() != QSize(kWidth, kHeight)) continue;
    EXPECT_EQ(Pixels(image), Named(expected)) << c.name;
  }
}

// Palettes of three-byte entries after the 12-byte header, the OS/2 2.x headers of 16 to 64 bytes,
// and palettes that end before the full count where the pixels begin.
TEST(BmpTest, HeadersOfEverySizeReadTheirOwnFieldsAndPalettes) {
  const Colour c0{10, 20, 30}, c1{200, 100, 50}, c2{7, 77, 177}, c3{255, 128, 1};
  const Colour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, odd{1, 2, 3};
  std::vector<Colour> full256(256, Colour{0, 0, 0});
  full256[7] = c2;
  full256[200] = c3;
  // 8 bits, 2x2, bottom-up: top 7 200, bottom 200 7.
  const QByteArray pixels8 = QByteArray::fromRawData("\xC8\x07\0\0\x07\xC8\0\0", 8);
  // 4 bits, 3x2, bottom-up: top 2 1 0, bottom 0 1 2.
  const QByteArray pixels4 = QByteArray::fromRawData("\x01\x20\0\0\x21\x00\0\0", 8);
  // 24 bits, 2x2, bottom-up: top red green, bottom blue odd.
  const QByteArray pixels24 =
      QByteArray::fromRawData("\xFF\x00\x00\x03\x02\x01\0\0\x00\x00\xFF\x00\xFF\x00\0\0", 16);
  const QByteArray pixels24TopDown =
      QByteArray::fromRawData("\x00\x00\xFF\x00\xFF\x00\0\0\xFF\x00\x00\x03\x02\x01\0\0", 16);
  // 1 bit, 3x2: top 1 0 1, bottom 0 1 1.
  const QByteArray pixels1 = QByteArray::fromRawData("\x60\0\0\0\xA0\0\0\0", 8);
  const std::vector<Colour> topRow8 = {c2, c3, c3, c2};
  const std::vector<Colour> rows4 = {c2, c1, c0, c0, c1, c2};
  const std::vector<Colour> rows24 = {red, green, blue, odd};
  const struct {
    const char* name;
    QByteArray file;
    int width, height;
    std::vector<Colour> expected;
  } cases[] = {
      {"12-byte header, 8 bits, 256 three-byte entries",
       Assemble(CoreHeader(2, 2, 8), PaletteBytes(full256, true), pixels8), 2, 2, topRow8},
      {"12-byte header, 4 bits, a palette of three entries",
       Assemble(CoreHeader(3, 2, 4), PaletteBytes({c0, c1, c2}, true), pixels4), 3, 2, rows4},
      {"12-byte header, 1 bit",
       Assemble(CoreHeader(3, 2, 1), PaletteBytes({c0, c1}, true), pixels1),
       3,
       2,
       {c1, c0, c1, c0, c1, c1}},
      {"12-byte header, 24 bits", Assemble(CoreHeader(2, 2, 24), {}, pixels24), 2, 2, rows24},
      {"16-byte OS/2 2.x header, 8 bits",
       Assemble(InfoHeader(16, 2, 2, 8, 0, 0), PaletteBytes(full256, false), pixels8), 2, 2, topRow8},
      {"20-byte OS/2 2.x header, 4 bits, a short palette",
       Assemble(InfoHeader(20, 3, 2, 4, 0, 0), PaletteBytes({c0, c1, c2}, false), pixels4), 3, 2, rows4},
      {"64-byte OS/2 2.x header, 4 bits, colours used 4",
       Assemble(InfoHeader(64, 3, 2, 4, 0, 4), PaletteBytes({c0, c1, c2, c3}, false), pixels4), 3, 2, rows4},
      {"64-byte OS/2 2.x header, 24 bits top-down",
       Assemble(InfoHeader(64, 2, -2, 24, 0, 0), {}, pixels24TopDown), 2, 2, rows24},
      {"40-byte header, 4 bits, a palette of three entries and no count",
       Assemble(InfoHeader(40, 3, 2, 4, 0, 0), PaletteBytes({c0, c1, c2}, false), pixels4), 3, 2, rows4},
      {"56-byte header, 8 bits",
       Assemble(InfoHeader(56, 2, 2, 8, 0, 0), PaletteBytes(full256, false), pixels8), 2, 2, topRow8},
      {"V4 header, 8 bits", Assemble(InfoHeader(108, 2, 2, 8, 0, 0), PaletteBytes(full256, false), pixels8),
       2, 2, topRow8},
      // Index 3 lies past a palette of three: such a pixel is black.
      {"40-byte header, 4 bits, an index past the palette",
       Assemble(InfoHeader(40, 3, 2, 4, 0, 3), PaletteBytes({c0, c1, c2}, false),
                QByteArray::fromRawData("\x01\x30\0\0\x21\x00\0\0", 8)),
       3,
       2,
       {c2, c1, c0, c0, c1, {0, 0, 0}}},
  };
  for (const auto& c : cases) {
    const QImage image = coreqt::ToQImage(forms::DecodeBmp(coreqt::Bytes(c.file)));
    EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
    if (image.size() != QSize(c.width, c.height)) continue;
    EXPECT_EQ(Pixels(image), Named(c.expected)) << c.name;
  }
}

// What cannot be decoded faithfully gives no picture, so the caller reports the file.
TEST(BmpTest, EncodingsThatCannotBeShownFaithfullyGiveNoPicture) {
  const QByteArray pixels16(8, '\x55');  // 2x2 at 16 bits
  const QByteArray pixels32(16, '\x55');
  const auto fields16 = [&](uint32_t r, uint32_t g, uint32_t b) {
    QByteArray masks;
    Put32(masks, r);
    Put32(masks, g);
    Put32(masks, b);
    return Assemble(InfoHeader(40, 2, 2, 16, 3, 0), masks, pixels16);
  };
  QByteArray masksCut = fields16(0xF800, 0x07E0, 0x001F);
  masksCut.truncate(14 + 40 + 8);
  QByteArray pixelsInHeader = Assemble(InfoHeader(40, 2, 2, 24, 0, 0), {}, QByteArray(16, '\0'));
  pixelsInHeader[10] = 30;
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"overlapping masks", fields16(0xF800, 0x0FE0, 0x001F)},
      {"a mask with a gap", fields16(0xF800, 0x07A0, 0x001F)},
      {"no blue mask", fields16(0xF800, 0x07E0, 0)},
      {"no masks at all", fields16(0, 0, 0)},
      {"a mask past 16 bits", fields16(0x1F0000, 0x07E0, 0x001F)},
      {"masks cut off", masksCut},
      {"alpha bit fields with an empty green mask",
       Assemble(InfoHeader(56, 2, 2, 32, 6, 0, {0xFF0000, 0, 0xFF, 0xFF000000}), {}, pixels32)},
      {"bit fields on 24 bits",
       Assemble(InfoHeader(56, 2, 2, 24, 3, 0, {0xFF0000, 0xFF00, 0xFF, 0}), {}, pixels32)},
      {"bit fields on 8 bits", Assemble(InfoHeader(56, 2, 2, 8, 3, 0, {0xE0, 0x1C, 0x03, 0}), {}, pixels32)},
      {"OS/2 2.x Huffman coding", Assemble(InfoHeader(64, 2, 2, 1, 3, 2), QByteArray(8, '\0'), pixels16)},
      {"OS/2 2.x 24-bit run lengths", Assemble(InfoHeader(64, 2, 2, 24, 4, 0), {}, pixels32)},
      {"run lengths under a 20-byte OS/2 2.x header",
       Assemble(InfoHeader(20, 2, 2, 8, 1, 0), QByteArray(1024, '\0'),
                QByteArray::fromRawData("\x02\0\0\0\x02\0\0\x01", 8))},
      {"embedded JPEG", Assemble(InfoHeader(40, 2, 2, 24, 4, 0), {}, pixels32)},
      {"a header of 14 bytes", Assemble(InfoHeader(14, 2, 2, 24, 0, 0), {}, pixels32)},
      {"a header of 200 bytes", Assemble(InfoHeader(200, 2, 2, 24, 0, 0), {}, pixels32)},
      {"pixels starting inside the header", pixelsInHeader},
      {"colours used running into the pixels",
       Assemble(InfoHeader(40, 2, 2, 8, 0, 4), PaletteBytes({{1, 1, 1}, {2, 2, 2}}, false),
                QByteArray(8, '\0'))},
  };
  for (const auto& c : cases) EXPECT_TRUE(forms::DecodeBmp(coreqt::Bytes(c.bytes)).isNull()) << c.name;
}

// ---- Run lengths ----

// What a run-length stream leaves out takes the palette's first colour, and nothing of a run or a
// literal lands beyond its own row's end, whichever row it is on.
TEST(BmpTest, RunLengthsFillOnlyTheirOwnRowAndLeaveTheRestTheFirstColour) {
  const Colour z{9, 9, 9}, c1{200, 0, 0}, c2{0, 200, 0}, c3{0, 0, 200}, c6{60, 60, 60}, c7{70, 70, 70};
  const auto p256 = Palette256({{0, z}, {1, c1}, {2, c2}, {3, c3}, {7, c7}});
  const auto p16 = Palette16({{0, z}, {1, c1}, {2, c2}, {3, c3}, {6, c6}, {7, c7}});
  std::vector<Colour> wide(40 * 3, z);  // 40x3: only the bottom row is given
  std::fill(wide.end() - 40, wide.end(), c1);
  const struct {
    const char* name;
    QByteArray file;
    int width, height;
    std::vector<Colour> expected;  // row by row from the top
  } cases[] = {
      {"a run past the top row's end is cut there",
       Bmp(4, 2, 8, 1, p256, {0x04, 0x07, 0x00, 0x00, 0x06, 0x01, 0x00, 0x01}),
       4,
       2,
       {c1, c1, c1, c1, c7, c7, c7, c7}},
      {"the bitmap ending after the first row", Bmp(40, 3, 8, 1, p256, {40, 0x01, 0x00, 0x01}), 40, 3, wide},
      {"a delta skips pixels",
       Bmp(4, 2, 8, 1, p256, {0x00, 0x02, 0x01, 0x01, 0x02, 0x03, 0x00, 0x01}),
       4,
       2,
       {z, c3, c3, z, z, z, z, z}},
      {"a delta to the row's end leaves nothing more on that row",
       Bmp(4, 2, 8, 1, p256,
           {0x02, 0x01, 0x00, 0x02, 0x02, 0x00, 0x03, 0x02, 0x00, 0x00, 0x04, 0x03, 0x00, 0x01}),
       4,
       2,
       {c3, c3, c3, c3, c1, c1, z, z}},
      {"four-bit literals and runs alternate their nibbles",
       Bmp(5, 1, 4, 2, p16, {0x00, 0x03, 0x12, 0x30, 0x02, 0x66, 0x00, 0x01}),
       5,
       1,
       {c1, c2, c3, c6, c6}},
      {"a four-bit run past the top row's end is cut there",
       Bmp(3, 2, 4, 2, p16, {0x03, 0x77, 0x00, 0x00, 0x05, 0x12, 0x00, 0x01}),
       3,
       2,
       {c1, c2, c1, c7, c7, c7}},
  };
  for (const auto& c : cases) {
    const QImage image = coreqt::ToQImage(forms::DecodeBmp(coreqt::Bytes(c.file)));
    ASSERT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
    EXPECT_EQ(Pixels(image), Named(c.expected)) << c.name;
  }
}

// Streams whose runs and literals fill every row exactly decode as the desktop toolkit's reader
// decodes them, in both depths.
TEST(BmpTest, RunLengthsThatFillEveryRowDecodeAsTheToolkitsReaderDoes) {
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 200; ++round) {
    const bool rle4 = round % 2 == 1;
    const int width = 1 + int(next(40)), height = 1 + int(next(6));
    std::vector<Colour> palette;
    for (int i = 0; i < (rle4 ? 16 : 256); ++i)
      palette.push_back({int(next(256)), int(next(256)), int(next(256))});
    std::vector<uint8_t> stream;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width;) {
        const int left = width - x;
        if (left >= 3 && next(2) == 0) {  // literal pixels, padded to 16 bits
          const int n = 3 + int(next(uint32_t(std::min(left, 60) - 2)));
          stream.push_back(0);
          stream.push_back(uint8_t(n));
          const int bytes = rle4 ? (n + 1) / 2 : n;
          for (int i = 0; i < bytes; ++i) stream.push_back(uint8_t(next(256)));
          if (bytes % 2 == 1) stream.push_back(0);
          x += n;
        } else {  // a run
          const int n = 1 + int(next(uint32_t(std::min(left, 255))));
          stream.push_back(uint8_t(n));
          stream.push_back(uint8_t(next(256)));
          x += n;
        }
      }
      // The end of the line; after the last one that, or the end of the bitmap.
      stream.push_back(0);
      stream.push_back(y + 1 < height || next(2) == 0 ? 0 : 1);
    }
    const QByteArray file = Bmp(width, height, rle4 ? 4 : 8, rle4 ? 2 : 1, palette, stream);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage theirs;
    ASSERT_TRUE(reader.read(&theirs)) << round;
    const QImage ours = coreqt::ToQImage(forms::DecodeBmp(coreqt::Bytes(file)));
    ASSERT_EQ(ours.size(), theirs.size()) << round;
    EXPECT_EQ(Pixels(ours), Pixels(theirs.convertToFormat(QImage::Format_RGB32))) << round;
  }
}

TEST(BmpTest, PictureBoxKeepsItsImageWhenAFileCannotBeLoaded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString goodPath = dir.filePath(QStringLiteral("good.bmp"));
  const QString cutPath = dir.filePath(QStringLiteral("cut.bmp"));
  const QByteArray good = Cases()[3].file;
  QFile g(goodPath);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write(good);
  g.close();
  QFile c(cutPath);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write(good.left(good.size() - 4));
  c.close();

  forms::PictureBox box(u"box", 1, 1);
  box.AutoSize = true;
  ASSERT_TRUE(box.LoadPicture(goodPath));
  EXPECT_EQ(box.Width(), 2);
  EXPECT_EQ(box.Point(0, 0), RGB(255, 0, 0));
  EXPECT_FALSE(box.LoadPicture(cutPath));
  EXPECT_FALSE(box.LoadPicture(dir.filePath(QStringLiteral("missing.bmp"))));
  EXPECT_EQ(box.Width(), 2);
  EXPECT_EQ(box.Point(1, 1), RGB(1, 2, 3));

  forms::ImageBox image(u"image");
  EXPECT_FALSE(image.LoadPicture(cutPath));
  ASSERT_TRUE(image.LoadPicture(goodPath));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 2);
}

}  // namespace
