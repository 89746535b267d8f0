// The text history and its view. The view is a control over the whole game screen, above every
// other one, so while it is shown it takes every click and the frames show it; the story's timers
// are paused meanwhile (the music's loop check keeps running) and resume with what was left.
#include "message/History.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/PlayerState.h"
#include "message/MessageWindow.h"
#include "toolkit/Text.h"
#include "toolkit/core/Picture.h"
#include "toolkit/frmMain.h"

namespace {

constexpr int vbKeyPageUp = 0x21, vbKeyPageDown = 0x22, vbKeyEnd = 0x23, vbKeyHome = 0x24;
constexpr uint32_t kDimNumerator = 48;  // the scene at under a fifth of its brightness, for reading
constexpr int kMargin = 24;             // text area inside the frame
constexpr int kIndent = 16;             // the text under its speaker's name
constexpr int kLinesPerNotch = 3;       // the wheel

struct Run {
  core::String text;
  COLORREF colour;
};

struct Line {
  bool name = false;
  int entry = 0;  // its message's place in the history
  std::vector<Run> runs;
};

// The outline of the box of `width` x `height` (both > 0) at (left, top), as a pen 2 pixels wide
// draws it along the box's edges: one pixel each side of the edge, bevelled at the corners (which
// leaves out the outer pixel of both left corners).
void Outline(core::Picture& image, int left, int top, int width, int height, uint32_t pixel) {
  const int right = left + width, bottom = top + height;
  const int x0 = std::max(0, left - 1), x1 = std::min(image.width() - 1, right);
  const int y0 = std::max(0, top - 1), y1 = std::min(image.height() - 1, bottom);
  for (int y = y0; y <= y1; ++y) {
    uint32_t* row = image.row(y);
    const bool across = y <= top || y >= bottom - 1;
    for (int x = x0; x <= x1; ++x) {
      if (!across && x > left && x < right - 1) {
        x = right - 2;  // on to the right edge
        continue;
      }
      if (x == left - 1 && (y == top - 1 || y == bottom)) continue;
      row[x] = pixel;
    }
  }
}

// The whole pixels the view lays its text out in, as the toolkit's whole-pixel metrics give
// them: each measure rounded, halves up.
int WholePixels(double measure) { return static_cast<int>(std::floor(measure + 0.5)); }
int LineHeight(const forms::TextMetrics& m) { return WholePixels(m.ascent) + WholePixels(m.descent); }

core::Color ColourOf(COLORREF c) { return core::Color(GetRValue(c), GetGValue(c), GetBValue(c)); }

class HistoryView : public forms::Control {
 public:
  HistoryView() : forms::Control(u"history") {}

  void Paint(core::Picture& frame, core::Point origin) const override {
    const core::Rect shown =
        core::Rect(origin.x, origin.y, image_.width(), image_.height()).intersected(frame.rect());
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
      const uint32_t* from = image_.row(y - origin.y) + (shown.left() - origin.x);
      uint32_t* to = frame.row(y) + shown.left();
      for (int x = 0; x < shown.width; ++x) to[x] = from[x] | 0xFF000000u;  // frames carry 0xFF on top
    }
  }

