// Builds the bundled demo: paints every picture the demo scenario shows (our own artwork, drawn
// here so that no third-party image ships) and converts the scenario from UTF-8 with LF line ends
// to CP932 with CR LF, the form the player reads.
//
//   demo_content <content source directory> <output directory>
//
// Every NAME.txt of the source directory becomes the scenario NAME; every painter registered
// with demo::Registration (this file and the other demo_*.cpp beside it) writes its files.
// Pictures are written as uncompressed .bmp, most in 24 bits; the night sky and one of the two
// characters in 8 bits with a palette, so that both loaders of the player are exercised. The
// output is the same on every run: every random scatter comes from a fixed seed.
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "toolkit/core/Cp932.h"
#include "tools/DemoContent.h"

namespace demo {

// Builds a demo directory in two passes driven by main: WriteScenario converts the scenarios, then
// each painter in the shared Painters() list writes its pictures. A picture function paints with
// the small helpers below onto a Canvas and returns the image, and PaintStory hands it to
// WriteBmp24 or WriteBmp8, which lay out the bytes themselves and end in WriteFile. Painters are
// registered before main starts but run inside it, once the application object that text drawing
// needs exists. Any failure throws through Fail up to main, which prints the message and returns
// 1; files written before that stay on disk.
void Fail(const std::string& what) { throw std::runtime_error(what); }

// ---- .bmp writing ---------------------------------------------------------------------------------

void Put16(QByteArray& out, uint16_t v) {
  // The low byte goes first, as .bmp requires, whatever the byte order of the machine: 0x0118 is
  // written as 18 01.
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}
// Little-endian like Put16: 54 comes out as 36 00 00 00.
void Put32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes the 14-byte file header and the 40-byte info header. The caller must append exactly
// paletteEntries entries of 4 bytes and then imageBytes of padded rows, because the sizes and the
// pixel offset written here are computed in advance from those two numbers.
void PutHeaders(QByteArray& out, int w, int h, int bits, uint32_t paletteEntries, uint32_t imageBytes) {
  // Pixels start after both headers and the palette: 54 for a picture without one, 54 + 4 * 256 =
  // 1078 with a full palette.
  const uint32_t offset = 14 + 40 + 4 * paletteEntries;
  out.append("BM", 2);
  // Size of the whole file, headers and palette included.
  Put32(out, offset + imageBytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));  // positive: rows bottom-up
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  // The unit is pixels per metre: 72 / 0.0254 is about 2835.
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  // The number of palette entries really present. A reader needs it for an 8-bit picture with
  // fewer than 256 colours, since the pixel data follows directly after the last entry.
  Put32(out, paletteEntries);
  Put32(out, 0);
}

// Replaces an existing file. A write that stores fewer bytes than given counts as a failure too,
// so a full disk noticed at this point stops the run.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    Fail("cannot write " + path.toStdString());
}

// Stores the picture without a palette, three bytes per pixel. Alpha is dropped, so transparency
// has to be blended in while painting.
void WriteBmp24(const QString& path, const QImage& source) {
  // After the conversion each pixel is one 32-bit QRgb, which is what makes the cast of the scan
  // line below valid for a source of any format.
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  // Each row is padded to a multiple of 4 bytes, as the format demands: a width of 5 needs 15
  // bytes and takes 16, while 640 needs 1920 and takes no padding.
  const int rowBytes = (w * 3 + 3) & ~3;
  QByteArray out;
  out.reserve(54 + rowBytes * h);
  PutHeaders(out, w, h, 24, 0, static_cast<uint32_t>(rowBytes * h));
  // The positive height in the header promises bottom-up rows, so the last row of the image is
  // written first; going from the top would turn the picture upside down.
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // The format stores blue, green, red, the reverse of the order in which QColor takes them.
      out.append(static_cast<char>(qBlue(row[x])));
      out.append(static_cast<char>(qGreen(row[x])));
      out.append(static_cast<char>(qRed(row[x])));
    }
    for (int pad = w * 3; pad < rowBytes; ++pad) out.append('\0');
  }
  WriteFile(path, out);
}

// 8 bits with an exact palette: the picture must hold at most 256 colours (flat artwork drawn
// without antialiasing), so no colour is approximated.
void WriteBmp8(const QString& path, const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  // palette keeps the colours in the order they are first met, and index maps each colour back to
  // its place there. Both grow together, so an entry's number is the palette size just before it
  // is added.
  std::vector<QRgb> palette;
  std::unordered_map<QRgb, uint8_t> index;
  // The first pass only collects colours. It starts at the top-left pixel, so that pixel's colour
  // becomes entry 0; for a character picture this is the key colour.
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Forces the alpha byte to opaque so that equal colours compare equal whatever that byte
      // holds. The lookup in the second pass must apply the same mask, or index.at would throw.
      const QRgb c = row[x] | 0xFF000000u;
      if (index.count(c)) continue;
      // Checked before adding, so the 256th colour still gets number 255, the largest a byte
      // holds, and a 257th stops the run instead of wrapping round to 0.
      if (palette.size() == 256) Fail(path.toStdString() + " holds more than 256 colours");
      index.emplace(c, static_cast<uint8_t>(palette.size()));
      palette.push_back(c);
    }
  }
  // One byte per pixel, again rounded up to a multiple of 4: a width of 241 gives 244.
  const int rowBytes = (w + 3) & ~3;
  QByteArray out;
  PutHeaders(out, w, h, 8, static_cast<uint32_t>(palette.size()), static_cast<uint32_t>(rowBytes * h));
  // Palette entries are blue, green, red and a reserved zero byte, 4 bytes each, matching the
  // offset computed in PutHeaders.
  for (QRgb c : palette) {
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append('\0');
  }
  // The second pass writes palette numbers, bottom row first as in WriteBmp24.
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) out.append(static_cast<char>(index.at(row[x] | 0xFF000000u)));
    for (int pad = w; pad < rowBytes; ++pad) out.append('\0');
  }
  WriteFile(path, out);
}

