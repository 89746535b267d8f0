// The game screens' entry points that input routing calls. The commands that open the screens
// (LOGO, SAVE, LOAD, MAP, LINER, END) are operations (engine/operations.h).
#pragma once

#include "platform/win.h"

// Logo and title sequence: the whole opening, called once by start-up; ends with tmrDemo enabled.
void StartLogo();

// Bookmarks and the save and load screen.
void DrawBookmarkPlate(int index, COLORREF colour);
void PickBookmark(int index);  // Click of picShiori(index)
void LeaveScreen();            // Click of lblPrev (save/load screen and liner notes)

// Map screen.
void MapHover(int x, int y);   // MouseMove of MainPicture while blnMapMode
void MapKeyStep();             // Left / Right while blnMapMode
void MapKeyPick();             // Enter / Space while blnMapMode
