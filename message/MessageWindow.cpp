// The message window: the darkened, framed panel over the scene, the speaker plate, the typing of
// a message one character per tick of tmrText, the page marker, fast text, and the NAME and
// TEXTSIZE / FONTSIZE commands.
#include "message/MessageWindow.h"

#include <QFontMetricsF>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/qt/CoreQt.h"
#include "message/History.h"
#include "toolkit/frmMain.h"
#include "platform/win.h"
#include "toolkit/VexelDLL.h"

namespace {

// Typing starts 9 pixels in from the window's top-left corner, and a character whose right edge
// would reach 9 pixels short of the window's right edge goes onto the next line.
constexpr int kTextMargin = 9;
constexpr int kWrapRight = 608 - kTextMargin;
constexpr int32_t kDarken = 100;  // per channel, for every panel laid over the scene

struct ColourWord {
  const char* word;
  COLORREF colour;
};
constexpr std::array<ColourWord, 6> kColourWords{{
    {"WHITE", RGB(255, 255, 255)},
    {"BLUE", RGB(0, 0, 255)},
    {"GREEN", RGB(0, 255, 0)},
    {"YELLOW", RGB(255, 255, 0)},
    {"RED", RGB(255, 0, 0)},
    {"PURPLE", RGB(128, 0, 128)},
}};

// The character at 0-based index i: one UTF-16 unit, or both halves of a surrogate pair (a
// player's name may bring in characters beyond the basic plane; half of one draws as garbage).
QString CharAt(const QString& text, qsizetype i) {
  if (i < 0 || i >= text.size()) return {};
  if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) return text.mid(i, 2);
  return text.mid(i, 1);
}

void NewLine(forms::PictureBox& pic) {
  pic.CurrentX = kTextMargin;
  pic.CurrentY += pic.TextHeight();
}

// Paints one strip pixel: the outer two pixels light, the inner two dark, a woven mid blue
// between them, so the four strips read as a raised frame.
QRgb StripPixel(int across, int along) {
  if (across < 2) return qRgb(150, 180, 235);
  if (across >= 6) return qRgb(14, 28, 78);
  // A cheap fixed hash for the grain, and a diagonal weave every 4 pixels.
  uint32_t h = static_cast<uint32_t>(across) * 73856093u ^ static_cast<uint32_t>(along) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const int grain = static_cast<int>(h % 17) - 8;
  const int weave = ((across + along) % 4 == 0) ? 14 : 0;
  return qRgb(44 + grain + weave, 78 + grain + weave, 168 + grain + weave);
}

// The strips keep the places and sizes the window gives them; only their picture is ours.
void PaintStrip(forms::PictureBox& strip) {
  const bool vertical = strip.Height() > strip.Width();
  strip.SetPicture(MakeBorderStrip(vertical ? strip.Height() : strip.Width(), vertical));
}

}  // namespace

QImage MakeBorderStrip(int length, bool vertical) {
  QImage img(vertical ? 8 : length, vertical ? length : 8, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) row[x] = vertical ? StripPixel(x, y) : StripPixel(y, x);
  }
  return img;
}

void InitMessageWindow() {
  frmMain_t& f = frmMain();
  // The message window (index 0) and the choice window (index 1) carry identical frames.
  for (size_t i = 0; i < 2; ++i) {
    for (forms::PictureBox* strip : {&f.PicLeft[i], &f.PicRight[i], &f.PicTop[i], &f.PicUnder[i]})
      PaintStrip(*strip);
  }
  PaintDatePlate();
  f.tmrText.Tick = TypeNextChar;
  // With no message being typed the 3 ms tick has nothing to do: the loop need not wake for it.
  f.tmrText.Idle = [] { return Player().intTextPos <= 0; };
  f.tmrNext.Tick = BlinkPageMarker;
  f.mnuTxtSpeed.Click = ToggleFastText;
  f.tmrText.SetEnabled(true);
  f.tmrNext.SetEnabled(true);
}

