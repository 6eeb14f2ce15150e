/*
 * Turns SDL game-controller events into presses and releases of the arrows and Z for a KeySink. Up
 * to eight pads sit in fixed slots, a slot being free while its controller is null, and each open
 * pad is found again by its joystick instance id. Every button or axis event copies the pad's held
 * state, updates it, and hands before and after to the one shared KeyRepeat, which sends only the
 * differences. BeforeTick lets the same repeater send the held direction's repeats. Start must run
 * before any pad arrives, and the destructor quits the subsystem only if Start succeeded.
 */
#include "platform/sdl/gamepad.h"

namespace pukonbo {
namespace {

// The arrow index (0 left, 1 up, 2 right, 3 down) of a D-pad button, or -1.
int Arrow(Uint8 button) {
  // Any other button gives -1, so the caller changes no arrow for it.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

Gamepads::~Gamepads() {
  for (Pad& pad : pads_) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  }
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Start() { started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

// Only slots with an open controller match, so a freed slot, whose id is reset to -1, never
// answers.
Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.controller && pad.id == id) return &pad;
  }
  return nullptr;
}

void Gamepads::Handle(const SDL_Event& event, KeySink& keys) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) break;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (Find(id)) {  // already open: SDL reports each pad once, but be sure
        SDL_GameControllerClose(controller);
        break;
      }
      for (Pad& pad : pads_) {
        if (pad.controller) continue;
        pad = Pad{};
        pad.controller = controller;
        pad.id = id;
        return;
      }
      // With all eight slots taken, the extra pad is closed, and its later events find no slot and
      // are ignored.
      SDL_GameControllerClose(controller);  // more pads than players need
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      if (Pad* pad = Find(event.cdevice.which)) {
        // Its held arrows and Z are released first, so a pad pulled out mid-walk does not leave
        // the hero walking.
        repeat_.ReleaseAll(pad->held, keys);
        SDL_GameControllerClose(pad->controller);
        *pad = Pad{};
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = Find(event.cbutton.which)) {
        const HeldKeys before = pad->held;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        if (const int arrow = Arrow(event.cbutton.button); arrow >= 0) pad->held.dpad[arrow] = down;
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) pad->held.z = down;
        repeat_.Changed(before, pad->held, keys);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which)) {
        const HeldKeys before = pad->held;
        // Right stick and trigger axes leave held unchanged, so Changed then sends nothing.
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          pad->held.Stick(0, event.caxis.value);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          pad->held.Stick(1, event.caxis.value);
        }
        repeat_.Changed(before, pad->held, keys);
      }
      break;
    default:
      break;
  }
}

void Gamepads::BeforeTick(KeySink& keys) { repeat_.BeforeTick(keys); }

}  // namespace pukonbo
