// The settings file, our own settings beside it, and ApplyFont.
#include "shell/app/Settings.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <locale.h>
#include <optional>
#include <utility>

#include "engine/PlayerState.h"
#include "toolkit/frmMain.h"
#include "platform/profile.h"
#include "toolkit/qt/CoreQt.h"

namespace {

// Values are looked up by section name on each read and write, so changing either string here
// would leave everything already stored under the old name unread.
const char* const kSection = "tiru";
const char* const kOwnSection = "tiru_demo";

// Set at the end of reading by ReadSettings and cleared by ForgetSettingsRead. While it is false
// WriteSettings leaves the file alone, so values that never came from the file cannot replace the
// stored ones.
bool& ReadFlag() {
  static bool read = false;
  return read;
}

// A player name the file could not take. While it is set, ReadSettings uses it instead of the
// file's Name, so the name survives a re-read within the run.
std::optional<QString>& UnstoredName() {
  static std::optional<QString> name;
  return name;
}

// The values in force. The setters change only this copy; WriteOwnState finds what to write by
// comparing it with StoredSlot.
OwnSettings& OwnSlot() {
  static OwnSettings own;
  return own;
}

// What our own file holds, as far as this run knows.
OwnSettings& StoredSlot() {
  static OwnSettings stored;
  return stored;
}

// "WxH" with both at least 1 and at most 16384; anything else is no size.
QSize ParseSize(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('x'));
  // An empty value, which is how "no size" is stored, splits into one part and leaves here as an
  // invalid QSize; "640x480x2" has three parts and does too.
  if (parts.size() != 2) return {};
  bool okW = false, okH = false;
  const int w = parts[0].trimmed().toInt(&okW), h = parts[1].trimmed().toInt(&okH);
  if (!okW || !okH || w < 1 || h < 1 || w > 16384 || h > 16384) return {};
  return QSize(w, h);
}

// Never an invalid byte: what CP932 cannot hold was made "？" first.
QByteArray ToCp932(const QString& text) {
  QStringEncoder encoder("CP932");
  return encoder.encode(StorableSetting(text));
}

QString FromCp932(const QByteArray& bytes) {
  QStringDecoder decoder("CP932");
  return decoder.decode(bytes);
}

// The player's reading rule: a 260-byte buffer of spaces, the text trimmed of spaces and cut at
// its first NUL.
QByteArray ReadRaw(const char* section, const QByteArray& key, const QByteArray& def, const char* file) {
  std::array<char, 260> buffer;
  buffer.fill(' ');
  GetPrivateProfileStringA(section, key.constData(), def.constData(), buffer.data(), DWORD(buffer.size()),
                           file);
  QByteArray text(buffer.data(), qsizetype(buffer.size()));
  // The cut comes before the trimming: the fill spaces behind the NUL would otherwise be trimmed
  // instead of those at the end of the value itself.
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0) text.truncate(nul);
  while (text.startsWith(' ')) text.remove(0, 1);
  while (text.endsWith(' ')) text.chop(1);
  return text;
}

// Our own file is UTF-8 and may hold long paths; nothing when the key is absent.
std::optional<QString> ReadOwn(const char* key) {
  std::array<char, 4096> buffer{};
  // The default "\x01" marks an absent key. An empty default would make it look like a key stored
  // with an empty value, and ReadOwnSettings writes a key only when it is absent.
  const DWORD n = GetPrivateProfileStringA(kOwnSection, key, "\x01", buffer.data(), DWORD(buffer.size()),
                                           kOwnSettingsFile);
  const QByteArray bytes(buffer.data(), qsizetype(n));
  if (bytes == "\x01") return std::nullopt;
  return QString::fromUtf8(bytes).trimmed();
}

QString Truth(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// No result comes back: a failed write leaves the run working from OwnSlot.
void WriteOwn(const char* key, const QString& value) {
  WritePrivateProfileStringA(kOwnSection, key, value.toUtf8().constData(), kOwnSettingsFile);
}

// Why a write failed, in the same words whatever the user's language, as traces are compared.
QString Reason(int error) {
  // Made once and kept for the life of the process; if it cannot be made, the bare error number is
  // given instead.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c != locale_t(0) ? QString::fromLocal8Bit(::strerror_l(error, c)) : QString::number(error);
}

// A face that is not installed still counts when a substitute is registered for its name.
bool FaceAvailable(const QString& face) {
  return QFontDatabase::hasFamily(face) || !QFont::substitutes(face).isEmpty();
}

}  // namespace

