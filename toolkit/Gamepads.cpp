// Game controllers: their buttons reach the program as the keyboard's and the mouse's do (through
// DeliverPad to the input routes, or as keys to a menu or a dialog), the right stick moves the
// real pointer. Polled on the real clock, and only while a controller is attached or one may just
// have been plugged in: a waiting program with no controller does no work for them.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "platform/gamepad.h"
#include "toolkit/Gamepads.h"
#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace forms {
namespace {

// While a controller is in use (a button down, a stick leaning, anything within the last second):
// a poll each frame; while it lies still, a few polls a second are enough to notice a press.
constexpr int kPollMs = 16;
constexpr int kQuietPollMs = 40;
constexpr int kInUseMs = 1000;
// After a change in the device folder: polls for a while, as the system may give the new device
// its permissions only after it appeared.
constexpr int kSettleMs = 3000;
constexpr int kSettlePollMs = 100;
// A direction held repeats, as a held key does.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatEveryMs = 110;
// The pointer's speed at the stick's full lean, in game pixels a second; a slight lean moves it
// slowly (the lean is squared), for aiming at a small label.
constexpr double kPointerSpeed = 700;

struct PadState {
  std::function<void(PadButton)> handler;
  bool started = false;
  std::unique_ptr<QTimer> poll;
  std::unique_ptr<QFileSystemWatcher> devices;
  QElapsedTimer settling;  // valid while the device folder changed lately
  QElapsedTimer clock;
  qint64 lastPoll = 0;
  int held = -1;  // the direction held, -1: none
  int down = 0;   // the other buttons held
  qint64 lastUse = -kInUseMs;
  qint64 heldSince = 0, lastRepeat = 0;
  double pointerX = -1, pointerY = -1;  // where the stick has brought the pointer, in game pixels
};

PadState& P() {
  static PadState state;
  return state;
}

PadButton FromPlatform(pad::Button b) { return static_cast<PadButton>(static_cast<int>(b)); }

bool IsDirection(PadButton b) { return b >= PadButton::Up; }

// The window that takes the controller as keys: an open menu, a dialog in front, or none (the
// main window's routes).
QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && qobject_cast<QDialog*>(active) != nullptr) return active;
  // Without a window manager nothing is active: a dialog shown is still the one in front.
  if (active == nullptr) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && qobject_cast<QDialog*>(w) != nullptr) return w;
    }
  }
  return nullptr;
}

int KeyOf(PadButton b) {
  switch (b) {
    case PadButton::A:
      return Qt::Key_Return;
    case PadButton::B:
      return Qt::Key_Escape;
    case PadButton::Up:
      return Qt::Key_Up;
    case PadButton::Down:
      return Qt::Key_Down;
    case PadButton::Left:
      return Qt::Key_Left;
    case PadButton::Right:
      return Qt::Key_Right;
    default:
      return 0;
  }
}

void SendKeyTo(QWidget* window, int key) {
  QWidget* to = qobject_cast<QMenu*>(window) != nullptr ? window : window->focusWidget();
  if (to == nullptr) to = window;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &release);
}

void MovePointerBy(double dx, double dy) {
  PadState& p = P();
  const std::optional<QPoint> at = PointerPos();
  if (!at) return;
  // Start from the real pointer unless the stick put it where it is (its fractions count).
  if (std::lround(p.pointerX) != at->x() || std::lround(p.pointerY) != at->y()) {
    p.pointerX = std::clamp(at->x(), 0, 639);
    p.pointerY = std::clamp(at->y(), 0, 479);
  }
  p.pointerX = std::clamp(p.pointerX + dx, 0.0, 639.0);
  p.pointerY = std::clamp(p.pointerY + dy, 0.0, 479.0);
  const int x = static_cast<int>(std::lround(p.pointerX)), y = static_cast<int>(std::lround(p.pointerY));
  if (x != at->x() || y != at->y()) MovePointer(x, y);
}

void ScheduleNextPoll();

void PollNow() {
  PadState& p = P();
  const qint64 now = p.clock.elapsed();
  const double dt = std::min<qint64>(now - p.lastPoll, 100) / 1000.0;
  p.lastPoll = now;
  const std::vector<pad::Event> events = pad::Poll();
  if (!events.empty()) p.lastUse = now;
  // The next poll is due while this one delivers: a button may open a dialog or a message box
  // that waits for an answer in an event loop of its own, and the controller must reach it.
  ScheduleNextPoll();
  for (const pad::Event& e : events) {
    switch (e.kind) {
      case pad::Event::Kind::Attached:
        Trace(u"pad", u"attached " + core::String::fromUtf8(e.name));
        break;
      case pad::Event::Kind::Detached:
        Trace(u"pad", u"detached " + core::String::fromUtf8(e.name));
        break;
      case pad::Event::Kind::Pressed: {
        const PadButton b = FromPlatform(e.button);
        if (IsDirection(b)) {
          p.held = static_cast<int>(b);
          p.heldSince = p.lastRepeat = now;
        } else {
          ++p.down;
        }
        DeliverPad(b);
        break;
      }
      case pad::Event::Kind::Released:
        if (static_cast<int>(FromPlatform(e.button)) == p.held) p.held = -1;
        if (!IsDirection(FromPlatform(e.button))) p.down = std::max(0, p.down - 1);
        break;
    }
  }
  if (p.held >= 0 && now - p.heldSince >= kRepeatDelayMs && now - p.lastRepeat >= kRepeatEveryMs) {
    p.lastRepeat = now;
    DeliverPad(static_cast<PadButton>(p.held));
  }
  float sx = 0, sy = 0;
  pad::PointerStick(&sx, &sy);
  if (sx != 0 || sy != 0) {
    p.lastUse = now;
    MovePointerBy(kPointerSpeed * dt * sx * std::fabs(sx), kPointerSpeed * dt * sy * std::fabs(sy));
  }
  ScheduleNextPoll();
}

