// GCLS: clears, fades and wipes of the whole screen. Most run on tmrGcls, one frame per 40 ms tick,
// so the window stays responsive while intGclsType holds the script runner; the blinds wipe runs
// to its end inside the command. The same timer animates the quit overlay.
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/TransitionKinds.h"
#include "engine/operations.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/frmMain.h"
#include "graphics/Surfaces.h"
#include "toolkit/VexelDLL.h"

namespace {

// Requests: the first tick turns a request r into the running value r + 10.
constexpr int16 kFadeToBlack = 2;
constexpr int16 kFadeInFromBlack = 4;
constexpr int16 kFadeToWhite = 8;
constexpr int16 kDitherDissolve = 9;
constexpr int16 kStripWipe = 10;
using engine::kQuitOverlayClose;
using engine::kQuitOverlayOpen;
constexpr int16 kRunning = 10;

void (*g_quitOverlayClosed)() = nullptr;

constexpr int kBlindCell = 8;
constexpr int kBlindColumns = 80;  // 640 pixels of 8-pixel cells
constexpr int kStripWidth = 5;
constexpr int kStripStride = 10;
constexpr int kStripFrames = 64;
constexpr int kStripRightEdge = 635;  // the right strips are placed from a 640-pixel screen

void StartTransition(int16 request) {
  frmMain_t& f = frmMain();
  f.tmrGcls.SetEnabled(true);
  Player().intGclsType = request;
}

void StopTransition() {
  frmMain_t& f = frmMain();
  Player().intGclsType = 0;
  f.tmrGcls.SetEnabled(false);
}

void DitherDissolveFrame() {
  frmMain_t& f = frmMain();
  const int w = f.MainPicture.Width();
  const int h = f.MainPicture.Height();
  const int c = Player().intGclsStep;
  if (c >= 16) {
    StopTransition();
    f.MainPicture.SetPictureFrom(f.Master);
    return;
  }
  {
    // The old screen survives where pattern c is white; the patterns nest, so this only shrinks.
    const PatternBrush brush(Player().hBackDC, f.Pattern, c, false);
    BitBlt(Player().hBackDC, 0, 0, w, h, Player().hBackDC, 0, 0, MERGECOPY);
  }
  {
    const PatternBrush brush(f.MainPicture.hDC(), f.Pattern, c, true);
    BitBlt(f.MainPicture.hDC(), 0, 0, w, h, f.Master.hDC(), 0, 0, MERGECOPY);
    BitBlt(f.MainPicture.hDC(), 0, 0, w, h, Player().hBackDC, 0, 0, SRCPAINT);
  }
  Player().intGclsStep = static_cast<int16>(c + 2);
}

void StripWipeFrame() {
  frmMain_t& f = frmMain();
  const int c = Player().intGclsStep;
  if (c == kStripFrames) {
    StopTransition();
    return;
  }
  const int h = f.MainPicture.Height();
  const int x = kStripStride * c;
  BitBlt(f.MainPicture.hDC(), x, 0, kStripWidth, h, f.Master.hDC(), x, 0, SRCCOPY);
  BitBlt(f.MainPicture.hDC(), kStripRightEdge - x, 0, kStripWidth, h, f.Master.hDC(), kStripRightEdge - x, 0,
         SRCCOPY);
  Player().intGclsStep = static_cast<int16>(c + 1);
}

void OpenQuitOverlayFrame() {
  frmMain_t& f = frmMain();
  f.PicDate.SetVisible(false);
  const int w = f.MainPicture.Width();
  const int h = f.MainPicture.Height();
  for (int amount = 0; amount < 21; amount += 4) {
    VexelDLL::VxlColorBlt(f.MainPicture.hWnd(), f.MainPicture.hDC(), w, h, amount);
  }
  StopTransition();
  f.lblExit[0].SetVisible(true);
  f.lblExit[1].SetVisible(true);
}

void CloseQuitOverlayFrame() {
  frmMain_t& f = frmMain();
  const int w = f.MainPicture.Width();
  const int h = f.MainPicture.Height();
  forms::PictureBox& brush = f.Brush;
  brush.Resize(w, h);
  brush.FillSolid = true;
  brush.ForeColor = forms::vbBlack;
  brush.FillColor = brush.ForeColor;
  const int c = Player().intGclsStep;
  if (c >= 2) {
    BitBlt(f.MainPicture.hDC(), 0, 0, w, h, Player().hBackDC, 0, 0, SRCCOPY);
    Player().blnExitMenu = false;
    StopTransition();
    if (Player().blnSavedNameVisible) f.PicName.SetVisible(true);
    if (Player().blnSavedTextVisible) f.PicText.SetVisible(true);
    if (Player().blnSavedSelectVisible) f.PicSelect.SetVisible(true);
    if (Player().blnSavedDateVisible) f.PicDate.SetVisible(true);
    if (g_quitOverlayClosed) g_quitOverlayClosed();
    return;
  }
  // One frame of the saved screen lightened by OR with a grey; the next tick restores it exactly.
  const COLORREF grey = static_cast<COLORREF>(c + 1) * 0x0F0F0Fu;
  brush.ForeColor = grey;
  brush.FillColor = grey;
  PlatformSetFillColor(brush.hDC(), grey);
  RoundRect(brush.hDC(), 0, 0, w, h, 0, 0);
  Player().intGclsStep = static_cast<int16>(c + 2);
  BitBlt(f.MainPicture.hDC(), 0, 0, w, h, Player().hBackDC, 0, 0, SRCCOPY);
  BitBlt(f.MainPicture.hDC(), 0, 0, w, h, brush.hDC(), 0, 0, SRCPAINT);
}

}  // namespace

