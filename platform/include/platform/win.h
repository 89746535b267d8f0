// Our own stand-in for the desktop services the player was written against: raster graphics on
// device contexts, window repaint hooks, the millisecond clock, global memory blocks.
// Plain C linkage, so the effect library and the program call exactly the same entry points.
// No Qt here: the forms layer wraps bitmap memory in QImage where it needs to draw text.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PLATFORM_API __attribute__((visibility("default")))
#else
#define PLATFORM_API
#endif

// ---- basic types -----------------------------------------------------------------------------
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef void* HANDLE;
typedef void* HGLOBAL;

// Colour values as callers pass them: 0x00BBGGRR (red in the low byte), as RGB() builds them.
// Pixels of colour bitmaps are stored as 0x00RRGGBB (QImage::Format_RGB32); the API converts.
typedef uint32_t COLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Opaque handles. Every GDI object is one of these; HGDIOBJ is any of them.
typedef struct PlatformDC* HDC;
typedef struct PlatformGdiObject* HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HBRUSH;
typedef struct PlatformWindow* HWND;

typedef struct tagRECT {
  LONG left, top, right, bottom;
} RECT;

typedef struct tagPOINT {
  LONG x, y;
} POINT;

// ---- raster operation codes (ROP3: bits 16..23 are the truth table over P, S, D) ---------------
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// ---- device-independent bitmap header ------------------------------------------------------------
#define BI_RGB 0
#define DIB_RGB_COLORS 0

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: rows stored bottom-up
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

// ---- device contexts and bitmaps ------------------------------------------------------------------
// A memory DC made by CreateCompatibleDC starts with a 1x1 one-bit bitmap selected, black text and
// white background, the stock white brush and a black fill colour. CreateCompatibleDC(NULL) is
// compatible with the screen (32 bits). The stock bitmap and brush are returned by SelectObject like
// any other object and can be selected back; deleting them does nothing.
//
// Colour conversions in blits (and brushes): a colour source into a one-bit destination gives 1
// where the pixel equals the SOURCE DC's background colour, 0 elsewhere; a one-bit source (or
// brush) into a colour destination gives the DESTINATION DC's background colour for 1 and its text
// colour for 0. Colours drawn on a one-bit surface (solid brushes, colour pattern brushes, SetPixel,
// boxes) are 1 when white and 0 otherwise. The top byte of stored 32-bit pixels is ignored.
PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
PLATFORM_API BOOL DeleteDC(HDC hdc);
// A 32-bit colour bitmap, or a one-bit one when hdc has a one-bit bitmap selected (as in Windows).
// Fresh pixels are black (0).
PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Only planes = 1 with bits = 1 (monochrome) or 32 are supported; bits may be NULL (black).
// One-bit bits are packed rows, most significant bit leftmost, each row padded to 16 bits;
// 32-bit bits are 0x00RRGGBB words, width per row.
PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 24-bit BI_RGB sections only: blue, green, red per pixel, rows padded to 4 bytes, bottom-up for a
// positive height. *bits receives the real pixel memory.
PLATFORM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset);
// Returns the previously selected object of the same kind, or NULL on failure.
PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Deleting an object that is still selected into a DC fails and returns FALSE.
PLATFORM_API BOOL DeleteObject(HGDIOBJ obj);
// 0 for planes 1 per pixel
#define BITSPIXEL 12
#define PLANES 14
#define HORZRES 8
#define VERTRES 10
PLATFORM_API int GetDeviceCaps(HDC hdc, int index);

// ---- brushes and colours --------------------------------------------------------------------------
// Pattern brush from the top-left 8x8 pixels of the bitmap (colour or one-bit; a smaller bitmap
// repeats). Brushes tile from the top-left corner of the bitmap they paint on: the pattern pixel of
// destination pixel (x, y) is brush[y mod 8][x mod 8].
PLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
PLATFORM_API HBRUSH CreateSolidBrush(COLORREF colour);
PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF colour);
PLATFORM_API COLORREF GetBkColor(HDC hdc);
PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF colour);
PLATFORM_API COLORREF GetTextColor(HDC hdc);
// GetPixel returns 0x00BBGGRR (white or black on a one-bit bitmap), CLR_INVALID outside the
// bitmap; SetPixel returns the colour actually stored.
PLATFORM_API COLORREF GetPixel(HDC hdc, int x, int y);
PLATFORM_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour);

// ---- blits ---------------------------------------------------------------------------------------
// hdcSrc may be NULL for codes that do not read the source. Clipped to both bitmaps.
PLATFORM_API BOOL BitBlt(HDC hdcDest, int x, int y, int width, int height, HDC hdcSrc, int xSrc, int ySrc,
                         DWORD rop);
// Nearest-pixel sampling at the centre of each destination pixel: destination column j of the
// rectangle reads source column xSrc + floor((2j + 1) wSrc / (2 wDest)), rows alike; whole and
// fractional factors, no mirroring (negative sizes fail). Destination pixels whose sample falls
// outside the source bitmap are left alone.
PLATFORM_API BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                             int ySrc, int wSrc, int hSrc, DWORD rop);
// The colour-keyed lay-over: exactly BitBlt(hdcDest, x, y, width, height, hdcMask, xMask, yMask,
// SRCAND) followed by BitBlt(hdcDest, x, y, width, height, hdcSrc, xSrc, ySrc, rop), with the same
// pixels and the same result, but in one pass over the destination where the formats allow it
// (a colour destination and source, rop SRCINVERT or SRCPAINT). A one-bit mask counts 1 as the
// destination's background colour and 0 as its text colour, as in BitBlt.
PLATFORM_API BOOL PlatformKeyedBlt(HDC hdcDest, int x, int y, int width, int height, HDC hdcMask, int xMask,
                                   int yMask, HDC hdcSrc, int xSrc, int ySrc, DWORD rop);
