// The game screens' entry points that input routing calls. The commands that open the screens
// (LOGO, SAVE, LOAD, MAP, LINER, END) are operations (engine/operations.h).
#pragma once

#include "platform/win.h"

// Logo and title sequence: the whole opening, called once by start-up; ends with tmrDemo enabled.
void StartLogo();

// Start-up: the screens' controls laid out and their own events wired (plates, back label, map
// view, liner list and text box, staff picture). Called once after the layout.
void InitScreens();

// Bookmarks and the save and load screen.
void DrawBookmarkPlate(int index, COLORREF colour);
void PickBookmark(int index);  // Click of picShiori(index)
void LeaveScreen();            // Click of lblPrev (save/load screen and liner notes)

// Map screen.
void MapHover(int x, int y);  // MouseMove of MainPicture while blnMapMode
void MapKeyStep();            // Left / Right while blnMapMode
void MapKeyPick();            // Enter / Space while blnMapMode
