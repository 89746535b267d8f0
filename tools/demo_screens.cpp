// The demo's game screens: the diary desk behind the bookmarks ("tirumap"), the town map with its
// lit pieces and captions, the staff portraits of the liner notes, the tall staff roll and the six
// ending pictures (their music comes with the other sounds, demo_sound.cpp). Everything is drawn
// from fixed values, so every run writes the same bytes.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <array>

#include "tools/DemoContent.h"

namespace {
using namespace demo;

QFont Font(const char* family, int pixels, bool bold = false) {
  QFont f(QString::fromUtf8(family));
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// ---- the diary desk behind the bookmark plates -------------------------------------------------------

QImage DiaryDesk() {
  QImage img = Canvas(640, 480);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Wood grain: warm bands with a slow wave.
  for (int y = 0; y < 480; ++y) {
    const int wave = (y * 7 + (y * y) / 90) % 37;
    p.setPen(QColor(150 + wave / 2, 96 + wave / 3, 52 + wave / 4));
    p.drawLine(0, y, 640, y);
  }
  // The open diary: two pages and the spine.
  p.setPen(QPen(QColor(90, 60, 40), 2));
  p.setBrush(QColor(196, 186, 160));  // dim pages: the plates' white captions stand out
  p.drawRoundedRect(QRectF(40, 20, 275, 440), 8, 8);
  p.drawRoundedRect(QRectF(325, 20, 275, 440), 8, 8);
  p.setPen(QPen(QColor(170, 160, 138), 1));
  for (int y = 60; y < 450; y += 26) {
    p.drawLine(60, y, 300, y);
    p.drawLine(340, y, 580, y);
  }
  p.setPen(QPen(QColor(120, 80, 50), 6));
  p.drawLine(320, 24, 320, 456);
  // A ribbon bookmark hanging out of the bottom.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(190, 40, 60));
  p.drawPolygon(QPolygonF(
      {QPointF(440, 455), QPointF(456, 455), QPointF(456, 480), QPointF(448, 472), QPointF(440, 480)}));
  return img;
}

// ---- the town map ------------------------------------------------------------------------------------

void Block(QPainter& p, const QRectF& r, QColor c) {
  p.setPen(QPen(c.darker(140), 1));
  p.setBrush(c);
  p.drawRect(r);
}

QImage TownMap() {
  QImage img = Canvas(640, 480, QColor(206, 222, 178));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The sea on the right, a sandy shore along it.
  QPainterPath sea;
  sea.moveTo(520, 0);
  sea.cubicTo(470, 120, 560, 220, 480, 480);
  sea.lineTo(640, 480);
  sea.lineTo(640, 0);
  sea.closeSubpath();
  p.setPen(QPen(QColor(238, 222, 170), 18));
  p.setBrush(QColor(96, 160, 214));
  p.drawPath(sea);
  for (int i = 0; i < 6; ++i) {
    p.setPen(QPen(QColor(220, 236, 250), 2));
    const double y = 60 + i * 70;
    p.drawArc(QRectF(560, y, 40, 14), 0, 180 * 16);
  }
  // A river from the hills down to the sea.
  p.setPen(QPen(QColor(120, 176, 220), 10, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath river;
  river.moveTo(0, 215);
  river.cubicTo(160, 200, 300, 230, 420, 205);
  river.cubicTo(460, 198, 480, 210, 505, 215);
  p.drawPath(river);
  // Roads.
  p.setPen(QPen(QColor(245, 242, 230), 8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(20, 200, 620, 200);
  p.drawLine(250, 20, 250, 460);
  p.drawLine(250, 320, 480, 190);
  // The shopping street, top left.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      const QColor c = QColor::fromHsv((col * 50 + row * 30) % 360, 70, 230);
      Block(p, QRectF(45 + col * 46, 55 + row * 42, 36, 30), c);
    }
  }
  // The campus, lower middle: a long school building, a gym and the ground.
  Block(p, QRectF(100, 250, 130, 40), QColor(236, 232, 220));
  Block(p, QRectF(100, 300, 60, 70), QColor(210, 200, 190));
  p.setPen(QPen(QColor(160, 120, 80), 2));
  p.setBrush(QColor(200, 170, 120));
  p.drawRoundedRect(QRectF(175, 300, 170, 75), 30, 30);
  // The seaside: a pier and parasols.
  Block(p, QRectF(520, 150, 90, 8), QColor(150, 110, 70));
  for (int i = 0; i < 4; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(i * 80, 180, 240));
    p.drawPie(QRectF(450 + i * 28, 225, 24, 18), 0, 180 * 16);
  }
  // Trees here and there.
  for (const QPointF at : {QPointF(380, 60), QPointF(410, 100), QPointF(30, 420), QPointF(400, 420),
                           QPointF(370, 300), QPointF(60, 230)}) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 150, 70));
    p.drawEllipse(at, 14, 14);
  }
  p.setPen(QColor(70, 60, 50));
  p.setFont(Font("IPAGothic", 16, true));
  p.drawText(QRectF(0, 440, 640, 30), Qt::AlignCenter, QStringLiteral("行き先を選んでください"));
  return img;
}