// ---- painting helpers -------------------------------------------------------------------------------

QImage Canvas(int w, int h, QColor fill) {
  // A QImage built from a size alone has undefined pixels, so the fill is needed wherever the
  // painting leaves the background showing.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

void VerticalGradient(QPainter& p, const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  for (const auto& [at, c] : stops) g.setColorAt(at, c);
  p.fillRect(r, g);
}

// Scatters count stars over area, edges included. Each star takes three draws from the generator
// in the order x, y, kind, so a higher count adds stars after the existing ones, while another
// draw in the loop would move every star after the first.
void Stars(QPainter& p, const QRect& area, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> xs(area.left(), area.right()), ys(area.top(), area.bottom());
  std::uniform_int_distribution<int> kind(0, 9);
  p.save();
  // Keeps each star one sharp pixel of an exact colour even when the caller paints with
  // antialiasing; the restore at the end gives the caller its own setting back.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < count; ++i) {
    const int x = xs(rng), y = ys(rng), k = kind(rng);
    // Kinds 0 to 6 are bluish white and 7 to 9 warm yellow, about seven to three. The crosses
    // belong to kind 9, so they are always yellow.
    p.setPen(k < 7 ? QColor(230, 230, 255) : QColor(255, 240, 180));
    p.drawPoint(x, y);
    if (k == 9) {  // a few brighter ones with a small cross
      p.drawPoint(x - 1, y);
      p.drawPoint(x + 1, y);
      p.drawPoint(x, y - 1);
      p.drawPoint(x, y + 1);
    }
  }
  p.restore();
}

// A row of buildings standing on baseY, with lit windows when litChance > 0.
void Skyline(QPainter& p, int width, int baseY, int minH, int maxH, QColor body, QColor lit, double litChance,
             uint32_t seed) {
  // One generator supplies the building sizes and the window draws. The number of window draws
  // depends on a building's size, so changing litChance from 0.25 to 0.35 only lights more windows
  // of the same town, whereas setting it to 0 skips those draws and changes the sizes of the
  // buildings after the first.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> ws(36, 90), hs(minH, maxH);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  p.save();
  p.setPen(Qt::NoPen);
  // Starts left of the picture so that the first building is cut by the edge, and runs until a
  // building starts beyond the right edge, leaving no gap there.
  for (int x = -10; x < width;) {
    const int w = ws(rng), h = hs(rng);
    p.setBrush(body);
    p.drawRect(x, baseY - h, w, h);
    if (litChance > 0) {
      p.setBrush(lit);
      // The margins keep windows inside the walls: the narrowest building, 36 wide, has columns at
      // x + 6 and x + 18, and one 40 high has rows 8 and 22 below its roof.
      for (int wy = baseY - h + 8; wy < baseY - 12; wy += 14)
        for (int wx = x + 6; wx < x + w - 10; wx += 12)
          if (chance(rng) < litChance) p.drawRect(wx, wy, 5, 7);
    }
    // Leaves a 2 pixel gap through which whatever was painted before remains visible.
    x += w + 2;
  }
  p.restore();
}

// All measures are fractions of size, which is not the full height: the crown reaches 0.95 + 0.4 =
// 1.35 times size above groundY, so a size of 180 gives a tree 243 pixels tall. The trunk is
// painted first so that the leaves cover its upper end.
void Tree(QPainter& p, double x, double groundY, double size, QColor leaves, QColor trunk) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(trunk);
  p.drawRect(QRectF(x - size * 0.08, groundY - size * 0.7, size * 0.16, size * 0.7));
  p.setBrush(leaves);
  p.drawEllipse(QPointF(x, groundY - size * 0.95), size * 0.45, size * 0.4);
  p.drawEllipse(QPointF(x - size * 0.3, groundY - size * 0.7), size * 0.32, size * 0.28);
  p.drawEllipse(QPointF(x + size * 0.3, groundY - size * 0.72), size * 0.32, size * 0.28);
  p.setBrush(leaves.lighter(125));
  p.drawEllipse(QPointF(x - size * 0.12, groundY - size * 1.08), size * 0.18, size * 0.14);
  p.restore();
}