  void Build() {
    frmMain_t& f = frmMain();
    const core::Rect screen = f.MainPicture.FrameRect();
    Resize(screen.width, screen.height);
    // The scene as it stands, darkened like the panels laid over it.
    // Where the screen's frame does not reach, the scene is black.
    const core::Picture frame = forms::Screen::Instance().Compose();
    const core::Rect area = screen;
    background_ = core::Picture(area.width, area.height);
    const core::Rect inside = area.intersected(frame.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      const uint32_t* from = frame.row(y) + inside.left();
      std::copy(from, from + inside.width, background_.row(y - area.y) + (inside.left() - area.x));
    }
    for (int y = 0; y < background_.height(); ++y) {
      uint32_t* row = background_.row(y);
      for (int x = 0; x < background_.width(); ++x) {
        const uint32_t c = row[x];
        const auto ch = [&](int shift) { return ((c >> shift) & 0xFF) * kDimNumerator / 256; };
        row[x] = 0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0);
      }
    }
    textFont_ = f.PicText.Font;
    nameFont_ = f.lblPicName[1].Font;
    lineHeight_ =
        std::max(LineHeight(forms::Text().Metrics(textFont_)), LineHeight(forms::Text().Metrics(nameFont_)));
    visible_lines_ = std::max(1, (screen.height - 2 * kMargin) / lineHeight_);
    LayOut(screen.width - 2 * kMargin);
    top_ = LastTop();
    Render();
  }

  int Top() const { return top_; }
  int LastTop() const { return std::max(0, int(lines_.size()) - visible_lines_); }

  // Scrolls by `by` lines (negative: back); returns false when already at the newest line and
  // asked to go further.
  bool Scroll(int by) {
    if (by > 0 && top_ >= LastTop()) return false;
    const int next = std::clamp(top_ + by, 0, LastTop());
    if (next != top_) {
      top_ = next;
      Render();
      MarkDirty();
    }
    return true;
  }
  int Page() const { return std::max(1, visible_lines_ - 1); }

  // The message whose line (its speaker's or one of its text) lies across row y of the view.
  int EntryAt(int y) const {
    const int end = std::min(int(lines_.size()), top_ + visible_lines_);
    const int first = FirstLineY(end);
    if (y < first) return -1;
    const int i = top_ + (y - first) / lineHeight_;
    return i < end ? lines_[size_t(i)].entry : -1;
  }

 private:
  // Breaks every entry into lines as the message window would type it: ";" starts a line, a
  // colour mark changes the colour and the character after it is drawn as it is (a ";" or a "<"
  // there is text), a character that would reach the right edge starts a line.
  void LayOut(int width) {
    lines_.clear();
    forms::TextService& text = forms::Text();
    // A character's width once per opening: a full history measures tens of thousands of
    // characters, most of them the same few hundred.
    std::unordered_map<char32_t, int> widths;
    int entry = -1;
    for (const HistoryEntry& e : History()) {
      ++entry;
      if (!e.speaker.isEmpty()) {
        Line name;
        name.name = true;
        name.entry = entry;
        name.runs.push_back({e.speaker, forms::vbWhite});
        lines_.push_back(std::move(name));
      }
      COLORREF colour = e.colour;
      const Line fresh{false, entry, {}};
      Line line = fresh;
      int x = kIndent;
      const auto add = [&](core::StringView ch) {
        if (line.runs.empty() || line.runs.back().colour != colour)
          line.runs.push_back({core::String(), colour});
        line.runs.back().text += ch;
      };
      const core::StringView t = e.text;
      const auto size = static_cast<ptrdiff_t>(t.size());
      bool afterMark = false;
      for (ptrdiff_t i = 0; i < size; ++i) {
        const bool literal = std::exchange(afterMark, false);
        const char16_t unit = t[static_cast<size_t>(i)];
        if (!literal && unit == u';') {
          lines_.push_back(std::exchange(line, fresh));
          x = kIndent;
          continue;
        }
        if (!literal && unit == u'<') {
          const size_t close = t.find(u'>', static_cast<size_t>(i));
          if (close != core::StringView::npos) {
            const auto word = t.substr(static_cast<size_t>(i) + 1, close - static_cast<size_t>(i) - 1);
            if (const std::optional<COLORREF> c = ColourOfWord(word)) colour = *c;
            i = static_cast<ptrdiff_t>(close);
            afterMark = true;
            continue;
          }
        }
        size_t n = 1;
        if ((unit & 0xFC00) == 0xD800 && i + 1 < size && (t[static_cast<size_t>(i) + 1] & 0xFC00) == 0xDC00)
          n = 2;
        const core::StringView ch = t.substr(static_cast<size_t>(i), n);
        i += static_cast<ptrdiff_t>(n) - 1;
        const char32_t key =
            n == 2 ? 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(ch[1]) - 0xDC00) : unit;
        auto [known, added] = widths.try_emplace(key, 0);
        if (added) known->second = WholePixels(text.Width(ch, textFont_));
        const int w = known->second;
        if (x + w >= width && x > kIndent) {
          lines_.push_back(std::exchange(line, fresh));
          x = kIndent;
        }
        add(ch);
        x += w;
      }
      lines_.push_back(std::move(line));
    }
  }

  void Render() {
    image_ = background_;
    // The frame of the message window's panels: a white box with a black shadow.
    const int w = image_.width() - 18, h = image_.height() - 18;
    Outline(image_, 10, 10, w, h, 0xFF000000u);
    Outline(image_, 8, 8, w, h, 0xFFFFFFFFu);
    forms::TextService& text = forms::Text();
    const int end = std::min(int(lines_.size()), top_ + visible_lines_);
    const int first = FirstLineY(end);
    for (int i = top_; i < end; ++i) {
      const Line& line = lines_[size_t(i)];
      const forms::FontSpec& font = line.name ? nameFont_ : textFont_;
      const double ascent = text.Metrics(font).ascent;
      // Each line's baseline on a whole pixel; the service places a run by the top of its line.
      const int baseline = first + (i - top_) * lineHeight_ + WholePixels(ascent);
      int x = kMargin + (line.name ? 0 : kIndent);
      for (const Run& r : line.runs) {
        text.Draw(image_, x + 2, baseline + 2 - ascent, r.text, font, core::Color(0, 0, 0));
        text.Draw(image_, x, baseline - ascent, r.text, font, ColourOf(r.colour));
        x += WholePixels(text.Width(r.text, font));
      }
    }
  }

  // The newest line at the bottom, also while there are fewer lines than fit.
  int FirstLineY(int end) const { return kMargin + (visible_lines_ - (end - top_)) * lineHeight_; }

  core::Picture background_, image_;
  forms::FontSpec textFont_, nameFont_;
  int lineHeight_ = 24;
  int visible_lines_ = 1;
  int top_ = 0;
  std::vector<Line> lines_;
};

