// The right-click quit overlay: opened over the game screen (the routes decide when), closed by a
// left press elsewhere on the screen; the transition timer animates both ways.
#pragma once

// The story waits while the overlay is shown (its timers hold what was left of their periods).
// Records which windows were shown, keeps the screen in the back buffer and starts the opening.
void OpenQuitOverlay();
// Hides the quit label and starts the closing, which gives the screen and the windows back.
void CloseQuitOverlay();
// Lets the story go on where it was; called once the closing has given the screen back.
void ResumeStoryAfterQuitOverlay();
