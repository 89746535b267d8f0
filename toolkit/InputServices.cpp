// The mouse pointer and replayed input: both go through the window that shows the game screen,
// so a replay drives the program with the same events a person's mouse and keyboard make.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>

#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace forms {
namespace {

// Holds the screen window in use, the pointer shape and a queue of timed input events, and turns
// all input into Qt events sent to that window's view. Text goes through ParseInputEvents into a
// list, StartInputReplay arms a timer for the first entry, and each tick hands the events now due
// to DeliverInput. One InputState, reached through S(), is shared by these steps. SetScreenWindow
// has to come before input can reach a view; without a window an event is only traced. Positions
// are in game screen coordinates and are converted on sending.
struct InputState {
  ScreenWindow window;
  bool hasWindow = false;
  int pointerShape = vbDefault;
  std::unique_ptr<Timer> replay;
  std::vector<InputEvent> pending;
  size_t next = 0;
};

InputState& S() {
  (void)Timer::All();  // the timer registry is made first, so it outlives the replay's timer
  static InputState state;
  return state;
}

bool WarpingRefused() {
  // Wayland lets no client place the pointer.
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// An unknown number gives NoButton; this includes the 0 that ParseInputLines uses for a button
// name it does not know.
Qt::MouseButton QtButton(int button) {
  switch (button) {
    case vbLeftButton:
      return Qt::LeftButton;
    case vbRightButton:
      return Qt::RightButton;
    case vbMiddleButton:
      return Qt::MiddleButton;
    default:
      return Qt::NoButton;
  }
}

struct NamedKey {
  const char* name;
  int qtKey;
};
// Names are in lower case because ParseKey lowers the typed name before it compares.
constexpr std::array<NamedKey, 13> kNamedKeys{{
    {"enter", Qt::Key_Return},
    {"space", Qt::Key_Space},
    {"escape", Qt::Key_Escape},
    {"tab", Qt::Key_Tab},
    {"backspace", Qt::Key_Backspace},
    {"up", Qt::Key_Up},
    {"down", Qt::Key_Down},
    {"left", Qt::Key_Left},
    {"right", Qt::Key_Right},
    {"pageup", Qt::Key_PageUp},
    {"pagedown", Qt::Key_PageDown},
    {"home", Qt::Key_Home},
    {"end", Qt::Key_End},
}};

// "Ctrl+Shift+T" -> key and modifiers; false for a name it does not know.
bool ParseKey(const QString& spec, int& qtKey, Qt::KeyboardModifiers& mods) {
  // The last part is the key and the parts before it must all be modifiers: "Ctrl+Shift+T" leaves
  // "t" as the name, which gives Key_A + 19. An empty spec still splits into one empty part, so
  // takeLast has something to take, and the empty name matches nothing below. On a false return
  // `mods` may already be changed, while `qtKey` is not.
  QStringList parts = spec.split(QLatin1Char('+'));
  const QString name = parts.takeLast().toLower();
  mods = Qt::NoModifier;
  for (const QString& m : parts) {
    const QString lower = m.toLower();
    if (lower == QLatin1String("ctrl")) {
      mods |= Qt::ControlModifier;
    } else if (lower == QLatin1String("shift")) {
      mods |= Qt::ShiftModifier;
    } else if (lower == QLatin1String("alt")) {
      mods |= Qt::AltModifier;
    } else {
      return false;
    }
  }
  for (const NamedKey& k : kNamedKeys) {
    if (name == QLatin1String(k.name)) {
      qtKey = k.qtKey;
      return true;
    }
  }
  if (name.size() == 1 && name[0] >= QLatin1Char('0') && name[0] <= QLatin1Char('9')) {
    qtKey = Qt::Key_0 + (name[0].unicode() - '0');
    return true;
  }
  // Single letters are settled before the function keys, so a lone "f" is the letter F and does
  // not reach the test for "f" plus a number.
  if (name.size() == 1 && name[0] >= QLatin1Char('a') && name[0] <= QLatin1Char('z')) {
    qtKey = Qt::Key_A + (name[0].unicode() - 'a');
    return true;
  }
  if (name.size() == 4 && name.startsWith(QLatin1String("num")) && name[3].isDigit()) {
    qtKey = Qt::Key_0 + (name[3].unicode() - '0');
    // The keypad digit has the same key code as the one in the top row; only this modifier tells
    // them apart. "num7" becomes Key_7 with KeypadModifier.
    mods |= Qt::KeypadModifier;
    return true;
  }
  if (name.startsWith(QLatin1Char('f'))) {
    bool ok = false;
    // "f5" gives n = 5 and so Key_F1 + 4. Names such as "f0", "f13" or "fx" fall through to false.
    const int n = name.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= 12) {
      qtKey = Qt::Key_F1 + (n - 1);
      return true;
    }
  }
  return false;
}

bool ParsePadButton(const QString& name, PadButton& out) {
  static constexpr std::array<std::pair<const char*, PadButton>, 8> kPad{{
      {"a", PadButton::A},
      {"b", PadButton::B},
      {"start", PadButton::Start},
      {"back", PadButton::Back},
      {"up", PadButton::Up},
      {"down", PadButton::Down},
      {"left", PadButton::Left},
      {"right", PadButton::Right},
  }};
  const QString lower = name.toLower();
  for (const auto& [n, b] : kPad) {
    if (lower == QLatin1String(n)) {
      out = b;
      return true;
    }
  }
  return false;
}

// Needs a window, as it uses the view and toGlobal unchecked. `at` goes from game screen to global
// and from there to the view's own coordinates, since the view may place or scale the game screen.
// `held` is the state after the event: a press includes its own button, a release leaves it out.
// sendEvent returns only after the handlers have run, so the window may be gone afterwards.
void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods) {
  const ScreenWindow& w = S().window;
  const QPoint global = w.toGlobal(at);
  const QPointF local = w.view->mapFromGlobal(QPointF(global));
  QMouseEvent e(type, local, QPointF(global), button, held, mods);
  QApplication::sendEvent(w.view, &e);
}

