// Input routing: which action each click, press, key and mouse move runs in the player's current
// state. Every route is wired in InitInputRouting, from the tables below.
#include "message/Input.h"

#include <array>
#include <initializer_list>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/TransitionKinds.h"
#include "toolkit/frmMain.h"
#include "message/Choices.h"
#include "message/MessageWindow.h"
#include "screens/Logo.h"
#include "screens/Screens.h"

namespace {

using engine::kQuitOverlayClose;
using engine::kQuitOverlayOpen;
constexpr int vbKeyNumpad1 = 0x61;
constexpr int vbKey1 = 0x31;

// Set for the time a key is handled, cleared on every way out.
class KeyBusy {
 public:
  KeyBusy() { Player().blnKeyBusy = true; }
  ~KeyBusy() {
    if (frmMainExists()) Player().blnKeyBusy = false;
  }
  KeyBusy(const KeyBusy&) = delete;
  KeyBusy& operator=(const KeyBusy&) = delete;
};

void StartOverlayTransition(int16 kind) {
  frmMain_t& f = frmMain();
  Player().intGclsType = kind;
  f.tmrGcls.SetEnabled(true);
}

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

// ---- the quit overlay ----

void OpenQuitOverlay() {
  frmMain_t& f = frmMain();
  const PlayerState& s = Player();
  // Over the story and the choice window, when nothing runs.
  if (s.blnExitMenu || s.Typing() || s.intGclsType > 0 || s.intLogoState == 1 ||
      s.ScreenIn(Screen::map, Screen::liner, Screen::bookmarks)) {
    return;
  }
  Player().blnExitMenu = true;
  Player().blnSavedTextVisible = f.PicText.Visible();
  Player().blnSavedNameVisible = f.PicName.Visible();
  Player().blnSavedSelectVisible = f.PicSelect.Visible();
  Player().blnSavedDateVisible = f.PicDate.Visible();
  BitBlt(Player().hBackDC, 0, 0, f.MainPicture.Width(), f.MainPicture.Height(), f.MainPicture.hDC(), 0, 0,
         SRCCOPY);
  StartOverlayTransition(kQuitOverlayOpen);
}

void CloseQuitOverlay() {
  frmMain_t& f = frmMain();
  f.lblExit[0].SetVisible(false);
  f.lblExit[1].SetVisible(false);
  StartOverlayTransition(kQuitOverlayClose);
}

// ---- mouse routes ----

void GameScreenMouseDown(int button, int, int, int) {
  if (button == forms::vbLeftButton) {
    if (Player().blnExitMenu) {
      CloseQuitOverlay();
    } else {
      GoOn();
    }
  } else if (button == forms::vbRightButton) {
    OpenQuitOverlay();
  }
}

void ResetChoiceRows() { HighlightChoice(0); }

// Only where the game screen leaves the client area uncovered (full screen's margins).
void MainWindowMouseMove(int, int, int, int y) {
  frmMain_t& f = frmMain();
  if (y <= 0) {
    f.mnuSys.Visible = true;
    f.mnuHelp.Visible = true;
  } else if (Player().blnFullScreen) {
    f.mnuSys.Visible = false;
    f.mnuHelp.Visible = false;
  }
  ResetChoiceRows();
  SetWhite(f.lblPrev[1]);
}

void GameScreenMouseMove(int, int, int x, int y) {
  frmMain_t& f = frmMain();
  if (Player().blnFullScreen) {
    for (forms::MenuItem* m : {&f.mnuSys, &f.mnuHelp, &f.mnuSave, &f.mnuLoad}) m->Visible = false;
  }
  if (Player().screen == Screen::bookmarks) {
    for (int i = 0; i < 3; ++i) DrawBookmarkPlate(i, forms::vbWhite);
  }
  if (Player().screen == Screen::map) {
    MapHover(x, y);
  } else {
    ResetChoiceRows();
    SetWhite(f.lblExit[1]);
    SetWhite(f.lblPrev[1]);
  }
}

// ---- keys ----
// The first row whose key matches and whose condition holds runs; no row: nothing.

bool Selecting() { return Player().screen == Screen::choosing; }
bool Mapping() { return Player().screen == Screen::map; }
bool NeitherSelectingNorMapping() { return !Selecting() && !Mapping(); }
// A pick under the quit overlay would leave a choice window that no longer waits, to be shown
// again when the overlay closes; the picks wait for the overlay to go.
bool ChoosingFreely() { return Selecting() && !Player().blnExitMenu; }
bool Always() { return true; }

struct KeyRoute {
  std::array<int, 2> keys;  // 0: unused
  bool needsCtrl;
  bool (*when)();
  void (*action)(int key);
};

void PickNumbered(int key) {
  const int n = key >= vbKeyNumpad1 ? key - vbKeyNumpad1 + 1 : key - vbKey1 + 1;
  TakeChoice(n);
}

void ToggleHiddenMenusAndFastText(int) {
  frmMain_t& f = frmMain();
  f.mnuSave.Visible = !f.mnuSave.Visible;
  f.mnuLoad.Visible = !f.mnuLoad.Visible;
  ToggleFastText();
}

const std::array<KeyRoute, 12> kKeyRoutes{{
    {{forms::vbKeyReturn, forms::vbKeySpace}, false, ChoosingFreely, [](int) { TakeSelectedChoice(); }},
    {{forms::vbKeyReturn, forms::vbKeySpace}, false, Selecting, [](int) {}},
    {{forms::vbKeyReturn, forms::vbKeySpace}, false, [] { return !Mapping(); }, [](int) { GoOn(); }},
    {{forms::vbKeyReturn, forms::vbKeySpace}, false, Always, [](int) { MapKeyPick(); }},
    {{forms::vbKeyLeft, forms::vbKeyRight}, false, Mapping, [](int) { MapKeyStep(); }},
    {{forms::vbKeyUp, 0}, false, Selecting, [](int) { StepChoice(false); }},
    {{forms::vbKeyDown, 0}, false, Selecting, [](int) { StepChoice(true); }},
    {{vbKey1, vbKey1 + 1}, false, ChoosingFreely, PickNumbered},
    {{vbKey1 + 2, 0}, false, ChoosingFreely, PickNumbered},
    {{vbKeyNumpad1, vbKeyNumpad1 + 1}, false, ChoosingFreely, PickNumbered},
    {{vbKeyNumpad1 + 2, 0}, false, ChoosingFreely, PickNumbered},
    {{forms::vbKeyT, 0}, true, NeitherSelectingNorMapping, ToggleHiddenMenusAndFastText},
}};

void MainWindowKeyDown(int key, int shift) {
  if (Player().blnKeyBusy) return;
  const KeyBusy busy;
  const bool ctrl = (shift & forms::vbCtrlMask) != 0;
  for (const KeyRoute& r : kKeyRoutes) {
    if (key == 0 || (r.keys[0] != key && r.keys[1] != key) || (r.needsCtrl && !ctrl)) continue;
    if (!r.when()) continue;
    r.action(key);
    return;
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

void MoveCursorTo(int x, int y) { forms::MovePointer(x, y); }

void InitInputRouting() {
  frmMain_t& f = frmMain();

  // Clicks that move the story on: the window's own area, the message window and the plates.
  const auto goOn = [] { GoOn(); };
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&f.Client, &f.PicText, &f.PicName, &f.lblPicName[0],
                                              &f.lblPicName[1], &f.PicDate, &f.lblDate, &f.lblAddText}) {
    c->Click = goOn;
  }
  // Presses on the game screen, and on the message window as if on the game screen.
  f.MainPicture.MouseDown = GameScreenMouseDown;
  f.PicText.MouseDown = GameScreenMouseDown;

  f.Client.MouseMove = MainWindowMouseMove;
  f.MainPicture.MouseMove = GameScreenMouseMove;
  for (forms::Label& l : f.lblExit) {
    l.MouseMove = [](int, int, int, int) { SetHighlight(frmMain().lblExit[1]); };
    l.Click = [] { frmMain().Close(); };
  }
  // The back label, the liner notes and the bookmark plates route their own events (screens/).
  WireChoices();

  f.KeyDown = MainWindowKeyDown;
  f.tmrDemo.Tick = [] { ReadNextLine(); };
}