// Maps each character to the form CP932 has, then encodes and decodes it alone; what does not
// survive becomes "？". A typed U+2212, for instance, is kept as U+FF0D. `pos`, when given, is a
// cursor position in `text` and is moved to the matching place in the result.
QString StorableSetting(const QString& text, int* pos) {
  // Unicode's dashes and signs as input methods type them, and the forms CP932 has codes for.
  static const std::array<std::pair<char32_t, char32_t>, 7> kCp932Forms{{{U'\u301C', U'\uFF5E'},
                                                                         {U'\u2016', U'\u2225'},
                                                                         {U'\u2212', U'\uFF0D'},
                                                                         {U'\u00A2', U'\uFFE0'},
                                                                         {U'\u00A3', U'\uFFE1'},
                                                                         {U'\u00AC', U'\uFFE2'},
                                                                         {U'\u2014', U'\u2015'}}};
  QString out;
  out.reserve(text.size());
  std::optional<qsizetype> movedPos;
  for (qsizetype i = 0; i < text.size();) {
    // Taken before the character at `i` is appended. With an emoji (two units) before "a" and *pos
    // 2, the emoji has become one "？" when `i` reaches 2, so the cursor moves to 1.
    if (pos != nullptr && !movedPos && i >= *pos) movedPos = out.size();
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : char32_t(text.at(i).unicode());
    i += pair ? 2 : 1;
    for (const auto& [typed, held] : kCp932Forms) {
      if (c == typed) c = held;
    }
    // A new encoder and decoder for each character, since their error state sticks: one bad
    // character would otherwise spoil those after it.
    QStringEncoder encoder("CP932");
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&c, 1));
    QStringDecoder decoder("CP932");
    const QString back = encoder.hasError() ? QString() : decoder.decode(bytes);
    out += back.isEmpty() || decoder.hasError() ? QStringLiteral("？") : back;
  }
  // A cursor at or behind the end of the text was never met in the loop and goes to the end of the
  // result.
  if (pos != nullptr) *pos = int(movedPos.value_or(out.size()));
  return out;
}

void SetSettingsDirectory(const QString& dir) {
  // The encoded path is a temporary that lives only until this statement ends.
  PlatformSetProfileDirectory(dir.isEmpty() ? nullptr : QFile::encodeName(dir).constData());
}

QString SettingsDirectory() {
  std::array<char, 4096> path{};
  if (PlatformProfilePath(kSettingsFile, path.data(), path.size()) == 0) return {};
  const QString file = QFile::decodeName(path.data());
  return file.left(file.lastIndexOf(QLatin1Char('/')));
}

QString ReadSetting(const QString& key, const QString& def) {
  // The default takes the same way through CP932 and the trimming as a stored value, so callers
  // get both in one form.
  return FromCp932(ReadRaw(kSection, ToCp932(key), ToCp932(def), kSettingsFile));
}

bool WriteSetting(const QString& key, const QString& value, int* error) {
  const QByteArray k = ToCp932(key), v = ToCp932(value);
  // Cleared first, so that a stale errno is not taken for this failure. A failure that sets none
  // is given as EIO, because WriteSettings reads 0 as success.
  errno = 0;
  const bool ok = WritePrivateProfileStringA(kSection, k.constData(), v.constData(), kSettingsFile) != FALSE;
  if (!ok && error != nullptr) *error = errno != 0 ? errno : EIO;
  return ok;
}