// groundY is the foot of the post and the light sits about 150 pixels above it. The glow is
// painted before the post and head, so they stay crisp in front of it.
void StreetLamp(QPainter& p, double x, double groundY, bool glowing) {
  p.save();
  if (glowing) {
    QRadialGradient glow(QPointF(x, groundY - 150), 70);
    glow.setColorAt(0, QColor(255, 240, 170, 150));
    // The same colour with alpha 0 at the rim lets the glow fade into the background with no
    // visible edge.
    glow.setColorAt(1, QColor(255, 240, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(x, groundY - 150), 70, 70);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 45, 55));
  p.drawRect(QRectF(x - 3, groundY - 150, 6, 150));
  p.setBrush(glowing ? QColor(255, 245, 200) : QColor(200, 205, 210));
  p.drawEllipse(QPointF(x, groundY - 154), 10, 8);
  p.restore();
}

// The size is in pixels, not points, so text fills the same space whatever resolution the platform
// reports. Qt substitutes another font without an error when the family is not installed, so the
// look of the pictures depends on the fonts of the building machine.
QFont Face(const char* family, int pixels, bool bold = false) {
  QFont f(QString::fromUtf8(family));
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// An invalid colour, such as a default QColor(), means no shadow. The font and the pen stay set on
// the painter afterwards, since nothing is saved here.
void CentredText(QPainter& p, const QRect& r, const QString& text, const QFont& font, QColor colour,
                 QColor shadow) {
  p.setFont(font);
  if (shadow.isValid()) {
    p.setPen(shadow);
    // Painted first and 3 pixels down and right, so that the text itself covers most of it.
    p.drawText(r.translated(3, 3), Qt::AlignCenter, text);
  }
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace demo

namespace {
using namespace demo;

// ---- fixed screens: warning, maker logo, title -------------------------------------------------------

QImage Warning() {
  QImage img = Canvas(640, 480, QColor(8, 8, 16));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 130, 170), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(60, 120, 520, 240);
  CentredText(p, QRect(60, 140, 520, 50), QStringLiteral("ご注意"), Face("IPAGothic", 30, true),
              QColor(255, 220, 120));
  CentredText(
      p, QRect(60, 200, 520, 140),
      QStringLiteral("この作品はフィクションです。\n実在の人物・団体・事件などとは\n一切関係ありません。"),
      Face("IPAGothic", 22), Qt::white);
  return img;
}

QImage MakerLogo() {
  QImage img = Canvas(640, 480, QColor(250, 248, 240));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A stylised falcon: two swept wings and a body, in one path.
  QPainterPath bird;
  // The outline mirrors itself about x = 320: the left wing tip at 170 answers the right one at
  // 470, and 305 answers 335. Moving a point on one side needs the same move on the other to keep
  // the bird even.
  bird.moveTo(320, 150);
  bird.cubicTo(290, 170, 230, 160, 170, 130);
  bird.cubicTo(220, 190, 270, 205, 305, 210);
  bird.lineTo(300, 260);
  bird.lineTo(320, 245);
  bird.lineTo(340, 260);
  bird.lineTo(335, 210);
  bird.cubicTo(370, 205, 420, 190, 470, 130);
  bird.cubicTo(410, 160, 350, 170, 320, 150);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 70, 30));
  p.drawPath(bird);
  // The eye is painted in the canvas colour, so it looks like a hole in the body; it has to change
  // together with the background above.
  p.setBrush(QColor(250, 248, 240));
  p.drawEllipse(QPointF(320, 170), 4, 4);
  CentredText(p, QRect(0, 280, 640, 70), QStringLiteral("K E S T R E L"), Face("IPAPGothic", 46, true),
              QColor(60, 40, 30));
  CentredText(p, QRect(0, 345, 640, 30), QStringLiteral("開発室"), Face("IPAPGothic", 20),
              QColor(120, 90, 70));
  return img;
}

QImage Title() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 480),
                   {{0.0, QColor(20, 24, 70)}, {0.55, QColor(170, 90, 130)}, {1.0, QColor(250, 170, 100)}});
  Stars(p, QRect(0, 0, 640, 180), 90, 7);
  // The tallest building is 150 high on a base of 480, so the roofs stay at y 330 or below, just
  // under the last caption's box, which ends there.
  Skyline(p, 640, 480, 40, 150, QColor(30, 25, 50), QColor(255, 220, 140), 0.25, 11);
  CentredText(p, QRect(0, 120, 640, 120), QStringLiteral("ｔｉｒｕ"), Face("IPAPMincho", 96, true),
              QColor(255, 250, 240), QColor(60, 30, 60));
  CentredText(p, QRect(0, 240, 640, 40), QStringLiteral("― 夕暮れの帰り道 ―"), Face("IPAPMincho", 26),
              QColor(255, 235, 210), QColor(60, 30, 60));
  CentredText(p, QRect(0, 300, 640, 30), QStringLiteral("店頭デモ"), Face("IPAPGothic", 20),
              QColor(255, 255, 255), QColor(40, 20, 40));
  return img;
}

// ---- backgrounds ------------------------------------------------------------------------------------

