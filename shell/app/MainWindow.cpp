// The Qt main window: presents frames scaled, builds the menu bar, routes input to the controls.
#include "shell/app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolkit/Screenshot.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/PictureQt.h"
#include "shell/app/Comforts.h"
#include "shell/app/Settings.h"
#include "shell/app/basDichange.h"
#include "toolkit/qt/CoreQt.h"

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

static std::function<void(int)>& KeyUpHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// The game screen, presented through the view geometry: every mouse position is turned into
// game-screen pixels before a control sees it.
bool& KeyRepeats() {
  static bool repeats = false;
  return repeats;
}

class GameView : public QWidget {
 public:
  explicit GameView(frmMain_t& form) : form_(form) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  void SetGeometryOfGame(const ViewGeometry& g) {
    geometry_ = g;
    forms::NativeControl::SetHostPlacement(g.game.topLeft(), g.scale);  // the liner notes' widgets
    cache_ = QImage();
    update();
  }
  const ViewGeometry& GeometryOfGame() const { return geometry_; }

  // Only the changed part is painted again, from the screen's persistent frame.
  void Show(const QRect& changed) {
    // Shown at once: effects that block the thread between frames must still be seen.
    const QRectF r(geometry_.game.left() + changed.left() * geometry_.scale,
                   geometry_.game.top() + changed.top() * geometry_.scale, changed.width() * geometry_.scale,
                   changed.height() * geometry_.scale);
    repaint(r.toAlignedRect().adjusted(-1, -1, 1, 1) & rect());
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    PaintGameScreen(p, e->rect(), geometry_, coreqt::ImageOn(forms::Screen::Instance().Frame()), cache_);
  }

  void mousePressEvent(QMouseEvent* e) override { Press(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e); }  // a fast second click is a click

  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint at = ViewToGamePixel(geometry_, e->position());
    forms::Control* target = pressed_;
    pressed_ = nullptr;
    const int button = ButtonOf(e->button());
    if (target == nullptr) return;
    const QPoint local = at - coreqt::ToQPoint(target->FramePos());
    if (target->MouseUp) target->MouseUp(button, ShiftOf(e->modifiers()), local.x(), local.y());
    // The toolkit's Click: the left button let go over the control it went down on.
    if (button == forms::vbLeftButton && target->ShownOnScreen() &&
        target->FrameRect().contains(coreqt::ToCore(at)) && target->Click) {
      target->Click();
    }
    forms::Screen::Instance().PresentIfDirty();
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint local;
    forms::Control* target = pressed_;
    if (target != nullptr) {
      local = ViewToGamePixel(geometry_, e->position()) - coreqt::ToQPoint(target->FramePos());
    } else {
      target = Under(e->position(), local);
    }
    if (target->MouseMove)
      target->MouseMove(ButtonsOf(e->buttons()), ShiftOf(e->modifiers()), local.x(), local.y());
    forms::Screen::Instance().PresentIfDirty();
  }

  // Whole notches of 120 (a fine-grained wheel or a touchpad adds up to them).
  void wheelEvent(QWheelEvent* e) override {
    wheel_ += e->angleDelta().y();
    const int notches = wheel_ / 120;
    wheel_ -= notches * 120;
    if (notches != 0 && form_.MouseWheel) form_.MouseWheel(notches);
    forms::Screen::Instance().PresentIfDirty();
  }

  void keyPressEvent(QKeyEvent* e) override {
    const int key = VirtualKeyOf(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    KeyRepeats() = e->isAutoRepeat();
    if (key != 0 && form_.KeyDown) form_.KeyDown(key, ShiftOf(e->modifiers()));
    KeyRepeats() = false;
    forms::Screen::Instance().PresentIfDirty();
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    const int key = VirtualKeyOf(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (key != 0 && !e->isAutoRepeat() && KeyUpHandler()) KeyUpHandler()(key);
    forms::Screen::Instance().PresentIfDirty();
  }

  void focusOutEvent(QFocusEvent* e) override {
    if (KeyUpHandler()) KeyUpHandler()(0);
    QWidget::focusOutEvent(e);
  }

  // Tab is a key of the game (held, it fast-forwards), not the way to the next control.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        keyPressEvent(k);
        return true;
      }
    }
    return QWidget::event(e);
  }

 private:
  // The control under a view point and the point in its own pixels. In full screen the window's
  // top pixel row belongs to the window itself, at the game screen's top edge or above it, so the
  // menus can be called even where the game screen reaches the top of the screen.
  forms::Control* Under(QPointF viewPoint, QPoint& local) {
    const QPoint at = ViewToGamePixel(geometry_, viewPoint);
    if (CurrentDisplay().fullScreen && viewPoint.y() < 1.0) {
      local = QPoint(at.x(), std::min(at.y(), 0));
      return &form_.Client;
    }
    forms::Control* hit = forms::Screen::Instance().HitTest(coreqt::ToCore(at));
    forms::Control* target = hit != nullptr ? hit : &form_.Client;  // the window's own area
    local = at - coreqt::ToQPoint(target->FramePos());
    return target;
  }

  void Press(QMouseEvent* e) {
    QPoint local;
    forms::Control* target = Under(e->position(), local);
    pressed_ = target;
    if (target->MouseDown)
      target->MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), local.x(), local.y());
    forms::Screen::Instance().PresentIfDirty();
  }

  frmMain_t& form_;
  ViewGeometry geometry_;
  QImage cache_;
  forms::Control* pressed_ = nullptr;
  int wheel_ = 0;
};

