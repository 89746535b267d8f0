// Real widgets over the game screen: list and text box.
#include "toolkit/NativeControls.h"
#include "toolkit/qt/CoreQt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "toolkit/qt/PictureQt.h"

namespace forms {
namespace {

std::vector<NativeControl*>& All() {
  static std::vector<NativeControl*> controls;
  return controls;
}

QWidget*& HostSlot() {
  static QWidget* host = nullptr;
  return host;
}

struct Placement {
  QPointF origin;
  double scale = 1.0;
};
Placement& HostPlacement() {
  static Placement placement;
  return placement;
}

QFont ScaledFont(const FontSpec& spec) {
  QFont font = MakeQFont(spec);
  const double scale = HostSlot() != nullptr ? HostPlacement().scale : 1.0;
  if (scale != 1.0) font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
  return font;
}

// Mouse moves over the widget (and its scrolling viewport) become the control's MouseMove.
class MoveForwarder : public QObject {
 public:
  MoveForwarder(Control& control, QObject* parent) : QObject(parent), control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove && control_.MouseMove) {
      const auto* e = static_cast<QMouseEvent*>(event);
      auto* w = qobject_cast<QWidget*>(watched);
      QPoint at = e->position().toPoint();
      if (w != nullptr && w->parentWidget() != nullptr && w != w->window()) {
        // Viewports report in their own coordinates; the control's are the outer widget's.
        for (QWidget* k = w; k != nullptr && k->property("tiruControl").isNull(); k = k->parentWidget())
          at += k->pos();
      }
      int buttons = 0;
      if (e->buttons() & Qt::LeftButton) buttons |= vbLeftButton;
      if (e->buttons() & Qt::RightButton) buttons |= vbRightButton;
      if (e->buttons() & Qt::MiddleButton) buttons |= vbMiddleButton;
      int shift = 0;
      if (e->modifiers() & Qt::ShiftModifier) shift |= vbShiftMask;
      if (e->modifiers() & Qt::ControlModifier) shift |= vbCtrlMask;
      if (e->modifiers() & Qt::AltModifier) shift |= vbAltMask;
      control_.MouseMove(buttons, shift, at.x(), at.y());
      Screen::Instance().PresentIfDirty();
    }
    return false;
  }

 private:
  Control& control_;
};

void Watch(QWidget& widget, Control& control) {
  widget.setProperty("tiruControl", true);
  auto* forwarder = new MoveForwarder(control, &widget);  // owned by the widget (Qt parent)
  widget.setMouseTracking(true);
  widget.installEventFilter(forwarder);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) {
    area->viewport()->setMouseTracking(true);
    area->viewport()->installEventFilter(forwarder);
  }
}

}  // namespace

// ---- NativeControl -------------------------------------------------------------------------------

NativeControl::NativeControl(core::String name) : Control(std::move(name)) { All().push_back(this); }

