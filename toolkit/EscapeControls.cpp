#include "toolkit/EscapeControls.h"

#include "toolkit/qt/CoreQt.h"

namespace forms {

core::String EscapeControls(core::StringView text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  core::String out;
  out.reserve(static_cast<core::String::size_type>(text.size()));
  for (const char16_t u : text) {
    switch (u) {
      case u'\\':
        out += u"\\\\";
        continue;
      case u'\n':
        out += u"\\n";
        continue;
      case u'\r':
        out += u"\\r";
        continue;
      case u'\t':
        out += u"\\t";
        continue;
      default:
        break;
    }
    // C0, DEL, C1 and the two Unicode line separators: anything a reader could take for a line
    // end or that makes the file binary.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
    } else {
      out += u;
    }
  }
  return out;
}

QString EscapeControls(const QString& text) { return coreqt::ToQString(EscapeControls(coreqt::View(text))); }

}  // namespace forms
