// Game controllers, for C++ callers: every controller SDL knows (its built-in database, plus
// SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE), reduced to the few buttons the
// player has uses for. Nothing here runs on its own: the caller polls, and only needs to while a
// controller is attached or may just have been plugged in.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"

namespace pad {

// The buttons the player reads. The directions are the D-pad and the left stick together.
enum class Button { A, B, Start, Back, Up, Down, Left, Right };
constexpr int kButtons = 8;

struct Event {
  enum class Kind { Pressed, Released, Attached, Detached };
  Kind kind = Kind::Pressed;
  Button button = Button::A;
  std::string name;  // Attached, Detached: the controller's name
};

// The left stick counts as a direction once it leans past kStickOn of its way along that
// direction's axis, and until it comes back under kStickOff (no flicker at the edge).
constexpr float kStickOn = 0.5f;
constexpr float kStickOff = 0.35f;
// The right stick's dead zone, as a share of its way.
constexpr float kPointerDeadZone = 0.2f;

// Starts SDL's controller support. False, with the reason, where it cannot start.
PLATFORM_API bool Open(std::string* why);
// Closes every controller and SDL's controller support.
PLATFORM_API void Close();
PLATFORM_API bool IsOpen();
// How many controllers are open now.
PLATFORM_API int Attached();
// What happened since the last call, in order: controllers that came or went, buttons that went
// down or up. A direction held on two controllers, or on the D-pad and the stick of one, goes down
// once and up once.
PLATFORM_API std::vector<Event> Poll();
// The right stick of the controllers together, each axis in -1..1 outside the dead zone and 0
// inside it, the dead zone cut out so that values start from 0 at its edge.
PLATFORM_API void PointerStick(float* x, float* y);

// A controller made in software with the standard layout, for trying the routes and measuring
// with a controller attached; it appears at the next Poll. -1 when SDL refuses.
enum class Axis { LeftX, LeftY, RightX, RightY };
PLATFORM_API int AttachVirtual(const char* name);
PLATFORM_API void SetVirtualButton(int id, Button button, bool down);
// `value` in -1..1 (y grows downwards, as SDL's sticks do).
PLATFORM_API void SetVirtualAxis(int id, Axis axis, float value);
PLATFORM_API void DetachVirtual(int id);

}  // namespace pad
