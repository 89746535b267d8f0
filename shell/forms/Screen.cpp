// The composed game screen: every shown control in z-order, each clipped to its parent.
#include "forms.h"

namespace forms {
namespace {

// Paints `c` and its subtree. `clip` is the part of the frame the control may touch (its parents'
// rectangles intersected); each control paints into a view of the frame limited to that part, so
// nothing it draws can leave it.
void ComposeTree(const Control& c, QImage& frame, const QRect& clip) {
  if (!c.Visible()) return;
  const QRect own = c.FrameRect();
  const QRect visible = own.intersected(clip);
  if (!visible.isEmpty()) {
    QImage view(
        frame.bits() + qsizetype(visible.top()) * frame.bytesPerLine() + qsizetype(visible.left()) * 4,
        visible.width(), visible.height(), frame.bytesPerLine(), QImage::Format_RGB32);
    c.Paint(view, own.topLeft() - visible.topLeft());
  }
  if (visible.isEmpty()) return;  // children are clipped to this rectangle too
  for (const Control* child : c.Children()) ComposeTree(*child, frame, visible);
}

const Control* HitTree(const Control& c, QPoint p, const QRect& clip) {
  if (!c.Visible()) return nullptr;
  const QRect visible = c.FrameRect().intersected(clip);
  if (!visible.contains(p)) return nullptr;
  if (!c.Enabled) return nullptr;  // lets the click through to what lies below
  const auto& kids = c.Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (const Control* hit = HitTree(**it, p, visible)) return hit;
  }
  return &c;
}

}  // namespace

Screen& Screen::Instance() {
  static Screen screen;
  return screen;
}

void Screen::SetRoot(Control* root, int width, int height, COLORREF background) {
  root_ = root;
  size_ = QSize(width, height);
  background_ = background;
  if (root_ != nullptr) root_->Resize(width, height);
  dirty_ = root_ != nullptr;
}

void Screen::SetBackground(COLORREF background) {
  if (background == background_) return;
  background_ = background;
  dirty_ = root_ != nullptr;
}

QImage Screen::Compose() const {
  QImage frame(size_.isEmpty() ? QSize(1, 1) : size_, QImage::Format_RGB32);
  frame.fill(ToQColor(background_));
  if (root_ == nullptr) return frame;
  // The root stands for the window's client area: its own position does not move the frame.
  const QRect all = frame.rect();
  if (!root_->Visible()) return frame;
  root_->Paint(frame, QPoint(0, 0));
  for (const Control* child : root_->Children()) ComposeTree(*child, frame, all);
  return frame;
}

void Screen::Present() {
  dirty_ = false;
  if (root_ == nullptr || presenters_.empty()) return;
  const QImage frame = Compose();
  // A presenter may add or remove presenters (a window closing); work on a copy.
  const auto presenters = presenters_;
  for (const Presenter& p : presenters) p(frame);
}

void Screen::PresentIfDirty() {
  if (dirty_) Present();
}

Control* Screen::HitTest(QPoint framePos) const {
  if (root_ == nullptr || !root_->Visible() || !root_->Enabled) return nullptr;
  const QRect all(QPoint(0, 0), size_);
  if (!all.contains(framePos)) return nullptr;
  const auto& kids = root_->Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (const Control* hit = HitTree(**it, framePos, all)) return const_cast<Control*>(hit);
  }
  return nullptr;
}

void Screen::AddPresenter(Presenter p) { presenters_.push_back(std::move(p)); }

void Screen::ClearPresenters() { presenters_.clear(); }

}  // namespace forms
