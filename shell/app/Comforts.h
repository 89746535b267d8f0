// What the player gets beyond the game's own keys: sound muted at a key press, with a notice; the
// message window hidden to look at the picture.
#pragma once

// M: all sound silent or back, remembered in our own settings; the title bar says which for a
// moment, the trace says "sound muted" or "sound unmuted".
void ToggleMute();

// H or the middle button: the windows over the picture (message window, name plate, choice
// window, date plate) hidden and the story standing still, as under the text history, until any
// click, key, wheel notch or controller button shows them again (and does nothing else). Allowed
// where the history may open. The trace says "messagewindow hidden" and "messagewindow shown".
bool MessageWindowMayHide();
bool MessageWindowHidden();
void HideMessageWindow();
void ShowMessageWindowAgain();
// Forgets a hidden state without touching the windows (a fresh main window).
void ResetMessageWindowHiding();