void DrawFramedWindow(forms::PictureBox& window) {
  frmMain_t& f = frmMain();
  const int w = window.Width(), h = window.Height();
  BitBlt(window.hDC(), 0, 0, w, h, f.MainPicture.hDC(), window.Left, window.Top, SRCCOPY);
  VexelDLL::VxlColorBlt(window.hWnd(), window.hDC(), w, h, kDarken);
  window.DrawWidth = 2;
  window.DrawBox(2, 2, w - 1, h - 1, forms::vbBlack, false);
  window.DrawBox(0, 0, w - 4, h - 4, forms::vbWhite, false);
  window.Refresh();
}

void OpenMessageWindow() {
  frmMain_t& f = frmMain();
  forms::PictureBox& pic = f.PicText;
  // The scene under the window replaces the previous message.
  BitBlt(pic.hDC(), 0, 0, pic.Width(), pic.Height(), f.MainPicture.hDC(), pic.Left, pic.Top, SRCCOPY);
  VexelDLL::VxlColorBlt(pic.hWnd(), pic.hDC(), pic.Width(), pic.Height(), kDarken);
  f.lblAddText.SetCaption(QString());
  // The plate is repainted for the new scene; only NAME shows or hides it.
  DrawFramedWindow(f.PicName);
  pic.CurrentX = kTextMargin;
  pic.CurrentY = kTextMargin;
  pic.SetVisible(true);
}

std::optional<COLORREF> ColourOfWord(const QString& word) {
  const QString upper = word.toUpper();
  for (const ColourWord& c : kColourWords) {
    if (upper == QLatin1String(c.word)) return c.colour;
  }
  return std::nullopt;
}

void SetTextColor(const QString& word) {
  if (const std::optional<COLORREF> c = ColourOfWord(word)) frmMain().PicText.ForeColor = *c;
}

qsizetype ShownLength(const QString& message) {
  // Typing laid out as TypeNextChar does it from the pen's first place, drawing nothing.
  const forms::PictureBox& pic = frmMain().PicText;
  const QFontMetricsF fm(forms::MakeQFont(pic.Font));
  const double lineHeight = fm.height();
  double x = kTextMargin, y = kTextMargin;
  // The first ">" at or after the current "<"; -1 when there is none left, -2 before the first
  // search. Kept across marks, so a message full of "<" is searched once, not once per "<".
  qsizetype close = -2;
  for (qsizetype i = 0; i < message.size();) {
    const qsizetype at = i;
    x = std::nearbyint(x);
    if (message[i] == QLatin1Char(';')) {
      x = kTextMargin;
      y += lineHeight;
      ++i;
      continue;
    }
    QString c = CharAt(message, i);
    qsizetype next = i + c.size();
    if (message[i] == QLatin1Char('<')) {
      if (close != -1 && close < i) close = message.indexOf(QLatin1Char('>'), i);
      if (close >= 0) {
        c = CharAt(message, close + 1);
        next = close + 1 + c.size();
      }
    }
    if (c.isEmpty()) break;  // a colour mark at the end: nothing more is drawn
    const double w = fm.horizontalAdvance(c);
    if (x + w >= kWrapRight) {
      x = kTextMargin;
      y += lineHeight;
    }
    if (y >= pic.Height()) return at;
    x += w;
    i = next;
  }
  return message.size();
}