QImage Classroom() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 330), {{0.0, QColor(236, 226, 200)}, {1.0, QColor(214, 200, 170)}});
  VerticalGradient(p, QRectF(0, 330, 640, 150), {{0.0, QColor(150, 105, 65)}, {1.0, QColor(110, 72, 40)}});
  p.setPen(QPen(QColor(125, 85, 50), 1));
  // Floor boards in perspective: each line's far end is drawn in to 0.6 of its distance from the
  // centre. The line ending at x = -200 starts at 8, which is why the loop runs well past both
  // edges; otherwise the far side of the floor would stay bare.
  for (int x = -200; x < 840; x += 48) p.drawLine(QPointF(320 + (x - 320) * 0.6, 330), QPointF(x, 480));
  // Windows on the left wall with the late-afternoon sky.
  for (int i = 0; i < 2; ++i) {
    const QRectF frame(30 + i * 170, 50, 150, 190);
    VerticalGradient(p, frame, {{0.0, QColor(250, 190, 120)}, {1.0, QColor(255, 225, 170)}});
    p.setPen(QPen(QColor(200, 200, 195), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.drawLine(frame.center().x(), frame.top(), frame.center().x(), frame.bottom());
    p.drawLine(frame.left(), frame.center().y(), frame.right(), frame.center().y());
  }
  // Blackboard with the day's date chalked on it.
  p.setPen(QPen(QColor(120, 90, 60), 8));
  p.setBrush(QColor(35, 70, 50));
  p.drawRect(QRectF(390, 70, 230, 150));
  p.setFont(Face("IPAGothic", 18));
  // Replaces the thick frame pen, because drawText takes its colour from the pen.
  p.setPen(QColor(235, 240, 230));
  p.drawText(QRectF(405, 85, 200, 30), QStringLiteral("日直　美咲"));
  p.drawText(QRectF(405, 180, 200, 30), Qt::AlignRight, QStringLiteral("明日は小テスト"));
  // Rows of desks.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 5; ++col) {
      // Rows go from far to near: the scale grows through 0.7, 0.88 and 1.06 while y moves down
      // from 300 to 410, and each nearer row is painted over the one behind it.
      const double s = 0.7 + row * 0.18;
      const double x = 40 + col * 125 + row * 6, y = 300 + row * 55;
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(170, 130, 80));
      p.drawRect(QRectF(x, y, 90 * s, 14 * s));
      p.setBrush(QColor(90, 90, 95));
      p.drawRect(QRectF(x + 6 * s, y + 14 * s, 5 * s, 40 * s));
      p.drawRect(QRectF(x + 78 * s, y + 14 * s, 5 * s, 40 * s));
    }
  return img;
}

QImage TownDusk() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 480),
                   {{0.0, QColor(70, 60, 130)},
                    {0.45, QColor(230, 120, 110)},
                    {0.75, QColor(255, 190, 110)},
                    {1.0, QColor(255, 220, 150)}});
  QRadialGradient sun(QPointF(460, 300), 90);
  sun.setColorAt(0.0, QColor(255, 250, 220));
  sun.setColorAt(0.35, QColor(255, 220, 150));
  // Alpha 0 at the radius of the circle hides its rim, so the sun melts into the sky.
  sun.setColorAt(1.0, QColor(255, 200, 120, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(460, 300), 90, 90);
  // The far row of houses is taller and lighter, and the near one is painted over it. Both come
  // after the sun, which therefore sets behind them, and the road then starts at the near row's
  // base line.
  Skyline(p, 640, 400, 120, 260, QColor(90, 60, 90), QColor(255, 230, 160), 0.18, 21);
  Skyline(p, 640, 420, 60, 160, QColor(60, 40, 65), QColor(255, 210, 130), 0.25, 22);
  VerticalGradient(p, QRectF(0, 420, 640, 60), {{0.0, QColor(80, 70, 80)}, {1.0, QColor(50, 45, 55)}});
  p.setPen(QPen(QColor(230, 200, 150), 3, Qt::DashLine));
  p.drawLine(0, 450, 640, 450);
  StreetLamp(p, 120, 420, false);
  StreetLamp(p, 520, 420, false);
  return img;
}

