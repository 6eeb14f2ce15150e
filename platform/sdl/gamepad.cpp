#include "platform/sdl/gamepad.h"

namespace pukonbo {
namespace {

constexpr int kZ = 90;
// The stick holds a direction past half its travel and lets go below three
// eighths, so that a stick resting near the edge does not chatter: every
// release stops the hero. Each axis counts by itself, so a diagonal holds two
// arrows, as two held keys do.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 12288;

// The arrow index (0 left, 1 up, 2 right, 3 down) of a D-pad button, or -1.
int Arrow(Uint8 button) {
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

// One half of an axis: held past the press point, free below the release point.
bool Held(bool was, int value) { return was ? value >= kStickRelease : value >= kStickPress; }

}  // namespace

Gamepads::~Gamepads() {
  for (Pad& pad : pads_) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  }
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Start() { started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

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
      SDL_GameControllerClose(controller);  // more pads than players need
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      if (Pad* pad = Find(event.cdevice.which)) {
        ReleaseAll(*pad, keys);
        SDL_GameControllerClose(pad->controller);
        *pad = Pad{};
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = Find(event.cbutton.which)) {
        const Pad before = *pad;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        if (const int arrow = Arrow(event.cbutton.button); arrow >= 0) pad->dpad[arrow] = down;
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) pad->z = down;
        Changed(*pad, before, keys);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which)) {
        const Pad before = *pad;
        const int v = event.caxis.value;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          pad->stick[0] = Held(pad->stick[0], -v);
          pad->stick[2] = Held(pad->stick[2], v);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          pad->stick[1] = Held(pad->stick[1], -v);
          pad->stick[3] = Held(pad->stick[3], v);
        }
        Changed(*pad, before, keys);
      }
      break;
    default:
      break;
  }
}

void Gamepads::Changed(Pad& pad, const Pad& before, KeySink& keys) {
  for (int arrow = 0; arrow < 4; ++arrow) {
    const int code = 37 + arrow;
    if (pad.Holds(arrow) && !before.Holds(arrow)) {
      keys.KeyDown(code);
      repeat_code_ = code;
      repeat_in_ = kRepeatDelay;
    } else if (!pad.Holds(arrow) && before.Holds(arrow)) {
      keys.KeyUp(code);
      if (repeat_code_ == code) repeat_code_ = 0;  // a key's repeat ends with its release
    }
  }
  // The banana button does not repeat, and it leaves a held direction
  // repeating, so a drop on the way does not cost the next turn.
  if (pad.z && !before.z) keys.KeyDown(kZ);
  if (!pad.z && before.z) keys.KeyUp(kZ);
}

void Gamepads::ReleaseAll(Pad& pad, KeySink& keys) {
  const Pad before = pad;
  for (int arrow = 0; arrow < 4; ++arrow) pad.dpad[arrow] = pad.stick[arrow] = false;
  pad.z = false;
  Changed(pad, before, keys);
}

void Gamepads::BeforeTick(KeySink& keys) {
  if (repeat_code_ == 0 || --repeat_in_ > 0) return;
  keys.KeyDown(repeat_code_);
  repeat_in_ = kRepeatEvery;
}

}  // namespace pukonbo
