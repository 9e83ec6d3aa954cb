// The BIOS key codes the console compares whole (scan code * 256 +
// character, 00h for function and cursor keys), and its cancel result.
#pragma once

enum : int {
  KEY_ESC = 0x011B, KEY_ENTER = 0x1C0D,
  KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00, KEY_F5 = 0x3F00,
  KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200, KEY_F9 = 0x4300,
  KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00,
};

constexpr int ESC_CODE = 27;  // Esc's character: cancel, or end the program
