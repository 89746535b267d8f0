// The desktop's fonts: the classic face names on the installed faces, point sizes at 96 dpi,
// hard-edged glyphs; and the controls' ways in from Qt's own images and colours.
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QImage>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace forms {

// ---- fonts and colours ---------------------------------------------------------------------------

int PointsToPixels(double points) { return qRound(points * 96.0 / 72.0); }

namespace {

// The classic faces and what draws them. The IPA faces keep the classic ones' metrics and draw all
// regular text; they have no bold of their own, and the renderer's emboldening smears kanji, so
// bold text takes the Noto CJK face with a real bold weight when that is installed.
struct ClassicFace {
  const char16_t* classic;
  const char* regular;
  const char* bold;
};
constexpr std::array<ClassicFace, 6> kClassicFaces{{
    {u"ＭＳ ゴシック", "IPAGothic", "Noto Sans Mono CJK JP"},
    {u"ＭＳ Ｐゴシック", "IPAPGothic", "Noto Sans CJK JP"},
    {u"ＭＳ 明朝", "IPAMincho", "Noto Serif CJK JP"},
    {u"MS Gothic", "IPAGothic", "Noto Sans Mono CJK JP"},
    {u"MS PGothic", "IPAPGothic", "Noto Sans CJK JP"},
    {u"MS Mincho", "IPAMincho", "Noto Serif CJK JP"},
}};

// Classic face (case folded) -> the installed face with a real bold, set by InstallFontSubstitutions.
std::map<QString, QString>& BoldFaces() {
  static std::map<QString, QString> faces;
  return faces;
}

}  // namespace

core::String BoldFace(core::StringView face, const std::function<bool(core::StringView)>& hasRealBold) {
  for (const ClassicFace& c : kClassicFaces) {
    if (core::CompareCaseBlind(face, c.classic) != 0) continue;
    const core::String bold = core::String::fromLatin1(c.bold);
    return hasRealBold(bold) ? bold : core::String(face);
  }
  return core::String(face);
}

QFont MakeQFont(const FontSpec& spec) {
  QString face = coreqt::ToQString(spec.Name);
  if (spec.Bold) {
    const auto found = BoldFaces().find(face.toCaseFolded());
    if (found != BoldFaces().end()) face = found->second;
  }
  QFont font(face);
  font.setPixelSize(std::max(1, PointsToPixels(spec.Size)));
  font.setBold(spec.Bold);
  // Hard-edged glyphs: frames stay exact and the same on every machine.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

void InstallFontSubstitutions() {
  const auto hasRealBold = [](core::StringView name) {
    const QString family = coreqt::ToQString(name);
    return QFontDatabase::hasFamily(family) && QFontDatabase::styles(family).contains(QStringLiteral("Bold"));
  };
  BoldFaces().clear();
  for (const ClassicFace& c : kClassicFaces) {
    const QString classic = QString::fromUtf16(c.classic);
    QFont::insertSubstitution(classic, QString::fromLatin1(c.regular));
    const QString bold = coreqt::ToQString(BoldFace(coreqt::View(classic), hasRealBold));
    if (bold != classic) BoldFaces()[classic.toCaseFolded()] = bold;
  }
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void PictureBox::SetPicture(const QImage& image) {
  const QImage source = image.convertToFormat(QImage::Format_RGB32);
  // The image's own pixels, seen as a picture (only read): no copy.
  SetPicture(core::Picture::Wrap(const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(source.constBits())),
                                 source.width(), source.height(), source.bytesPerLine()));
}

}  // namespace forms
