// Character compositing: GRP shows a background, CHR fades a keyed figure in over the screen, CCHR
// dissolves one in over the clean background, CHRGCLS dissolves the screen back to that background.
// Figures are burnt into MainPicture; Master keeps the clean background beside it.
#include <array>

#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/frmMain.h"
#include "graphics/Surfaces.h"
#include "graphics/StepTiming.h"

namespace {

// The six steps of both routines walk the nested patterns 0, 3, ..., 15; 15 is solid, so the last
// step always leaves the finished picture.
constexpr std::array<int, 6> kSteps = {0, 3, 6, 9, 12, 15};
constexpr DWORD kFadeFloorMs = 30;
constexpr DWORD kDissolveFloorMs = 40;

void HideMessageWindow() {
  frmMain_t& f = frmMain();
  f.PicText.SetVisible(false);
  f.PicName.SetVisible(false);
}

}  // namespace

void FadeInCharacter(HDC destination, HDC background, int screenWidth, int screenHeight, int x, int y,
                     HDC character, int characterWidth, int characterHeight) {
  frmMain_t& f = frmMain();
  const int w = characterWidth;
  const int h = characterHeight;
  const WorkSurface m(character, w, h, WorkSurface::Kind::Mono);
  DrawKeyMask(m, character, w, h);
  const WorkSurface q(character, w, h, WorkSurface::Kind::Mono);
  const WorkSurface r(character, w, h, WorkSurface::Kind::Mono);
  const WorkSurface s(background, screenWidth, screenHeight, WorkSurface::Kind::Colour);
  const WorkSurface p(character, w, h, WorkSurface::Kind::Colour);

  for (const int k : kSteps) {
    const DWORD t0 = timeGetTime();
    BitBlt(q.dc(), 0, 0, w, h, m.dc(), 0, 0, SRCCOPY);
    BitBlt(r.dc(), 0, 0, w, h, m.dc(), 0, 0, NOTSRCCOPY);  // 1 on the figure
    {
      // Masking k is white at 4(k+1) of every 64 pixels: the figure pixels shown so far.
      const PatternBrush brush(r.dc(), f.Masking, k, false);
      BitBlt(r.dc(), 0, 0, w, h, r.dc(), 0, 0, MERGECOPY);
    }
    BitBlt(q.dc(), 0, 0, w, h, r.dc(), 0, 0, NOTSRCCOPY);  // 0 where the figure shows
    BitBlt(p.dc(), 0, 0, w, h, character, 0, 0, SRCCOPY);
    BitBlt(p.dc(), 0, 0, w, h, r.dc(), 0, 0, SRCAND);  // the shown figure pixels, black elsewhere
    BitBlt(s.dc(), 0, 0, screenWidth, screenHeight, background, 0, 0, SRCCOPY);
    // Black holes punched for the shown pixels, the figure's pixels put into them: one pass.
    PlatformKeyedBlt(s.dc(), x, y, w, h, q.dc(), 0, 0, p.dc(), 0, 0, SRCINVERT);
    BitBlt(destination, 0, 0, screenWidth, screenHeight, s.dc(), 0, 0, SRCCOPY);
    f.MainPicture.Refresh();
    SleepRestOfStep(t0, kFadeFloorMs);
  }
}

void DissolveCharacter(HDC destination, HDC background, int x, int y, HDC character, int characterWidth,
                       int characterHeight) {
  frmMain_t& f = frmMain();
  const int w = characterWidth;
  const int h = characterHeight;
  const WorkSurface m(character, w, h, WorkSurface::Kind::Mono);
  DrawKeyMask(m, character, w, h);
  const WorkSurface q(character, w, h, WorkSurface::Kind::Mono);
  const WorkSurface s(background, w, h, WorkSurface::Kind::Colour);
  const WorkSurface r(character, w, h, WorkSurface::Kind::Colour);
  const WorkSurface p(destination, w, h, WorkSurface::Kind::Colour);

  // The finished patch once: the figure standing on the clean background.
  BitBlt(q.dc(), 0, 0, w, h, m.dc(), 0, 0, NOTSRCCOPY);
  BitBlt(r.dc(), 0, 0, w, h, character, 0, 0, SRCCOPY);
  BitBlt(r.dc(), 0, 0, w, h, q.dc(), 0, 0, SRCAND);
  BitBlt(s.dc(), 0, 0, w, h, background, x, y, SRCCOPY);
  PlatformKeyedBlt(s.dc(), 0, 0, w, h, m.dc(), 0, 0, r.dc(), 0, 0, SRCINVERT);

  for (const int k : kSteps) {
    const DWORD t0 = timeGetTime();
    {
      // The patch where pattern k is black; it tiles from the patch's own corner.
      const PatternBrush brush(p.dc(), f.Pattern, k, true);
      BitBlt(p.dc(), 0, 0, w, h, s.dc(), 0, 0, MERGECOPY);
    }
    {
      // The old screen where pattern k is white; this tiling starts at the screen's corner.
      const PatternBrush brush(destination, f.Pattern, k, false);
      BitBlt(destination, x, y, w, h, destination, x, y, MERGECOPY);
      BitBlt(destination, x, y, w, h, p.dc(), 0, 0, SRCPAINT);
    }
    f.MainPicture.Refresh();
    SleepRestOfStep(t0, kDissolveFloorMs);
  }
}

void GrpCommand(const core::String& picture) {
  frmMain_t& f = frmMain();
  LoadContentPicture(f.Master, picture);
  f.MainPicture.SetPictureFrom(f.Master);
  HideMessageWindow();
}

void ChrCommand(const core::String& picture, int32_t x, int32_t y) {
  frmMain_t& f = frmMain();
  LoadContentPicture(f.PicChr, picture);
  HideMessageWindow();
  FadeInCharacter(f.MainPicture.hDC(), f.MainPicture.hDC(), f.MainPicture.Width(), f.MainPicture.Height(), x,
                  y, f.PicChr.hDC(), f.PicChr.Width(), f.PicChr.Height());
}

void CchrCommand(const core::String& picture, int32_t x, int32_t y) {
  frmMain_t& f = frmMain();
  LoadContentPicture(f.PicChr, picture);
  HideMessageWindow();
  DissolveCharacter(f.MainPicture.hDC(), f.Master.hDC(), x, y, f.PicChr.hDC(), f.PicChr.Width(),
                    f.PicChr.Height());
}

void ChrGclsCommand() {
  frmMain_t& f = frmMain();
  HideMessageWindow();
  // Master as its own figure: the whole screen dissolves back to the clean background.
  DissolveCharacter(f.MainPicture.hDC(), f.Master.hDC(), 0, 0, f.Master.hDC(), f.MainPicture.Width(),
                    f.MainPicture.Height());
}
