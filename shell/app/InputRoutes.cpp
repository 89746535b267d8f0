// Input routing: one table of routes (event, condition, action) over the current screen and the
// busy states; the first row of the event whose condition holds runs, no row: nothing. The
// screens' own controls (choice rows, bookmark plates, the back label, the liner list, the map
// piece) carry their own events, wired by their screens.
#include "shell/app/InputRoutes.h"

#include <array>
#include <initializer_list>
#include <optional>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "graphics/Surfaces.h"
#include "message/Choices.h"
#include "message/History.h"
#include "message/MessageWindow.h"
#include "message/QuitOverlay.h"
#include "screens/Logo.h"
#include "screens/Screens.h"
#include "shell/app/Comforts.h"
#include "shell/app/MainWindow.h"
#include "shell/app/basDichange.h"
#include "toolkit/NativeControls.h"
#include "toolkit/Screenshot.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

constexpr int vbKeyNumpad1 = 0x61;
constexpr int vbKey1 = 0x31;
constexpr int vbKeyM = 0x4D;
constexpr int vbKeyH = 0x48;
constexpr int vbKeyTab = 0x09;
constexpr int vbKeyC = 0x43;
constexpr int vbKeyF11 = 0x7A;

// Where an event arrives.
enum class On {
  click,           // Click of the window's own area, the message window, the plates, lblAddText
  leftPress,       // left MouseDown of the game screen, and of the message window as if on it
  rightPress,      // right MouseDown of the same
  middlePress,     // middle MouseDown of the same
  windowMove,      // MouseMove of the window's own area: only full screen's margins show it
  screenMove,      // MouseMove of the game screen
  quitLabelMove,   // MouseMove of lblExit
  quitLabelClick,  // Click of lblExit
  key,             // KeyDown of the window, seen before the controls
  keyAnyTime,      // the same, before the game's keys and even while one of them is handled
  wheel,           // the mouse wheel over the window
  pad,             // a game controller's button
  demoTick,        // Timer of tmrDemo
};

struct Event {
  On on;
  int key = 0;
  bool ctrl = false;
  int x = 0, y = 0;
  bool alt = false;
  int notches = 0;  // the wheel: > 0 up
};

// ---- conditions ----

bool Always() { return true; }
bool OverlayShown() { return Player().blnExitMenu; }
bool Choosing() { return Player().screen == Screen::choosing; }
bool OnMap() { return Player().screen == Screen::map; }
bool NotOnMap() { return !OnMap(); }
bool OnBookmarks() { return Player().screen == Screen::bookmarks; }
bool OnLiner() { return Player().screen == Screen::liner; }
bool OnBookmarksOrLiner() { return Player().ScreenIn(Screen::bookmarks, Screen::liner); }
// The screens whose controls take clicks alone: a controller's A clicks where its stick put the
// pointer.
bool PointingScreen() { return Player().blnExitMenu || OnBookmarksOrLiner(); }
// Full-screen mode as it is shown: the mode chosen at start, unless Alt+Enter or F11 turned it over.
bool FullScreenShown() { return Player().blnFullScreen != frmMain().DisplayToggled; }
bool NeitherChoosingNorOnMap() { return !Choosing() && !OnMap(); }
// A pick under the quit overlay would leave a choice window that no longer waits, to be shown
// again when the overlay closes; the picks wait for the overlay to go.
bool ChoosingFreely() { return Choosing() && !Player().blnExitMenu; }
// The quit overlay opens over the story and the choice window, when nothing runs.
bool QuitOverlayMayOpen() {
  const PlayerState& s = Player();
  return !(s.blnExitMenu || s.Typing() || s.intGclsType > 0 || s.intLogoState == 1 ||
           s.ScreenIn(Screen::map, Screen::liner, Screen::bookmarks));
}

// ---- actions ----

void SetWhite(forms::Label& front) {
  if (front.ForeColor == forms::vbWhite) return;
  front.ForeColor = forms::vbWhite;
  front.MarkDirty();
}

void SetHighlight(forms::Label& front) {
  if (front.ForeColor == kHighlightColour) return;
  front.ForeColor = kHighlightColour;
  front.MarkDirty();
}

void MenusAtTheTopAndLabelsWhite(const Event& e) {
  frmMain_t& f = frmMain();
  if (e.y <= 0) {
    f.mnuSys.Visible = true;
    f.mnuHelp.Visible = true;
  } else if (FullScreenShown()) {
    f.mnuSys.Visible = false;
    f.mnuHelp.Visible = false;
  }
  HighlightChoice(0);
  SetWhite(f.lblPrev[1]);
}

