// The text history: the messages shown since the program started or the story restarted, with
// their speakers, and the view that shows them over the game screen. While the view is open the
// story stands still and only the view takes input.
#pragma once

#include <cstdint>
#include <deque>

#include "toolkit/core/String.h"

struct HistoryEntry {
  core::String speaker;  // the name plate's text when it was shown, else empty
  core::String text;     // what the message window shows of the message, markup and all
  uint32_t colour;       // the text colour in force when the message began
};

constexpr int kHistoryLimit = 200;

void RecordHistory(core::String speaker, core::String text, uint32_t colour);
void ClearHistory();
const std::deque<HistoryEntry>& History();

// Adds the view to the game screen (hidden); once, after the main window's controls exist.
void InitHistory();
bool HistoryMayOpen();
bool HistoryOpen();
// Opens the view at the newest entry when the player's state allows it; false when refused.
bool OpenHistory();
void CloseHistory();
// Input while the view is open; keys are virtual-key codes, notches > 0 scroll back.
void HistoryKey(int key);
void HistoryWheel(int notches);
// The place in History() of the message a line of the open view shows at (x, y) of the game
// screen, its speaker's name included; -1 for none (a margin, the view closed).
int HistoryEntryAt(int x, int y);
// The first line shown and the largest first line (the view at the newest entry); for tests.
int HistoryTopLine();
int HistoryLastTopLine();
