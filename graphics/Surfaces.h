// Graphics set-up called once by start-up after the layout: the dither pattern strips, Brush, and
// the tmrGcls handler. Also the building blocks every dissolve of the program shares: the pattern
// brush made through Brush, the colour-key mask, and the two character compositing routines.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/win.h"

namespace forms {
class PictureBox;
}

void InitSurfaces();

// ---- work surfaces ---------------------------------------------------------------------------------
// A memory device context with a bitmap of its own selected into it, freed on destruction, so
// nothing leaks when a step fails or the program ends half-way through an effect. A failed creation
// leaves null handles; blits on them simply fail, which is all the effects ask for.
class WorkSurface {
 public:
  enum class Kind {
    Mono,    // one bit per pixel (CreateBitmap with 1 plane, 1 bit)
    Colour,  // compatible with the `like` DC (CreateCompatibleBitmap)
  };
  WorkSurface(HDC like, int width, int height, Kind kind);
  HDC dc() const { return surface_.hdc(); }

 private:
  platform::MemorySurface surface_;
};

// Draws the colour-key mask of a width x height picture into a one-bit surface of that size: 1 where
// the picture has the colour of its pixel (0, 0) (transparent), 0 on the figure. The picture DC's
// background colour is restored afterwards.
void DrawKeyMask(const WorkSurface& mask, HDC picture, int width, int height);

// ---- pattern brushes -----------------------------------------------------------------------------
// Every dissolve makes its brush the same way: dither pattern k (0-15) of `strip` (Pattern or
// Masking) is copied into Brush, inverted when asked, the brush is made from Brush's top-left 8x8
// pixels and selected into `target` for as long as this object lives; then the previous brush is
// selected back and the brush deleted. Use it with MERGECOPY. It tiles from the target's top-left.
class PatternBrush {
 public:
  PatternBrush(HDC target, const forms::PictureBox& strip, int k, bool inverted);

 private:
  platform::UniqueGdiObject brush_;  // declared first: deselected before it is deleted
  platform::SelectGuard selected_;
};

// ---- character compositing -------------------------------------------------------------------------
// Fades a keyed character into the screen in six dithered steps of at least 30 ms each; the
// background is copied in full every step, so with the screen as its own background earlier figures
// stay.
void FadeInCharacter(HDC destination, HDC background, int screenWidth, int screenHeight, int x, int y,
                     HDC character, int characterWidth, int characterHeight);
// Lays the keyed character over the clean background's patch at (x, y) and dissolves that patch
// into the screen in six dithered steps of at least 40 ms each.
void DissolveCharacter(HDC destination, HDC background, int x, int y, HDC character, int characterWidth,
                       int characterHeight);

// ---- transitions and camera ------------------------------------------------------------------------
// Eight frames revealing Master over MainPicture one pixel column per 8-pixel cell at a time.
void BlindsWipe();
// The Timer event of frmMain().tmrGcls (wired by InitSurfaces): one frame of the running transition.
void GclsTimerTick();
// Called once the quit overlay's closing has given the screen back (the story waits until then).
void SetQuitOverlayClosedHandler(void (*handler)());
// The pan of SCROLL over Master; handles pending events between frames and may be re-entered.
void ScrollScreen(uint8_t kind);
