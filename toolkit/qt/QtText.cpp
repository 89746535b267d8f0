// The desktop's text service: Qt's fonts and painter, hard-edged glyphs (MakeQFont turns
// antialiasing off), stamped in one colour.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "toolkit/Text.h"
#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace forms {
namespace {

// Measures and rasterises text through Qt, building the font afresh from the FontSpec on each
// call, so the object keeps no state between calls. Draw and Coverage work alike: text is painted
// into a transparent scratch image, then each pixel is kept or dropped by its alpha. Draw writes
// the kept pixels into a picture at a free position, while Coverage returns them as a mask for a
// box, with alignment and optional wrapping. A static initialiser at the end registers the one
// instance as the default service.
class QtText final : public TextService {
 public:
  TextMetrics Metrics(const FontSpec& font) override {
    const QFontMetricsF fm(MakeQFont(font));
    return {fm.ascent(), fm.descent(), fm.height()};
  }

  double Width(core::StringView text, const FontSpec& font) override {
    return QFontMetricsF(MakeQFont(font)).horizontalAdvance(coreqt::ToQString(text));
  }

  void Draw(core::Picture& target, double x, double top, core::StringView text, const FontSpec& spec,
            core::Color colour) override {
    if (text.empty() || target.isNull()) return;
    const QString run = coreqt::ToQString(text);
    const QFont font = MakeQFont(spec);
    const QFontMetricsF fm(font);
    // Glyphs may overhang their advance; leave room on every side.
    const int margin = static_cast<int>(std::ceil(fm.height()));
    // With a height of 14.2, an advance of 40.3 and x at 3.5, the margin is 15, the left edge 3 -
    // 15 = -12 and the width 41 + 30 = 71.
    const core::Rect cell(static_cast<int>(std::floor(x)) - margin,
                          static_cast<int>(std::floor(top)) - margin,
                          static_cast<int>(std::ceil(fm.horizontalAdvance(run))) + 2 * margin,
                          static_cast<int>(std::ceil(fm.height())) + 2 * margin);
    // Clipping here bounds the scratch image and keeps the row and column indexes of the copy
    // below inside the target.
    const core::Rect area = cell.intersected(target.rect());
    if (area.isEmpty()) return;
    QImage glyphs(area.width, area.height, QImage::Format_ARGB32);
    glyphs.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixels are read back.
      QPainter p(&glyphs);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setFont(font);
      p.setPen(QColor(colour.red(), colour.green(), colour.blue()));
      // Qt places text by its baseline, hence the added ascent. Offsets are from the clipped area,
      // so text starting left of the target still lands correctly.
      p.drawText(QPointF(x - area.x, top - area.y + fm.ascent()), run);
    }
    const uint32_t pixel = colour.rgb;
    for (int y = 0; y < area.height; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(glyphs.constScanLine(y));
      uint32_t* to = target.row(y + area.y) + area.x;
      for (int i = 0; i < area.width; ++i) {
        if (qAlpha(from[i]) >= 128) to[i] = pixel;
      }
    }
  }

  // The mask is row by row, one byte of 1 or 0 per pixel: in a box 10 wide, pixel (3, 2) is at 2 *
  // 10 + 3 = 23. An empty box gives an empty vector, empty text a full-sized mask of zeros.
  std::vector<uint8_t> Coverage(core::Size box, core::StringView text, const FontSpec& font, Alignment align,
                                bool wrap) override {
    if (box.isEmpty()) return {};
    std::vector<uint8_t> mask(size_t(box.width) * size_t(box.height), 0);
    if (text.empty()) return mask;
    QImage glyphs(box.width, box.height, QImage::Format_ARGB32);
    glyphs.fill(Qt::transparent);
    {
      QPainter p(&glyphs);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setFont(MakeQFont(font));
      // Only alpha is read afterwards, so the pen need only be opaque.
      p.setPen(Qt::black);
      Qt::Alignment flags = Qt::AlignTop;
      switch (align) {
        case Alignment::Left:
          flags |= Qt::AlignLeft;
          break;
        case Alignment::Right:
          flags |= Qt::AlignRight;
          break;
        case Alignment::Center:
          flags |= Qt::AlignHCenter;
          break;
      }
      QTextOption option(flags);
      // Wrapped at word boundaries, and inside a run that has none (a long Latin word, an
      // address) rather than letting it run past the edge.
      option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
      p.drawText(QRectF(glyphs.rect()), coreqt::ToQString(text), option);
    }
    for (int y = 0; y < box.height; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(glyphs.constScanLine(y));
      uint8_t* to = mask.data() + size_t(y) * size_t(box.width);
      for (int x = 0; x < box.width; ++x) to[x] = qAlpha(from[x]) >= 128 ? 1 : 0;
    }
    return mask;
  }
};

// The desktop's default, there as soon as the backend is linked in.
QtText& Instance() {
  // Built on first call, so it exists by the time the initialiser below passes its address on.
  static QtText text;
  return text;
}
[[maybe_unused]] const bool installedAsDefault = (SetDefaultTextService(&Instance()), true);

}  // namespace
}  // namespace forms
