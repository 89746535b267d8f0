// The game-screen controls: picture boxes with persistent images, transparent labels, the image
// control. Their text goes through the text service (toolkit/Text.h); the desktop's fonts are in
// toolkit/qt/Fonts.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit/Text.h"
#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace forms {

namespace {

// Bitmap pixels are 0x00RRGGBB; frames carry 0xFF in the top byte.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// A COLORREF keeps red in its low byte and a bitmap pixel keeps blue there, so the channels swap
// ends: RGB(0x12, 0x34, 0x56) is stored as 0x00563412 and becomes 0x00123456. The top byte stays
// 0; callers that write to a frame add the 0xFF themselves.
uint32_t ToPixel(COLORREF c) {
  return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | uint32_t{GetBValue(c)};
}

// Copies `srcRect` of `src` into `dst` with its top-left at `at`, clipped to `dst`; the top byte
// of every copied pixel becomes `topByte`.
void CopyPixels(const core::Picture& src, core::Rect srcRect, core::Picture& dst, core::Point at,
                uint32_t topByte) {
  // Only `dst` clips the copy, so `srcRect` must already lie inside `src`. The Paint methods
  // ensure this by taking the smaller of the control's size and the image's.
  const core::Rect target(at, srcRect.size());
  const core::Rect clipped = target.intersected(dst.rect());
  if (clipped.isEmpty()) return;
  // Turns a position in `dst` into one in `src`. With `at` (-3, 0) and a source rectangle starting
  // at (0, 0), the shift is (3, 0): column 0 of `dst` reads column 3 of `src`, the first one not
  // cut off.
  const core::Point shift = srcRect.topLeft() - at;
  const int width = clipped.width;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    // The __restrict pointers promise that the two rows do not overlap, so a picture must not be
    // copied onto itself through here.
    const uint32_t* __restrict from = src.row(y + shift.y) + clipped.left() + shift.x;
    uint32_t* __restrict to = dst.row(y) + clipped.left();
    for (int x = 0; x < width; ++x) to[x] = (from[x] & kRgbMask) | topByte;
  }
}

}  // namespace

// ---- Control -------------------------------------------------------------------------------------

Control::Control(core::String name) : Name(std::move(name)) {}

// Children are not owned: they are detached and live on without a parent. A control that is the
// screen's root also withdraws itself, so the screen keeps no pointer to it.
Control::~Control() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // ShownOnScreen climbs through parent_, which is still set here although the parent's list has
    // already dropped this control.
    if (ShownOnScreen()) Screen::Instance().MarkDirty();
  }
  for (Control* child : children_) child->parent_ = nullptr;
  if (Screen::Instance().Root() == this) Screen::Instance().SetRoot(nullptr, 0, 0, vbBlack);
}

void Control::Move(int left, int top) {
  if (left == Left && top == Top) return;
  Left = left;
  Top = top;
  MarkDirty();
}

void Control::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  MarkDirty();
}

void Control::Move(int left, int top, int width, int height) {
  Move(left, top);
  Resize(width, height);
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  // Hiding must repaint too, so look at the parents rather than at this control.
  const bool onScreen = parent_ == nullptr ? Screen::Instance().Root() == this : parent_->ShownOnScreen();
  visible_ = v;
  if (onScreen) Screen::Instance().MarkDirty();
  // Called on each real change, on screen or not, and after visible_ holds the new value.
  VisibilityChanged();
}

// A control has at most one parent, so it leaves the old list first. Adding it again to the same
// parent moves it to the end of the list.
void Control::AddChild(Control* child) {
  if (child->parent_ != nullptr) {
    auto& siblings = child->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  }
  children_.push_back(child);
  child->parent_ = this;
  // Must follow the assignment of parent_, since whether the child is on screen is decided by
  // climbing to the root.
  child->MarkDirty();
}

// Sums the offsets up to and including the topmost parent: a control at (10, 20) in a parent at
// (5, 5) stands at (15, 25).
core::Point Control::FramePos() const {
  core::Point p(Left, Top);
  for (const Control* c = parent_; c != nullptr; c = c->parent_) p += core::Point(c->Left, c->Top);
  return p;
}

