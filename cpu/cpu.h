// The 8080 register file and the interpreter. Register pairs are formed on
// use (BC = B*256 + C) and split back on store; PSW is A with the flag byte.
#pragma once

#include <cstdint>

#include "memory/memory.h"

extern uint8_t reg_A, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L;
extern uint8_t reg_F;  // S 80h, Z 40h, AC 10h, P 04h, C 01h; bits 1, 3, 5 hold what was stored
extern uint16_t reg_SP;

enum : uint8_t { FLAG_S = 0x80, FLAG_Z = 0x40, FLAG_AC = 0x10, FLAG_P = 0x04, FLAG_C = 0x01 };
enum : int { POLL_MASK = 0x3FFF };  // the keyboard is looked at every 16,384 instructions

void CPU_reset();    // paging and video registers 0, reg_PC = F800h; nothing else
void CPU_execute();  // run from reg_PC until the poll sees F10 held down
// The keyboard poll: queued keystrokes dropped, host events taken; true when
// F10 is held down or the host quits.
bool CPU_poll();
