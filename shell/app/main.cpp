// tiru_demo: the player.
#include "shell/app/Startup.h"

// The program ends with exit() from inside whatever handler closed it, so the application object
// is never destroyed; the font configuration library keeps its caches until then. Not ours to
// free: keep the leak checker of sanitizer builds quiet about it (unused in ordinary builds).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) { return RunProgram(argc, argv); }