// One hidden ancestor hides everything below it, and a tree whose top is not the screen's root is
// not shown, however visible its controls are.
bool Control::ShownOnScreen() const {
  const Control* c = this;
  for (; c->parent_ != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return c->visible_ && c == Screen::Instance().Root();
}

void Control::MarkDirty() const {
  if (ShownOnScreen()) Screen::Instance().MarkDirty();
}

// ---- PictureBox ----------------------------------------------------------------------------------

PictureBox::PictureBox(core::String name, int width, int height) : Control(std::move(name)) {
  dc_ = CreateCompatibleDC(nullptr);
  wnd_ = PlatformCreateWindowHandle(&PictureBox::RepaintHook, this);
  Reallocate(std::max(0, width), std::max(0, height), false);
}

PictureBox::~PictureBox() {
  // A bitmap cannot be deleted while a DC has it selected, so the DC gets its first bitmap back
  // before bitmap_ is deleted, and the DC itself goes last.
  if (dc_ != nullptr && oldBitmap_ != nullptr) SelectObject(dc_, oldBitmap_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
  if (wnd_ != nullptr) PlatformDestroyWindowHandle(wnd_);
}

// Repaints only this window, or only its dirty part; a hidden window paints nothing.
void PictureBox::RepaintHook(HWND, const RECT* dirty, void* self) {
  const auto& box = *static_cast<const PictureBox*>(self);
  Screen& screen = Screen::Instance();
  core::Rect area = screen.ShownRect(box);
  if (area.isEmpty()) return;
  if (dirty != nullptr) {
    // Window coordinates, right and bottom exclusive; cut to the window first so no sum overflows.
    const LONG left = std::max<LONG>(dirty->left, 0), top = std::max<LONG>(dirty->top, 0);
    const LONG right = std::min<LONG>(dirty->right, box.Width()),
               bottom = std::min<LONG>(dirty->bottom, box.Height());
    if (right <= left || bottom <= top) return;
    const core::Point at = box.FramePos();
    // Moves the dirty part from window to frame coordinates. For a box 20 wide at (100, 50), a
    // dirty rectangle from (-5, 0) to (30, 10) is first cut to (0, 0)-(20, 10) and then covers 20
    // by 10 pixels at (100, 50).
    area = area.intersected(
        core::Rect(int(left), int(top), int(right - left), int(bottom - top)).translated(at.x, at.y));
  }
  screen.PresentRegion(area);
}

void PictureBox::Reallocate(int width, int height, bool keep) {
  // The bitmap never goes below 1x1 so the DC always has a colour bitmap to draw on.
  const HBITMAP fresh = CreateBitmap(std::max(1, width), std::max(1, height), 1, 32, nullptr);
  if (fresh == nullptr) return;  // out of memory: the box keeps its old image and size
  PlatformBitmapInfo to{};
  PlatformGetBitmapInfo(fresh, &to);
  const uint32_t back = ToPixel(BackColor);
  for (int y = 0; y < to.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(to.bits) + ptrdiff_t{y} * to.stride);
    std::fill(row, row + to.width, back);
  }
  PlatformBitmapInfo from{};
  if (keep && bitmap_ != nullptr && PlatformGetBitmapInfo(bitmap_, &from)) {
    // width_ and height_ still hold the old size here. They keep the 1x1 bitmap of an empty box
    // from being copied as if it were image. Growing from 100x50 to 150x40 keeps 100x40 pixels,
    // and the 50 new columns stay in the back colour.
    const int w = std::min({from.width, to.width, width_});
    const int h = std::min({from.height, to.height, height_});
    for (int y = 0; y < h; ++y) {
      std::memcpy(static_cast<char*>(to.bits) + ptrdiff_t{y} * to.stride,
                  static_cast<const char*>(from.bits) + ptrdiff_t{y} * from.stride, size_t(w) * 4);
    }
  }
  // The new bitmap has to be selected before the old one is deleted below, because the DC holds
  // the old one until then.
  const HGDIOBJ previous = SelectObject(dc_, fresh);
  if (oldBitmap_ == nullptr) {
    oldBitmap_ = previous;  // the DC's own first bitmap, put back before the DC goes
  } else if (bitmap_ != nullptr) {
    DeleteObject(bitmap_);
  }
  bitmap_ = fresh;
  // The size as asked for, which may be 0 while the bitmap is 1x1. Code that reads the image
  // therefore limits itself to the smaller of the two.
  width_ = width;
  height_ = height;
  MarkDirty();
}

void PictureBox::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  Reallocate(width, height, true);
}

