// The ROM disk: 64 KB outside the address space, read one byte at a time
// through a parallel interface at F500h-F5FFh. Ports B and C latch the low
// and high address byte; port A reads the byte there without stepping on.
#include "memory/memory.h"

uint8_t portF5_A, portF5_B, portF5_C, portF5_CFG;

void ReadROMDISK(uint16_t a) {
  switch (a & 3) {
    case 0: LastByte = BufDISK[portF5_C << 8 | portF5_B]; break;
    case 1: LastByte = portF5_B; break;
    case 2: LastByte = portF5_C; break;
    default: LastByte = portF5_CFG; break;
  }
}

void WriteROMDISK(uint16_t a) {
  switch (a & 3) {
    case 1: portF5_B = LastByte; break;
    case 2: portF5_C = LastByte; break;
    case 3: portF5_CFG = LastByte; break;  // stored only; no bit set/reset
    default: break;                        // port A is an input
  }
}

void DiskPortRESET() { portF5_A = portF5_B = portF5_C = portF5_CFG = 0; }
