// The Qt main window: presents frames, builds the menu bar, routes input to the controls.
#include "shell/app/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "frmMain.h"

namespace {

std::unique_ptr<frmMainWindow>& WindowSlot() {
  static std::unique_ptr<frmMainWindow> window;
  return window;
}

int ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return forms::vbLeftButton;
    case Qt::RightButton:
      return forms::vbRightButton;
    case Qt::MiddleButton:
      return forms::vbMiddleButton;
    default:
      return 0;
  }
}

int ButtonsOf(Qt::MouseButtons b) {
  int out = 0;
  if (b & Qt::LeftButton) out |= forms::vbLeftButton;
  if (b & Qt::RightButton) out |= forms::vbRightButton;
  if (b & Qt::MiddleButton) out |= forms::vbMiddleButton;
  return out;
}

int ShiftOf(Qt::KeyboardModifiers m) {
  int out = 0;
  if (m & Qt::ShiftModifier) out |= forms::vbShiftMask;
  if (m & Qt::ControlModifier) out |= forms::vbCtrlMask;
  if (m & Qt::AltModifier) out |= forms::vbAltMask;
  return out;
}

}  // namespace

// The game screen: exactly the main window's client area, 640x480.
class GameView : public QWidget {
 public:
  explicit GameView(frmMain_t& form) : form_(form) {
    setFixedSize(form.ClientWidth, form.ClientHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Only the changed part is painted again, from the screen's persistent frame (no copy kept).
  void Show(const QRect& changed) {
    // Shown at once: effects that block the thread between frames must still be seen.
    repaint(changed);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const QImage& frame = forms::Screen::Instance().Frame();
    if (frame.isNull()) {
      p.fillRect(rect(), Qt::black);
    } else {
      p.drawImage(e->rect().topLeft(), frame, e->rect());
    }
  }

  void mousePressEvent(QMouseEvent* e) override { Press(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e); }  // a fast second click is a click

  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    forms::Control* target = pressed_;
    pressed_ = nullptr;
    const int button = ButtonOf(e->button());
    if (target == nullptr) return;
    const QPoint local = at - target->FramePos();
    if (target->MouseUp) target->MouseUp(button, ShiftOf(e->modifiers()), local.x(), local.y());
    // The toolkit's Click: the left button let go over the control it went down on.
    if (button == forms::vbLeftButton && target->ShownOnScreen() && target->FrameRect().contains(at) &&
        target->Click) {
      target->Click();
    }
    forms::Screen::Instance().PresentIfDirty();
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    forms::Control* target = pressed_ != nullptr ? pressed_ : Hit(at);
    const QPoint local = at - target->FramePos();
    if (target->MouseMove)
      target->MouseMove(ButtonsOf(e->buttons()), ShiftOf(e->modifiers()), local.x(), local.y());
    forms::Screen::Instance().PresentIfDirty();
  }

  void keyPressEvent(QKeyEvent* e) override {
    const int key = VirtualKeyOf(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (key != 0 && form_.KeyDown) form_.KeyDown(key, ShiftOf(e->modifiers()));
    forms::Screen::Instance().PresentIfDirty();
  }

 private:
  forms::Control* Hit(QPoint at) {
    forms::Control* hit = forms::Screen::Instance().HitTest(at);
    return hit != nullptr ? hit : &form_.Client;  // the window's own area
  }

  void Press(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    forms::Control* target = Hit(at);
    pressed_ = target;
    const QPoint local = at - target->FramePos();
    if (target->MouseDown)
      target->MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), local.x(), local.y());
    forms::Screen::Instance().PresentIfDirty();
  }

  frmMain_t& form_;
  forms::Control* pressed_ = nullptr;
};

