// SIGTERM and SIGINT end the program through its shutdown, as a quit that asks nothing.
#pragma once

#include <chrono>

// Once the application object exists: from then on either signal runs QuitWithoutQuestion on the
// user-interface thread (trace "signal SIGTERM" or "signal SIGINT" first); a second signal before
// the process has ended exits at once with 128 + the signal's number (see EndsAtOnce). So does a
// first signal the user-interface thread has not taken up within kTakeUpLimit (it is stuck).
void InstallQuitSignals();

// How long the user-interface thread has to take a signal up: it does so at its next look at the
// event loop or its next sleep, a frame or so, so this is far past anything but a hang.
constexpr std::chrono::seconds kTakeUpLimit{5};

// How long after the first signal the same signal again is still the same request.
constexpr std::chrono::milliseconds kSameQuitWindow{500};
// Whether `signal`, arriving `sinceFirst` after `first` (the one whose quit is under way), ends the
// process at once: another signal does, the same one only once the window is over. Safe in a
// signal handler.
bool EndsAtOnce(int signal, std::chrono::nanoseconds sinceFirst, int first);
