// Start-up and shutdown of the main window, and the program's entry.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The start-up layout of the game screen's controls (from MainPicture's size).
void LayoutMainWindow();

// The main window's Load: builds the window, lays it out, opens the first scenario (the command
// text, or "OPEN.SCN") and starts the demo timer. May end the process (a missing scenario).
void LoadMainWindow();
// A fixed random seed for LoadMainWindow (--seed); without one it seeds from the clock.
void SetStartupSeed(std::optional<uint32_t> seed);

// The main window's Unload: asks "終了しますか？" unless blnForceQuit; on OK shuts down and ends
// the process, on Cancel sets `cancel`.
void UnloadMainWindow(bool& cancel);
// The shutdown's clean-up without the question: the scenario file and the back buffer.
void ReleaseMainWindowResources();

// Parses the command line, runs windowed or headless, never returns normally in a windowed run.
int RunProgram(int argc, char** argv);
