// Set-up hooks of subsystems that may not be linked yet: empty stand-ins the real ones replace.
#include "graphics/Surfaces.h"
#include "message/MessageWindow.h"

__attribute__((weak)) void InitSurfaces() {}
__attribute__((weak)) void InitMessageWindow() {}