void PaintGameScreen(QPainter& p, const QRect& area, const ViewGeometry& g, const QImage& frame,
                     QImage& cache) {
  const QRect game = g.game.toAlignedRect();
  // Black around the game screen (full screen); the game screen itself paints every pixel.
  const QRegion margins = QRegion(area) - QRegion(game);
  for (const QRect& m : margins) p.fillRect(m, Qt::black);
  const QRect inside = area & game;
  if (inside.isEmpty()) return;
  if (frame.isNull()) {
    p.fillRect(inside, Qt::black);
    return;
  }
  // The frame pixels behind the part to paint.
  const double s = g.scale;
  const int x0 = std::max(0, int(std::floor((inside.left() - g.game.left()) / s)));
  const int y0 = std::max(0, int(std::floor((inside.top() - g.game.top()) / s)));
  const int x1 = std::min(frame.width(), int(std::ceil((inside.right() + 1 - g.game.left()) / s)));
  const int y1 = std::min(frame.height(), int(std::ceil((inside.bottom() + 1 - g.game.top()) / s)));
  if (x1 <= x0 || y1 <= y0) return;
  const QRect source(x0, y0, x1 - x0, y1 - y0);
  const QRectF target(g.game.left() + x0 * s, g.game.top() + y0 * s, source.width() * s, source.height() * s);
  const double device = s * g.dpr;
  const int k = int(std::lround(device));
  if (std::abs(device - k) < 1e-9 && k == 1) {
    p.drawImage(target, frame, QRectF(source));
  } else if (std::abs(device - k) < 1e-9 && !g.smooth) {
    // Whole factors: our own pixel replication into a cache at device resolution, then a 1:1 copy.
    const QSize size(frame.width() * k, frame.height() * k);
    if (cache.size() != size) {
      cache = QImage(size, QImage::Format_RGB32);
      cache.setDevicePixelRatio(g.dpr);
    }
    ScaleWhole(frame, source, k, cache);
    p.drawImage(target, cache,
                QRectF(source.x() * k, source.y() * k, source.width() * k, source.height() * k));
  } else if (!g.smooth) {
    // Fractions, nearest pixel: each device pixel samples the frame pixel under its centre.
    const QSize size(int(std::floor(frame.width() * device + 1e-6)),
                     int(std::floor(frame.height() * device + 1e-6)));
    if (cache.size() != size) {
      cache = QImage(size, QImage::Format_RGB32);
      cache.setDevicePixelRatio(g.dpr);
    }
    const QRect dev =
        QRect(QPoint(int(std::floor(source.left() * device)), int(std::floor(source.top() * device))),
              QPoint(int(std::ceil((source.right() + 1) * device)) - 1,
                     int(std::ceil((source.bottom() + 1) * device)) - 1)) &
        cache.rect();
    ScaleNearest(frame, dev, device, cache);
    p.drawImage(QRectF(g.game.left() + dev.left() / g.dpr, g.game.top() + dev.top() / g.dpr,
                       dev.width() / g.dpr, dev.height() / g.dpr),
                cache, QRectF(dev));
  } else {
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, frame, QRectF(source));
  }
}