// The view works on the bitmap's own memory, so filling or drawing into it changes the persistent
// image. Reallocate deletes that bitmap: take a new view after any resize.
core::Picture PictureBox::ImageView() const {
  PlatformBitmapInfo info{};
  if (bitmap_ == nullptr || !PlatformGetBitmapInfo(bitmap_, &info) || info.bitsPerPixel != 32) return {};
  return core::Picture::Wrap(static_cast<uint32_t*>(info.bits), info.width, info.height, info.stride);
}

bool PictureBox::LoadPicture(const QString& path) {
  const core::Picture picture = LoadBmp(path);
  if (picture.isNull()) return false;
  SetPicture(picture);
  return true;
}

void PictureBox::SetPictureFrom(const PictureBox& other) {
  if (&other == this) return;
  // Cut to the other box's own size, which can be smaller than its bitmap when a side is 0.
  const core::Picture copy = other.ImageView().copy(core::Rect(0, 0, other.Width(), other.Height()));
  SetPicture(copy);
}

void PictureBox::SetPicture(const core::Picture& picture) {
  // Resizing comes before ImageView because it may replace the bitmap the view would point into.
  if (AutoSize) Resize(picture.width(), picture.height());
  // A new picture replaces the whole persistent image: back colour where the picture ends.
  core::Picture view = ImageView();
  if (view.isNull()) return;
  view.fill(ToPixel(BackColor));
  // A top byte of 0 turns the 0xFF of decoded pictures back into the form bitmap pixels have.
  if (!picture.isNull()) CopyPixels(picture, picture.rect(), view, core::Point(0, 0), 0);
  MarkDirty();
}

void PictureBox::Cls() {
  core::Picture view = ImageView();
  view.fill(ToPixel(BackColor));
  CurrentX = 0;
  CurrentY = 0;
  MarkDirty();
}

// The corners may come in any order, but the current position ends at the second one as given:
// (50, 40) to (10, 5) draws from (10, 5) to (50, 40) and leaves the position at (10, 5).
void PictureBox::DrawBox(int x1, int y1, int x2, int y2, COLORREF colour, bool filled) {
  if (filled) {
    PlatformFillBox(dc_, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour);
  } else {
    PlatformDrawBox(dc_, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour,
                    std::max(1, DrawWidth));
  }
  CurrentX = x2;
  CurrentY = y2;
  MarkDirty();
}

// Leaves CurrentX and CurrentY alone; Print is what advances them.
void PictureBox::DrawText(double x, double y, const QString& text, COLORREF colour) {
  core::Picture view = ImageView();
  if (view.isNull()) return;
  Text().Draw(view, x, y, coreqt::View(text), Font, core::Color(ToPixel(colour)));
  MarkDirty();
}

void PictureBox::Print(const QString& text, bool newline) {
  DrawText(CurrentX, CurrentY, text, ForeColor);
  CurrentX += TextWidth(text);
  if (newline) {
    CurrentX = 0;
    CurrentY += TextHeight();
  }
}

double PictureBox::TextWidth(const QString& text) const { return Text().Width(coreqt::View(text), Font); }

double PictureBox::TextHeight(const QString& text) const {
  // An empty text still counts as one line, and "a\nb" has one break and so two lines.
  const auto lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
  return Text().Metrics(Font).height * double(lines);
}

