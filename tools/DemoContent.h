// The demo-content generator's shared pieces: picture and file writing, a few painting helpers,
// the scenario conversion, and the list of painters. Each demo_*.cpp registers its painter with a
// namespace-scope demo::Registration; main() runs them all into the output directory.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace demo {

[[noreturn]] void Fail(const std::string& what);
void WriteFile(const QString& path, const QByteArray& bytes);
void WriteBmp24(const QString& path, const QImage& source);
void WriteBmp8(const QString& path, const QImage& source);  // at most 256 colours
QImage Canvas(int w, int h, QColor fill = Qt::black);
void VerticalGradient(QPainter& p, const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops);
void CentredText(QPainter& p, const QRect& r, const QString& text, const QFont& font, QColor colour,
                 QColor shadow = QColor());
void Stars(QPainter& p, const QRect& area, int count, uint32_t seed);
// A row of buildings standing on baseY, with lit windows when litChance > 0.
void Skyline(QPainter& p, int width, int baseY, int minH, int maxH, QColor body, QColor lit, double litChance,
             uint32_t seed);
void Tree(QPainter& p, double x, double groundY, double size, QColor leaves, QColor trunk);
void StreetLamp(QPainter& p, double x, double groundY, bool glowing);
// UTF-8 with LF line ends in, CP932 with CR LF out; fails on a character CP932 lacks.
void WriteScenario(const QString& source, const QString& target);

struct Painter {
  const char* what;
  void (*paint)(const QDir& out);
};
std::vector<Painter>& Painters();
struct Registration {
  Registration(const char* what, void (*paint)(const QDir& out)) { Painters().push_back({what, paint}); }
};

}  // namespace demo
