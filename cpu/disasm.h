// One instruction in Intel 8080 mnemonics, for the debugger and the trace.
// Numbers are written as an Intel assembler reads them: hexadecimal with an
// H, and a leading 0 where the first digit is a letter (MVI A,0FFH).
#pragma once

#include <cstdint>

struct InstrTEXT {
  char text[24];   // e.g. "LXI H,1234H"; an opcode without effect reads "*NOP"
  uint8_t length;  // 1, 2 or 3 bytes
};

uint8_t InstrLENGTH(uint8_t opcode);

// The instruction whose opcode is op; low and high are the bytes after it,
// used as far as its length asks.
InstrTEXT DisasmINSTR(uint8_t op, uint8_t low, uint8_t high);