void ScheduleNextPoll() {
  PadState& p = P();
  if (!p.started) return;
  const bool settling = p.settling.isValid() && p.settling.elapsed() < kSettleMs;
  if (pad::Attached() > 0) {
    const bool inUse = p.held >= 0 || p.down > 0 || p.clock.elapsed() - p.lastUse < kInUseMs;
    p.poll->start(inUse ? kPollMs : kQuietPollMs);
  } else if (settling) {
    p.poll->start(kSettlePollMs);
  } else {
    p.poll->stop();
    p.settling.invalidate();
    p.held = -1;
    p.down = 0;
  }
}

}  // namespace

void SetPadHandler(std::function<void(PadButton)> handler) { P().handler = std::move(handler); }

void DeliverPad(PadButton button) {
  if (QWidget* target = KeyTarget()) {
    if (const int key = KeyOf(button)) SendKeyTo(target, key);
    return;
  }
  if (P().handler) P().handler(button);
  Screen::Instance().PresentIfDirty();
}

void StartGamepads() {
  PadState& p = P();
  if (p.started) return;
  std::string why;
  if (!pad::Open(&why)) {
    Trace(u"pad", u"no controllers (" + core::String::fromUtf8(why) + u')');
    return;
  }
  p.started = true;
  p.clock.start();
  p.poll = std::make_unique<QTimer>();
  p.poll->setSingleShot(true);
  QObject::connect(p.poll.get(), &QTimer::timeout, [] { PollNow(); });
  // A device node that comes or goes is the sign to look: the folder is watched, not polled.
  const QString folder = QStringLiteral("/dev/input");
  if (QDir(folder).exists()) {
    p.devices = std::make_unique<QFileSystemWatcher>(QStringList{folder});
    QObject::connect(p.devices.get(), &QFileSystemWatcher::directoryChanged, [] {
      P().settling.start();
      if (!P().poll->isActive()) P().poll->start(0);
    });
  }
  if (qEnvironmentVariable("TIRU_VIRTUAL_PAD") == QLatin1String("1")) {
    pad::AttachVirtual("virtual pad");
  }
  // The controllers attached at start are announced at the first poll.
  p.settling.start();
  p.poll->start(0);
}

namespace {

// Waits for the first window exposed; its picture is painted while the exposure is handled, so the
// start comes from the event loop after that.
class StartWhenShown : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && watched->isWindowType() && !armed_) {
      armed_ = true;
      QTimer::singleShot(0, this, [this] {
        StartGamepads();
        deleteLater();
      });
    }
    return false;
  }

 private:
  bool armed_ = false;
};

QPointer<StartWhenShown>& PendingStart() {
  static QPointer<StartWhenShown> pending;
  return pending;
}

}  // namespace

void StartGamepadsOnceShown() {
  if (P().started || PendingStart() || QCoreApplication::instance() == nullptr) return;
  PendingStart() = new StartWhenShown;
  QCoreApplication::instance()->installEventFilter(PendingStart());
}

void StartHeadlessGamepads() {
  PadState& p = P();
  if (p.started || qEnvironmentVariable("TIRU_VIRTUAL_PAD") != QLatin1String("1")) return;
  std::string why;
  if (!pad::Open(&why)) {
    Trace(u"pad", u"no controllers (" + core::String::fromUtf8(why) + u')');
    return;
  }
  p.started = true;  // StopGamepads closes the controller support; nothing polls
  // The controllers plugged in are not this run's: their arrival is taken and dropped.
  pad::Poll();
  pad::AttachVirtual("virtual pad");
  for (const pad::Event& e : pad::Poll()) {
    if (e.kind == pad::Event::Kind::Attached) Trace(u"pad", u"attached " + core::String::fromUtf8(e.name));
  }
}

void StopGamepads() {
  delete PendingStart().data();
  PadState& p = P();
  if (!p.started) return;
  p.started = false;
  p.poll.reset();
  p.devices.reset();
  pad::Close();
}

}  // namespace forms