// The shopping street, twice the screen's width, for the pan.
QImage ShopsWide() {
  QImage img = Canvas(1280, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 1280, 400),
                   {{0.0, QColor(120, 90, 150)}, {0.5, QColor(250, 170, 120)}, {1.0, QColor(120, 90, 100)}});
  std::mt19937 rng(31);
  const std::array<QColor, 6> awnings{QColor(200, 50, 50),  QColor(40, 120, 190), QColor(60, 150, 80),
                                      QColor(230, 170, 40), QColor(150, 70, 150), QColor(220, 110, 40)};
  const std::array<const char*, 6> signs{"八百屋", "パン", "本屋", "花屋", "喫茶", "文具"};
  std::uniform_int_distribution<int> tall(150, 190);
  for (int i = 0; i < 8; ++i) {
    // Gives a roof line between y 160 and 200, so each front is 200 to 240 pixels high down to the
    // pavement at 400.
    const int x = i * 160, top = 200 - tall(rng) + 150;
    // Steps of 47 degrees give eight different hues, the last at 329, while the brightness cycles
    // through 200, 215 and 230.
    const QColor wall = QColor::fromHsv((i * 47) % 360, 40, 200 + (i % 3) * 15);
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawRect(x + 2, top, 156, 400 - top);
    p.setBrush(wall.darker(130));
    for (int wx = x + 18; wx < x + 150; wx += 46) p.drawRect(wx, top + 18, 28, 34);
    // The awning with its stripes.
    const QColor a = awnings[static_cast<size_t>(i % 6)];
    for (int s = 0; s < 8; ++s) {
      p.setBrush(s % 2 ? a : QColor(250, 245, 235));
      QPolygonF stripe;
      // Each stripe is 19 wide, so eight make 152 of the 160 pixels of a shop. The lower edge is
      // shifted by 4 to give the awning a slant.
      stripe << QPointF(x + 4 + s * 19.0, 250) << QPointF(x + 4 + (s + 1) * 19.0, 250)
             << QPointF(x + 4 + (s + 1) * 19.0 + 4, 285) << QPointF(x + 4 + s * 19.0 + 4, 285);
      p.drawPolygon(stripe);
    }
    // Shop window, warm light inside.
    VerticalGradient(p, QRectF(x + 16, 292, 128, 98),
                     {{0.0, QColor(255, 230, 170)}, {1.0, QColor(230, 180, 110)}});
    p.setBrush(QColor(60, 50, 45));
    p.drawRect(x + 78, 292, 4, 98);
    // Sign board.
    p.setBrush(QColor(250, 245, 230));
    p.drawRect(x + 40, 212, 80, 30);
    // The pen set here for the lettering lasts into the next round, which is why the loop switches
    // the pen off again before painting the wall.
    p.setPen(a.darker(140));
    p.setFont(Face("IPAGothic", 20, true));
    p.drawText(QRect(x + 40, 212, 80, 30), Qt::AlignCenter,
               QString::fromUtf8(signs[static_cast<size_t>(i % 6)]));
  }
  VerticalGradient(p, QRectF(0, 400, 1280, 80), {{0.0, QColor(170, 160, 150)}, {1.0, QColor(120, 112, 105)}});
  p.setPen(QPen(QColor(140, 130, 120), 2));
  for (int x = 0; x < 1280; x += 64) p.drawLine(x, 400, x - 30, 480);
  // Lamps stand at 200, 600 and 1000, painted last so that their glow falls over the shop fronts.
  for (int x = 200; x < 1280; x += 400) StreetLamp(p, x, 400, true);
  return img;
}

QImage ParkEvening() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 300),
                   {{0.0, QColor(90, 110, 170)}, {0.7, QColor(240, 160, 140)}, {1.0, QColor(255, 200, 150)}});
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 235, 230, 170));
  for (const auto& [cx, cy, r] : std::array<std::tuple<double, double, double>, 4>{
           {{120, 70, 30}, {160, 60, 40}, {200, 75, 28}, {470, 110, 34}}})
    p.drawEllipse(QPointF(cx, cy), r * 1.6, r * 0.8);
  // Rolling lawn and a sand path.
  QPainterPath lawn;
  lawn.moveTo(0, 300);
  // The curve stays at or above y 300, where the sky gradient ends, so no strip of bare canvas
  // shows between sky and grass.
  lawn.cubicTo(200, 260, 420, 320, 640, 280);
  lawn.lineTo(640, 480);
  lawn.lineTo(0, 480);
  p.setBrush(QColor(90, 140, 70));
  p.drawPath(lawn);
  QPainterPath path;
  path.moveTo(280, 300);
  path.cubicTo(300, 360, 200, 420, 160, 480);
  path.lineTo(420, 480);
  path.cubicTo(400, 420, 360, 350, 330, 300);
  p.setBrush(QColor(215, 190, 150));
  p.drawPath(path);
  for (const auto& [x, y, s] : std::array<std::tuple<double, double, double>, 5>{
           {{60, 330, 170}, {170, 300, 110}, {470, 305, 120}, {580, 340, 180}, {380, 290, 80}}})
    Tree(p, x, y, s, QColor(55, 100, 60), QColor(90, 60, 40));
  // A bench and a lamp by the path.
  p.setBrush(QColor(130, 80, 45));
  p.drawRect(QRectF(440, 380, 120, 10));
  p.drawRect(QRectF(440, 360, 120, 8));
  p.setBrush(QColor(50, 50, 55));
  p.drawRect(QRectF(448, 390, 6, 26));
  p.drawRect(QRectF(546, 390, 6, 26));
  StreetLamp(p, 420, 420, true);
  return img;
}

// Night over the town in flat bands and single-pixel stars: few enough colours for 8 bits.
QImage NightSky() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  // Stays off for the whole picture: smoothed edges would mix in colours of their own, and
  // WriteBmp8 stops the run at more than 256.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int band = 0; band < 24; ++band) {
    // Divides by 23 so that the 24 bands, 20 pixels each, reach both ends of the range: (10, 12,
    // 40) at the top and (40, 52, 110) at the bottom. With the stars, moon, hills and houses the
    // picture needs about 30 colours.
    const double t = band / 23.0;
    p.fillRect(0, band * 20, 640, 20, QColor(int(10 + 30 * t), int(12 + 40 * t), int(40 + 70 * t)));
  }
  Stars(p, QRect(0, 0, 640, 300), 220, 41);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 245, 215));
  p.drawEllipse(QPointF(500, 90), 34, 34);
  p.setBrush(QColor(20, 26, 64));  // the shadow that makes it a crescent
  p.drawEllipse(QPointF(516, 80), 30, 30);
  QPainterPath hills;
  hills.moveTo(0, 380);
  hills.cubicTo(160, 330, 300, 400, 420, 360);
  hills.cubicTo(520, 330, 600, 350, 640, 340);
  hills.lineTo(640, 480);
  hills.lineTo(0, 480);
  p.setBrush(QColor(14, 20, 30));
  p.drawPath(hills);
  Skyline(p, 640, 480, 30, 90, QColor(8, 10, 18), QColor(255, 210, 110), 0.35, 42);
  return img;
}

