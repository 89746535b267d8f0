// VexelDLL: the program's binding to the effect library libVexel32.so. The library is loaded at
// the first call of one of these routines (from the program's directory first, then the normal
// search) and each routine is bound by its exported name at its own first call. When the library
// or a routine cannot be found the program reports it once and ends.
#pragma once

#include <cstdint>

#include "platform/win.h"

namespace VexelDLL {

// File name of the library, looked up beside the program first.
inline constexpr const char* kLibraryFile = "libVexel32.so";

int32_t VxlFeedOut(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs, int32_t toBlack);
int32_t VxlFeedIn(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs, int32_t fromBlack);
int32_t VxlMono(HWND hwnd, HDC hdc, int32_t width, int32_t height);
int32_t VxlTransBlt(HDC dest, HDC background, int32_t width, int32_t height, int32_t x, int32_t y,
                    HDC picture, int32_t pictureWidth, int32_t pictureHeight);
int32_t VxlColorBlt(HWND hwnd, HDC hdc, int32_t width, int32_t height, int32_t amount);

// Whether the library has been loaded (tests).
bool IsLoaded();
// Tests: load the library from exactly this path instead (before the first call).
void UseLibraryPathForTests(const char* path);

}  // namespace VexelDLL
