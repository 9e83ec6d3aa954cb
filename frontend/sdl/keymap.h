// Host keys by physical position, as the set-1 codes a PC keyboard sends.
#pragma once

#include <SDL.h>

#include <cstdint>

// The last byte the key sends when pressed: its set-1 make code without the
// E0 prefix, so the grey cursor and editing keys read as their keypad twins.
// Pause alone ends in a break code (C5h) and sends nothing when released.
// 0 for keys the machine never sees.
uint8_t Set1SCAN(SDL_Scancode key);

// The BIOS shift-state bits (0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt) of an SDL modifier state.
uint8_t ShiftBITS(uint16_t sdl_mod);