// The hill above town: a pan from the bench at the bottom up into the stars.
QImage HillTall() {
  QImage img = Canvas(640, 960);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 960),
                   {{0.0, QColor(5, 8, 30)},
                    {0.6, QColor(30, 40, 100)},
                    {0.85, QColor(90, 70, 130)},
                    {1.0, QColor(150, 90, 120)}});
  Stars(p, QRect(0, 0, 640, 700), 420, 51);
  // A faint band of the Milky Way across the upper sky, fading out on both sides of its middle.
  QLinearGradient milky(QPointF(350, 202), QPointF(290, 328));
  milky.setColorAt(0.0, QColor(200, 200, 255, 0));
  milky.setColorAt(0.5, QColor(200, 200, 255, 55));
  milky.setColorAt(1.0, QColor(200, 200, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(milky);
  QPolygonF band;
  band << QPointF(0, 0) << QPointF(640, 300) << QPointF(640, 560) << QPointF(0, 260);
  p.drawPolygon(band);
  // A second, denser scatter over the band. It has its own seed, since the one used above would
  // give related positions.
  Stars(p, QRect(0, 80, 640, 360), 300, 52);
  // The houses stand on y 880, lower than the crest of the hill painted after them, so the hill
  // hides their feet and they seem to lie behind it.
  Skyline(p, 640, 880, 20, 70, QColor(30, 30, 50), QColor(255, 220, 130), 0.4, 53);
  QPainterPath hill;
  hill.moveTo(0, 860);
  hill.cubicTo(200, 800, 420, 820, 640, 870);
  hill.lineTo(640, 960);
  hill.lineTo(0, 960);
  p.setBrush(QColor(20, 35, 30));
  p.drawPath(hill);
  p.setBrush(QColor(60, 45, 35));
  p.drawRect(QRectF(260, 860, 120, 9));
  p.drawRect(QRectF(266, 869, 6, 24));
  p.drawRect(QRectF(368, 869, 6, 24));
  Tree(p, 120, 880, 140, QColor(15, 30, 25), QColor(30, 25, 20));
  return img;
}

QImage TownNight() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 480), {{0.0, QColor(8, 10, 35)}, {1.0, QColor(40, 45, 90)}});
  Stars(p, QRect(0, 0, 640, 160), 80, 61);
  Skyline(p, 640, 400, 120, 280, QColor(25, 28, 50), QColor(255, 215, 120), 0.35, 62);
  VerticalGradient(p, QRectF(0, 400, 640, 80), {{0.0, QColor(45, 45, 60)}, {1.0, QColor(25, 25, 35)}});
  for (int x = 80; x < 640; x += 240) StreetLamp(p, x, 420, true);
  return img;
}

QImage SkyMorning() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 640, 480),
                   {{0.0, QColor(90, 160, 230)}, {0.7, QColor(180, 215, 245)}, {1.0, QColor(235, 240, 235)}});
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  for (const auto& [cx, cy, r] : std::array<std::tuple<double, double, double>, 6>{
           {{100, 100, 36}, {150, 90, 44}, {200, 105, 32}, {420, 170, 40}, {470, 160, 50}, {520, 178, 34}}})
    p.drawEllipse(QPointF(cx, cy), r * 1.5, r * 0.75);
  // A chance of 0 paints plain silhouettes, so the window colour is not used and may be left
  // invalid.
  Skyline(p, 640, 440, 60, 170, QColor(150, 165, 185), QColor(), 0.0, 71);
  p.setBrush(QColor(120, 150, 100));
  p.drawRect(0, 440, 640, 40);
  return img;
}

// ---- characters -------------------------------------------------------------------------------------
// Flat figures without antialiasing on a key colour that the top-left pixel carries; the player
// treats every pixel of that colour as transparent.

