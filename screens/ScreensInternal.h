// Pieces the game screens share between their files and with their tests.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/win.h"
#include "toolkit/core/String.h"

namespace forms {
class PictureBox;
}

// The highlight of front labels and plates: RGB 255, 128, 128.
inline constexpr COLORREF kHighlight = 8421631;

// One layer of a bookmark plate: the unfilled box inset by `inset` pixels at the top left (and
// 6 - inset at the bottom right) and the caption of the slot file's time `datShioriTime` (none:
// the slot has no file) at (36 + inset, 16 + inset). The front layer is inset 2, its shadow 4.
void DrawPlateLayer(forms::PictureBox& plate, int slot,
                    const std::optional<std::chrono::sys_seconds>& datShioriTime, COLORREF colour, int inset);

// The liner notes' file into strLiner; the script error report when it holds more than ten
// entries.
void ReadLinerFile(const core::String& path);
// The Click of cmbLiner: the entry at the list's position and its picture.
void ShowLinerEntry();

// The map's destinations.
struct Destination {
  int left, right, top, bottom;  // hover rectangle, inclusive
  const char* view;              // picture laid over the map
  const char* caption;           // caption picture, lower right
  int viewLeft, viewTop;
  uint8_t key;  // bytKeySel
  int pointerX, pointerY;
  const char* scenario;
};
inline constexpr std::array<Destination, 3> kDestinations{{
    {33, 233, 39, 189, "m_town", "b_town", 31, 37, 2, 116, 94, "town.scn"},
    {430, 630, 118, 268, "m_kaihin", "b_kaihin", 428, 116, 1, 530, 193, "kaihin.scn"},
    {78, 359, 238, 388, "m_campus", "b_campus", 157, 236, 3, 258, 263, "campus.scn"},
}};

// Set-up of each screen's own control events (InitScreens calls them).
void WireMap();

// The ending's dither band for a staff picture `width` wide (PicEndBrush and PicEndMask).
void BuildEndBand(int width);
// One frame of the staff roll at roll position i: the staff column, its band, the ending picture
// of that position, the refresh. No waiting.
void DrawRollFrame(int i);