// A lit piece: the map's own pixels there, brighter, with a glowing frame.
QImage LitPiece(const QImage& map, QRect r) {
  QImage piece = map.copy(r).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < piece.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
    for (int x = 0; x < piece.width(); ++x) {
      const QRgb c = row[x];
      row[x] = qRgb(qMin(255, qRed(c) + 50), qMin(255, qGreen(c) + 45), qMin(255, qBlue(c) + 20));
    }
  }
  QPainter p(&piece);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 210, 60), 4));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2, 2, piece.width() - 4, piece.height() - 4), 10, 10);
  return piece;
}

// A caption for the lower right corner; magenta around it is the key colour.
QImage Caption(const QString& place, const QString& line) {
  QImage img = Canvas(200, 117, QColor(255, 0, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);  // hard edges: no blend with the key colour
  p.setPen(QPen(QColor(60, 40, 30), 3));
  p.setBrush(QColor(250, 244, 225));
  p.drawRect(QRect(8, 12, 184, 94));
  p.setPen(QColor(120, 50, 30));
  QFont big = Font("IPAGothic", 28, true);
  big.setStyleStrategy(QFont::NoAntialias);
  p.setFont(big);
  p.drawText(QRect(8, 20, 184, 40), Qt::AlignCenter, place);
  QFont small = Font("IPAGothic", 15);
  small.setStyleStrategy(QFont::NoAntialias);
  p.setFont(small);
  p.setPen(QColor(70, 60, 50));
  p.drawText(QRect(8, 64, 184, 30), Qt::AlignCenter, line);
  return img;
}

// ---- staff portraits, staff roll, ending pictures -------------------------------------------------------

struct Person {
  const char* stem;
  const char16_t* name;
  const char16_t* role;
  int hue;
};
constexpr std::array<Person, 6> kStaff{{
    {"staff_hoshino", u"星野灯", u"シナリオ", 20},
    {"staff_piyo", u"風間ぴよぴよ", u"原画", 50},
    {"staff_tsuki", u"月城凛", u"彩色・背景", 220},
    {"staff_ren", u"Ｒｅｎ", u"音楽", 280},
    {"staff_sm", u"サウンド素材の皆さん", u"効果音", 160},
    {"staff_kaede", u"楓改革", u"プログラム", 120},
}};

QImage Portrait(const Person& who) {
  QImage img = Canvas(283, 330);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 283, 330),
                   {{0.0, QColor::fromHsv(who.hue, 60, 250)}, {1.0, QColor::fromHsv(who.hue, 140, 150)}});
  // A simple figure: shoulders and head.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromHsv(who.hue, 120, 90));
  p.drawEllipse(QRectF(61, 190, 160, 150));
  p.setBrush(QColor(250, 224, 200));
  p.drawEllipse(QRectF(96, 80, 90, 105));
  p.setBrush(QColor::fromHsv((who.hue + 180) % 360, 90, 70));
  p.drawChord(QRectF(90, 70, 102, 90), 0, 180 * 16);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  p.setBrush(QColor(0, 0, 0, 120));
  p.drawRoundedRect(QRectF(10, 280, 263, 40), 6, 6);
  CentredText(p, QRect(10, 8, 263, 40), QString::fromUtf16(who.role), Font("IPAGothic", 20, true), Qt::white,
              QColor(40, 30, 30));
  CentredText(p, QRect(10, 280, 263, 40), QString::fromUtf16(who.name), Font("IPAGothic", 22), Qt::white);
  return img;
}