NativeControl::~NativeControl() {
  auto& all = All();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void NativeControl::SetHost(QWidget* host) {
  if (host == HostSlot()) return;
  // Off the old host first: it deletes its children when it goes, and these widgets are ours.
  HostSlot() = host;
  for (NativeControl* c : All()) {
    if (!c->widget_) continue;
    c->widget_->hide();
    c->widget_->setParent(host);
    c->Sync();
  }
}

QWidget* NativeControl::Host() { return HostSlot(); }

void NativeControl::SetHostPlacement(QPointF origin, double scale) {
  Placement& p = HostPlacement();
  if (p.origin == origin && p.scale == scale) return;
  p = Placement{origin, scale > 0 ? scale : 1.0};
  for (NativeControl* c : All()) c->Sync();
}

QWidget* NativeControl::Widget() const {
  if (!widget_) {
    widget_ = const_cast<NativeControl*>(this)->Make();
    Watch(*widget_, *const_cast<NativeControl*>(this));
    if (HostSlot() != nullptr) widget_->setParent(HostSlot());
    Sync();
  }
  return widget_.get();
}

void NativeControl::Sync() const {
  if (!widget_) return;
  if (HostSlot() != nullptr) {
    const Placement& p = HostPlacement();
    widget_->setGeometry(QRectF(p.origin + QPointF(coreqt::ToQPoint(FramePos())) * p.scale,
                                QSizeF(Width(), Height()) * p.scale)
                             .toRect());
  } else {
    widget_->setGeometry(coreqt::ToQRect(FrameRect()));
  }
  const QFont font = ScaledFont(font_);
  if (widget_->font() != font) widget_->setFont(font);
  const bool shown = HostSlot() != nullptr && ShownOnScreen();
  if (widget_->isVisible() != shown) widget_->setVisible(shown);
  if (shown) widget_->raise();
}

void NativeControl::Move(int left, int top) {
  Control::Move(left, top);
  Sync();
}

void NativeControl::Resize(int width, int height) {
  Control::Resize(width, height);
  Sync();
}

void NativeControl::VisibilityChanged() {
  if (Visible()) Widget();  // made when first shown
  Sync();
}

void NativeControl::SetFont(const FontSpec& font) {
  font_ = font;
  Sync();
  MarkDirty();
}

QWidget* NativeControl::Twin() const {
  if (!twin_) {
    twin_ = const_cast<NativeControl*>(this)->Make();
    twin_->blockSignals(true);  // its changes are the shown widget's, already told
    // Shown, though never on the screen: a widget that was never shown lays itself out otherwise
    // (the text box's scroll bar), and the twin must look as the shown widget does.
    twin_->setAttribute(Qt::WA_DontShowOnScreen);
    twin_->show();
  }
  const QFont font = MakeQFont(font_);
  if (twin_->font() != font) twin_->setFont(font);
  twin_->resize(Width(), Height());
  Mirror(*twin_);
  return twin_.get();
}

void NativeControl::ChangedByItself() const {
  if (!ShownOnScreen()) return;
  MarkDirty();
  // From the event loop, as after any event: the change comes from inside the widget's own
  // handling of one, which a present must not run through.
  QTimer::singleShot(0, [] { Screen::Instance().PresentIfDirty(); });
}

void NativeControl::Paint(core::Picture& frame, core::Point origin) const {
  // The frame carries the widget too, so written frames show it; on a host the widget itself is
  // drawn over the same place. A scaled host shows the widget scaled, with a scaled font: the
  // frame, at the game's own size, takes the twin drawn at that size.
  QWidget* w = nullptr;
  if (HostSlot() != nullptr && HostPlacement().scale != 1.0) {
    w = Twin();
  } else {
    w = Widget();
    w->resize(Width(), Height());
  }
  QImage image = coreqt::ImageOn(frame);
  QPainter p(&image);
  w->render(&p, coreqt::ToQPoint(origin), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// ---- ComboBox ------------------------------------------------------------------------------------

ComboBox::ComboBox(core::String name) : NativeControl(std::move(name)) {}
ComboBox::~ComboBox() = default;

std::unique_ptr<QWidget> ComboBox::Make() {
  auto box = std::make_unique<QComboBox>();
  box->setEditable(false);
  box->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(box.get(), &QComboBox::currentIndexChanged, [this](int) {
    if (quiet_) return;
    if (Click) Click();
    Screen::Instance().PresentIfDirty();
  });
  return box;
}

void ComboBox::Resize(int width, int /*height*/) {
  // The height follows the font, as a drop-down list's does: measured at the game's own scale.
  QComboBox probe;
  probe.setFont(MakeQFont(Font()));
  probe.addItem(QStringLiteral("Ag"));
  NativeControl::Resize(width, probe.sizeHint().height());
}

QComboBox* ComboBox::Box() const { return static_cast<QComboBox*>(Widget()); }

void ComboBox::Mirror(QWidget& twin) const {
  auto& to = static_cast<QComboBox&>(twin);
  const QComboBox* from = Box();
  bool same = to.count() == from->count();
  for (int i = 0; same && i < from->count(); ++i) same = to.itemText(i) == from->itemText(i);
  if (!same) {
    to.clear();
    for (int i = 0; i < from->count(); ++i) to.addItem(from->itemText(i));
  }
  if (to.currentIndex() != from->currentIndex()) to.setCurrentIndex(from->currentIndex());
}

void ComboBox::Clear() {
  quiet_ = true;
  Box()->clear();
  quiet_ = false;
  MarkDirty();
}

void ComboBox::AddItem(core::StringView text) {
  QComboBox* box = Box();
  const int before = box->currentIndex();
  quiet_ = true;
  box->addItem(coreqt::ToQString(text));
  // Qt selects the first entry added to an empty list; this list keeps no selection until asked.
  if (box->currentIndex() != before) box->setCurrentIndex(before);
  quiet_ = false;
  MarkDirty();
}

int ComboBox::ListCount() const { return Box()->count(); }

core::String ComboBox::List(int index) const { return coreqt::ToCore(Box()->itemText(index)); }

int ComboBox::ListIndex() const { return Box()->currentIndex(); }

void ComboBox::SetListIndex(int index) {
  QComboBox* box = Box();
  const int before = box->currentIndex();
  // Click is raised here, not from inside the widget's signal: what it does (even ending the
  // program) then never unwinds through the toolkit's own code.
  quiet_ = true;
  box->setCurrentIndex(index < -1 || index >= ListCount() ? -1 : index);
  quiet_ = false;
  MarkDirty();
  if (box->currentIndex() != before && Click) Click();
}

// ---- TextBox -------------------------------------------------------------------------------------

TextBox::TextBox(core::String name) : NativeControl(std::move(name)) {}
TextBox::~TextBox() = default;

std::unique_ptr<QWidget> TextBox::Make() {
  auto edit = std::make_unique<QPlainTextEdit>();
  edit->setReadOnly(true);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setPlainText(coreqt::ToQString(text_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // A person scrolling the shown widget (wheel, scroll bar, keys) changes what the window shows;
  // the program's own changes say so themselves, and the twin's follow the shown widget's.
  QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, [this, shown = edit.get()](int) {
    if (!quiet_ && shown == Edit()) ChangedByItself();
  });
  return edit;
}

QPlainTextEdit* TextBox::Edit() const { return static_cast<QPlainTextEdit*>(Widget()); }

void TextBox::Mirror(QWidget& twin) const {
  auto& to = static_cast<QPlainTextEdit&>(twin);
  const QString shown = Edit()->toPlainText();
  if (to.toPlainText() != shown) to.setPlainText(shown);
  to.verticalScrollBar()->setValue(TopLine());
}

void TextBox::SetText(core::StringView text) {
  text_ = core::String(text);
  quiet_ = true;
  // CR LF is the line break of the text; the widget breaks lines at LF alone.
  Edit()->setPlainText(coreqt::ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  Edit()->verticalScrollBar()->setValue(0);
  quiet_ = false;
  MarkDirty();
}

core::String TextBox::ShownText() const { return coreqt::ToCore(Edit()->toPlainText()); }

void TextBox::ScrollLines(int lines) {
  QScrollBar* bar = Edit()->verticalScrollBar();
  const int before = bar->value();
  quiet_ = true;
  bar->setValue(before + lines * bar->singleStep());
  quiet_ = false;
  if (bar->value() != before) MarkDirty();
}

int TextBox::TopLine() const { return Edit()->verticalScrollBar()->value(); }

}  // namespace forms
