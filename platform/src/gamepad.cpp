// Game controllers through SDL's controller layer: device events in, the player's eight buttons out.
#include "platform/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/file.h"

namespace pad {
namespace {

constexpr int kDirections = 4;  // Up, Down, Left, Right
constexpr int kFirstDirection = static_cast<int>(Button::Up);

struct Controller {
  SDL_GameController* handle = nullptr;
  std::string name;
  std::array<bool, kDirections> dpad{};
  int stick = -1;  // the direction the left stick leans to, -1: none
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

struct State {
  bool open = false;
  std::map<SDL_JoystickID, Controller> controllers;
  // How many of the sources (D-pads, sticks) hold each direction now.
  std::array<int, kDirections> held{};
  std::map<int, SDL_JoystickID> virtuals;  // our id -> SDL's instance, for the virtual ones
  int nextVirtual = 1;
};

State& S() {
  static State state;
  return state;
}

float Unit(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

bool ButtonOf(Uint8 sdl, Button& out) {
  switch (sdl) {
    case SDL_CONTROLLER_BUTTON_A:
      out = Button::A;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
      out = Button::B;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      out = Button::Start;
      return true;
    case SDL_CONTROLLER_BUTTON_BACK:
      out = Button::Back;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      out = Button::Up;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      out = Button::Down;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      out = Button::Left;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      out = Button::Right;
      return true;
    default:
      return false;
  }
}

Button Direction(int i) { return static_cast<Button>(kFirstDirection + i); }

// One more or one less source holding direction i; the direction itself goes down with the first
// and up with the last.
void Hold(int i, bool on, std::vector<Event>& out) {
  State& s = S();
  const int before = s.held[i];
  s.held[i] = std::max(0, before + (on ? 1 : -1));
  if (before == 0 && s.held[i] > 0) out.push_back({Event::Kind::Pressed, Direction(i), {}});
  if (before > 0 && s.held[i] == 0) out.push_back({Event::Kind::Released, Direction(i), {}});
}

// The direction a stick at (x, y) leans to, given the one it leaned to before.
int StickDirection(float x, float y, int before) {
  const auto along = [&](int d) {
    switch (d) {
      case 0:
        return -y;
      case 1:
        return y;
      case 2:
        return -x;
      default:
        return x;
    }
  };
  if (before >= 0 && along(before) >= kStickOff) return before;
  int best = -1;
  float most = kStickOn;
  for (int d = 0; d < kDirections; ++d) {
    if (along(d) > most) {
      most = along(d);
      best = d;
    }
  }
  return best;
}

void Release(Controller& c, std::vector<Event>& out) {
  for (int i = 0; i < kDirections; ++i) {
    if (c.dpad[i]) Hold(i, false, out);
    c.dpad[i] = false;
  }
  if (c.stick >= 0) Hold(c.stick, false, out);
  c.stick = -1;
}

void Added(int deviceIndex, std::vector<Event>& out) {
  SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
  if (handle == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  State& s = S();
  if (s.controllers.count(id) != 0) {  // SDL announces a controller present at start once more
    SDL_GameControllerClose(handle);
    return;
  }
  Controller& c = s.controllers[id];
  c.handle = handle;
  const char* name = SDL_GameControllerName(handle);
  c.name = name != nullptr ? name : "";
  out.push_back({Event::Kind::Attached, Button::A, c.name});
}

void Removed(SDL_JoystickID id, std::vector<Event>& out) {
  State& s = S();
  auto it = s.controllers.find(id);
  if (it == s.controllers.end()) return;
  Release(it->second, out);
  const std::string name = it->second.name;
  SDL_GameControllerClose(it->second.handle);
  s.controllers.erase(it);
  out.push_back({Event::Kind::Detached, Button::A, name});
}

void ButtonChanged(const SDL_ControllerButtonEvent& e, std::vector<Event>& out) {
  auto it = S().controllers.find(e.which);
  Button b;
  if (it == S().controllers.end() || !ButtonOf(e.button, b)) return;
  const bool down = e.state == SDL_PRESSED;
  const int i = static_cast<int>(b) - kFirstDirection;
  if (i < 0) {
    out.push_back({down ? Event::Kind::Pressed : Event::Kind::Released, b, {}});
    return;
  }
  Controller& c = it->second;
  if (c.dpad[i] == down) return;
  c.dpad[i] = down;
  Hold(i, down, out);
}

void AxisChanged(const SDL_ControllerAxisEvent& e) {
  auto it = S().controllers.find(e.which);
  if (it == S().controllers.end()) return;
  Controller& c = it->second;
  const float v = Unit(e.value);
  switch (e.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      c.leftX = v;
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      c.leftY = v;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      c.rightX = v;
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      c.rightY = v;
      break;
    default:
      break;
  }
}

// The left stick is read where it stands after all of a poll's events: its two axes arrive one
// after the other, and the first alone could lean the wrong way.
void StickSettled(Controller& c, std::vector<Event>& out) {
  const int now = StickDirection(c.leftX, c.leftY, c.stick);
  if (now == c.stick) return;
  if (c.stick >= 0) Hold(c.stick, false, out);
  if (now >= 0) Hold(now, true, out);
  c.stick = now;
}

// SDL detaches a virtual joystick by its device index, which moves as others come and go.
void DetachDevice(SDL_JoystickID instance) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
  }
}

float OutsideDeadZone(float v) {
  const float a = std::fabs(v);
  if (a <= kPointerDeadZone) return 0;
  return std::copysign((a - kPointerDeadZone) / (1 - kPointerDeadZone), v);
}

// The mappings of the file SDL_GAMECONTROLLERCONFIG_FILE names, handed to SDL as text: SDL would
// open the file itself, waiting without end on a pipe in its place. Anything but a regular file is
// passed over, as SDL passes over a missing one. They count as SDL's own reading of the file would
// (below SDL_GAMECONTROLLERCONFIG's), and are in place before SDL announces the controllers present.
void AddFileMappings() {
  const char* path = std::getenv(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
  if (path == nullptr || path[0] == '\0') return;
  std::string text;
  if (platform::ReadRegularFile(path, platform::kLimitControllerMappings, text) != 0 || text.empty()) return;
  SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
}

}  // namespace

bool Open(std::string* why) {
  State& s = S();
  if (s.open) return true;
  // SDL would take over SIGINT and SIGTERM for a quit event nothing reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The file is read above instead. The variable outranks a hint of normal priority: only an
  // override keeps SDL from opening it.
  SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG_FILE, "", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    if (why != nullptr) *why = SDL_GetError();
    return false;
  }
  AddFileMappings();
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (why != nullptr) *why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return false;
  }
  s.open = true;
  return true;
}

void Close() {
  State& s = S();
  if (!s.open) return;
  for (auto& [id, c] : s.controllers) SDL_GameControllerClose(c.handle);
  s.controllers.clear();
  for (const auto& [mine, instance] : s.virtuals) DetachDevice(instance);
  s.virtuals.clear();
  s.held = {};
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  s.open = false;
}

bool IsOpen() { return S().open; }

int Attached() { return static_cast<int>(S().controllers.size()); }

std::vector<Event> Poll() {
  std::vector<Event> out;
  if (!S().open) return out;
  SDL_Event e;
  // Only the controllers' own events are taken: whatever else SDL queues (its audio devices, for
  // one) stays for its own readers.
  SDL_GameControllerUpdate();
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED) > 0) {
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED:
        Added(e.cdevice.which, out);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        Removed(e.cdevice.which, out);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        ButtonChanged(e.cbutton, out);
        break;
      case SDL_CONTROLLERAXISMOTION:
        AxisChanged(e.caxis);
        break;
      default:
        break;
    }
  }
  for (auto& [id, c] : S().controllers) StickSettled(c, out);
  // The joystick layer's own events are not read by anyone: they would pile up.
  SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
  return out;
}

