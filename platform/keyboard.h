// The PC keyboard as the machine sees it: the controller's last byte, the
// BIOS shift-state bits and the BIOS queue of 16-bit key codes. Back ends
// report host keys here by their set-1 scan codes.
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

void KeyDOWN(uint8_t scan);        // press or auto-repeat; queues the key's BIOS code
void KeyUP(uint8_t scan);          // release
void KbdSETSHIFT(uint8_t bits);    // the host's own modifier state
void KeyQUEUE(uint16_t code);      // queue one BIOS code (16 entries, as a PC holds)
bool KeyPENDING();
uint16_t KeyTAKE();                // oldest queued code; call only when KeyPENDING()
uint16_t BiosCODE(uint8_t scan, uint8_t shift);  // 0 when the BIOS queues nothing for it
bool CharKEY(char c, uint8_t& scan, bool& shifted);  // US-layout key that types c
void KbdRESET();                   // no key down, nothing queued (a fresh PC)
