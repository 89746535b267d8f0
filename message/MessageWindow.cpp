// The message window: the darkened, framed panel over the scene, the speaker plate, the typing of
// a message one character per tick of tmrText, the page marker, fast text, and the NAME and
// TEXTSIZE / FONTSIZE commands.
#include "message/MessageWindow.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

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
  const char16_t* word;
  COLORREF colour;
};
constexpr std::array<ColourWord, 6> kColourWords{{
    {u"WHITE", RGB(255, 255, 255)},
    {u"BLUE", RGB(0, 0, 255)},
    {u"GREEN", RGB(0, 255, 0)},
    {u"YELLOW", RGB(255, 255, 0)},
    {u"RED", RGB(255, 0, 0)},
    {u"PURPLE", RGB(128, 0, 128)},
}};

// The character at 0-based index i: one UTF-16 unit, or both halves of a surrogate pair (a
// player's name may bring in characters beyond the basic plane; half of one draws as garbage).
core::StringView CharAt(core::StringView text, ptrdiff_t i) {
  const auto size = static_cast<ptrdiff_t>(text.size());
  if (i < 0 || i >= size) return {};
  const auto at = static_cast<size_t>(i);
  const bool pair = (text[at] & 0xFC00) == 0xD800 && i + 1 < size && (text[at + 1] & 0xFC00) == 0xDC00;
  return text.substr(at, pair ? 2 : 1);
}

// The first `c` at or after `from`; -1 when there is none.
ptrdiff_t IndexOf(core::StringView text, char16_t c, ptrdiff_t from) {
  const size_t found = text.find(c, static_cast<size_t>(from));
  return found == core::StringView::npos ? -1 : static_cast<ptrdiff_t>(found);
}

std::function<void()>& MessageShown() {
  static std::function<void()> handler;
  return handler;
}

void TellMessageShown() {
  if (MessageShown()) MessageShown()();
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
  f.lblAddText.SetCaption({});
  // The plate is repainted for the new scene; only NAME shows or hides it.
  DrawFramedWindow(f.PicName);
  pic.CurrentX = kTextMargin;
  pic.CurrentY = kTextMargin;
  pic.SetVisible(true);
}

std::optional<COLORREF> ColourOfWord(core::StringView word) {
  // Unicode's upper case, not a folding: "whıte" (a dotless i) is white too.
  const core::String upper = core::String(word).toUpper();
  for (const ColourWord& c : kColourWords) {
    if (upper == c.word) return c.colour;
  }
  return std::nullopt;
}

void SetTextColor(core::StringView word) {
  if (const std::optional<COLORREF> c = ColourOfWord(word)) frmMain().PicText.ForeColor = *c;
}

core::String::size_type ShownLength(core::StringView message) {
  // Typing laid out as TypeNextChar does it from the pen's first place, drawing nothing.
  const forms::PictureBox& pic = frmMain().PicText;
  forms::TextService& text = forms::Text();
  const double lineHeight = text.Metrics(pic.Font).height;
  const auto size = static_cast<ptrdiff_t>(message.size());
  double x = kTextMargin, y = kTextMargin;
  // The first ">" at or after the current "<"; -1 when there is none left, -2 before the first
  // search. Kept across marks, so a message full of "<" is searched once, not once per "<".
  ptrdiff_t close = -2;
  for (ptrdiff_t i = 0; i < size;) {
    const ptrdiff_t at = i;
    x = std::nearbyint(x);
    const char16_t unit = message[static_cast<size_t>(i)];
    if (unit == u';') {
      x = kTextMargin;
      y += lineHeight;
      ++i;
      continue;
    }
    core::StringView c = CharAt(message, i);
    ptrdiff_t next = i + static_cast<ptrdiff_t>(c.size());
    if (unit == u'<') {
      if (close != -1 && close < i) close = IndexOf(message, u'>', i);
      if (close >= 0) {
        c = CharAt(message, close + 1);
        next = close + 1 + static_cast<ptrdiff_t>(c.size());
      }
    }
    if (c.empty()) break;  // a colour mark at the end: nothing more is drawn
    const double w = text.Width(c, pic.Font);
    if (x + w >= kWrapRight) {
      x = kTextMargin;
      y += lineHeight;
    }
    if (y >= pic.Height()) return at;
    x += w;
    i = next;
  }
  return size;
}

