// Input routing: the player's go-on action and the pointer placing the map uses.
#pragma once

void GoOn();
// Moves the mouse pointer to (x, y) of the game screen, wherever the screen stands in the window.
void MoveCursorTo(int x, int y);