void ScaleNearest(const QImage& frame, const QRect& part, double factor, QImage& out) {
  const QRect r = part & out.rect();
  if (r.isEmpty() || factor <= 0) return;
  std::vector<int> column(size_t(r.width()));
  for (int x = 0; x < r.width(); ++x)
    column[size_t(x)] = std::min(frame.width() - 1, int((r.left() + x + 0.5) / factor));
  int previous = -1;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const int sy = std::min(frame.height() - 1, int((y + 0.5) / factor));
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y)) + r.left();
    if (sy == previous) {
      std::memcpy(row, reinterpret_cast<const uint32_t*>(out.constScanLine(y - 1)) + r.left(),
                  size_t(r.width()) * 4);
      continue;
    }
    const auto* in = reinterpret_cast<const uint32_t*>(frame.constScanLine(sy));
    for (int x = 0; x < r.width(); ++x) row[x] = in[column[size_t(x)]];
    previous = sy;
  }
}

ViewGeometry ComputeViewGeometry(bool fullScreen, QSizeF view, double dpr, int windowScale, bool fillHeight,
                                 bool smooth) {
  constexpr double W = 640, H = 480;
  ViewGeometry g;
  g.dpr = dpr > 0 ? dpr : 1.0;
  g.smooth = smooth;
  if (!fullScreen) {
    g.scale = std::clamp(windowScale, 1, 4);
    const QSizeF natural(W * g.scale, H * g.scale);
    if (view.isEmpty() || view == natural) {
      g.game = QRectF(QPointF(0, 0), natural);
      return g;
    }
    // A window sized by hand: the largest whole factor of logical pixels that fits (any factor
    // when smooth), never below 1x, centred on black.
    const double fit = std::min(view.width() / W, view.height() / H);
    g.scale = std::max(1.0, smooth ? fit : std::floor(fit));
    const double gw = W * g.scale, gh = H * g.scale;
    g.game = QRectF(std::max(0.0, std::floor((view.width() - gw) / 2)),
                    std::max(0.0, std::floor((view.height() - gh) / 2)), gw, gh);
    return g;
  }
  // Work in device pixels, so a whole factor stays whole whatever the ratio.
  const double dw = view.width() * g.dpr, dh = view.height() * g.dpr;
  double device = 0;
  if (fillHeight) {
    device = std::min(dh / H, dw / W);
  } else {
    device = std::floor(std::min(dw / W, dh / H));
    if (device < 1) device = std::min(dw / W, dh / H);  // a screen smaller than the game
  }
  const double gw = std::floor(W * device), gh = std::floor(H * device);
  const double left = std::floor((dw - gw) / 2), top = std::floor((dh - gh) / 2);
  g.scale = device / g.dpr;
  g.game = QRectF(left / g.dpr, top / g.dpr, W * g.scale, H * g.scale);
  return g;
}

QPoint ViewToGamePixel(const ViewGeometry& g, QPointF viewPoint) {
  return QPoint(int(std::floor((viewPoint.x() - g.game.left()) / g.scale)),
                int(std::floor((viewPoint.y() - g.game.top()) / g.scale)));
}

QPointF GamePixelToView(const ViewGeometry& g, QPoint pixel) {
  return QPointF(g.game.left() + (pixel.x() + 0.5) * g.scale, g.game.top() + (pixel.y() + 0.5) * g.scale);
}

