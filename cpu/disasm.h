// One instruction in Intel 8080 mnemonics, for the debugger and the trace,
// or in the Z80 mnemonics that Z80 assemblers take for the same 8080 code
// (LD A,(HL) for MOV A,M). Numbers are written as such an assembler reads
// them: hexadecimal with an H, and a leading 0 where the first digit is a
// letter (MVI A,0FFH).
#pragma once

#include <cstdint>

enum class DisasmSYNTAX { INTEL, Z80 };

struct InstrTEXT {
  char text[64];   // e.g. "LXI H,1234H"; an opcode without effect reads "*NOP"
  uint8_t length;  // 1, 2 or 3 bytes
};

uint8_t InstrLENGTH(uint8_t opcode);

// The instruction whose opcode is op; low and high are the bytes after it,
// used as far as its length asks. word, when given, is written in place of
// the 16-bit operand (a name the caller has for it), and cut to fit.
InstrTEXT DisasmINSTR(uint8_t op, uint8_t low, uint8_t high, DisasmSYNTAX syntax = DisasmSYNTAX::INTEL,
                      const char* word = nullptr);
