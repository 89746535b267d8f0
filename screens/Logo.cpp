// The logo and title sequence: the warning, the logo faded in and out and the title faded in at
// start-up; the title again for the LOGO command and after an ending.
#include "screens/Logo.h"

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "message/History.h"
#include "toolkit/frmMain.h"
#include "screens/Screens.h"
#include "toolkit/VexelDLL.h"

namespace {

constexpr DWORD kHoldMs = 300;

// The picture goes into Master first; a missing one ends the program there.
void LoadIntoMaster(const char* stem) {
  LoadContentPicture(frmMain().Master, core::String::fromLatin1(stem));
}

void CopyMasterToScreen() {
  frmMain_t& f = frmMain();
  BitBlt(f.MainPicture.hDC(), 0, 0, f.MainPicture.Width(), f.MainPicture.Height(), f.Master.hDC(), 0, 0,
         SRCCOPY);
}

// Fades are as fast as the machine allows (step time 0), to and from black.
void FadeIn() {
  forms::PictureBox& s = frmMain().MainPicture;
  VexelDLL::VxlFeedIn(s.hWnd(), s.hDC(), s.Width(), s.Height(), 0, 1);
}

void FadeOut() {
  forms::PictureBox& s = frmMain().MainPicture;
  VexelDLL::VxlFeedOut(s.hWnd(), s.hDC(), s.Width(), s.Height(), 0, 1);
}

}  // namespace

void StartLogo() {
  frmMain_t& f = frmMain();
  Player().intLogoState = 1;
  PlayLogo();
  f.tmrDemo.SetEnabled(true);
}

void PlayLogo() {
  frmMain_t& f = frmMain();
  forms::SetMousePointer(forms::vbHourglass);
  LoadIntoMaster("warning");
  f.MainPicture.SetPictureFrom(f.Master);
  f.MainPicture.Refresh();
  Sleep(kHoldMs);

  LoadIntoMaster("logo");
  CopyMasterToScreen();
  FadeIn();
  Sleep(kHoldMs);
  FadeOut();
  forms::SetMousePointer(forms::vbDefault);

  LoadIntoMaster("title");
  CopyMasterToScreen();
  FadeIn();
}

void LogoCommand() {
  frmMain_t& f = frmMain();
  ClearHistory();  // the story starts afresh
  f.tmrDemo.SetEnabled(false);
  LoadIntoMaster("title");
  CopyMasterToScreen();
  f.MainPicture.Refresh();
}

void ReturnToTitle() {
  Player().intLogoState = 0;
  LoadIntoMaster("title");
  FadeOut();
  CopyMasterToScreen();
  FadeIn();
  Player().bytFlag.fill(0);
  ClearHistory();
  StepDate();
  core::String first = u"OPEN.SCN";
  RunCommand(u"SCN", first);
}