// The staff roll: on white, as the screen is when it starts; 1900 rows, so that all six ending
// pictures come before the roll stops.
QImage StaffRoll() {
  QImage img = Canvas(300, 1900, Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont role = Font("IPAGothic", 16);
  const QFont name = Font("IPAGothic", 24, true);
  int y = 80;
  CentredText(p, QRect(0, y, 300, 50), QStringLiteral("ｔｉｒｕ"), Font("IPAPMincho", 44, true),
              QColor(60, 40, 80));
  y += 120;
  const std::array<std::pair<const char16_t*, const char16_t*>, 12> credits{{
      {u"シナリオ", u"星野灯"},
      {u"原画", u"風間ぴよぴよ"},
      {u"彩色・背景", u"月城凛"},
      {u"音楽", u"Ｒｅｎ"},
      {u"効果音", u"サウンド素材の皆さん"},
      {u"プログラム", u"楓改革"},
      {u"演出", u"星野灯"},
      {u"デバッグ", u"開発室のみんな"},
      {u"題字", u"月城凛"},
      {u"協力", u"商店街の皆さん"},
      {u"特別協力", u"海辺の町"},
      {u"制作", u"KESTREL 開発室"},
  }};
  for (const auto& [r, n] : credits) {
    CentredText(p, QRect(0, y, 300, 24), QString::fromUtf16(r), role, QColor(110, 100, 120));
    CentredText(p, QRect(0, y + 28, 300, 34), QString::fromUtf16(n), name, QColor(40, 30, 60));
    y += 130;
  }
  CentredText(p, QRect(0, 1820, 300, 40), QStringLiteral("おしまい"), Font("IPAPMincho", 28, true),
              QColor(150, 60, 90));
  return img;
}

struct Ending {
  const char* stem;
  const char16_t* caption;
  QColor sky, ground;
};

QImage EndingPicture(const Ending& e, int index) {
  QImage img = Canvas(320, 240);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  VerticalGradient(p, QRectF(0, 0, 320, 240), {{0.0, e.sky}, {1.0, e.sky.lighter(150)}});
  p.setPen(Qt::NoPen);
  p.setBrush(e.ground);
  p.drawRect(QRectF(0, 170, 320, 70));
  // Two figures standing together, seen from behind; they move closer picture by picture.
  const double gap = 60 - index * 8;
  p.setBrush(QColor(40, 36, 60));
  for (const double cx : {160 - gap / 2 - 15, 160 + gap / 2 + 15}) {
    p.drawEllipse(QPointF(cx, 120), 14, 16);
    p.drawRoundedRect(QRectF(cx - 18, 136, 36, 60), 10, 10);
  }
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1, 1, 318, 238));
  CentredText(p, QRect(0, 204, 320, 30), QString::fromUtf16(e.caption), Font("IPAGothic", 18), Qt::white,
              QColor(30, 20, 40));
  return img;
}

void PaintScreens(const QDir& out) {
  const auto path = [&](const QString& name) { return out.filePath(name); };
  WriteBmp24(path(QStringLiteral("tirumap.bmp")), DiaryDesk());

  const QImage map = TownMap();
  WriteBmp24(path(QStringLiteral("map.bmp")), map);
  WriteBmp24(path(QStringLiteral("m_town.bmp")), LitPiece(map, QRect(31, 37, 205, 155)));
  WriteBmp24(path(QStringLiteral("m_kaihin.bmp")), LitPiece(map, QRect(428, 116, 205, 155)));
  WriteBmp24(path(QStringLiteral("m_campus.bmp")), LitPiece(map, QRect(157, 236, 205, 155)));
  WriteBmp24(path(QStringLiteral("b_town.bmp")),
             Caption(QStringLiteral("商店街"), QStringLiteral("夕方のにぎわい")));
  WriteBmp24(path(QStringLiteral("b_kaihin.bmp")),
             Caption(QStringLiteral("海岸"), QStringLiteral("波の音がする")));
  WriteBmp24(path(QStringLiteral("b_campus.bmp")),
             Caption(QStringLiteral("学園"), QStringLiteral("放課後の図書室")));

  for (const Person& who : kStaff) WriteBmp24(path(QString::fromLatin1(who.stem) + ".bmp"), Portrait(who));

  WriteBmp24(path(QStringLiteral("staff.bmp")), StaffRoll());
  const std::array<Ending, 6> endings{{
      {"ed_chikage", u"千景と、春の川辺で", QColor(120, 170, 230), QColor(120, 180, 100)},
      {"ed_nanami", u"七海と、夏の海で", QColor(60, 140, 230), QColor(230, 210, 150)},
      {"ed_lena", u"レナと、秋の並木道で", QColor(230, 150, 90), QColor(170, 110, 60)},
      {"ed_shizuku", u"雫と、雨あがりの朝に", QColor(150, 170, 190), QColor(110, 130, 120)},
      {"ed_kurata", u"倉田先輩と、冬の屋上で", QColor(70, 80, 140), QColor(220, 225, 235)},
      {"ed_hazuki", u"葉月と、いつもの帰り道で", QColor(200, 110, 140), QColor(90, 80, 90)},
  }};
  for (size_t i = 0; i < endings.size(); ++i) {
    WriteBmp24(path(QString::fromLatin1(endings[i].stem) + ".bmp"), EndingPicture(endings[i], int(i)));
  }
}

const Registration screens{"game screens", PaintScreens};

}  // namespace
