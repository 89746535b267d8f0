// The title picture's other appearances: the LOGO command is an operation (engine/operations.h),
// the start-up sequence is StartLogo (screens/Screens.h).
#pragma once

// The first click after an ending: fades to the title, clears every flag, steps the date and starts
// "OPEN.SCN" afresh.
void ReturnToTitle();
// The warning, logo and title sequence of start-up (StartLogo runs it, then starts the demo timer).
void PlayLogo();