void HideMenusInFullScreen() {
  frmMain_t& f = frmMain();
  if (!FullScreenShown()) return;
  for (forms::MenuItem* m : {&f.mnuSys, &f.mnuHelp, &f.mnuSave, &f.mnuLoad}) m->Visible = false;
}

void HoverLabelsWhite() {
  frmMain_t& f = frmMain();
  HighlightChoice(0);
  SetWhite(f.lblExit[1]);
  SetWhite(f.lblPrev[1]);
}

void PickNumbered(const Event& e) {
  const int n = e.key >= vbKeyNumpad1 ? e.key - vbKeyNumpad1 + 1 : e.key - vbKey1 + 1;
  TakeChoice(n);
}

void ToggleHiddenMenusAndFastText(const Event&) {
  frmMain_t& f = frmMain();
  f.mnuSave.Visible = !f.mnuSave.Visible;
  f.mnuLoad.Visible = !f.mnuLoad.Visible;
  ToggleFastText();
}

constexpr int PadKey(forms::PadButton b) { return 0x1000 + static_cast<int>(b); }
constexpr std::array<int, 2> Pad(forms::PadButton b) { return {PadKey(b), 0}; }
using forms::PadButton;

bool Dispatch(const Event& e);
// A controller's button standing for a key: the key's own way, with everything that guards it.
void MainWindowKeyDown(int key, int shift);
template <int key>
void AsKey(const Event&) {
  MainWindowKeyDown(key, 0);
}

// A switch on a key acts at the press, not at each repeat while the key is held.
template <void (*toggle)()>
void Once(const Event&) {
  if (!KeyEventRepeats()) toggle();
}

// The bookmark screens with a controller's directions or the arrow keys: they go round the plates
// and the back label, the pointer with them, so that A (or the mouse) clicks there.
void StepBookmarkStop(const Event& e) {
  frmMain_t& f = frmMain();
  const std::array<forms::Control*, 4> stops{&f.picShiori[0], &f.picShiori[1], &f.picShiori[2],
                                             &f.lblPrev[1]};
  const int n = static_cast<int>(stops.size());
  const bool down = e.key == PadKey(PadButton::Down) || e.key == forms::vbKeyDown;
  int at = -1;
  if (const std::optional<QPoint> p = forms::PointerPos()) {
    for (int i = 0; i < n; ++i) {
      if (stops[i]->FrameRect().contains(coreqt::ToCore(*p))) at = i;
    }
  }
  const int next = at < 0 ? (down ? 0 : n - 1) : (at + (down ? 1 : n - 1)) % n;
  const core::Point centre = stops[next]->FrameRect().center();
  forms::MovePointer(centre.x, centre.y);
}

// The liner notes with a controller's directions or the arrow keys: Left and Right go to the entry
// before and after, Up and Down scroll its text.
void StepLinerEntry(const Event& e) {
  forms::ComboBox& list = frmMain().cmbLiner;
  const bool next = e.key == PadKey(PadButton::Right) || e.key == forms::vbKeyRight;
  const int k = list.ListIndex() + (next ? 1 : -1);
  if (k >= 0 && k < list.ListCount()) list.SetListIndex(k);
}

void ScrollLinerText(const Event& e) {
  const bool down = e.key == PadKey(PadButton::Down) || e.key == forms::vbKeyDown;
  frmMain().txtLiner.ScrollLines(down ? 3 : -3);
}

// B and Escape leave the bookmark screens and the liner notes as their back label does, once it
// is shown (the load screen shows none: it has no way back).
void ClickBackLabel(const Event&) {
  forms::Label& back = frmMain().lblPrev[1];
  if (back.Visible() && back.Click) back.Click();
}

// ---- the table ----

struct Route {
  On on;
  std::array<int, 2> keys;  // key events only; 0: unused
  bool needsCtrl;           // for keyAnyTime: needs Alt
  bool (*when)();
  void (*action)(const Event&);
};

constexpr std::array<int, 2> kNoKey{0, 0};
constexpr int kAnyKey = -1;
constexpr int vbKeyPageUp = 0x21;
constexpr int vbKeyF12 = 0x7B;
constexpr std::array<int, 2> kGoOnKeys{forms::vbKeyReturn, forms::vbKeySpace};

void Nothing(const Event&) {}
void ShowTheWindowAgain(const Event&) { ShowMessageWindowAgain(); }