void PointerStick(float* x, float* y) {
  float bx = 0, by = 0;
  for (const auto& [id, c] : S().controllers) {
    const float cx = OutsideDeadZone(c.rightX), cy = OutsideDeadZone(c.rightY);
    if (std::fabs(cx) > std::fabs(bx)) bx = cx;
    if (std::fabs(cy) > std::fabs(by)) by = cy;
  }
  *x = bx;
  *y = by;
}

int AttachVirtual(const char* name) {
  State& s = S();
  if (!s.open) return -1;
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = name;
  const int index = SDL_JoystickAttachVirtualEx(&d);
  if (index < 0) return -1;
  const int id = s.nextVirtual++;
  s.virtuals[id] = SDL_JoystickGetDeviceInstanceID(index);
  return id;
}

namespace {
SDL_Joystick* VirtualJoystick(int id) {
  auto it = S().virtuals.find(id);
  return it == S().virtuals.end() ? nullptr : SDL_JoystickFromInstanceID(it->second);
}
}  // namespace

void SetVirtualButton(int id, Button button, bool down) {
  static constexpr std::array<SDL_GameControllerButton, kButtons> kSdl{
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
      SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  if (SDL_Joystick* j = VirtualJoystick(id)) {
    SDL_JoystickSetVirtualButton(j, kSdl[static_cast<int>(button)], down ? SDL_PRESSED : SDL_RELEASED);
  }
}

void SetVirtualAxis(int id, Axis axis, float value) {
  static constexpr std::array<SDL_GameControllerAxis, 4> kSdl{
      SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
      SDL_CONTROLLER_AXIS_RIGHTY};
  if (SDL_Joystick* j = VirtualJoystick(id)) {
    const float v = std::clamp(value, -1.0f, 1.0f);
    SDL_JoystickSetVirtualAxis(j, kSdl[static_cast<int>(axis)],
                               static_cast<Sint16>(std::lround(v * 32767.0f)));
  }
}

void DetachVirtual(int id) {
  State& s = S();
  auto it = s.virtuals.find(id);
  if (it == s.virtuals.end()) return;
  DetachDevice(it->second);
  s.virtuals.erase(it);
}

}  // namespace pad
