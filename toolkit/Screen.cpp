// The composed game screen: every shown control in z-order, each clipped to its parent.
#include "toolkit/forms.h"

namespace forms {
namespace {

// Paints `c` and its subtree. `clip` is the part of the frame the control may touch (its parents'
// rectangles intersected); each control paints into a view of the frame limited to that part, so
// nothing it draws can leave it.
void ComposeTree(const Control& c, core::Picture& frame, const core::Rect& clip) {
  if (!c.Visible()) return;
  const core::Rect own = c.FrameRect();
  const core::Rect visible = own.intersected(clip);
  if (!visible.isEmpty()) {
    core::Picture view = frame.view(visible);
    c.Paint(view, own.topLeft() - visible.topLeft());
  }
  if (visible.isEmpty()) return;  // children are clipped to this rectangle too
  for (const Control* child : c.Children()) ComposeTree(*child, frame, visible);
}

const Control* HitTree(const Control& c, core::Point p, const core::Rect& clip) {
  if (!c.Visible()) return nullptr;
  const core::Rect visible = c.FrameRect().intersected(clip);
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
  size_ = core::Size(width, height);
  background_ = background;
  if (root_ != nullptr) root_->Resize(width, height);
  dirty_ = root_ != nullptr;
  frameWhole_ = false;
}

void Screen::SetBackground(COLORREF background) {
  if (background == background_) return;
  background_ = background;
  dirty_ = root_ != nullptr;
}

core::Rect Screen::ShownRect(const Control& c) const {
  if (root_ == nullptr || !c.ShownOnScreen()) return {};
  // The root stands for the client area: only the screen's own rectangle clips at the top.
  core::Rect shown(core::Point(0, 0), size_);
  for (const Control* k = &c; k != root_ && k != nullptr; k = k->Parent())
    shown = shown.intersected(k->FrameRect());
  return shown;
}

void Screen::ComposeInto(core::Picture& frame, const core::Rect& region) const {
  // A picture box straight on the client area paints every pixel of its rectangle: no background
  // needs to go under it (the game screen usually covers the whole area).
  bool covered = false;
  if (root_ != nullptr && root_->Visible()) {
    for (const Control* child : root_->Children()) {
      const auto* box = dynamic_cast<const PictureBox*>(child);
      if (box == nullptr || !box->Visible() || !box->FrameRect().contains(region)) continue;
      const core::Picture image = box->ImageView();
      if (!image.isNull() && image.width() >= box->Width() && image.height() >= box->Height()) {
        covered = true;
        break;
      }
    }
  }
  if (!covered) {
    frame.fill(region, 0xFF000000u | (uint32_t{GetRValue(background_)} << 16) |
                           (uint32_t{GetGValue(background_)} << 8) | uint32_t{GetBValue(background_)});
  }
  if (root_ == nullptr || !root_->Visible()) return;
  // The root stands for the window's client area: its own position does not move the frame.
  core::Picture view = frame.view(region);
  root_->Paint(view, -region.topLeft());
  for (const Control* child : root_->Children()) ComposeTree(*child, frame, region);
}

core::Picture Screen::Compose() const {
  const core::Size size = size_.isEmpty() ? core::Size(1, 1) : size_;
  // Composing writes every pixel.
  core::Picture frame = core::Picture::Uninitialised(size.width, size.height);
  ComposeInto(frame, frame.rect());
  return frame;
}

void Screen::Present() {
  dirty_ = false;
  if (root_ == nullptr || presenters_.empty()) {
    frameWhole_ = false;  // nobody saw this state: the next repaint starts from a whole frame
    return;
  }
  const core::Size size = size_.isEmpty() ? core::Size(1, 1) : size_;
  if (frame_.size() != size) frame_ = core::Picture::Uninitialised(size.width, size.height);
  ComposeInto(frame_, frame_.rect());
  frameWhole_ = true;
  Hand(frame_.rect());
}

void Screen::PresentRegion(const core::Rect& frameRect) {
  if (root_ == nullptr || presenters_.empty()) return;
  const core::Rect region = frameRect.intersected(core::Rect(core::Point(0, 0), size_));
  if (region.isEmpty()) return;
  // Nothing whole to build on yet, or the whole screen asked for: that is a whole present.
  if (!frameWhole_ || region == frame_.rect()) {
    Present();
    return;
  }
  ComposeInto(frame_, region);
  Hand(region);
}

void Screen::Hand(const core::Rect& changed) {
  // A presenter may add or remove presenters (a window closing); work on a copy.
  const auto presenters = presenters_;
  for (const auto& p : presenters) (*p)(frame_, changed);
}

void Screen::PresentIfDirty() {
  if (dirty_) Present();
}

Control* Screen::HitTest(core::Point framePos) const {
  if (root_ == nullptr || !root_->Visible() || !root_->Enabled) return nullptr;
  const core::Rect all(core::Point(0, 0), size_);
  if (!all.contains(framePos)) return nullptr;
  const auto& kids = root_->Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (const Control* hit = HitTree(**it, framePos, all)) return const_cast<Control*>(hit);
  }
  return nullptr;
}

void Screen::AddPresenter(Presenter p) {
  presenters_.push_back(std::make_shared<Presenter>(std::move(p)));
  frameWhole_ = false;  // a new presenter's first frame is a whole one
}

void Screen::AddPresenter(std::function<void(const core::Picture& frame)> p) {
  AddPresenter([p = std::move(p)](const core::Picture& frame, const core::Rect&) { p(frame); });
}

void Screen::ClearPresenters() { presenters_.clear(); }

}  // namespace forms