void BlindsWipe() {
  frmMain_t& f = frmMain();
  const int h = f.MainPicture.Height();
  for (int i = 1; i <= kBlindCell; ++i) {
    for (int j = 0; j < kBlindColumns; ++j) {
      BitBlt(f.MainPicture.hDC(), kBlindCell * j, 0, i, h, f.Master.hDC(), kBlindCell * j, 0, SRCCOPY);
    }
    f.MainPicture.Refresh();
  }
}

void GclsCommand(const core::String& mode, const core::String& picture) {
  frmMain_t& f = frmMain();
  if (mode == u"0") {
    f.MainPicture.DrawBox(0, 0, f.MainPicture.Width(), f.MainPicture.Height(), f.MainPicture.BackColor, true);
  } else if (mode == u"1") {
    StartTransition(kFadeToBlack);
  } else if (mode == u"2") {
    LoadContentPicture(f.Master, picture);
    StartTransition(kFadeInFromBlack);
  } else if (mode == u"3") {
    StartTransition(kFadeToWhite);
  } else if (mode == u"4") {
    // Read first: a missing or broken picture ends the program before the saved screen is touched.
    const QImage next = ReadContentPicture(picture);
    BitBlt(Player().hBackDC, 0, 0, f.MainPicture.Width(), f.MainPicture.Height(), f.MainPicture.hDC(), 0, 0,
           SRCCOPY);
    f.Master.SetPicture(next);
    StartTransition(kDitherDissolve);
  } else if (mode == u"5") {
    LoadContentPicture(f.Master, picture);
    StartTransition(kStripWipe);
  } else if (mode == u"6") {
    const QImage next = ReadContentPicture(picture);
    f.PicText.SetVisible(false);
    f.PicName.SetVisible(false);
    f.Master.SetPicture(next);
    BlindsWipe();
  }
}

void SetQuitOverlayClosedHandler(void (*handler)()) { g_quitOverlayClosed = handler; }

void GclsTimerTick() {
  frmMain_t& f = frmMain();
  const int16 t = Player().intGclsType;
  if (t >= 1 && t <= kRunning) {
    // The first tick only hides the windows over the screen and shows that for one frame.
    Player().intGclsType = static_cast<int16>(t + kRunning);
    Player().intGclsStep = 0;
    f.PicText.SetVisible(false);
    f.PicName.SetVisible(false);
    f.PicSelect.SetVisible(false);
    f.MainPicture.Refresh();
    return;
  }
  forms::PictureBox& screen = f.MainPicture;
  switch (t) {
    case kFadeToBlack + kRunning:
      VexelDLL::VxlFeedOut(screen.hWnd(), screen.hDC(), screen.Width(), screen.Height(), 0, 1);
      StopTransition();
      return;  // the library has shown the last step already
    case kFadeInFromBlack + kRunning:
      BitBlt(screen.hDC(), 0, 0, screen.Width(), screen.Height(), f.Master.hDC(), 0, 0, SRCCOPY);
      VexelDLL::VxlFeedIn(screen.hWnd(), screen.hDC(), screen.Width(), screen.Height(), 0, 1);
      StopTransition();
      break;
    case kFadeToWhite + kRunning:
      VexelDLL::VxlFeedOut(screen.hWnd(), screen.hDC(), screen.Width(), screen.Height(), 0, 0);
      StopTransition();
      break;
    case kDitherDissolve + kRunning:
      DitherDissolveFrame();
      break;
    case kStripWipe + kRunning:
      StripWipeFrame();
      break;
    case kQuitOverlayClose + kRunning:
      CloseQuitOverlayFrame();
      break;
    case kQuitOverlayOpen + kRunning:
      OpenQuitOverlayFrame();
      break;
    default:
      break;
  }
  screen.Refresh();
}