// Fills the rectangle with the DC's selected brush through the ROP (PATCOPY for a plain fill).
PLATFORM_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// ---- shapes --------------------------------------------------------------------------------------
// Box drawing for the forms layer, as the toolkit's Line (left,top)-(right,bottom),colour,B does:
// both corners inclusive. Each of the four edge lines carries a band lineWidth pixels wide centred
// on it, an even width putting the extra pixel on the top/left side: for an edge at e the band is
// [e - w/2, e - w/2 + w - 1]. Width 1 is exactly the edge pixels; a width-2 box from (2,2) to
// (W-1,H-1) covers x = 1..2 and W-2..W-1. Filled boxes cover [left,right]x[top,bottom].
PLATFORM_API BOOL PlatformDrawBox(HDC hdc, int left, int top, int right, int bottom, COLORREF colour,
                                  int lineWidth);
PLATFORM_API BOOL PlatformFillBox(HDC hdc, int left, int top, int right, int bottom, COLORREF colour);
// Filled rounded rectangle in the DC's fill colour (corner size 0 is a plain rectangle), right and
// bottom exclusive as in Windows.
PLATFORM_API BOOL PlatformSetFillColor(HDC hdc, COLORREF colour);
PLATFORM_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int cornerWidth,
                            int cornerHeight);

// ---- raw access for the forms layer (text drawing, picture loading, presenting) --------------------
typedef struct PlatformBitmapInfo {
  int width;
  int height;
  int bitsPerPixel;  // 1, 24 or 32
  int stride;        // bytes per row as stored
  int bottomUp;      // rows stored bottom-up (24-bit sections)
  void* bits;        // first stored row; one-bit bitmaps hold one byte per pixel, 0 or 1
} PlatformBitmapInfo;
PLATFORM_API BOOL PlatformGetBitmapInfo(HBITMAP bitmap, PlatformBitmapInfo* info);
// The bitmap currently selected into the DC (never NULL for a live DC).
PLATFORM_API HBITMAP PlatformGetSelectedBitmap(HDC hdc);
// Tests: FALSE routes every blit through the generic truth-table engine instead of the fast paths
// for the named codes (the two must agree).
PLATFORM_API void PlatformUseRopFastPaths(BOOL on);

// ---- windows -------------------------------------------------------------------------------------
typedef void (*PlatformRepaintFn)(HWND hwnd, const RECT* dirty, void* context);
PLATFORM_API HWND PlatformCreateWindowHandle(PlatformRepaintFn repaint, void* context);
PLATFORM_API void PlatformDestroyWindowHandle(HWND hwnd);
// Marks the rectangle (NULL: everything) as needing a repaint. Handles stay valid until destroyed.
PLATFORM_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Calls the window's repaint hook at once when something is invalid, with the union of the
// invalid rectangles (NULL when the whole window was invalidated); the window is valid again
// before the hook runs.
PLATFORM_API BOOL UpdateWindow(HWND hwnd);

// ---- clock ---------------------------------------------------------------------------------------
// Milliseconds since the program started (the virtual clock: since the time it was set to).
PLATFORM_API DWORD timeGetTime(void);
// Sleep(0) yields and never counts as a wait.
PLATFORM_API void Sleep(DWORD milliseconds);
// Virtual clock: time stands still until Sleep or PlatformAdvanceClock moves it on.
PLATFORM_API void PlatformUseVirtualClock(BOOL on, DWORD startMs);
PLATFORM_API BOOL PlatformIsVirtualClock(void);
PLATFORM_API void PlatformAdvanceClock(DWORD milliseconds);
// Virtual clock: the first time Sleep or PlatformAdvanceClock takes time past `deadlineMs`, `fn`
// runs once with `context` (a headless run's time limit, wherever the program is). A null `fn`
// disarms it.
typedef void (*PlatformClockDeadlineFn)(void* context);
PLATFORM_API void PlatformSetClockDeadline(DWORD deadlineMs, PlatformClockDeadlineFn fn, void* context);
// Real clock: after every Sleep that waited, `fn` runs with `context` on the thread that slept (where
// a signal's request is taken up while an effect keeps the event loop waiting). A null `fn` removes it.
typedef void (*PlatformSleepHookFn)(void* context);
PLATFORM_API void PlatformSetSleepHook(PlatformSleepHookFn fn, void* context);
// Count of Sleep calls that actually waited (for tests of step floors).
PLATFORM_API DWORD PlatformSleepCount(void);

// ---- global memory -------------------------------------------------------------------------------
#define GMEM_FIXED 0x0000u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
// Tests: make the n-th following allocation (GlobalAlloc, CreateDIBSection, CreateBitmap,
// CreateCompatibleBitmap) fail; 0 switches failure injection off.
PLATFORM_API void PlatformFailAllocationAfter(int n);

// Live counts, for leak checks in tests: bitmaps and brushes made by callers (stock objects not
// counted), device contexts, GlobalAlloc blocks.
PLATFORM_API int PlatformLiveObjectCount(void);
PLATFORM_API int PlatformLiveDCCount(void);
PLATFORM_API int PlatformLiveGlobalBlockCount(void);

#ifdef __cplusplus
}  // extern "C"
#endif