void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods) {
  QKeyEvent e(type, qtKey, mods);
  QApplication::sendEvent(S().window.view, &e);
}

// Brings the pointer to `at` the way a hand does: the warp's own motion event is handled before
// anything else happens there.
void PointTo(QPoint at) {
  const std::optional<QPoint> now = PointerPos();
  // A pointer already in place causes no motion, so two clicks in a row on one point send a single
  // move at most.
  if (now && *now == at) return;
  if (!MovePointer(at.x(), at.y())) {
    // Where warping is refused the motion still reaches the window.
    SendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return;
  }
  QCoreApplication::processEvents();
}

void ReplayDue() {
  InputState& s = S();
  // The difference is taken in unsigned 32-bit arithmetic and read as signed, so it survives the
  // clock wrapping to 0: with `at` 0xFFFFFFFB and a clock of 5 it is 10, and the event is due.
  // This holds while the two times are less than 2^31 ms apart. Testing only the next entry is
  // enough because the parser refuses times that go back.
  while (s.next < s.pending.size() && static_cast<int32_t>(timeGetTime() - s.pending[s.next].at) >= 0) {
    // Copied, and `next` advanced, before delivery: the handlers run program code, and a call to
    // StartInputReplay from there replaces `pending` under this loop. A nested run would also go
    // on with the following event and not repeat this one.
    const InputEvent event = s.pending[s.next++];
    DeliverInput(event);
  }
  if (s.replay == nullptr) return;
  // Stopped first, so that a used-up list leaves the timer off; otherwise it is armed again for
  // the next event alone.
  s.replay->SetEnabled(false);
  if (s.next >= s.pending.size()) return;
  const int32_t wait = static_cast<int32_t>(s.pending[s.next].at - timeGetTime());
  s.replay->SetInterval(std::max(1, wait));
  s.replay->SetEnabled(true);
}

}  // namespace

void SetScreenWindow(ScreenWindow window) {
  S().window = std::move(window);
  // The view and both mappings are required together, and the other functions rely on that once
  // hasWindow is true. setPointerShape is optional and is tested wherever it is called.
  S().hasWindow = S().window.view != nullptr && S().window.toGlobal && S().window.fromGlobal;
  if (S().hasWindow && S().window.setPointerShape) S().window.setPointerShape(S().pointerShape);
}

// The pointer shape and a running replay are kept: the shape is given to the next window, and
// events that fall due meanwhile are traced without being sent.
void ClearScreenWindow() {
  S().window = ScreenWindow{};
  S().hasWindow = false;
}

bool HasScreenWindow() { return S().hasWindow; }

// False means that the pointer was not moved; PointTo then sends the motion event itself.
bool MovePointer(int x, int y) {
  if (!S().hasWindow || WarpingRefused()) return false;
  QCursor::setPos(S().window.toGlobal(QPoint(x, y)));
  return true;
}

