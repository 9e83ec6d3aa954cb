/*
 * Latches the low bits of LastByte in the register picked by the address's high byte.
 */
#include "memory/sysregs.h"

#include "memory/memory.h"
#include "video/video.h"

uint8_t ModeSCR;
uint8_t LastPAGE;
uint8_t ScrPAGE;

void WriteSYSREG(uint16_t a) {
  switch (a >> 8) {
    case 0xF8:
      ModeSCR = LastByte & 0x07;
      RedrawLATER();
      break;
    case 0xF9:
      // Larger values wrap rather than fail: 06h selects page 2.
      LastPAGE = LastByte & 0x03;
      break;
    case 0xFA:
      ScrPAGE = LastByte & 0x03;
      RedrawLATER();
      break;
    default:
      break;
  }
}

void SysRegsRESET() { ModeSCR = LastPAGE = ScrPAGE = 0; }
