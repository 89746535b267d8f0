// Camera effects: ZOOM magnifies the screen, SCROLL pans over a background larger than the screen,
// SLID slides a new background in from an edge, PUNCH shakes the game screen. All run to their end
// inside the command; SCROLL and three of the SLID directions let pending events run meanwhile.
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/frmMain.h"
#include "graphics/StepTiming.h"
#include "graphics/Surfaces.h"

namespace {

constexpr DWORD kScrollFloorMs = 80;
constexpr int32_t kScrollStep = 4;
constexpr int kSlideStep = 40;
constexpr int kPunchOffset = 20;
constexpr DWORD kPunchPauseMs = 50;

}  // namespace

void ZoomScreen(uint8_t kind) {
  frmMain_t& f = frmMain();
  forms::PictureBox& screen = f.MainPicture;
  const int w = screen.Width();
  const int h = screen.Height();
  BitBlt(Player().hBackDC, 0, 0, w, h, screen.hDC(), 0, 0, SRCCOPY);
  if (kind > 4) return;
  for (int i = 2; i <= 3; ++i) {
    int x = 0;
    int y = 0;
    switch (kind) {
      case 0:  // towards the centre; the division truncates toward zero
        x = (w - i * w) / 2;
        y = (h - i * h) / 2;
        break;
      case 1:  // top-left corner
        break;
      case 2:  // top-right corner
        x = -(i - 1) * w;
        break;
      case 3:  // bottom-right corner
        x = -(i - 1) * w;
        y = -(i - 1) * h;
        break;
      case 4:  // bottom-left corner
        y = -(i - 1) * h;
        break;
    }
    StretchBlt(screen.hDC(), x, y, i * w, i * h, Player().hBackDC, 0, 0, w, h, SRCCOPY);
    screen.Refresh();
  }
}

void ScrollScreen(uint8_t kind) {
  frmMain_t& f = frmMain();
  // A SCROLL started from the events of a running pan goes on from the current offset.
  if (!Player().blnScrolling) Player().lngScrollPos = 0;
  Player().blnScrolling = true;
  while (Player().blnScrolling) {
    forms::App::DoEvents();
    const DWORD t0 = timeGetTime();
    forms::PictureBox& screen = f.MainPicture;
    const int w = screen.Width();
    const int h = screen.Height();
    const int mw = f.Master.Width();
    const int mh = f.Master.Height();
    const int32_t p = Player().lngScrollPos;
    // The end test comes before the copy, so the frame that reaches the edge is still drawn.
    switch (kind) {
      case 0:
        if (p + w >= mw) Player().blnScrolling = false;
        BitBlt(screen.hDC(), 0, 0, w, h, f.Master.hDC(), p, 0, SRCCOPY);
        break;
      case 1:
        if (mw - w - p <= 0) Player().blnScrolling = false;
        BitBlt(screen.hDC(), 0, 0, w, h, f.Master.hDC(), mw - w - p, 0, SRCCOPY);
        break;
      case 2:
        if (p + h >= mh) Player().blnScrolling = false;
        BitBlt(screen.hDC(), 0, 0, w, h, f.Master.hDC(), 0, p, SRCCOPY);
        break;
      case 3:
        if (mh - h - p <= 0) Player().blnScrolling = false;
        BitBlt(screen.hDC(), 0, 0, w, h, f.Master.hDC(), 0, mh - h - p, SRCCOPY);
        break;
      default:
        break;  // draws nothing; only a SCROLL from the events ends this pan
    }
    if (kind <= 3) screen.Refresh();
    Player().lngScrollPos = p + kScrollStep;
    SleepRestOfStep(t0, kScrollFloorMs);
  }
}

void ScrollCommand(uint8_t kind, const core::String& picture, bool hasPicture) {
  if (hasPicture) LoadContentPicture(frmMain().Master, picture);
  ScrollScreen(kind);
}

void SlideInPicture(const core::String& picture, int16_t kind) {
  frmMain_t& f = frmMain();
  LoadContentPicture(f.Master, picture);
  if (kind < 0 || kind > 3) return;
  const HDC screen = f.MainPicture.hDC();
  const HDC master = f.Master.hDC();
  // Positions come from Master's size, not the screen's.
  const int mw = f.Master.Width();
  const int mh = f.Master.Height();
  const int length = kind <= 1 ? mh : mw;
  for (int d = 0; d <= length; d += kSlideStep) {
    switch (kind) {
      case 0:  // enters from the top
        BitBlt(screen, 0, 0, mw, d, master, 0, mh - d, SRCCOPY);
        break;
      case 1:  // from the bottom
        BitBlt(screen, 0, mh - d, mw, d, master, 0, 0, SRCCOPY);
        break;
      case 2:  // from the left
        BitBlt(screen, 0, 0, d, mh, master, mw - d, 0, SRCCOPY);
        break;
      case 3:  // from the right
        BitBlt(screen, mw - d, 0, d, mh, master, 0, 0, SRCCOPY);
        break;
    }
    f.MainPicture.Refresh();
    if (kind != 2) forms::App::DoEvents();
  }
}

void PunchScreen() {
  forms::PictureBox& screen = frmMain().MainPicture;
  const int left = screen.Left;
  const int top = screen.Top;
  // Each position is presented at once: nothing else repaints while the thread sleeps.
  const auto moveTo = [&screen](int x, int y) {
    screen.Move(x, y);
    screen.Refresh();
  };
  moveTo(left - kPunchOffset, top);
  Sleep(kPunchPauseMs);
  moveTo(left + kPunchOffset, top);
  Sleep(kPunchPauseMs);
  moveTo(left, top);
  moveTo(left, top - kPunchOffset);
  Sleep(kPunchPauseMs);
  moveTo(left, top + kPunchOffset);
  Sleep(kPunchPauseMs);
  moveTo(left, top);
}
