// .bmp loading: every layout the content uses, with exact colours, and damaged files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    const QImage image = forms::DecodeBmp(c.file);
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
  for (const auto& c : cases) EXPECT_TRUE(forms::DecodeBmp(c.bytes).isNull()) << c.name;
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

  forms::PictureBox box(QStringLiteral("box"), 1, 1);
  box.AutoSize = true;
  ASSERT_TRUE(box.LoadPicture(goodPath));
  EXPECT_EQ(box.Width(), 2);
  EXPECT_EQ(box.Point(0, 0), RGB(255, 0, 0));
  EXPECT_FALSE(box.LoadPicture(cutPath));
  EXPECT_FALSE(box.LoadPicture(dir.filePath(QStringLiteral("missing.bmp"))));
  EXPECT_EQ(box.Width(), 2);
  EXPECT_EQ(box.Point(1, 1), RGB(1, 2, 3));

  forms::ImageBox image(QStringLiteral("image"));
  EXPECT_FALSE(image.LoadPicture(cutPath));
  ASSERT_TRUE(image.LoadPicture(goodPath));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 2);
}

}  // namespace
