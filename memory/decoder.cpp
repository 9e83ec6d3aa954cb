// The out-of-line halves of the address decoders: the interfaces at
// F400h-F5FFh, the empty block F600h-F7FFh, and the write-only system
// registers that share F800h-FAFFh with the ROM.
#include "memory/memory.h"

uint8_t ModeSCR;
uint8_t LastPAGE;
uint8_t ScrPAGE;

void ReadIO(uint16_t a) {
  LastByte = 0x00;
  if (a < 0xF500) {
    ReadKEYBOARD(a);
  } else if (a < 0xF600) {
    ReadROMDISK(a);
  }
}

void WriteHIGH(uint16_t a) {
  switch (a >> 8) {
    case 0xF8:
      ModeSCR = LastByte & 0x07;
      Refresh();
      break;
    case 0xF9:
      LastPAGE = LastByte & 0x03;
      break;
    case 0xFA:
      ScrPAGE = LastByte & 0x03;
      Refresh();
      break;
    case 0xF4:
      WriteKEYBOARD(a);
      break;
    case 0xF5:
      WriteROMDISK(a);
      break;
    default:  // F600h-F7FFh and the ROM above FB00h
      break;
  }
}
