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

// Tab held down: the story moves as the demo timer moves it, only without its wait: a message
// being typed appears whole at once, and every kFastForwardMs the runner is called as by a demo
// tick, until Tab is let go (or the window loses the keyboard). Nothing while the story stands
// still (the history, the hidden window, the quit overlay), while events are let in by a long
// effect, or while the demo timer is off. The trace says "fastforward on" and "fastforward off".
constexpr int kFastForwardMs = 50;
void StartFastForward();
void StopFastForward();
bool FastForwarding();