// The inverse of ToPixel. Outside the box the answer is CLR_INVALID, and a box with a side of 0
// has no valid point although its bitmap has a pixel.
COLORREF PictureBox::Point(int x, int y) const {
  const core::Picture view = ImageView();
  if (x < 0 || y < 0 || x >= std::min(view.width(), width_) || y >= std::min(view.height(), height_)) {
    return CLR_INVALID;
  }
  const uint32_t p = view.pixel(x, y);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void PictureBox::Refresh() {
  Screen& screen = Screen::Instance();
  const core::Rect area = screen.ShownRect(*this);
  if (area.isEmpty()) return;
  // Refreshing the game screen shows everything pending with it, wherever it stands in the client
  // area; a window inside it repaints only its own part.
  if (Parent() != nullptr && Parent() == screen.Root()) {
    screen.Present();
  } else {
    screen.PresentRegion(area);
  }
}

void PictureBox::Paint(core::Picture& frame, core::Point origin) const {
  const core::Picture view = ImageView();
  if (view.isNull()) return;
  const core::Rect own(0, 0, std::min(width_, view.width()), std::min(height_, view.height()));
  CopyPixels(view, own, frame, origin, 0xFF000000u);
}

// ---- Label ---------------------------------------------------------------------------------------

Label::Label(core::String name) : Control(std::move(name)) {}

// AutoSize measures with the font as it stands now, so Font and AutoSize need to be set before the
// caption.
void Label::SetCaption(core::StringView c) {
  if (c == caption_.view()) return;
  caption_ = core::String(c);
  if (AutoSize) {
    const auto lines = std::count(caption_.begin(), caption_.end(), u'\n') + 1;
    Resize(CaptionWidth(), static_cast<int>(std::ceil(Text().Metrics(Font).height * double(lines))));
  }
  // Resize marks the screen only when the size changes; a new caption of the same size needs this.
  MarkDirty();
}

int Label::CaptionWidth() const {
  double widest = 0;
  for (const core::String& line : caption_.split(u'\n')) widest = std::max(widest, Text().Width(line, Font));
  // Rounded up so the widest line fits: 41.2 pixels need a width of 42.
  return static_cast<int>(std::ceil(widest));
}

void Label::Paint(core::Picture& frame, core::Point origin) const {
  const core::Rect box(origin, core::Size(width_, height_));
  const core::Rect area = box.intersected(frame.rect());
  if (!BackTransparent) frame.fill(area, ToPixel(BackColor) | 0xFF000000u);
  if (caption_.isEmpty() || area.isEmpty()) return;
  Layout key;
  key.caption = caption_;
  key.face = Font.Name;
  key.size = Font.Size;
  key.bold = Font.Bold;
  // Laid out as the toolkit's labels are: wrapped at the label's width (unless it sizes itself to
  // the caption), aligned, from the top.
  key.wrap = !AutoSize || WordWrap;
  key.align = Align;
  key.box = box.size();
  // layout_ keeps the last coverage, so an unchanged label is not laid out at each paint. Whatever
  // affects the glyphs' shape or place must be in the key, or a stale layout is drawn. ForeColor
  // is not, as it is applied only when stamping.
  if (!(key == layout_) || layout_.coverage.empty()) {
    key.coverage = Text().Coverage(box.size(), caption_, Font, Align, key.wrap);
    layout_ = std::move(key);
  }
  // Stamp the glyphs hard-edged in the fore colour; everything else stays as it was.
  const uint32_t pixel = ToPixel(ForeColor) | 0xFF000000u;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // The coverage has one byte per pixel of the whole box, not of the visible part. A label whose
    // top is at -4 starts at frame row 0 with coverage row 4.
    const uint8_t* from = layout_.coverage.data() + size_t(y - box.top()) * size_t(box.width);
    uint32_t* to = frame.row(y);
    for (int x = area.left(); x <= area.right(); ++x) {
      if (from[x - box.left()] != 0) to[x] = pixel;
    }
  }
}

// ---- ImageBox ------------------------------------------------------------------------------------

ImageBox::ImageBox(core::String name) : Control(std::move(name)) {}

bool ImageBox::LoadPicture(const QString& path) {
  // Loaded into a local first, so a file that fails to load leaves the old image in place.
  core::Picture image = LoadBmp(path);
  if (image.isNull()) return false;
  image_ = std::move(image);
  Resize(image_.width(), image_.height());
  // Needed when the new picture has the old one's size, as Resize then returns without marking
  // anything.
  MarkDirty();
  return true;
}

void ImageBox::Clear() {
  image_ = core::Picture();
  MarkDirty();
}

void ImageBox::Paint(core::Picture& frame, core::Point origin) const {
  if (image_.isNull()) return;
  // The image is not scaled: a smaller control cuts it, and in a larger one the rest of the frame
  // shows through.
  CopyPixels(image_, core::Rect(0, 0, std::min(width_, image_.width()), std::min(height_, image_.height())),
             frame, origin, 0xFF000000u);
}

}  // namespace forms
