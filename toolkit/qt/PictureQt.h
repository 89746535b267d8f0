// Between the core's pictures and Qt's images: both are 32-bit 0x00RRGGBB words
// (QImage::Format_RGB32), so a QImage can stand on a picture's pixels without a copy.
#pragma once

#include <QImage>

#include <algorithm>
#include <utility>

#include "toolkit/core/Picture.h"
#include "toolkit/qt/CoreQt.h"

namespace coreqt {

// ---- pictures ----
// A QImage on the picture's own pixels, no copy: valid while the picture lives and keeps its size.
// Drawing into the image draws into the picture.
inline QImage ImageOn(core::Picture& p) {
  if (p.isNull()) return {};
  return QImage(reinterpret_cast<uchar*>(p.bits()), p.width(), p.height(), static_cast<qsizetype>(p.stride()),
                QImage::Format_RGB32);
}
// The same, read only (a QImage made from constant pixels copies itself before any change).
inline QImage ImageOn(const core::Picture& p) {
  if (p.isNull()) return {};
  return QImage(reinterpret_cast<const uchar*>(p.bits()), p.width(), p.height(),
                static_cast<qsizetype>(p.stride()), QImage::Format_RGB32);
}
// Not on a temporary: the image would outlive the pixels.
QImage ImageOn(core::Picture&&) = delete;
// A QImage that takes the picture over, no copy: a picture's own pixels go with the image's last
// copy; a view's stay where they are (valid as long as the view would be).
inline QImage ToQImage(core::Picture&& p) {
  if (p.isNull()) return {};
  auto* owner = new core::Picture(std::move(p));
  return QImage(
      reinterpret_cast<uchar*>(owner->bits()), owner->width(), owner->height(),
      static_cast<qsizetype>(owner->stride()), QImage::Format_RGB32,
      [](void* picture) { delete static_cast<core::Picture*>(picture); }, owner);
}
// A QImage of its own with the picture's pixels (a copy).
inline QImage ToQImage(const core::Picture& p) { return ToQImage(p.copy()); }
// A picture of its own holding the image's colours (the top byte as the 32-bit image has it).
inline core::Picture ToPicture(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  core::Picture p(rgb.width(), rgb.height());
  if (p.isNull()) return p;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    std::copy(from, from + rgb.width(), p.row(y));
  }
  return p;
}

}  // namespace coreqt
