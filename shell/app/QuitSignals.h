// SIGTERM and SIGINT end the program through its shutdown, as a quit that asks nothing.
#pragma once

// Once the application object exists: from then on either signal runs QuitWithoutQuestion on the
// user-interface thread (trace "signal SIGTERM" or "signal SIGINT" first); a second signal before
// the process has ended exits at once with 128 + the signal's number.
void InstallQuitSignals();
