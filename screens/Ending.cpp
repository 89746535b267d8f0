// The ending (END): fade to white, the staff picture rising at the right edge and thinning into
// white at the top, the six ending pictures at fixed roll positions, "endroll.mid" played once.
// Pending events are handled after every frame, so the demo timer and the typing go on meanwhile.
#include <array>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/frmMain.h"
#include "graphics/StepTiming.h"
#include "graphics/Surfaces.h"
#include "screens/ScreensInternal.h"
#include "toolkit/VexelDLL.h"
#include "sound/Sound.h"

namespace {

constexpr DWORD kFrameFloorMs = 80;
constexpr uint32_t kFadeStepMs = 10;
constexpr int kBandHeight = 40;
constexpr int kRollStep = 2;

struct EndingPicture {
  int at;  // roll position
  const char* picture;
};
constexpr std::array<EndingPicture, 6> kPictures{{
    {10, "ed_chikage"},
    {400, "ed_nanami"},
    {800, "ed_lena"},
    {1200, "ed_shizuku"},
    {1600, "ed_kurata"},
    {2000, "ed_hazuki"},
}};

// The band over the top of the staff column: white rows 0-39 ANDed with patterns 0, 3, 6, 9, 12
// (eight rows each), so fewer staff pixels show the nearer they are to the top.
}  // namespace

void BuildEndBand(int width) {
  frmMain_t& f = frmMain();
  f.PicEndBrush.Resize(width, kBandHeight);
  f.PicEndBrush.Cls();  // starts white, its back colour
  f.PicEndMask.Resize(width, kBandHeight);
  for (int k = 0, y = 0; k <= 15; k += 3, y += 8) {
    const PatternBrush brush(f.PicEndBrush.hDC(), f.Pattern, k, false);
    BitBlt(f.PicEndBrush.hDC(), 0, y, width, 8, f.PicEndBrush.hDC(), 0, y, MERGECOPY);
  }
  BitBlt(f.PicEndMask.hDC(), 0, 0, width, kBandHeight, f.PicEndBrush.hDC(), 0, 0, NOTSRCCOPY);
}

void DrawRollFrame(int i) {
  frmMain_t& f = frmMain();
  forms::PictureBox& screen = f.MainPicture;
  const int W = screen.Width(), H = screen.Height();
  const int Ws = f.PicScroll.Width(), Hs = f.PicScroll.Height();
  const int x = W - Ws;
  // Only rows the staff picture has; below them the screen keeps what earlier frames left.
  BitBlt(screen.hDC(), x, H - i, Ws, std::min(i, Hs), f.PicScroll.hDC(), 0, 0, SRCCOPY);
  // The band: the mask ANDed in, the thinned white ORed over it, in one pass.
  PlatformKeyedBlt(screen.hDC(), x, 0, Ws, kBandHeight, f.PicEndMask.hDC(), 0, 0, f.PicEndBrush.hDC(), 0, 0,
                   SRCPAINT);
  for (const EndingPicture& p : kPictures) {
    if (p.at != i) continue;
    LoadContentPicture(f.PicChr, core::String::fromLatin1(p.picture));
    BitBlt(screen.hDC(), 0, 0, f.PicChr.Width(), f.PicChr.Height(), f.PicChr.hDC(), 0, 0, SRCCOPY);
  }
  screen.Refresh();
}

void PlayEnding() {
  frmMain_t& f = frmMain();
  Player().intLogoState = 1;
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&f.PicDate, &f.PicText, &f.PicName, &f.PicSelect})
    c->SetVisible(false);
  StopMusic();
  StopSounds();
  f.tmrMidiChk.SetEnabled(false);  // the staff-roll music plays once
  forms::PictureBox& screen = f.MainPicture;
  const int W = screen.Width(), H = screen.Height();
  VexelDLL::VxlFeedOut(screen.hWnd(), screen.hDC(), W, H, kFadeStepMs, 0);

  LoadContentPicture(f.PicScroll, u"staff");
  const int a = f.PicScroll.Height() + H / 3;
  BuildEndBand(f.PicScroll.Width());

  Player().lngRet = OpenMusic(ResolvePath(u"endroll.mid"));
  PlayMusic();

  for (int i = 0; i <= a; i += kRollStep) {
    const DWORD t0 = timeGetTime();
    DrawRollFrame(i);
    SleepRestOfStep(t0, kFrameFloorMs);
    forms::App::DoEvents();
    if (!frmMainExists()) return;
  }
  Player().intLogoState = 2;
}
