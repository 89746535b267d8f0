// The choice window's procedures beyond the SELECT operations (engine/operations.h): the pointer
// sync when it opens, the row highlight, the keyboard selection and the pick.
#pragma once

#include "platform/win.h"

// The front label of a row under the mouse (and the other hover highlights): RGB 255, 128, 128.
constexpr COLORREF kHighlightColour = RGB(255, 128, 128);

// bytKeySel from the pointer's place over the rows when the window opens.
void SyncChoiceWithCursor();
// Row n's front label in the highlight colour, the other two white (0: all white).
void HighlightChoice(int row);
// Puts the pointer on the row whose shadow label stands at (left, top) of the choice window.
void MoveCursorToChoice(int left, int top);
// Up (down false) or Down: the next row in bytKeySel, and the pointer onto it.
void StepChoice(bool down);
// Enter / Space: the row in bytKeySel, nothing when none is selected.
void TakeSelectedChoice();
// Jumps to row n's label, closes the window and reads on.
void TakeChoice(int n);
// The rows' Click and MouseMove.
void WireChoices();
