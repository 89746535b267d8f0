// Forms services: the windows, controls, timers, message boxes and program services that the player
// is written against. The game-screen controls are light objects of our own, composited in z-order
// into one frame that a single widget presents (or that a headless run writes out); real Qt widgets
// serve only where a person types or picks.
#pragma once

#include <QColor>
#include <QPoint>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win.h"
#include "toolkit/EscapeControls.h"
#include "toolkit/Text.h"
#include "toolkit/core/String.h"

class QWidget;

namespace forms {

// ---- fonts -----------------------------------------------------------------------------------
// Point sizes convert to pixels at a fixed 96 dpi so layouts measure the same everywhere.
// The classic face names ("ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", their Latin spellings) map
// to installed IPA faces; in bold, to the Noto CJK faces' real bold where those are installed.
struct FontSpec {
  core::String Name = u"ＭＳ ゴシック";
  double Size = 18.0;  // points
  bool Bold = false;
};
QFont MakeQFont(const FontSpec& spec);
void InstallFontSubstitutions();  // once, after QApplication exists
// The face that draws `face` in bold: for a classic face its Noto CJK counterpart when
// `hasRealBold` says that one is installed with a bold style, else `face` itself.
core::String BoldFace(core::StringView face, const std::function<bool(core::StringView)>& hasRealBold);
// Loads the toolkit's Japanese texts (standard buttons read キャンセル); false when the
// translation files are not installed. After QApplication exists.
bool InstallJapaneseTranslations();
// Pixel size of a point size at 96 dpi.
int PointsToPixels(double points);

// Toolkit colour numbers are 0x00BBGGRR like COLORREF.
constexpr COLORREF vbWhite = 0x00FFFFFF;
constexpr COLORREF vbBlack = 0x00000000;
constexpr COLORREF vbHighlightText = 0x00FFFFFF;  // the system's highlighted-text colour
constexpr COLORREF vbWindowBackground = 0x00FFFFFF;
QColor ToQColor(COLORREF c);

// ---- mouse and keys ---------------------------------------------------------------------------
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;
// Virtual-key codes the program uses (Windows numbering).
constexpr int vbKeyReturn = 0x0D, vbKeySpace = 0x20, vbKeyEscape = 0x1B, vbKeyLeft = 0x25, vbKeyUp = 0x26,
              vbKeyRight = 0x27, vbKeyDown = 0x28, vbKeyT = 0x54, vbKeyF4 = 0x73;

// ---- the window on the desktop: pointer and replayed input ----------------------------------------
// The shell's main window registers how its game-screen pixels map to the desktop and where real
// input events go; the services below work through it. Without one (a headless run with no
// window) there is no pointer: nothing moves, PointerPos() is empty, nothing is delivered.
struct ScreenWindow {
  std::function<QPoint(QPoint gamePixel)> toGlobal;
  std::function<QPoint(QPoint global)> fromGlobal;
  QWidget* view = nullptr;  // the widget that shows the game screen and takes its input
  std::function<void(int shape)> setPointerShape;
};
void SetScreenWindow(ScreenWindow window);
void ClearScreenWindow();
bool HasScreenWindow();

// Moves the mouse pointer to (x, y) of the game screen (ClientToScreen + SetCursorPos). False, and
// nothing done, without a window or where the window system refuses warping (Wayland).
bool MovePointer(int x, int y);
// Where the pointer is, in game-screen pixels (GetCursorPos + ScreenToClient); empty without a window.
std::optional<QPoint> PointerPos();

// The main window's mouse-pointer shape (MousePointer).
constexpr int vbDefault = 0;
constexpr int vbHourglass = 11;
void SetMousePointer(int shape);
int MousePointer();

// A game controller's buttons, as the player reads them (the directions: the D-pad and the left
// stick together).
enum class PadButton { A, B, Start, Back, Up, Down, Left, Right };

// One input event of a replay, on the game screen.
struct InputEvent {
  enum class Kind { Move, Press, Release, Click, Key, KeyDown, KeyUp, Wheel, Pad };
  DWORD at = 0;  // virtual ms
  Kind kind = Kind::Move;
  int button = 0;  // vbLeftButton, vbRightButton, vbMiddleButton
  QPoint pos;      // game-screen pixels
  int qtKey = 0;   // Qt::Key
  Qt::KeyboardModifiers modifiers;
  int notches = 0;  // the wheel: > 0 up (away from the user)
  PadButton pad = PadButton::A;
  core::String text;  // the line as written, for the trace
};
// Parses a replay file's text: lines "<virtual ms> <event>", "#" comments and blank lines skipped.
// Events: "move X,Y"; "press|release|click left|right|middle X,Y"; "wheel up|down X,Y" (one notch);
// "key [Ctrl+][Shift+][Alt+]NAME" with NAME Enter, Space, Escape, Tab, Backspace, Up, Down, Left,
// Right, PageUp, PageDown, Home, End, 0-9, A-Z, Num0-Num9 (the numeric keypad), F1-F12, pressed
// and let go; "keydown NAME" and "keyup NAME" the same keys held down and let go; "pad NAME"
// with NAME A, B, Start, Back, Up, Down, Left, Right (a controller's button, pressed and let go).
// Times may not go back. On a mistake: false, `error` names the line.
bool ParseInputEvents(core::StringView text, std::vector<InputEvent>& events, core::String& error);
// Sends one event to the window as the window system would: the pointer moves to the event's place
// first, then the button or key goes down (and up for a click or key). Traced as "input ...".
void DeliverInput(const InputEvent& event);
// ---- game controllers ----
// Where the controller's buttons go while nothing but the main window is up: the input routes.
void SetPadHandler(std::function<void(PadButton)> handler);
// A controller's button press. A menu that is open, or a dialog, takes it as keys (A Enter, B
// Escape, the directions the arrow keys; Start and Back nothing); else the handler gets it.
void DeliverPad(PadButton button);
// A click of `button` where the pointer is, as the mouse would give it; false, and nothing done,
// without a window or with the pointer off the game screen.
bool ClickAtPointer(int button);
// Reads the game controllers from now on (window runs): buttons to DeliverPad, a direction held
// repeats, the right stick moves the pointer. Controllers plugged in later are found; nothing is
// polled while none is attached. Traced as "pad attached NAME" and "pad detached NAME". With
// TIRU_VIRTUAL_PAD=1 in the environment a software controller that never moves is attached, so
// a run can be measured with one.
void StartGamepads();
// StartGamepads once the first window of the program is on the screen (a dialog or the game
// screen): SDL's controller start-up asks D-Bus, which may first start a session bus, and the first
// picture need not wait for that. StopGamepads before then cancels it.
void StartGamepadsOnceShown();
void StopGamepads();

// Replays the events at their virtual times on a timer of their own (late when the program is
// busy, as real input queues); starts counting from now.
void StartInputReplay(std::vector<InputEvent> events);

// ---- game-screen controls ------------------------------------------------------------------------
class Screen;

class Control {
 public:
  explicit Control(core::String name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  core::String Name;  // "PicText", "lblSelect1(1)"
  int Left = 0, Top = 0;
  virtual int Width() const { return width_; }
  virtual int Height() const { return height_; }
  virtual void Move(int left, int top);
  virtual void Resize(int width, int height);
  void Move(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled = true;  // a disabled control lets clicks through to what lies below

  // Children are drawn after (above) their parent, in the order they were added.
  void AddChild(Control* child);
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  // Position of the top-left corner in screen-frame coordinates.
  core::Point FramePos() const;
  bool ShownOnScreen() const;  // visible together with all its parents, on the screen's tree
  core::Rect FrameRect() const { return {FramePos(), core::Size(Width(), Height())}; }

  // Events; the handlers are set by the window that owns the control.
  std::function<void()> Click;
  std::function<void(int button, int shift, int x, int y)> MouseDown;
  std::function<void(int button, int shift, int x, int y)> MouseMove;
  std::function<void(int button, int shift, int x, int y)> MouseUp;

  // Composites this control (not its children) with its top-left at `origin`.
  // `frame` is the part of the screen's frame the control may touch (its pixels carry 0xFF in the
  // top byte); `origin` may lie outside it.
  virtual void Paint(core::Picture& frame, core::Point origin) const = 0;
  void MarkDirty() const;

 protected:
  // After SetVisible changed this control's own visibility.
  virtual void VisibilityChanged() {}
  int width_ = 0, height_ = 0;
  bool visible_ = true;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
};

// A picture box with a persistent image: drawing lands in a 32-bit bitmap the size of the box,
// selected into hDC, which survives hiding and repainting. hWnd repaints the frame on UpdateWindow.
class PictureBox : public Control {
 public:
  explicit PictureBox(core::String name, int width = 1, int height = 1);
  ~PictureBox() override;

  HDC hDC() const { return dc_; }
  HWND hWnd() const { return wnd_; }
  HBITMAP hBitmap() const { return bitmap_; }

  bool AutoSize = false;  // grow (or shrink) to a loaded picture
  COLORREF BackColor = vbWhite;
  COLORREF ForeColor = vbBlack;
  COLORREF FillColor = vbBlack;
  bool FillSolid = false;  // FillStyle solid (true) or transparent (false)
  int DrawWidth = 1;
  bool BorderStyle = false;  // no border is drawn either way; kept for the layout values
  FontSpec Font;
  double CurrentX = 0, CurrentY = 0;

  // Resizing keeps the image's top-left content; new area takes the back colour.
  void Resize(int width, int height) override;
  // Loads a .bmp (1/4/8/16/24/32 bits, RLE, bit fields, OS/2 headers, top-down or bottom-up) with
  // its exact palette colours.
  // False (and nothing changed) when the file is missing, unreadable or corrupt.
  bool LoadPicture(const QString& path);
  // Takes the other box's image as this box's picture (Picture = other.Image).
  void SetPictureFrom(const PictureBox& other);
  // Takes a picture's colours.
  void SetPicture(const core::Picture& picture);
  // Takes an image (converted to 32 bits); for the callers still drawing with Qt.
  void SetPicture(const QImage& image);
  // The image as a picture sharing the bitmap's memory (valid until the next resize).
  core::Picture ImageView() const;

  void Cls();  // fill with BackColor, pen to (0, 0)
  // Line (x1,y1)-(x2,y2), B or BF: an outlined box of DrawWidth in `colour`, or a filled box.
  void DrawBox(int x1, int y1, int x2, int y2, COLORREF colour, bool filled);
  // Print: text at the pen in Font and ForeColor, transparent background; the pen moves right by
  // the text's width; with newline the pen goes to x 0 one line lower.
  void Print(const QString& text, bool newline = false);
  // Draws text at an exact position and colour without moving the pen.
  void DrawText(double x, double y, const QString& text, COLORREF colour);
  double TextWidth(const QString& text) const;
  double TextHeight(const QString& text = QStringLiteral("Ag")) const;

  // Shows the image at once (the frame is composed and presented synchronously).
  void Refresh();
  // Pixel of the image as a COLORREF (0x00BBGGRR); CLR_INVALID outside.
  COLORREF Point(int x, int y) const;

  void Paint(core::Picture& frame, core::Point origin) const override;

 private:
  void Reallocate(int width, int height, bool keep);
  static void RepaintHook(HWND hwnd, const RECT* dirty, void* self);
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HWND wnd_ = nullptr;
};

// A transparent label: only its text is drawn.
class Label : public Control {
 public:
  explicit Label(core::String name);
  const core::String& Caption() const { return caption_; }
  void SetCaption(core::StringView c);
  COLORREF ForeColor = vbBlack;
  FontSpec Font;
  Alignment Align = Alignment::Left;
  bool WordWrap = false;
  bool AutoSize = false;  // fit the width (and height) to the caption when it is set
  bool BackTransparent = true;
  COLORREF BackColor = vbWhite;
  // Width of the caption in the label's font (for layouts "fitted to its caption").
  int CaptionWidth() const;
  void Paint(core::Picture& frame, core::Point origin) const override;

 private:
  core::String caption_;
  // The laid-out glyphs (alpha only) of the last paint: labels rarely change between frames.
  struct Layout {
    core::String caption, face;
    double size = 0;
    bool bold = false, wrap = false;
    Alignment align = Alignment::Left;
    core::Size box;
    std::vector<uint8_t> coverage;  // of the box, row by row: 1 under a glyph
    bool operator==(const Layout& o) const {
      return caption == o.caption && face == o.face && size == o.size && bold == o.bold && wrap == o.wrap &&
             align == o.align && box == o.box;
    }
  };
  mutable Layout layout_;
};

// The image control: shows a picture at its own size.
class ImageBox : public Control {
 public:
  explicit ImageBox(core::String name);
  bool LoadPicture(const QString& path);  // takes the picture's size
  void Clear();
  const core::Picture& Picture() const { return image_; }
  void Paint(core::Picture& frame, core::Point origin) const override;

 private:
  core::Picture image_;
};

// Loads a .bmp into a 32-bit picture with its exact colours; a null picture on any failure.
core::Picture LoadBmp(const QString& path);
core::Picture DecodeBmp(std::string_view bytes);

// ---- the composed game screen -------------------------------------------------------------------
// The root is the main window's client area (black). The screen keeps one persistent frame, the
// last presented picture as a person sees it. Present() composes every shown control in z-order;
// PresentRegion() recomposes only one rectangle of it, as a windowing system repaints one window.
// Either hands the frame to the presenters (the widget, or the headless frame writer).
class Screen {
 public:
  static Screen& Instance();
  void SetRoot(Control* root, int width, int height, COLORREF background);
  // The client area's colour, where no control covers it.
  void SetBackground(COLORREF background);
  Control* Root() const { return root_; }
  core::Size Size() const { return size_; }
  core::Picture Compose() const;  // a fresh frame of everything, presenting nothing
  void Present();          // compose the whole frame and present it now
  // Recomposes `frameRect` (clipped to the screen) of the persistent frame and presents it. Other
  // pending changes stay pending (Dirty() is left as it was) until the next whole present.
  void PresentRegion(const core::Rect& frameRect);
  // The last presented picture; it lives as long as the screen and changes on each present.
  const core::Picture& Frame() const { return frame_; }
  // The part of the frame where `c` shows: its rectangle within its parents' and the screen's;
  // empty when it or a parent is hidden, or it is not on this screen.
  core::Rect ShownRect(const Control& c) const;
  void MarkDirty() { dirty_ = true; }
  bool Dirty() const { return dirty_; }
  void PresentIfDirty();  // called after each event and timer tick
  // The topmost shown, enabled control under the frame position (nullptr: the root's area).
  Control* HitTest(core::Point framePos) const;
  // A presenter gets the whole frame and the rectangle of it that was composed anew.
  using Presenter = std::function<void(const core::Picture& frame, const core::Rect& changed)>;
  void AddPresenter(Presenter p);
  // A presenter that looks only at the frame.
  void AddPresenter(std::function<void(const core::Picture& frame)> p);
  void ClearPresenters();

 private:
  void ComposeInto(core::Picture& frame, const core::Rect& region) const;
  void Hand(const core::Rect& changed);
  Control* root_ = nullptr;
  core::Size size_;
  COLORREF background_ = vbBlack;
  bool dirty_ = false;
  core::Picture frame_;
  bool frameWhole_ = false;  // frame_ holds a whole composed picture of the current root and size
  // Shared, so the copy a present works on is the same presenter: one that keeps state (the frame
  // writer's counters) keeps it from frame to frame.
  std::vector<std::shared_ptr<Presenter>> presenters_;
};

// ---- timers ------------------------------------------------------------------------------------
// Runs on the UI thread, on the real or the virtual clock. The Timer event is not entered again
// while it runs. Enabling (or changing the interval) restarts the period.
class Timer {
 public:
  explicit Timer(core::String name, int intervalMs = 0);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  core::String Name;
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  std::function<void()> Tick;
  // On the real clock the loop does not wake for this timer while `Idle` returns true (its tick
  // would do nothing then); it still ticks when the loop is awake anyway. Whoever ends the idle
  // state from outside a tick calls Wake(), so the next tick comes on time.
  std::function<bool()> Idle;
  void Wake();
  // A paused timer keeps what was left of its period and goes on with it when resumed, so
  // everything it drives comes later by exactly the time it was paused.
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

  // Scheduler internals.
  DWORD due = 0;
  bool running = false;
  // Every live timer, in the order they were made (ties between due timers fire in this order).
  static const std::vector<Timer*>& All();

 private:
  int interval_;
  bool enabled_ = false;
  bool paused_ = false;
  DWORD left_ = 0;
};

// ---- menus -------------------------------------------------------------------------------------
struct MenuItem {
  explicit MenuItem(core::String name, core::String caption = {})
      : Name(std::move(name)), Caption(std::move(caption)) {}
  core::String Name;
  core::String Caption;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool Checkable = false;  // shows where its check mark goes also while unchecked
  std::function<void()> Click;
  std::vector<MenuItem*> Items;  // sub-items, in order
};

// ---- message boxes -----------------------------------------------------------------------------
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;  // the warning icon
constexpr int vbInformation = 64;
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
// One service for every message box: a real dialog, or the next scripted answer in headless runs
// and tests. Every box and its answer goes to the trace.
int MsgBox(core::StringView text, int style = vbOKOnly, core::StringView title = {});
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {});
// Scripted answers: "OK"/"Cancel" (vbOK/vbCancel); when the list runs out, OK.
void SetScriptedAnswers(std::vector<int> answers);
void ClearScriptedAnswers();  // back to real dialogs
void Beep();

// One scripted answer, for a message box or a dialog, in the order they come: a button
// ("OK", "Cancel", "END", "Window", "FullScreen") or a control set before the next answer
// ("name", "font", "bgm", "wave" with the text after "=").
struct ScriptedAnswer {
  core::String word;
  core::String value;
  bool operator==(const ScriptedAnswer&) const = default;
};
// Comma separated; buttons in any letter case, `name=TEXT`, `font=FACE`, `bgm=on|off`,
// `wave=on|off`. False on anything else.
bool ParseAnswers(core::StringView list, std::vector<ScriptedAnswer>& answers);
void SetScriptedAnswerList(std::vector<ScriptedAnswer> answers);
// Answers come from a script (headless runs, tests, --answers), not from a person.
bool AnswersScripted();
// The next scripted answer; nothing once the list has run out (the dialog's default then).
std::optional<ScriptedAnswer> NextScriptedAnswer();

// ---- trace ---------------------------------------------------------------------------------------
// One line per event: "<virtual ms> <kind> <detail>". Off unless a sink is set. Every control
// character of kind and detail is escaped (EscapeControls: \n, \r, \t, \uXXXX; a backslash as
// \\), so one event is always one line of text. A message box is "msgbox <icon> <text> -> <answer>", the icon
// one of none, error, question, warning, information.
void SetTraceSink(std::function<void(const core::String& line)> sink);
bool TraceOn();
void Trace(core::StringView kind, core::StringView detail = {});
void Trace(const QString& kind, const QString& detail = {});
// The start of a fatal report outside the engine (which names the scenario line itself): the trace
// line "error <what>" and one line "tiru_demo: <what>: <text>" on standard error. The caller shows
// the box and ends the program.
void ReportFatal(core::StringView what, core::StringView text);
void ReportFatal(const QString& what, const QString& text);

// ---- event loop and program services -------------------------------------------------------------
struct App {
  // Handles pending window events and due timers (never re-entering a running timer).
  static void DoEvents();
  // How deep inside DoEvents the running code is: above 0 while a long procedure lets events in.
  static int EventDepth();
  // How many times pending events were handled so far (DoEvents and the event loop's own rounds).
  static uint64_t EventRounds();
  // Runs the event loop until the program ends or, in virtual time, until `untilMs` (0: forever).
  static int Run(DWORD untilMs = 0);
  // Another copy of the program runs with the same settings: a lock file in `scope` (the settings
  // folder), held for the life of the process; where that folder takes no new file, one in the
  // user's runtime folder named by the folder's path. A lock left by a crashed copy does not count.
  static bool PrevInstance();
  static void SetInstanceScope(core::StringView scope);
  static void ReleaseInstanceLock();  // at the end of the process, before its folders go
  static core::String InstanceLockPath();
  static core::String RuntimeInstanceLockPath();  // empty without a private runtime folder

  static core::String Path();                 // the program's directory, without a trailing separator
  static void SetPath(core::StringView dir);  // content directory override (tests, headless runs)
  static core::String Command();              // the command-line text
  static void SetCommand(core::StringView text);
  static QSize ScreenSize();  // pixels
  static int TwipsPerPixel() { return 15; }
  static std::vector<core::String> ScreenFonts();
  static void Randomize(uint32_t seed);
  static double Rnd();  // [0, 1)
  static bool Headless();
  static void SetHeadless(bool on);
  // Ends the process (after the one shutdown path has run). Tests install a handler that throws
  // ProgramEnded so the harness sees that the program ended and how.
  [[noreturn]] static void EndProcess(int code);
  static void SetEndHandler(std::function<void(int code)> handler);
  // Runs just before the process exits (no end handler): tears down windows in order.
  static void SetExitCleanup(std::function<void()> cleanup);
  // The seed last given to Randomize (the generator starts as if seeded with 5489).
  static uint32_t Seed();
};

struct ProgramEnded {
  int code;
};

}  // namespace forms