void ScaleWhole(const QImage& frame, const QRect& source, int k, QImage& out) {
  const QRect src = source & frame.rect();
  if (src.isEmpty() || k < 1) return;
  const int outWidth = out.width();
  for (int y = src.top(); y <= src.bottom(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(frame.constScanLine(y)) + src.left();
    const int firstRow = y * k;
    if (firstRow + k > out.height()) break;
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(firstRow)) + src.left() * k;
    const int count = std::min(src.width(), (outWidth - src.left() * k) / k);
    if (k == 2) {
      for (int x = 0; x < count; ++x) row[2 * x] = row[2 * x + 1] = in[x];
    } else if (k == 3) {
      for (int x = 0; x < count; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = in[x];
    } else {
      for (int x = 0; x < count; ++x) std::fill_n(row + x * k, k, in[x]);
    }
    const size_t bytes = size_t(count) * size_t(k) * 4;
    for (int r = 1; r < k; ++r)
      std::memcpy(reinterpret_cast<uint32_t*>(out.scanLine(firstRow + r)) + src.left() * k, row, bytes);
  }
}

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
  setWindowTitle(coreqt::ToQString(form.Caption));
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto view = std::make_unique<GameView>(form);
  view_ = view.release();
  view_->setParent(this);  // owned by this widget from here on
  auto bar = std::make_unique<QMenuBar>();
  bar_ = bar.release();
  bar_->setParent(this);
  bar_->setNativeMenuBar(false);  // it lies over the game screen in full screen
  for (forms::MenuItem* top : form.Menus) {
    QMenu* menu = bar_->addMenu(coreqt::ToQString(top->Caption));
    menus_.push_back(menu);
    QObject::connect(menu, &QMenu::aboutToShow, [menu, top] {
      menu->clear();
      for (forms::MenuItem* item : top->Items) {
        if (item->Caption == u"-") {
          menu->addSeparator()->setVisible(item->Visible);
          continue;
        }
        QAction* action =
            menu->addAction(coreqt::ToQString(item->Caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setVisible(item->Visible);
        action->setEnabled(item->Enabled);
        action->setCheckable(item->Checkable || item->Checked);
        action->setChecked(item->Checked);
        QObject::connect(action, &QAction::triggered, [item] {
          if (item->Click) item->Click();
          forms::Screen::Instance().PresentIfDirty();
        });
      }
    });
    // A menu closed with Escape leaves the bar holding the keys (arrows would walk the bar and open
    // the next menu): once no menu is open any more, they go back to the game.
    QObject::connect(menu, &QMenu::aboutToHide, this, [this] {
      QTimer::singleShot(0, this, [this] {
        if (QApplication::activePopupWidget() != nullptr || QApplication::focusWidget() != bar_) return;
        QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar_, &leave);  // the bar's own way out of its keyboard mode
        view_->setFocus(Qt::OtherFocusReason);
      });
    });
  }
  SyncMenus();
  ApplyDisplay();
  noticeTimer_.setSingleShot(true);
  QObject::connect(&noticeTimer_, &QTimer::timeout, [this] {
    notice_.clear();
    SyncMenus();
  });
  QObject::connect(&menuSync_, &QTimer::timeout, [this] { SyncMenus(); });
  menuSync_.start(50);
}

frmMainWindow::~frmMainWindow() = default;

QWidget* frmMainWindow::View() const { return view_; }

QMenuBar* frmMainWindow::MenuBar() const { return bar_; }

void frmMainWindow::OpenFirstMenu() {
  SyncMenus();
  for (QMenu* menu : menus_) {
    QAction* action = menu->menuAction();
    if (!action->isVisible() || !action->isEnabled()) continue;
    bar_->setActiveAction(action);
    return;
  }
}

void OpenMenuOfWindow() {
  if (frmMainWindow* w = WindowSlot().get()) w->OpenFirstMenu();
}

ViewGeometry frmMainWindow::Geometry() const { return view_->GeometryOfGame(); }

void frmMainWindow::SyncMenus() {
  const QString title = WindowTitle(coreqt::ToQString(form_.Caption), Own().mute, notice_);
  if (windowTitle() != title) setWindowTitle(title);
  bool any = false;
  for (size_t i = 0; i < menus_.size(); ++i) {
    const forms::MenuItem& top = *form_.Menus[i];
    QAction* action = menus_[i]->menuAction();
    if (action->isVisible() != top.Visible) action->setVisible(top.Visible);
    if (action->isEnabled() != top.Enabled) action->setEnabled(top.Enabled);
    if (const QString text = coreqt::ToQString(top.Caption); action->text() != text) action->setText(text);
    any = any || top.Visible;
  }
  // No visible entry, no bar (full screen hides them all).
  if (any != barShown_) {
    barShown_ = any;
    Relayout();
  }
}

void frmMainWindow::ApplyDisplay() {
  const DisplayState& d = CurrentDisplay();
  const bool full = d.fullScreen;
  const bool frameless = d.captionRemoved || full;
  if (frameless != windowFlags().testFlag(Qt::FramelessWindowHint)) {
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, frameless);  // hides the window
    if (shown) full ? showFullScreen() : show();
  }
  if (full && !isFullScreen() && isVisible()) {
    showFullScreen();
  } else if (!full && isFullScreen()) {
    showNormal();
  }
  Relayout();
}

