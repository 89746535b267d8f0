#include "toolkit/EscapeControls.h"

namespace forms {

QString EscapeControls(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'\\':
        out += QLatin1String("\\\\");
        continue;
      case u'\n':
        out += QLatin1String("\\n");
        continue;
      case u'\r':
        out += QLatin1String("\\r");
        continue;
      case u'\t':
        out += QLatin1String("\\t");
        continue;
      default:
        break;
    }
    // C0, DEL, C1 and the two Unicode line separators: anything a reader could take for a line
    // end or that makes the file binary.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
      out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace forms
