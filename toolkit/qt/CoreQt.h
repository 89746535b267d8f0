// Between the core's text and Qt's, for the desktop code and for callers not yet moved onto the
// core: both are UTF-16, so a view is shared and a copy is one block copy.
#pragma once

#include <QString>
#include <QStringView>

#include <string>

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

}  // namespace coreqt