void frmMainWindow::Relayout() {
  const bool full = CurrentDisplay().fullScreen;
  const OwnSettings& own = Own();
  const double dpr = devicePixelRatioF();
  const int barHeight = barShown_ ? bar_->sizeHint().height() : 0;
  bar_->setVisible(barShown_);
  if (full) {
    const QSize area = isFullScreen() || screen() == nullptr ? size() : screen()->geometry().size();
    view_->setGeometry(0, 0, area.width(), area.height());
    view_->SetGeometryOfGame(ComputeViewGeometry(true, QSizeF(area), dpr, 1, own.fillHeight, own.smooth));
    bar_->setGeometry(0, 0, area.width(), barHeight);
    bar_->raise();  // over the game screen's top edge
    return;
  }
  // The window opens at the size it was left at (or the game screen at the window scale) and may be
  // resized freely down to the game screen at 1x.
  if (windowView_.isEmpty()) {
    const QSize natural =
        ComputeViewGeometry(false, {}, dpr, own.windowScale, false, own.smooth).game.size().toSize();
    windowView_ = own.windowSize.isEmpty() ? natural : own.windowSize.expandedTo(QSize(640, 480));
    storedView_ = !own.windowSize.isEmpty();
    windowView_ = StoredViewOnScreen(barHeight);
  }
  setMinimumSize(640, barHeight + 480);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QSize wanted(windowView_.width(), barHeight + windowView_.height());
  if (size() != wanted && !isMaximized()) {
    inRelayout_ = true;  // the resize event this may bring is this layout's own
    resize(wanted);
    inRelayout_ = false;
  }
  const QSize area(width(), std::max(0, height() - barHeight));
  bar_->setGeometry(0, 0, area.width(), barHeight);
  view_->setGeometry(0, barHeight, area.width(), area.height());
  view_->SetGeometryOfGame(ComputeViewGeometry(false, QSizeF(area), dpr, own.windowScale, false, own.smooth));
}

QSize frmMainWindow::StoredViewOnScreen(int barHeight) const {
  if (!storedView_ || screen() == nullptr) return windowView_;
  // A stored size from another screen, or a typed one, would open a window reaching off this one
  // with a frame buffer to match: no larger than the screen's free area less the bar and the frame
  // (as far as the window system has told it yet). The game screen still takes the largest factor
  // that fits, centred.
  const QSize frame = frameGeometry().size() - size();
  const QSize room = screen()->availableGeometry().size() - frame - QSize(0, barHeight);
  return windowView_.boundedTo(room).expandedTo(QSize(640, 480));
}

void frmMainWindow::KeepStoredSizeOnScreen() {
  if (CurrentDisplay().fullScreen) return;
  const QSize fitted = StoredViewOnScreen(barShown_ ? bar_->sizeHint().height() : 0);
  if (fitted == windowView_) return;
  windowView_ = fitted;
  Relayout();
}

