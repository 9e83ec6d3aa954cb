// Host key events as SDL delivers them, for tests that feed the window's
// event handling without a window system.
#pragma once

#include <SDL.h>

#include <cstdint>

inline SDL_Event KeyEVENT(SDL_Scancode key, bool down, uint16_t mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  event.key.keysym.mod = mod;
  return event;
}
