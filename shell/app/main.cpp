// tiru_demo: the player.
#include "shell/app/Startup.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
