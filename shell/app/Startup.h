// Start-up and shutdown of the main window, and the program's entry.
#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>
#include <optional>

// The start-up layout of the game screen's controls (from MainPicture's size).
void LayoutMainWindow();

// The program's start: the check for another copy, then the name dialog, whose OK runs
// LoadMainWindow. Ends the process on the way when the game does not start.
void StartProgram();
// Another copy runs with the same settings folder: "既に起動されています", then the process ends
// without the shutdown (nothing written, nothing shown).
void CheckAnotherCopy();
// The main window's Load: the display-mode dialog, the settings, the layout, the first scenario
// (the command text, or "OPEN.SCN"), full screen, the back buffer, the window and the logo.
// May end the process (終　了 in the display dialog, a missing scenario).
void LoadMainWindow();
// The first scenario's name: the command text or "OPEN.SCN"; a command name without "." that does
// not exist ends the program with the missing-file report.
QString FirstScenarioName();
// A fixed random seed for LoadMainWindow (--seed); without one it seeds from the clock.
void SetStartupSeed(std::optional<uint32_t> seed);

// The main window's Unload: asks "終了しますか？" unless blnForceQuit; on OK shuts down and ends
// the process, on Cancel sets `cancel`.
void UnloadMainWindow(bool& cancel);
// The steps after the question, then the end of the process with `code`.
void ShutDown(int code);
// A quit that asks nothing (a signal): the shutdown with exit status 0, also while the quit
// question is open; before the main window exists the process just ends (status 0).
void QuitWithoutQuestion();
// The shutdown after the question: settings, sound, the scenario file, the back buffer, the
// display, the other windows.
void ReleaseMainWindowResources();

// The program's icon for its windows: the PNG sizes under programDir/../share/icons/hicolor, else
// the icon theme's "tiru_demo".
QIcon ProgramIcon(const QString& programDir);
// Names the desktop entry the windows belong to ("tiru_demo", Wayland's app id) and, for a run
// with windows, gives them the program's icon.
void PresentToTheDesktop(bool window);

// Parses the command line, runs windowed or headless, never returns normally in a windowed run.
int RunProgram(int argc, char** argv);

// Tests: the shell's own state as at program start (settings not read, window display, no
// dialog kept, own settings at their defaults).
void ResetShellState();
