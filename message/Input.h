// Input routing: the player's go-on action, the pointer placing the map uses, and the routes of
// every click, press, key and mouse move of the main window and its controls.
#pragma once

void GoOn();
// Moves the mouse pointer to (x, y) of the game screen, wherever the screen stands in the window.
void MoveCursorTo(int x, int y);
// Wires every route (clicks, presses, keys, mouse moves, the demo timer); called once by start-up.
void InitInputRouting();
