// The PC keyboard's set-1 scan codes (make codes; a release is the make code
// with bit 7 set) and the BIOS shift-state bits, as the machine's key matrix
// and the console read them.
#pragma once

#include <cstdint>

enum : uint8_t {
  SCAN_ESC = 0x01, SCAN_BACKSPACE = 0x0E, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C,
  SCAN_CTRL = 0x1D, SCAN_LSHIFT = 0x2A, SCAN_RSHIFT = 0x36, SCAN_ALT = 0x38,
  SCAN_SPACE = 0x39, SCAN_CAPSLOCK = 0x3A, SCAN_F1 = 0x3B, SCAN_F10 = 0x44,
  SCAN_NUMLOCK = 0x45, SCAN_SCROLLLOCK = 0x46,
  SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B,
  SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51,
  SCAN_INSERT = 0x52, SCAN_DELETE = 0x53, SCAN_F11 = 0x57, SCAN_F12 = 0x58,
  SCAN_BREAK = 0x80,
};

enum : uint8_t { SHIFT_RIGHT = 0x01, SHIFT_LEFT = 0x02, SHIFT_CTRL = 0x04, SHIFT_ALT = 0x08 };