void TypeNextChar() {
  frmMain_t& f = frmMain();
  if (Player().intTextPos <= 0) return;
  f.lblNext[0].SetVisible(false);
  f.lblNext[1].SetVisible(false);
  const QString& message = Player().strMessage;
  if (Player().intTextPos > message.size()) {
    Player().intTextPos = -1;
    return;
  }
  forms::PictureBox& pic = f.PicText;
  double x = std::nearbyint(pic.CurrentX);  // the default rounding mode: ties to even
  QString c = CharAt(message, Player().intTextPos - 1);

  if (c == QLatin1String(";")) {
    NewLine(pic);
    Player().intTextPos += 1;
    return;
  }
  if (c == QLatin1String("<")) {
    const qsizetype open = Player().intTextPos - 1;
    const qsizetype close = message.indexOf(QLatin1Char('>'), open);
    if (close >= 0) {
      // The whole mark and the one character after it go in this tick; that character is drawn
      // as it is, whatever it is.
      SetTextColor(message.mid(open + 1, close - open - 1));
      c = CharAt(message, close + 1);
      Player().intTextPos = static_cast<int16>(Player().intTextPos + (close - open + 1));
    }
  }

  const double w = pic.TextWidth(c);
  if (x + w >= kWrapRight) {
    NewLine(pic);
    x = kTextMargin;
  }
  const double y = pic.CurrentY;
  pic.DrawText(x + 2, y + 2, c, forms::vbBlack);
  pic.DrawText(x, y, c, pic.ForeColor);
  pic.CurrentX = x + w;
  pic.CurrentY = y;
  Player().intTextPos = static_cast<int16>(Player().intTextPos + (c.size() > 1 ? c.size() : 1));
}

void BlinkPageMarker() {
  frmMain_t& f = frmMain();
  if (Player().intTextPos == -1) {
    f.lblNext[0].SetVisible(!f.lblNext[0].Visible());
    f.lblNext[1].SetVisible(!f.lblNext[1].Visible());
  } else {
    f.lblNext[0].SetVisible(false);
    f.lblNext[1].SetVisible(false);
  }
}

void ToggleFastText() {
  frmMain_t& f = frmMain();
  if (f.mnuTxtSpeed.Checked) {
    f.mnuTxtSpeed.Checked = false;
    f.lblAddText.SetCaption(QString());
    f.lblAddText.Enabled = false;
    // The current message is typed again from its start, at the pen's present position.
    Player().intTextPos = 1;
    f.tmrText.Wake();
  } else {
    f.mnuTxtSpeed.Checked = true;
    Player().intTextPos = 0;
    OpenMessageWindow();
    f.lblAddText.Enabled = true;
  }
}

// ---- operations of the dispatcher ----

void ShowMessage(const core::String& line) {
  const QString text = coreqt::ToQString(line);
  frmMain_t& f = frmMain();
  const QString& name = Player().strPlayerName;
  QString message;
  message.reserve(text.size());
  for (QChar ch : text) {
    if (ch == QLatin1Char('$')) {
      message += name;  // what the name brings in is not searched again
    } else {
      message += ch;
    }
  }
  Player().strMessage = message;
  // The history keeps what the window shows of the message: a message that runs on below the
  // window is typed where nothing is seen, and laying out all of a huge one would make each
  // opening of the history as slow as the message is long.
  RecordHistory(f.PicName.Visible() ? f.lblPicName[1].Caption() : QString(),
                message.left(ShownLength(message)), f.PicText.ForeColor);
  OpenMessageWindow();
  if (f.mnuTxtSpeed.Checked) {
    QString shown = Player().strMessage;
    shown.replace(QLatin1Char(';'), QLatin1Char('\n'));
    f.lblAddText.SetCaption(shown);
  } else {
    Player().intTextPos = 1;
    f.tmrText.Wake();  // typing starts at the next 3 ms tick, whatever called this
  }
}

void NameCommand(const core::String& text) {
  const QString argument = coreqt::ToQString(text);
  frmMain_t& f = frmMain();
  if (argument.toUpper() == QLatin1String("OFF")) {
    f.PicName.SetVisible(false);
    return;
  }
  const QString name = argument == QLatin1String("$") ? Player().strPlayerName : argument;
  f.lblPicName[0].SetCaption(name);
  f.lblPicName[1].SetCaption(name);
  f.PicName.SetVisible(true);
}

void TextSizeCommand(float points) {
  // The toolkit refuses a font size outside (0, 2160] points; the refusal fails the command.
  if (!std::isfinite(points) || points <= 0.0f || points > 2160.0f) ScriptError();
  frmMain_t& f = frmMain();
  f.lblAddText.Font.Size = points;
  f.lblAddText.MarkDirty();
  f.PicText.Font.Size = points;
}