void TypeNextChar() {
  frmMain_t& f = frmMain();
  if (Player().intTextPos <= 0) return;
  f.lblNext[0].SetVisible(false);
  f.lblNext[1].SetVisible(false);
  const core::StringView message = Player().strMessage;
  if (Player().intTextPos > static_cast<ptrdiff_t>(message.size())) {
    Player().intTextPos = -1;
    TellMessageShown();
    return;
  }
  forms::PictureBox& pic = f.PicText;
  double x = std::nearbyint(pic.CurrentX);  // the default rounding mode: ties to even
  core::StringView c = CharAt(message, Player().intTextPos - 1);

  if (c == u";") {
    NewLine(pic);
    Player().intTextPos += 1;
    return;
  }
  if (c == u"<") {
    const ptrdiff_t open = Player().intTextPos - 1;
    const ptrdiff_t close = IndexOf(message, u'>', open);
    if (close >= 0) {
      // The whole mark and the one character after it go in this tick; that character is drawn
      // as it is, whatever it is.
      SetTextColor(message.substr(static_cast<size_t>(open + 1), static_cast<size_t>(close - open - 1)));
      c = CharAt(message, close + 1);
      Player().intTextPos = static_cast<int16>(Player().intTextPos + (close - open + 1));
    }
  }

  const QString drawn = coreqt::ToQString(c);
  const double w = pic.TextWidth(drawn);
  if (x + w >= kWrapRight) {
    NewLine(pic);
    x = kTextMargin;
  }
  const double y = pic.CurrentY;
  pic.DrawText(x + 2, y + 2, drawn, forms::vbBlack);
  pic.DrawText(x, y, drawn, pic.ForeColor);
  pic.CurrentX = x + w;
  pic.CurrentY = y;
  const ptrdiff_t step = c.size() > 1 ? static_cast<ptrdiff_t>(c.size()) : 1;
  Player().intTextPos = static_cast<int16>(Player().intTextPos + step);
}

void SetMessageShownHandler(std::function<void()> handler) { MessageShown() = std::move(handler); }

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
    f.lblAddText.SetCaption({});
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
  frmMain_t& f = frmMain();
  const core::StringView name = Player().strPlayerName;
  core::String message;
  message.reserve(line.size());
  for (const char16_t ch : line) {
    if (ch == u'$') {
      message += name;  // what the name brings in is not searched again
    } else {
      message += ch;
    }
  }
  Player().strMessage = message;
  // The history keeps what the window shows of the message: a message that runs on below the
  // window is typed where nothing is seen, and laying out all of a huge one would make each
  // opening of the history as slow as the message is long.
  RecordHistory(f.PicName.Visible() ? f.lblPicName[1].Caption() : core::String(),
                message.left(ShownLength(message)), f.PicText.ForeColor);
  OpenMessageWindow();
  if (f.mnuTxtSpeed.Checked) {
    core::String shown = std::move(message);
    for (char16_t& ch : shown.str()) {
      if (ch == u';') ch = u'\n';
    }
    f.lblAddText.SetCaption(shown);
    TellMessageShown();
  } else {
    Player().intTextPos = 1;
    f.tmrText.Wake();  // typing starts at the next 3 ms tick, whatever called this
  }
}

void NameCommand(const core::String& argument) {
  frmMain_t& f = frmMain();
  if (argument.toUpper() == u"OFF") {
    f.PicName.SetVisible(false);
    return;
  }
  const core::String& name = argument == u"$" ? Player().strPlayerName : argument;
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