int VirtualKeyOf(int qtKey, bool keypad) {
  if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return forms::vbKeyReturn;
    case Qt::Key_Space:
      return forms::vbKeySpace;
    case Qt::Key_Escape:
      return forms::vbKeyEscape;
    case Qt::Key_Left:
      return forms::vbKeyLeft;
    case Qt::Key_Up:
      return forms::vbKeyUp;
    case Qt::Key_Right:
      return forms::vbKeyRight;
    case Qt::Key_Down:
      return forms::vbKeyDown;
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
      return 0x09;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

frmMainWindow::frmMainWindow(frmMain_t& form) : form_(form) {
  setWindowTitle(form.Caption);
  auto view = std::make_unique<GameView>(form);
  view_ = view.get();
  setCentralWidget(view.release());  // the window owns its central widget
  for (forms::MenuItem* top : form.Menus) {
    QMenu* menu = menuBar()->addMenu(top->Caption);
    menus_.push_back(menu);
    QObject::connect(menu, &QMenu::aboutToShow, [this, menu, top] {
      menu->clear();
      for (forms::MenuItem* item : top->Items) {
        if (item->Caption == QLatin1String("-")) {
          menu->addSeparator()->setVisible(item->Visible);
          continue;
        }
        QAction* action =
            menu->addAction(QString(item->Caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setVisible(item->Visible);
        action->setEnabled(item->Enabled);
        action->setCheckable(item->Checked);
        action->setChecked(item->Checked);
        QObject::connect(action, &QAction::triggered, [item] {
          if (item->Click) item->Click();
          forms::Screen::Instance().PresentIfDirty();
        });
      }
    });
  }
  // The window never resizes: the game screen is the client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  SyncMenus();
  QObject::connect(&menuSync_, &QTimer::timeout, [this] { SyncMenus(); });
  menuSync_.start(50);
}

frmMainWindow::~frmMainWindow() = default;

void frmMainWindow::SyncMenus() {
  if (windowTitle() != form_.Caption) setWindowTitle(form_.Caption);
  for (size_t i = 0; i < menus_.size(); ++i) {
    const forms::MenuItem& top = *form_.Menus[i];
    QAction* action = menus_[i]->menuAction();
    if (action->isVisible() != top.Visible) action->setVisible(top.Visible);
    if (action->isEnabled() != top.Enabled) action->setEnabled(top.Enabled);
    if (action->text() != top.Caption) action->setText(top.Caption);
  }
}

void frmMainWindow::Present(const QRect& changed) { view_->Show(changed); }

void frmMainWindow::closeEvent(QCloseEvent* event) {
  // The close box goes through the one shutdown path, which may be cancelled.
  event->ignore();
  form_.Close();
}

namespace {
bool& WindowWhenHeadless() {
  static bool wanted = false;
  return wanted;
}
}  // namespace

void ShowWindowWhenHeadless(bool on) { WindowWhenHeadless() = on; }

QPoint frmMainWindow::GameToGlobal(QPoint gamePixel) const {
  return view_->mapToGlobal(gamePixel + form_.MainPicture.FramePos());
}

QPoint frmMainWindow::GlobalToGame(QPoint global) const {
  return view_->mapFromGlobal(global) - form_.MainPicture.FramePos();
}

void frmMainWindow::SetPointerShape(int shape) {
  view_->setCursor(shape == forms::vbHourglass ? Qt::WaitCursor : Qt::ArrowCursor);
}

void ShowMainWindowOnScreen() {
  if ((forms::App::Headless() && !WindowWhenHeadless()) || !frmMainExists()) return;
  auto& slot = WindowSlot();
  slot = std::make_unique<frmMainWindow>(frmMain());
  frmMainWindow* w = slot.get();
  frmMain().Window = w;
  forms::Screen::Instance().AddPresenter([w](const QImage&, const QRect& changed) { w->Present(changed); });
  w->show();
  // Centred on the screen, frame included, as far as the window system lets us.
  if (QScreen* screen = w->screen()) {
    const QRect free = screen->availableGeometry();
    const QSize outer = w->frameGeometry().size();
    w->move(free.left() + (free.width() - outer.width()) / 2,
            free.top() + (free.height() - outer.height()) / 2);
  }
  w->activateWindow();
  w->centralWidget()->setFocus();
  // The opening is drawn before the event loop runs: wait until the window system has put the
  // window on the screen, or its first pictures would be painted into nothing. A click or key
  // meanwhile waits too: nothing of the game may run before start-up is done.
  QElapsedTimer waited;
  waited.start();
  while (w->windowHandle() != nullptr && !w->windowHandle()->isExposed() && waited.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  forms::SetScreenWindow(forms::ScreenWindow{[w](QPoint p) { return w->GameToGlobal(p); },
                                             [w](QPoint p) { return w->GlobalToGame(p); }, w->centralWidget(),
                                             [w](int shape) { w->SetPointerShape(shape); }});
  forms::NativeControl::SetHost(w->centralWidget());
}

void DestroyMainWindowOnScreen() {
  auto& slot = WindowSlot();
  if (!slot) return;
  forms::ClearScreenWindow();
  forms::NativeControl::SetHost(nullptr);  // the list and text box are ours, not the view's
  forms::Screen::Instance().ClearPresenters();
  if (frmMainExists()) frmMain().Window = nullptr;
  slot->hide();
  slot.reset();
}