const Route kRoutes[] = {
    // The message window hidden: any click, key (once, not at its repeats), wheel notch or
    // controller button shows it again and does nothing else; moves do nothing, so a choice keeps
    // the row it had lit.
    {On::keyAnyTime,
     {kAnyKey, 0},
     false,
     MessageWindowHidden,
     [](const Event&) {
       if (!KeyEventRepeats()) ShowMessageWindowAgain();
     }},
    {On::click, kNoKey, false, MessageWindowHidden, ShowTheWindowAgain},
    {On::leftPress, kNoKey, false, MessageWindowHidden, ShowTheWindowAgain},
    {On::rightPress, kNoKey, false, MessageWindowHidden, ShowTheWindowAgain},
    {On::middlePress, kNoKey, false, MessageWindowHidden, ShowTheWindowAgain},
    {On::wheel, kNoKey, false, MessageWindowHidden, ShowTheWindowAgain},
    {On::pad, {kAnyKey, 0}, false, MessageWindowHidden, ShowTheWindowAgain},
    {On::windowMove, kNoKey, false, MessageWindowHidden, Nothing},
    {On::screenMove, kNoKey, false, MessageWindowHidden, Nothing},

    // A screenshot at any time, of what is shown (the history too).
    // (A key held down acts once: its repeats are taken and dropped.)
    {On::key,
     {vbKeyF12, 0},
     false,
     Always,
     [](const Event&) {
       if (!KeyEventRepeats()) SaveScreenshot();
     }},

    // Ctrl+C in the history copies the message under the pointer.
    {On::key, {vbKeyC, 0}, true, HistoryOpen, Once<CopyHistoryMessageUnderPointer>},
    // The text history, while shown, takes the wheel and every key; clicks and moves outside it
    // (full screen's margins) do nothing. Its own right click closes it.
    {On::wheel, kNoKey, false, HistoryOpen, [](const Event& e) { HistoryWheel(e.notches); }},
    {On::key, {kAnyKey, 0}, false, HistoryOpen, [](const Event& e) { HistoryKey(e.key); }},
    {On::click, kNoKey, false, HistoryOpen, [](const Event&) {}},
    {On::windowMove, kNoKey, false, HistoryOpen, [](const Event&) {}},
    {On::wheel, kNoKey, false, HistoryMayOpen,
     [](const Event& e) {
       if (e.notches > 0) OpenHistory();
     }},
    {On::key, {vbKeyPageUp, 0}, false, HistoryMayOpen, [](const Event&) { OpenHistory(); }},

    // H or the middle button hides the message window to look at the picture.
    {On::key, {vbKeyH, 0}, false, MessageWindowMayHide, Once<HideMessageWindow>},
    {On::middlePress, kNoKey, false, MessageWindowMayHide, [](const Event&) { HideMessageWindow(); }},

    // Tab held down fast-forwards until it is let go.
    {On::key, {vbKeyTab, 0}, false, Always, Once<StartFastForward>},
    // Ctrl+C copies the message in the message window.
    {On::key, {vbKeyC, 0}, true, Always, Once<CopyCurrentMessage>},

    {On::click, kNoKey, false, Always, [](const Event&) { GoOn(); }},

    {On::leftPress, kNoKey, false, OverlayShown, [](const Event&) { CloseQuitOverlay(); }},
    {On::leftPress, kNoKey, false, Always, [](const Event&) { GoOn(); }},
    {On::rightPress, kNoKey, false, QuitOverlayMayOpen, [](const Event&) { OpenQuitOverlay(); }},

    {On::windowMove, kNoKey, false, Always, MenusAtTheTopAndLabelsWhite},
    {On::screenMove, kNoKey, false, OnBookmarks,
     [](const Event&) {
       HideMenusInFullScreen();
       for (int i = 0; i < 3; ++i) DrawBookmarkPlate(i, forms::vbWhite);
       HoverLabelsWhite();
     }},
    {On::screenMove, kNoKey, false, OnMap,
     [](const Event& e) {
       HideMenusInFullScreen();
       MapHover(e.x, e.y);
     }},
    {On::screenMove, kNoKey, false, Always,
     [](const Event&) {
       HideMenusInFullScreen();
       HoverLabelsWhite();
     }},
    {On::quitLabelMove, kNoKey, false, Always, [](const Event&) { SetHighlight(frmMain().lblExit[1]); }},
    {On::quitLabelClick, kNoKey, false, Always, [](const Event&) { frmMain().Close(); }},

    {On::key, kGoOnKeys, false, ChoosingFreely, [](const Event&) { TakeSelectedChoice(); }},
    {On::key, kGoOnKeys, false, Choosing, [](const Event&) {}},
    {On::key, kGoOnKeys, false, NotOnMap, [](const Event&) { GoOn(); }},
    {On::key, kGoOnKeys, false, Always, [](const Event&) { MapKeyPick(); }},
    {On::key, {forms::vbKeyLeft, forms::vbKeyRight}, false, OnMap, [](const Event&) { MapKeyStep(); }},
    {On::key, {forms::vbKeyUp, 0}, false, Choosing, [](const Event&) { StepChoice(false); }},
    {On::key, {forms::vbKeyDown, 0}, false, Choosing, [](const Event&) { StepChoice(true); }},
    {On::key, {vbKey1, vbKey1 + 1}, false, ChoosingFreely, PickNumbered},
    {On::key, {vbKey1 + 2, 0}, false, ChoosingFreely, PickNumbered},
    {On::key, {vbKeyNumpad1, vbKeyNumpad1 + 1}, false, ChoosingFreely, PickNumbered},
    {On::key, {vbKeyNumpad1 + 2, 0}, false, ChoosingFreely, PickNumbered},
    {On::key, {forms::vbKeyT, 0}, true, NeitherChoosingNorOnMap, ToggleHiddenMenusAndFastText},
    // The keyboard's way to what the controller's B and directions do below.
    {On::key, {forms::vbKeyEscape, 0}, false, OverlayShown, [](const Event&) { CloseQuitOverlay(); }},
    {On::key, {forms::vbKeyEscape, 0}, false, OnBookmarksOrLiner, ClickBackLabel},
    {On::key, {forms::vbKeyUp, forms::vbKeyDown}, false, OnBookmarks, StepBookmarkStop},
    {On::key, {forms::vbKeyLeft, forms::vbKeyRight}, false, OnLiner, StepLinerEntry},
    {On::key, {forms::vbKeyUp, forms::vbKeyDown}, false, OnLiner, ScrollLinerText},

    {On::demoTick, kNoKey, false, Always, [](const Event&) { ReadNextLine(); }},

    // A game controller: A is Enter (the next line, a pick), or a click where the pointer is on the
    // screens that take clicks alone; B is the right click, and the way out of the quit overlay,
    // the history, the bookmark screens and the liner notes; the directions are the arrow keys,
    // but walk the bookmark screens and the liner notes; Back opens and closes the history;
    // Start opens the menu bar (shown for it in full screen).
    {On::pad, Pad(PadButton::Back), false, HistoryOpen, [](const Event&) { CloseHistory(); }},
    {On::pad, Pad(PadButton::Back), false, HistoryMayOpen, [](const Event&) { OpenHistory(); }},
    {On::pad, Pad(PadButton::B), false, HistoryOpen, [](const Event&) { CloseHistory(); }},
    {On::pad, Pad(PadButton::B), false, OverlayShown, [](const Event&) { CloseQuitOverlay(); }},
    {On::pad, Pad(PadButton::B), false, OnBookmarksOrLiner, ClickBackLabel},
    {On::pad, Pad(PadButton::B), false, Always, [](const Event&) { Dispatch(Event{On::rightPress}); }},
    {On::pad, Pad(PadButton::A), false, PointingScreen,
     [](const Event&) { forms::ClickAtPointer(forms::vbLeftButton); }},
    {On::pad, Pad(PadButton::A), false, Always, AsKey<forms::vbKeyReturn>},
    {On::pad, Pad(PadButton::Up), false, OnBookmarks, StepBookmarkStop},
    {On::pad, Pad(PadButton::Down), false, OnBookmarks, StepBookmarkStop},
    {On::pad, Pad(PadButton::Left), false, OnLiner, StepLinerEntry},
    {On::pad, Pad(PadButton::Right), false, OnLiner, StepLinerEntry},
    {On::pad, Pad(PadButton::Up), false, OnLiner, ScrollLinerText},
    {On::pad, Pad(PadButton::Down), false, OnLiner, ScrollLinerText},
    {On::pad, Pad(PadButton::Up), false, Always, AsKey<forms::vbKeyUp>},
    {On::pad, Pad(PadButton::Down), false, Always, AsKey<forms::vbKeyDown>},
    {On::pad, Pad(PadButton::Left), false, Always, AsKey<forms::vbKeyLeft>},
    {On::pad, Pad(PadButton::Right), false, Always, AsKey<forms::vbKeyRight>},
    {On::pad, Pad(PadButton::Start), false, Always,
     [](const Event&) {
       frmMain_t& f = frmMain();
       f.mnuSys.Visible = true;
       f.mnuHelp.Visible = true;
       OpenMenuOfWindow();
     }},

    // Beyond the game's own keys; Alt+Enter never reaches the game's Enter.
    {On::keyAnyTime, {forms::vbKeyReturn, 0}, true, Always, Once<ToggleFullScreen>},
    {On::keyAnyTime, {vbKeyF11, 0}, false, Always, Once<ToggleFullScreen>},
    {On::keyAnyTime, {vbKeyM, 0}, false, Always, Once<ToggleMute>},
};

