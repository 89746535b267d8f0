// The effect library's five routines: per-pixel fades, grey, darkening and a colour-keyed blit on
// device contexts the caller owns. Plain C entry points, no state between calls; each returns 0.
#pragma once

#include <stdint.h>

#include "platform/win.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VEXEL_API __attribute__((visibility("default")))

// Fades the dc's (0,0)-(width,height) image to black (toBlack != 0) or white in 18 shown steps of
// at least stepMs each.
VEXEL_API int32_t VxlFeedOut(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs,
                             int32_t toBlack);
// Takes the dc's image as the goal and shows it coming out of black (fromBlack != 0) or white in
// 18 steps; the dc ends holding the goal.
VEXEL_API int32_t VxlFeedIn(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs,
                            int32_t fromBlack);
// Turns the image grey in one pass and shows it.
VEXEL_API int32_t VxlMono(HWND hwnd, HDC hdc, int32_t width, int32_t height);
// Writes to dest's top-left corner the background's width x height patch at (x, y) with the
// picture laid over it; the picture's pixel (0,0) is the transparent colour. Nothing is shown.
VEXEL_API int32_t VxlTransBlt(HDC dest, HDC background, int32_t width, int32_t height, int32_t x, int32_t y,
                              HDC picture, int32_t pictureWidth, int32_t pictureHeight);
// Darkens every channel by amount & 0xFF, floored at 0, and shows it.
VEXEL_API int32_t VxlColorBlt(HWND hwnd, HDC hdc, int32_t width, int32_t height, int32_t amount);

#ifdef __cplusplus
}
#endif
