// Display mode (module basDichange). Full screen never switches the desktop's resolution: the main
// window becomes a borderless window covering its screen, with the 640x480 game screen scaled by
// the largest whole factor that fits and centred on black (or filling the height, by our own
// setting). Shutdown puts the window back.
#pragma once

#include <cstdint>

struct DisplayState {
  bool fullScreen = false;      // the window covers its screen
  bool captionRemoved = false;  // RemoveCaption without RestoreCaption
};
const DisplayState& CurrentDisplay();
void ResetDisplay();  // tests

// (640, 480): full screen; any other size: back to the desktop as it was. False, after the
// warning "解像度を変更できませんでした。" ..., when the window system cannot do it.
bool ChangeDisplay(int32_t width, int32_t height);
void RemoveCaption();
void RestoreCaption();
// Alt+Enter and F11: the window covers its screen, or goes back to a framed window with its menus,
// whatever was chosen at start. The chosen display mode (blnFullScreen, the "Screen" setting) stays
// as the display-mode dialog left it.
void ToggleFullScreen();
// Tests: ChangeDisplay refuses as a window system without full-screen windows would.
void RefuseDisplaySwitch(bool refuse);