bool Matches(const Route& r, const Event& e) {
  if (r.on != e.on) return false;
  if (e.on == On::keyAnyTime)
    return e.key != 0 && (r.keys[0] == kAnyKey || r.keys[0] == e.key || r.keys[1] == e.key) &&
           (!r.needsCtrl || e.alt);
  if (e.on == On::pad) return r.keys[0] == kAnyKey || r.keys[0] == e.key;
  if (e.on != On::key) return true;
  return e.key != 0 && (r.keys[0] == kAnyKey || r.keys[0] == e.key || r.keys[1] == e.key) &&
         (!r.needsCtrl || e.ctrl);
}

// True when a row ran.
bool Dispatch(const Event& e) {
  for (const Route& r : kRoutes) {
    if (!Matches(r, e) || !r.when()) continue;
    r.action(e);
    return true;
  }
  return false;
}

// Set for the time a key is handled, cleared on every way out.
class KeyBusy {
 public:
  KeyBusy() { Player().blnKeyBusy = true; }
  ~KeyBusy() { Player().blnKeyBusy = false; }
  KeyBusy(const KeyBusy&) = delete;
  KeyBusy& operator=(const KeyBusy&) = delete;
};

void MainWindowKeyDown(int key, int shift) {
  Event anyTime{On::keyAnyTime, key, (shift & forms::vbCtrlMask) != 0};
  anyTime.alt = (shift & forms::vbAltMask) != 0;
  if (Dispatch(anyTime)) return;
  // A key that arrives while one is handled (long work lets events in) is dropped.
  if (Player().blnKeyBusy) return;
  const KeyBusy busy;
  Dispatch(Event{On::key, key, (shift & forms::vbCtrlMask) != 0});
}

