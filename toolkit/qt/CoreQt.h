// Between the core's values and Qt's, for the desktop code and for callers not yet moved onto the
// core: both texts are UTF-16, so a view is shared and a copy is one block copy. Pictures:
// toolkit/qt/PictureQt.h.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

#include "toolkit/core/Geometry.h"
#include "toolkit/core/String.h"

namespace coreqt {

inline core::StringView View(QStringView s) {
  return core::StringView(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
inline core::StringView View(const QString& s) { return View(QStringView(s)); }
inline core::String ToCore(QStringView s) { return core::String(View(s)); }
inline QStringView ToQStringView(core::StringView s) {
  return QStringView(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString ToQString(core::StringView s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Bytes: a view of a byte array's data (valid while the array is unchanged).
inline std::string_view Bytes(const QByteArray& b) {
  return std::string_view(b.constData(), static_cast<size_t>(b.size()));
}

// ---- geometry ----
inline core::Point ToCore(QPoint p) { return {p.x(), p.y()}; }
inline core::Size ToCore(QSize s) { return {s.width(), s.height()}; }
inline core::Rect ToCore(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline QPoint ToQPoint(core::Point p) { return {p.x, p.y}; }
inline QSize ToQSize(core::Size s) { return {s.width, s.height}; }
inline QRect ToQRect(const core::Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace coreqt