// Anything but "True" in some letter case is off: "1", "yes" and an empty value too.
bool SwitchOn(const QString& text) { return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

void KeepUnstoredName(const QString& name) {
  UnstoredName() = name;
  forms::MsgBox(QStringLiteral("設定を保存できません。") + QChar(10) + SettingsDirectory(),
                forms::vbOKOnly | forms::vbExclamation);
}

// Fills four fields of the player state. Screen is not read here, though WriteSettings writes it,
// so blnFullScreen keeps what it held.
void ReadSettings() {
  PlayerState& g = Player();
  g.strPlayerName = coreqt::ToCore(
      UnstoredName() ? *UnstoredName() : ReadSetting(QStringLiteral("Name"), QStringLiteral("健汰")));
  g.blnMidiOn = SwitchOn(ReadSetting(QStringLiteral("Midi"), QStringLiteral("True")));
  g.blnWaveOn = SwitchOn(ReadSetting(QStringLiteral("Wave"), QStringLiteral("True")));
  g.strFontName = coreqt::ToCore(ReadSetting(QStringLiteral("FontName"), QStringLiteral("ＭＳ ゴシック")));
  ReadFlag() = true;
  // One arg() call with all four values: chained calls would replace a "%2" inside a player's
  // name.
  forms::Trace(QStringLiteral("settings"),
               QStringLiteral("read Name=%1 Midi=%2 Wave=%3 FontName=%4")
                   .arg(coreqt::ToQString(g.strPlayerName), g.blnMidiOn ? "True" : "False",
                        g.blnWaveOn ? "True" : "False", coreqt::ToQString(g.strFontName)));
  // With the default face the forms keep the fonts and sizes they have; ApplyFont would set them
  // to 18.
  if (coreqt::ToQString(g.strFontName).compare(QStringLiteral("ＭＳ ゴシック"), Qt::CaseInsensitive) != 0)
    ApplyFont();
}

void WriteSettings() {
  if (!ReadFlag()) {
    forms::Trace(QStringLiteral("settings"), QStringLiteral("not written (never read)"));
    return;
  }
  const PlayerState& g = Player();
  const auto truth = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
  int failure = 0;  // errno of the first write that failed
  const auto write = [&](const char* key, const QString& value) {
    // Only the first failure is recorded, but the remaining keys are still tried.
    WriteSetting(QLatin1String(key), value, failure == 0 ? &failure : nullptr);
  };
  write("Name", coreqt::ToQString(g.strPlayerName));
  write("Screen", truth(g.blnFullScreen));
  write("Midi", truth(g.blnMidiOn));
  write("Wave", truth(g.blnWaveOn));
  write("FontName", coreqt::ToQString(g.strFontName));
  // The player is told nothing; the trace tells the truth.
  forms::Trace(QStringLiteral("settings"), failure == 0
                                               ? QStringLiteral("written")
                                               : QStringLiteral("not written (%1)").arg(Reason(failure)));
}

bool SettingsRead() { return ReadFlag(); }

// Until the next ReadSettings, WriteSettings writes nothing; that read takes the name from the
// file again.
void ForgetSettingsRead() {
  ReadFlag() = false;
  UnstoredName().reset();
}

// Without a main window or with an unavailable face nothing changes, and strFontName stays as
// chosen, so it is still written back.
void ApplyFont() {
  const QString face = coreqt::ToQString(Player().strFontName);
  if (!frmMainExists() || !FaceAvailable(face)) return;
  frmMain_t& f = frmMain();
  const auto set = [&](forms::FontSpec& font) {
    font.Name = coreqt::ToCore(face);
    font.Size = 18.0;
  };
  set(f.Font);
  set(f.PicText.Font);
  for (forms::Label* l : {&f.lblAddText, &f.lblSelect1[0], &f.lblSelect1[1], &f.lblSelect2[0],
                          &f.lblSelect2[1], &f.lblSelect3[0], &f.lblSelect3[1], &f.lblExit[0], &f.lblExit[1],
                          &f.lblPicName[0], &f.lblPicName[1]}) {
    set(l->Font);
    l->MarkDirty();
  }
  set(f.MainPicture.Font);
}

// Starts from the defaults of OwnSettings and adds each absent key to the file, so that the file
// lists them all. A key that is present is never rewritten here, even when its value is unusable.
// The literals written below must agree with those defaults: this run uses the defaults, the next
// one reads the literals.
void ReadOwnSettings() {
  OwnSettings s;
  if (const auto scale = ReadOwn("WindowScale")) {
    bool ok = false;
    const int n = scale->toInt(&ok);
    // A scale out of range is ignored, not clamped: "7" leaves the default.
    if (ok && n >= 1 && n <= 4) s.windowScale = n;
  } else {
    WriteOwn("WindowScale", QString::number(s.windowScale));
  }
  if (const auto scaling = ReadOwn("FullScreenScaling")) {
    s.fillHeight = scaling->compare(QLatin1String("Aspect"), Qt::CaseInsensitive) == 0;
  } else {
    WriteOwn("FullScreenScaling", QStringLiteral("Integer"));
  }
  if (const auto smooth = ReadOwn("SmoothScaling")) {
    s.smooth = SwitchOn(*smooth);
  } else {
    WriteOwn("SmoothScaling", QStringLiteral("False"));
  }
  if (const auto font = ReadOwn("SoundFont")) {
    s.soundFont = *font;
  } else {
    WriteOwn("SoundFont", QString());
  }
  for (auto [key, volume] : {std::pair{"MusicVolume", &s.musicVolume},
                             {"EffectsVolume", &s.effectsVolume},
                             {"CdVolume", &s.cdVolume}}) {
    if (const auto text = ReadOwn(key)) {
      bool ok = false;
      const int n = text->toInt(&ok);
      // Volumes are clamped instead: "150" gives 100 and "-5" gives 0, while text that is no
      // number leaves the default.
      if (ok) *volume = std::clamp(n, 0, 100);
    } else {
      WriteOwn(key, QString::number(*volume));
    }
  }
  if (const auto mute = ReadOwn("Mute")) {
    s.mute = SwitchOn(*mute);
  } else {
    WriteOwn("Mute", QStringLiteral("False"));
  }
  if (const auto size = ReadOwn("WindowSize")) {
    s.windowSize = ParseSize(*size);
  } else {
    WriteOwn("WindowSize", QString());
  }
  if (const auto copy = ReadOwn("CopyText")) {
    s.copyText = SwitchOn(*copy);
  } else {
    WriteOwn("CopyText", QStringLiteral("False"));
  }
  // Both copies start equal, so WriteOwnState has nothing to write until a setter changes
  // something.
  OwnSlot() = s;
  StoredSlot() = s;
}

// Like the two setters below, this changes memory only; the file follows with WriteOwnState.
void SetOwnMute(bool on) { OwnSlot().mute = on; }

void SetOwnWindowSize(QSize size) { OwnSlot().windowSize = size; }

void SetOwnCopyText(bool on) { OwnSlot().copyText = on; }

// Writes just the keys that differ, so other lines edited in the file during the run are left
// alone.
void WriteOwnState() {
  const OwnSettings& now = OwnSlot();
  OwnSettings& stored = StoredSlot();
  if (now.mute != stored.mute) WriteOwn("Mute", Truth(now.mute));
  if (now.copyText != stored.copyText) WriteOwn("CopyText", Truth(now.copyText));
  if (now.windowSize != stored.windowSize) {
    WriteOwn("WindowSize",
             now.windowSize.isEmpty()
                 ? QString()
                 : QStringLiteral("%1x%2").arg(now.windowSize.width()).arg(now.windowSize.height()));
  }
  // The fields not compared above are equal already, since the functions here that change them set
  // both copies.
  stored = now;
}

// Takes over and writes six fields, changed or not. The others in `s` are ignored, and a window
// size not yet written stays pending for WriteOwnState.
void WriteOwnChoices(const OwnSettings& s) {
  OwnSettings& now = OwnSlot();
  OwnSettings& stored = StoredSlot();
  now.musicVolume = stored.musicVolume = s.musicVolume;
  now.effectsVolume = stored.effectsVolume = s.effectsVolume;
  now.cdVolume = stored.cdVolume = s.cdVolume;
  now.mute = stored.mute = s.mute;
  now.smooth = stored.smooth = s.smooth;
  now.copyText = stored.copyText = s.copyText;
  WriteOwn("MusicVolume", QString::number(s.musicVolume));
  WriteOwn("EffectsVolume", QString::number(s.effectsVolume));
  WriteOwn("CdVolume", QString::number(s.cdVolume));
  WriteOwn("Mute", Truth(s.mute));
  WriteOwn("SmoothScaling", Truth(s.smooth));
  WriteOwn("CopyText", Truth(s.copyText));
}

// A reference to the live values: later changes show through it.
const OwnSettings& Own() { return OwnSlot(); }

// Replaces both copies without touching the file, so WriteOwnState sees no difference to write.
void SetOwn(const OwnSettings& s) {
  OwnSlot() = s;
  StoredSlot() = s;
}