void frmMainWindow::resizeEvent(QResizeEvent*) {
  if (inRelayout_) return;
  if (!CurrentDisplay().fullScreen && !isFullScreen()) {
    // A size the person gave the window (not the screen-covering one on the way out of full screen).
    const QSize covering = screen() != nullptr ? screen()->geometry().size() : QSize();
    const int barHeight = barShown_ ? bar_->sizeHint().height() : 0;
    const QSize area(width(), height() - barHeight);
    if (size() != covering && area.width() >= 640 && area.height() >= 480 && area != windowView_) {
      windowView_ = area;
      storedView_ = false;  // the person's own size, on the screen it was made on
      const QSize natural =
          ComputeViewGeometry(false, {}, devicePixelRatioF(), Own().windowScale, false, Own().smooth)
              .game.size()
              .toSize();
      SetOwnWindowSize(area == natural ? QSize() : area);
    }
  }
  Relayout();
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

// The pair every pointer position goes through (MainPicture's pixels, wherever it stands).
QPoint frmMainWindow::GameToGlobal(QPoint gamePixel) const {
  const QPointF at =
      GamePixelToView(view_->GeometryOfGame(), gamePixel + coreqt::ToQPoint(form_.MainPicture.FramePos()));
  // The whole view pixel the centre falls in (not rounded: at scale 1 that is the pixel itself).
  return view_->mapToGlobal(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

QPoint frmMainWindow::GlobalToGame(QPoint global) const {
  return ViewToGamePixel(view_->GeometryOfGame(), view_->mapFromGlobal(QPointF(global))) -
         coreqt::ToQPoint(form_.MainPicture.FramePos());
}

void frmMainWindow::SetPointerShape(int shape) {
  view_->setCursor(shape == forms::vbHourglass ? Qt::WaitCursor : Qt::ArrowCursor);
}

frmMainWindow* MainQtWindowOnScreen() { return WindowSlot().get(); }

bool KeyEventRepeats() { return KeyRepeats(); }

void SetKeyUpHandler(std::function<void(int key)> handler) { KeyUpHandler() = std::move(handler); }

void frmMainWindow::ShowNotice(const QString& text) {
  notice_ = text;
  noticeTimer_.start(2500);
  SyncMenus();
}

void ShowWindowNotice(const QString& text) {
  if (frmMainWindow* w = WindowSlot().get()) w->ShowNotice(text);
}

void RefreshWindowTitle() {
  if (frmMainWindow* w = WindowSlot().get()) w->SyncMenus();
}

void ApplyDisplayToWindow() {
  if (frmMainWindow* w = WindowSlot().get()) w->ApplyDisplay();
}

void frmMainWindow::CoverScreen() {
  if (!CurrentDisplay().fullScreen || screen() == nullptr || !isVisible()) return;
  if (QGuiApplication::platformName() == QLatin1String("xcb") && geometry() != screen()->geometry())
    setGeometry(screen()->geometry());
  Relayout();
}

void CoverScreenWithWindow() {
  if (frmMainWindow* w = WindowSlot().get()) w->CoverScreen();
}

void ShowMainWindowOnScreen() {
  if ((forms::App::Headless() && !WindowWhenHeadless()) || !frmMainExists()) return;
  auto& slot = WindowSlot();
  slot = std::make_unique<frmMainWindow>(frmMain());
  frmMainWindow* w = slot.get();
  frmMain().Window = w;
  forms::Screen::Instance().AddPresenter(
      [w](const core::Picture&, const core::Rect& changed) { w->Present(coreqt::ToQRect(changed)); });
  if (CurrentDisplay().fullScreen) {
    w->showFullScreen();
    w->ApplyDisplay();
    forms::Trace(QStringLiteral("display"), QStringLiteral("shown fullscreen"));
  } else {
    w->show();
    w->KeepStoredSizeOnScreen();  // the frame is known now
    // Centred on the screen, frame included, as far as the window system lets us.
    if (QScreen* screen = w->screen()) {
      const QRect free = screen->availableGeometry();
      const QSize outer = w->frameGeometry().size();
      w->move(free.left() + (free.width() - outer.width()) / 2,
              free.top() + (free.height() - outer.height()) / 2);
    }
    forms::Trace(QStringLiteral("display"), QStringLiteral("shown window %1x").arg(Own().windowScale));
  }
  w->activateWindow();
  w->View()->setFocus();
  // The opening is drawn before the event loop runs: wait until the window system has put the
  // window on the screen, or its first pictures would be painted into nothing. A click or key
  // meanwhile waits too: nothing of the game may run before start-up is done.
  QElapsedTimer waited;
  waited.start();
  while (w->windowHandle() != nullptr && !w->windowHandle()->isExposed() && waited.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  forms::SetScreenWindow(forms::ScreenWindow{[w](QPoint p) { return w->GameToGlobal(p); },
                                             [w](QPoint p) { return w->GlobalToGame(p); }, w->View(),
                                             [w](int shape) { w->SetPointerShape(shape); }});
  forms::NativeControl::SetHost(w->View());
  SetNoticeSink([w](const core::String& text) { w->ShowNotice(coreqt::ToQString(text)); });
}

void DestroyMainWindowOnScreen() {
  auto& slot = WindowSlot();
  if (!slot) return;
  forms::ClearScreenWindow();
  SetNoticeSink(nullptr);
  forms::NativeControl::SetHost(nullptr);  // the list and text box are ours, not the view's
  forms::Screen::Instance().ClearPresenters();
  if (frmMainExists()) frmMain().Window = nullptr;
  slot->hide();
  slot.reset();
}
