// The quit overlay's opening and closing; its frames are the transition timer's (graphics/).
#include "message/QuitOverlay.h"

#include "engine/PlayerState.h"
#include "engine/TransitionKinds.h"
#include "toolkit/frmMain.h"

#include <vector>

namespace {

// The story's timers that the overlay holds. The story waits under it, as under the text history,
// and goes on with what was left of each period: read on, its pictures would be drawn undimmed
// over the dimmed screen and then wiped by the screen the closing copies back.
std::vector<forms::Timer*>& Held() {
  static std::vector<forms::Timer*> held;
  return held;
}

// Returns at once: the kind is set before the timer is enabled, so the first tick already knows
// which animation to run.
void StartOverlayTransition(int16 kind) {
  Player().intGclsType = kind;
  frmMain().tmrGcls.SetEnabled(true);
}

}  // namespace

void OpenQuitOverlay() {
  frmMain_t& f = frmMain();
  PlayerState& s = Player();
  s.blnExitMenu = true;
  s.blnSavedTextVisible = f.PicText.Visible();
  s.blnSavedNameVisible = f.PicName.Visible();
  s.blnSavedSelectVisible = f.PicSelect.Visible();
  s.blnSavedDateVisible = f.PicDate.Visible();
  Held().clear();
  for (forms::Timer* t : {&f.tmrText, &f.tmrNext, &f.tmrDemo}) {
    if (t->Enabled() && !t->Paused()) {
      t->Pause();
      Held().push_back(t);
    }
  }
  BitBlt(s.hBackDC, 0, 0, f.MainPicture.Width(), f.MainPicture.Height(), f.MainPicture.hDC(), 0, 0, SRCCOPY);
  StartOverlayTransition(engine::kQuitOverlayOpen);
}

void CloseQuitOverlay() {
  frmMain_t& f = frmMain();
  f.lblExit[0].SetVisible(false);
  f.lblExit[1].SetVisible(false);
  // blnExitMenu is still true here and drops only once the closing has run.
  StartOverlayTransition(engine::kQuitOverlayClose);
}

void ResumeStoryAfterQuitOverlay() {
  for (forms::Timer* t : Held()) t->Resume();
  Held().clear();
}
