// Input routing: the player's go-on action, and the routes from every click, press, key and mouse
// move of the main window to the action that the current screen and the busy states allow.
#pragma once

// The player's request to move the story on (a click on the game screen, Enter, Space): refused
// while something runs or a screen other than the map waits; after an ending, back to the title.
void GoOn();
// Wires every route (clicks, presses, keys, mouse moves, the demo timer); called once by start-up.
void InitInputRouting();
