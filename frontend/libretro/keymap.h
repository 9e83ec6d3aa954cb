// RetroArch's keys and joypad as the set-1 codes a PC keyboard sends, the
// same codes the window gives for the same keys (frontend/sdl/keymap.h).
#pragma once

#include <cstdint>

// The last byte the key sends when pressed, as Set1SCAN gives it for the
// window: grey cursor and editing keys read as their keypad twins, Pause
// alone ends in a break code. 0 for keys the machine never sees.
// RetroArch names its keys after those of a US layout.
uint8_t RetroSCAN(unsigned retro_key);

// The joypad's buttons that stand for keys: the arrows, Space and Enter.
struct PadKEY {
  unsigned button;  // RETRO_DEVICE_ID_JOYPAD_*
  uint8_t scan;
  const char* name;  // as RetroArch shows it in its controls
};
extern const PadKEY PadKEYS[6];