std::optional<QPoint> PointerPos() {
  if (!S().hasWindow) return std::nullopt;
  return S().window.fromGlobal(QCursor::pos());
}

bool ClickAtPointer(int button) {
  const std::optional<QPoint> at = PointerPos();
  // The rectangle holds x from 0 to 639 and y from 0 to 479, so a pointer at 640,10 is refused and
  // nothing is sent.
  if (!at || !QRect(0, 0, 640, 480).contains(*at)) return false;
  const QPoint global = S().window.toGlobal(*at);
  // A real widget standing on the game screen (the liner notes' list and text) takes the click
  // itself, as it takes the mouse's.
  QPointer<QWidget> target = S().window.view->childAt(S().window.view->mapFromGlobal(global));
  if (target == nullptr) target = S().window.view;
  const Qt::MouseButton b = QtButton(button);
  for (const bool press : {true, false}) {
    // The press may have closed the window or the screen the widget stood on.
    if (!S().hasWindow || target == nullptr) break;
    QMouseEvent e(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                  target->mapFromGlobal(QPointF(global)), QPointF(global), b, press ? b : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
  return true;
}

// The shape is remembered even without a window, and SetScreenWindow applies it later.
void SetMousePointer(int shape) {
  S().pointerShape = shape;
  if (S().hasWindow && S().window.setPointerShape) S().window.setPointerShape(shape);
}

int MousePointer() { return S().pointerShape; }

namespace {

// Reads lines of the form "1500 click left 320,240", which gives at = 1500, a Click, the left
// button, the point 320,240 and the text "click left 320,240". Blank lines and those starting with
// # are skipped but still counted in error messages. The first bad line ends the parse, with the
// events before it left in `events`.
bool ParseInputLines(const QString& text, std::vector<InputEvent>& events, QString& error) {
  events.clear();
  // Five digits at most keep toInt within range. No space is allowed around the comma, as the line
  // is split at spaces first.
  static const QRegularExpression point(QStringLiteral("^(-?\\d{1,5}),(-?\\d{1,5})$"));
  const QStringList lines = text.split(QLatin1Char('\n'));
  DWORD last = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const auto fail = [&](const QString& why) {
      // `why` and `line` are filled in by one call, so a "%3" inside the user's line is kept as
      // text and not replaced.
      error = QStringLiteral("line %1: %2: %3").arg(i + 1).arg(why, line);
      return false;
    };
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
    InputEvent e;
    e.text = coreqt::ToCore(f.mid(1).join(QLatin1Char(' ')));
    bool ok = false;
    const qulonglong at = f[0].toULongLong(&ok);
    if (!ok || at > 0xFFFFFFFFull) return fail(QStringLiteral("the time is not a whole number of ms"));
    e.at = static_cast<DWORD>(at);
    // Equal times are allowed; such events are delivered in the order of their lines.
    if (e.at < last) return fail(QStringLiteral("the time goes back"));
    if (f.size() < 2) return fail(QStringLiteral("no event"));
    const QString what = f[1].toLower();
    const auto readPoint = [&](const QString& p) {
      const QRegularExpressionMatch m = point.match(p);
      if (!m.hasMatch()) return false;
      e.pos = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
      return true;
    };
    if (what == QLatin1String("move")) {
      e.kind = InputEvent::Kind::Move;
      if (f.size() != 3 || !readPoint(f[2])) return fail(QStringLiteral("move takes X,Y"));
    } else if (what == QLatin1String("press") || what == QLatin1String("release") ||
               what == QLatin1String("click")) {
      e.kind = what == QLatin1String("press")     ? InputEvent::Kind::Press
               : what == QLatin1String("release") ? InputEvent::Kind::Release
                                                  : InputEvent::Kind::Click;
      const QString button = f.size() > 2 ? f[2].toLower() : QString();
      e.button = button == QLatin1String("left")     ? vbLeftButton
                 : button == QLatin1String("right")  ? vbRightButton
                 : button == QLatin1String("middle") ? vbMiddleButton
                                                     : 0;
      // The field count is tested first, so f[3] is read only when there are exactly four fields.
      if (f.size() != 4 || e.button == 0 || !readPoint(f[3]))
        return fail(what + QStringLiteral(" takes left, right or middle and X,Y"));
    } else if (what == QLatin1String("wheel")) {
      e.kind = InputEvent::Kind::Wheel;
      const QString way = f.size() > 2 ? f[2].toLower() : QString();
      e.notches = way == QLatin1String("up") ? 1 : way == QLatin1String("down") ? -1 : 0;
      if (f.size() != 4 || e.notches == 0 || !readPoint(f[3]))
        return fail(QStringLiteral("wheel takes up or down and X,Y"));
    } else if (what == QLatin1String("pad")) {
      e.kind = InputEvent::Kind::Pad;
      if (f.size() != 3 || !ParsePadButton(f[2], e.pad))
        return fail(QStringLiteral("pad takes A, B, Start, Back, Up, Down, Left or Right"));
    } else if (what == QLatin1String("key") || what == QLatin1String("keydown") ||
               what == QLatin1String("keyup")) {
      e.kind = what == QLatin1String("key")       ? InputEvent::Kind::Key
               : what == QLatin1String("keydown") ? InputEvent::Kind::KeyDown
                                                  : InputEvent::Kind::KeyUp;
      if (f.size() != 3 || !ParseKey(f[2], e.qtKey, e.modifiers)) return fail(QStringLiteral("unknown key"));
    } else {
      return fail(QStringLiteral("unknown event"));
    }
    last = e.at;
    events.push_back(std::move(e));
  }
  return true;
}

}  // namespace

bool ParseInputEvents(core::StringView text, std::vector<InputEvent>& events, core::String& error) {
  QString why;
  if (ParseInputLines(coreqt::ToQString(text), events, why)) return true;
  error = coreqt::ToCore(why);
  return false;
}

// The trace comes before the window test, so a replay without a window still leaves its record.
// Pad events need the window too.
void DeliverInput(const InputEvent& e) {
  Trace(u"input", e.text);
  if (!S().hasWindow) return;
  const Qt::MouseButton button = QtButton(e.button);
  switch (e.kind) {
    case InputEvent::Kind::Move:
      PointTo(e.pos);
      break;
    case InputEvent::Kind::Press:
      PointTo(e.pos);
      SendMouse(QEvent::MouseButtonPress, e.pos, button, button, Qt::NoModifier);
      break;
    case InputEvent::Kind::Release:
      PointTo(e.pos);
      SendMouse(QEvent::MouseButtonRelease, e.pos, button, Qt::NoButton, Qt::NoModifier);
      break;
    case InputEvent::Kind::Click:
      PointTo(e.pos);
      SendMouse(QEvent::MouseButtonPress, e.pos, button, button, Qt::NoModifier);
      // The press may have closed the window (the program ended in a test).
      if (!S().hasWindow) break;
      SendMouse(QEvent::MouseButtonRelease, e.pos, button, Qt::NoButton, Qt::NoModifier);
      break;
    case InputEvent::Kind::Wheel: {
      PointTo(e.pos);
      const ScreenWindow& w = S().window;
      const QPoint global = w.toGlobal(e.pos);
      QWheelEvent wheel(w.view->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                        QPoint(0, 120 * e.notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w.view, &wheel);
      break;
    }
    case InputEvent::Kind::Pad:
      DeliverPad(e.pad);
      break;
    case InputEvent::Kind::Key:
      SendKey(QEvent::KeyPress, e.qtKey, e.modifiers);
      // The press may have closed the window, and SendKey would then have no view to send to.
      if (!S().hasWindow) break;
      SendKey(QEvent::KeyRelease, e.qtKey, e.modifiers);
      break;
    case InputEvent::Kind::KeyDown:
      SendKey(QEvent::KeyPress, e.qtKey, e.modifiers);
      break;
    case InputEvent::Kind::KeyUp:
      SendKey(QEvent::KeyRelease, e.qtKey, e.modifiers);
      break;
  }
  // What the event changed is shown before the next one is delivered, even when several are due in
  // the same tick.
  Screen::Instance().PresentIfDirty();
}

// Replaces any replay in progress; an empty list just stops it. Times are compared with
// timeGetTime itself, not counted from this call.
void StartInputReplay(std::vector<InputEvent> events) {
  InputState& s = S();
  s.pending = std::move(events);
  s.next = 0;
  if (!s.replay) {
    s.replay = std::make_unique<Timer>(u"input");
    s.replay->Tick = ReplayDue;
  }
  s.replay->SetEnabled(false);
  if (s.pending.empty()) return;
  const int32_t wait = static_cast<int32_t>(s.pending.front().at - timeGetTime());
  // With `at` 1500 and a clock of 1200 the wait is 300 ms. An event already past, say at a clock
  // of 2000, gives -500 and is raised to 1, so even that one comes through the timer and not from
  // inside this call.
  s.replay->SetInterval(std::max(1, wait));
  s.replay->SetEnabled(true);
}

}  // namespace forms