QImage Misaki() {
  // No part of the figure may use this colour, or it would show as a hole, and nothing may be
  // painted on the top-left pixel, which tells the player what the key is.
  const QColor key(255, 0, 255);
  QImage img = Canvas(240, 400, key);
  QPainter p(&img);
  // Smoothing would blend outlines with the key colour, and the mixed pixels, no longer equal to
  // it, would stay as a coloured fringe. It also keeps this picture at 14 colours for WriteBmp8.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  const QColor hair(110, 60, 35), hairLight(150, 90, 55), skin(255, 222, 196), skinShade(240, 196, 170);
  // Long hair behind the body.
  p.setBrush(hair);
  // Painting goes from back to front: this hair lies behind everything, and each later part covers
  // the joints of the earlier ones, down to the face over the neck and the fringe over the face.
  p.drawRoundedRect(QRectF(62, 40, 116, 190), 40, 40);
  // Legs, skirt, blouse, sailor collar and scarf.
  p.setBrush(skin);
  p.drawRect(QRectF(96, 300, 18, 80));
  p.drawRect(QRectF(126, 300, 18, 80));
  p.setBrush(QColor(40, 40, 60));
  p.drawRect(QRectF(92, 376, 24, 14));
  p.drawRect(QRectF(124, 376, 24, 14));
  p.setBrush(QColor(40, 50, 100));
  QPolygonF skirt;
  skirt << QPointF(86, 240) << QPointF(154, 240) << QPointF(176, 312) << QPointF(64, 312);
  p.drawPolygon(skirt);
  p.setBrush(QColor(245, 245, 250));
  p.drawRoundedRect(QRectF(80, 142, 80, 104), 14, 14);
  p.drawRect(QRectF(60, 150, 22, 90));  // sleeves
  p.drawRect(QRectF(158, 150, 22, 90));
  p.setBrush(skin);
  p.drawRect(QRectF(62, 238, 18, 20));  // hands
  p.drawRect(QRectF(160, 238, 18, 20));
  p.setBrush(QColor(40, 50, 100));
  QPolygonF collar;
  collar << QPointF(80, 146) << QPointF(160, 146) << QPointF(120, 196);
  p.drawPolygon(collar);
  p.setBrush(QColor(210, 40, 50));
  QPolygonF scarf;
  scarf << QPointF(106, 180) << QPointF(134, 180) << QPointF(128, 214) << QPointF(120, 204)
        << QPointF(112, 214);
  p.drawPolygon(scarf);
  // Neck and face.
  p.setBrush(skinShade);
  p.drawRect(QRectF(110, 124, 20, 24));
  p.setBrush(skin);
  p.drawEllipse(QRectF(78, 50, 84, 90));
  // Fringe and the red ribbon.
  p.setBrush(hairLight);
  // Qt counts these angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
  // the upper half of the ellipse. The mouth further down starts at 180 degrees and gets the lower
  // half.
  p.drawChord(QRectF(72, 36, 96, 70), 0, 180 * 16);
  p.setBrush(hair);
  QPolygonF fringe;
  fringe << QPointF(78, 72) << QPointF(96, 92) << QPointF(108, 70) << QPointF(122, 94) << QPointF(136, 70)
         << QPointF(150, 92) << QPointF(162, 72) << QPointF(162, 62) << QPointF(78, 62);
  p.drawPolygon(fringe);
  p.setBrush(QColor(230, 40, 60));
  QPolygonF ribbon;
  ribbon << QPointF(140, 40) << QPointF(172, 26) << QPointF(166, 56) << QPointF(150, 48);
  p.drawPolygon(ribbon);
  // Eyes, cheeks and mouth.
  p.setBrush(QColor(70, 40, 30));
  p.drawEllipse(QRectF(96, 96, 12, 16));
  p.drawEllipse(QRectF(132, 96, 12, 16));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(99, 99, 3, 4));
  p.drawRect(QRectF(135, 99, 3, 4));
  p.setBrush(QColor(250, 180, 175));
  p.drawEllipse(QRectF(88, 114, 14, 6));
  p.drawEllipse(QRectF(138, 114, 14, 6));
  p.setBrush(QColor(200, 80, 80));
  p.drawChord(QRectF(112, 118, 16, 10), 180 * 16, 180 * 16);
  return img;
}

QImage Takumi() {
  // Green here, unlike the other figure; each picture carries its own key in its top-left pixel,
  // so the two need not agree. The same rule holds: no part of the figure may use it.
  const QColor key(0, 255, 0);
  QImage img = Canvas(240, 400, key);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  const QColor skin(248, 214, 186), uniform(30, 32, 40), uniformLight(55, 58, 70), hair(25, 25, 30);
  // Trousers and shoes.
  p.setBrush(uniform);
  p.drawRect(QRectF(84, 250, 32, 130));
  p.drawRect(QRectF(124, 250, 32, 130));
  p.setBrush(QColor(70, 45, 30));
  p.drawRect(QRectF(80, 378, 38, 14));
  p.drawRect(QRectF(122, 378, 38, 14));
  // The high-collared jacket with its gold buttons, shaded down one side.
  p.setBrush(uniform);
  p.drawRoundedRect(QRectF(66, 128, 108, 136), 16, 16);
  p.drawRect(QRectF(48, 136, 24, 110));
  p.drawRect(QRectF(168, 136, 24, 110));
  p.setBrush(uniformLight);
  p.drawRect(QRectF(70, 140, 18, 118));
  p.setBrush(skin);
  p.drawRect(QRectF(50, 244, 20, 20));
  p.drawRect(QRectF(170, 244, 20, 20));
  p.setBrush(QColor(220, 180, 60));
  // Five buttons, at y 150, 176, 202, 228 and 254; the last ends at 264, level with the hem of the
  // jacket.
  for (int y = 150; y < 260; y += 26) p.drawEllipse(QRectF(115, y, 10, 10));
  // A school bag over the shoulder.
  p.setBrush(QColor(90, 60, 40));
  p.drawRect(QRectF(176, 200, 40, 56));
  p.drawRect(QRectF(176, 128, 6, 74));
  // Neck, face, short spiky hair.
  p.setBrush(skin);
  p.drawRect(QRectF(108, 110, 24, 24));
  p.drawEllipse(QRectF(80, 36, 80, 88));
  p.setBrush(hair);
  QPolygonF spikes;
  spikes << QPointF(74, 78) << QPointF(72, 40) << QPointF(90, 46) << QPointF(96, 18) << QPointF(114, 34)
         << QPointF(126, 12) << QPointF(138, 34) << QPointF(156, 20) << QPointF(158, 46) << QPointF(170, 44)
         << QPointF(166, 80) << QPointF(152, 60) << QPointF(88, 60);
  p.drawPolygon(spikes);
  p.setBrush(QColor(30, 30, 35));
  p.drawRect(QRectF(96, 82, 14, 5));  // confident narrow eyes
  p.drawRect(QRectF(130, 82, 14, 5));
  p.drawRect(QRectF(94, 72, 18, 3));
  p.drawRect(QRectF(128, 72, 18, 3));
  p.setBrush(QColor(170, 80, 70));
  p.drawRect(QRectF(110, 104, 20, 3));
  return img;
}

}  // namespace