void GameScreenMouseDown(int button, int, int, int) {
  if (button == forms::vbLeftButton) {
    Dispatch(Event{On::leftPress});
  } else if (button == forms::vbRightButton) {
    Dispatch(Event{On::rightPress});
  } else if (button == forms::vbMiddleButton) {
    Dispatch(Event{On::middlePress});
  }
}

}  // namespace

void GoOn() {
  const PlayerState& s = Player();
  // The map is let through: the runner's own gate refuses the read there, and the return to the
  // title after an ending still runs.
  if (s.blnExitMenu || s.intGclsType >= 1 || s.intLogoState == 1 ||
      s.ScreenIn(Screen::choosing, Screen::liner, Screen::bookmarks)) {
    return;
  }
  if (s.intLogoState == 2) {
    ReturnToTitle();
    return;
  }
  ReadNextLine();
}

void InitInputRouting() {
  frmMain_t& f = frmMain();
  ResetMessageWindowHiding();
  StopFastForward();
  InitCopying();
  SetKeyUpHandler([](int key) {
    if (key == vbKeyTab || key == 0) StopFastForward();
  });
  // Clicks that move the story on: the window's own area, the message window and the plates.
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&f.Client, &f.PicText, &f.PicName, &f.lblPicName[0],
                                              &f.lblPicName[1], &f.PicDate, &f.lblDate, &f.lblAddText}) {
    c->Click = [] { Dispatch(Event{On::click}); };
  }
  // Presses on the game screen, and on the message window as if on the game screen.
  f.MainPicture.MouseDown = GameScreenMouseDown;
  f.PicText.MouseDown = GameScreenMouseDown;
  f.Client.MouseMove = [](int, int, int x, int y) { Dispatch(Event{On::windowMove, 0, false, x, y}); };
  f.MainPicture.MouseMove = [](int, int, int x, int y) { Dispatch(Event{On::screenMove, 0, false, x, y}); };
  for (forms::Label& l : f.lblExit) {
    l.MouseMove = [](int, int, int, int) { Dispatch(Event{On::quitLabelMove}); };
    l.Click = [] { Dispatch(Event{On::quitLabelClick}); };
  }
  WireChoices();
  f.KeyDown = MainWindowKeyDown;
  InitHistory();
  f.MouseWheel = [](int notches) { Dispatch(Event{On::wheel, 0, false, 0, 0, false, notches}); };
  f.tmrDemo.Tick = [] { Dispatch(Event{On::demoTick}); };
  SetQuitOverlayClosedHandler(ResumeStoryAfterQuitOverlay);
  forms::SetPadHandler([](PadButton b) { Dispatch(Event{On::pad, PadKey(b)}); });
}