struct HistoryStore {
  std::deque<HistoryEntry> entries;
  HistoryView view;
  bool open = false;
  std::vector<forms::Timer*> paused;
};

HistoryStore& S() {
  static HistoryStore store;
  return store;
}

}  // namespace

void RecordHistory(core::String speaker, core::String text, uint32_t colour) {
  std::deque<HistoryEntry>& e = S().entries;
  e.push_back({std::move(speaker), std::move(text), colour});
  while (e.size() > size_t(kHistoryLimit)) e.pop_front();
}

void ClearHistory() { S().entries.clear(); }

const std::deque<HistoryEntry>& History() { return S().entries; }

void InitHistory() {
  frmMain_t& f = frmMain();
  HistoryView& v = S().view;
  S().open = false;
  S().paused.clear();
  ClearHistory();
  if (v.Parent() == &f.MainPicture) return;
  v.SetVisible(false);
  f.MainPicture.AddChild(&v);  // last: above every other control
  v.MouseDown = [](int button, int, int, int) {
    if (button == forms::vbRightButton) CloseHistory();
  };
}

bool HistoryOpen() { return S().open; }

// Over the story and over a waiting choice (where a reader most wants to look back: the view
// covers the rows, so their hover and keys wait with them); not over the map, the bookmark
// screens or the liner notes, nor while anything runs that the pause would not stop: a
// transition, the quit overlay, a long effect or the ending letting events in.
bool HistoryMayOpen() {
  const PlayerState& p = Player();
  return !S().open && frmMainExists() && p.ScreenIn(Screen::story, Screen::choosing) && !p.blnExitMenu &&
         p.intGclsType == 0 && p.intLogoState != 2 && forms::App::EventDepth() == 0 &&
         frmMain().MainPicture.ShownOnScreen();
}

bool OpenHistory() {
  if (!HistoryMayOpen()) return false;
  frmMain_t& f = frmMain();
  HistoryStore& s = S();
  s.paused.clear();
  for (forms::Timer* t : {&f.tmrText, &f.tmrNext, &f.tmrGcls, &f.tmrDemo}) {
    if (t->Enabled() && !t->Paused()) {
      t->Pause();
      s.paused.push_back(t);
    }
  }
  s.open = true;
  s.view.Build();
  s.view.SetVisible(true);
  forms::Trace(u"history", u"open " + core::String::number(static_cast<int64_t>(s.entries.size())));
  return true;
}

void CloseHistory() {
  HistoryStore& s = S();
  if (!s.open) return;
  s.open = false;
  s.view.SetVisible(false);
  for (forms::Timer* t : s.paused) t->Resume();
  s.paused.clear();
  forms::Trace(u"history", u"close");
}

void HistoryKey(int key) {
  HistoryView& v = S().view;
  switch (key) {
    case forms::vbKeyEscape:
      CloseHistory();
      break;
    case forms::vbKeyUp:
      v.Scroll(-1);
      break;
    case forms::vbKeyDown:
      v.Scroll(1);
      break;
    case vbKeyPageUp:
      v.Scroll(-v.Page());
      break;
    case vbKeyPageDown:
      if (!v.Scroll(v.Page())) CloseHistory();
      break;
    case vbKeyHome:
      v.Scroll(-v.Top());
      break;
    case vbKeyEnd:
      v.Scroll(v.LastTop() - v.Top());
      break;
    default:
      break;
  }
}

void HistoryWheel(int notches) {
  if (notches == 0) return;
  if (!S().view.Scroll(-notches * kLinesPerNotch)) CloseHistory();
}

int HistoryEntryAt(int x, int y) {
  const HistoryView& v = S().view;
  if (!S().open || !v.FrameRect().contains(core::Point(x, y))) return -1;
  return v.EntryAt(y - v.FrameRect().top());
}

int HistoryTopLine() { return S().view.Top(); }
int HistoryLastTopLine() { return S().view.LastTop(); }