namespace demo {

// ---- the scenarios ----------------------------------------------------------------------------------

void WriteScenario(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) Fail("cannot read " + source.toStdString());
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(in.readAll());
  if (utf8.hasError()) Fail(source.toStdString() + " is not UTF-8");
  QStringList lines = text.split(QLatin1Char('\n'));
  // A text ending in a line feed splits into one extra empty piece. Without this step "A\nB\n"
  // would gain a blank third line; blank lines that really stand at the end are kept, and an empty
  // file stays empty.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line end
  QString joined;
  for (QString& line : lines) {
    // A source that already has CR LF would otherwise end up with two carriage returns. Each line
    // gets a line end here, including a last one that had none.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    joined += line + QStringLiteral("\r\n");
  }
  // Only a view of joined, not a copy: joined must stay alive and unchanged until the comparison
  // below is done.
  const std::u16string_view units(reinterpret_cast<const char16_t*>(joined.utf16()), size_t(joined.size()));
  std::size_t unmappable = 0;
  const std::string bytes = core::EncodeCp932(units, &unmappable);
  // Tested before the round trip, so that a character with no CP932 code gets the more exact
  // message.
  if (unmappable != 0) Fail(source.toStdString() + " holds a character that CP932 lacks");
  // Every character must come back unchanged, or the player would show something else.
  if (core::DecodeCp932(bytes) != units) Fail(source.toStdString() + " does not survive CP932");
  WriteFile(target, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// The list lives inside the function so that it is built on first use. Registrations at namespace
// scope in several source files run before main in no fixed order between files, and a plain
// global vector might not exist yet when the first one adds to it. For the same reason no painter
// may count on another having run before it.
std::vector<Painter>& Painters() {
  static std::vector<Painter> painters;
  return painters;
}

}  // namespace demo

namespace {
// Paints and writes one picture at a time. The names are the ones the scenarios ask for, so
// renaming a file here needs the same change there.
void PaintStory(const QDir& out) {
  const auto path = [&](const char* name) { return out.filePath(QString::fromLatin1(name)); };
  WriteBmp24(path("warning.bmp"), Warning());
  WriteBmp24(path("logo.bmp"), MakerLogo());
  WriteBmp24(path("title.bmp"), Title());
  WriteBmp24(path("classroom.bmp"), Classroom());
  WriteBmp24(path("town_dusk.bmp"), TownDusk());
  WriteBmp24(path("shops_wide.bmp"), ShopsWide());
  WriteBmp24(path("park_evening.bmp"), ParkEvening());
  // Needs the 8-bit writer's limit kept: a gradient or antialiasing added to NightSky would make
  // this call fail, and the same goes for Misaki below.
  WriteBmp8(path("night_sky.bmp"), NightSky());
  WriteBmp24(path("hill_tall.bmp"), HillTall());
  WriteBmp24(path("town_night.bmp"), TownNight());
  WriteBmp24(path("sky_morning.bmp"), SkyMorning());
  WriteBmp8(path("misaki.bmp"), Misaki());
  WriteBmp24(path("takumi.bmp"), Takumi());
}
// Building this object at program start only registers PaintStory; the painting itself waits for
// the loop in main.
const demo::Registration story{"story pictures", PaintStory};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <content source directory> <output directory>\n", argv[0]);
    return 2;
  }
  // Lets the tool run on a machine without a display, while a platform chosen by the user is
  // respected. It must come before the application object, which reads the variable as it is
  // built.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // text rendering needs the font database
  try {
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!source.exists()) demo::Fail("no directory " + source.path().toStdString());
    // Creates missing parent directories too and also succeeds when the directory already exists.
    if (!QDir().mkpath(out.path())) demo::Fail("cannot create " + out.path().toStdString());
    // Every NAME.EXT.txt of the source directory is a scenario written as NAME.EXT
    // (OPEN.SCN.txt -> OPEN.SCN; the folder's own build file is not one).
    for (const QString& name : source.entryList({QStringLiteral("*.*.txt")}, QDir::Files, QDir::Name)) {
      // Drops the four characters of ".txt". The pattern asks for a dot before that ending, so
      // CMakeLists.txt is not matched.
      demo::WriteScenario(source.filePath(name), out.filePath(name.chopped(4)));
    }
    for (const demo::Painter& painter : demo::Painters()) painter.paint(out);
  } catch (const std::exception& e) {
    // Whatever is thrown inside the block, by Fail or by the standard library, ends here as one
    // line and exit code 1; a wrong number of arguments gives 2.
    std::fprintf(stderr, "demo_content: %s\n", e.what());
    return 1;
  }
  return 0;
}
