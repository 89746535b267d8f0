// What the player gets beyond the game's own keys: sound muted at a key press, with a notice; the
// message window hidden to look at the picture; Tab's fast-forward; the text of a message copied.
#pragma once

#include <QString>

// M: all sound silent or back, remembered in our own settings; while muted the title bar says so
// (WindowTitle), and the unmuting is told there for a moment; the trace says "sound muted" or
// "sound unmuted".
void ToggleMute();
// The main window's title: the caption, " (ミュート)" while muted, and a notice after " — ".
QString WindowTitle(const QString& caption, bool muted, const QString& notice);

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

// Copying text, for readers who look words up with a dictionary tool.
// A message as the window shows it: its colour marks left out (the character after a mark is
// text, even a ";" or a "<"), each ";" a line break.
QString ShownText(const QString& message);
// The text onto the clipboard (window runs; a headless run needs none), traced
// "clipboard TEXT" in every run; an empty text copies nothing.
void CopyToClipboard(const QString& text);
// Ctrl+C: the message in the message window as it stands there whole (what fits in it, however
// far it is typed; in fast text, its caption as shown); nothing while the window shows none.
void CopyCurrentMessage();
// Ctrl+C in the text history: the message whose line is under the pointer, its speaker's name
// left out; nothing over a margin.
void CopyHistoryMessageUnderPointer();
// Our CopyText setting (the settings menu's item, the settings dialog): each message copied as
// soon as it stands whole in the window. Remembered in our own settings.
void SetCopyEachMessage(bool on);
// Hears the message window (a fresh main window).
void InitCopying();
