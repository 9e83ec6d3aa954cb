// Processor state, shared with the console that shows and changes it.
#include "cpu/cpu.h"

uint8_t reg_A, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L;
uint8_t reg_F = 0x02;
uint16_t reg_SP;

void CPU_reset() {
  LastPAGE = 0;
  ScrPAGE = 0;
  ModeSCR = 0;
  reg_PC = 0xF800;
}

void RegsRESET() {
  reg_A = reg_B = reg_C = reg_D = reg_E = reg_H = reg_L = 0;
  reg_F = 0x02;
  reg_SP = 0;
}
