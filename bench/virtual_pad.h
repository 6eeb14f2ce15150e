// SDL's virtual game controller, for the measurements and the tests: the
// game reads it as a player's pad. Not in the game: no player plugs one in.
#pragma once

#include <SDL.h>

namespace pukonbo {

// Plugs in a virtual pad named name: the opened joystick, or nullptr with
// SDL_GetError() saying why.
inline SDL_Joystick* PlugVirtualPad(const char* name) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
}

}  // namespace pukonbo
