// The PC keyboard as the machine sees it: the controller's last byte, the
// BIOS shift-state bits and the BIOS queue of 16-bit key codes. Back ends
// report host keys here by their set-1 scan codes; the machine itself reads
// the model only through platform.h.
#pragma once

#include <cstdint>

#include "platform/scancodes.h"

void KeyDOWN(uint8_t scan);        // press or auto-repeat; queues the key's BIOS code
void KeyUP(uint8_t scan);          // release
void KbdSETSHIFT(uint8_t bits);    // the host's own modifier state
void KbdSETSCAN(uint8_t scan);     // the controller's last byte, as a restored machine state holds it
void KeyQUEUE(uint16_t code);      // queue one BIOS code (16 entries, as a PC holds)
bool KeyPENDING();
uint16_t KeyTAKE();                // oldest queued code; call only when KeyPENDING()
uint16_t BiosCODE(uint8_t scan, uint8_t shift);  // 0 when the BIOS queues nothing for it
bool CharKEY(char c, uint8_t& scan, bool& shifted);  // US-layout key that types c
uint8_t ModifierBIT(uint8_t scan);  // the shift-state bit a modifier key drives; 0 for other keys
void KbdRESET();                   // no key down, nothing queued (a fresh PC)
