// The quit overlay's opening and closing; its frames are the transition timer's (graphics/).
#include "message/QuitOverlay.h"

#include "engine/PlayerState.h"
#include "engine/TransitionKinds.h"
#include "toolkit/frmMain.h"

namespace {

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
  // Read before the opening hides the windows; a name plate hidden now stays hidden after closing.
  s.blnSavedTextVisible = f.PicText.Visible();
  s.blnSavedNameVisible = f.PicName.Visible();
  s.blnSavedSelectVisible = f.PicSelect.Visible();
  s.blnSavedDateVisible = f.PicDate.Visible();
  // Must precede the transition, which darkens MainPicture itself.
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
