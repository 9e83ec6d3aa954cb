// How long each instruction takes on an 8080, in clock states: the published
// counts, used only when the machine keeps time. A conditional call or
// return takes six states more when its condition holds (the stack access),
// a conditional jump takes the same either way. The opcodes that do nothing
// here (HLT and the unassigned ones included) take what a NOP takes.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/stack.h"

enum : uint8_t { STATES_TAKEN = 6 };

// The conditional returns (C0h, C8h ... F8h) and calls (C4h, CCh ... FCh),
// which reach the stack only when their condition holds.
constexpr bool ConditionalSTACK(uint8_t op) { return (op & 0xC3) == 0xC0; }

// The register (or M, code 6) in bits 2-0 and in bits 5-3.
constexpr bool SourceM(uint8_t op) { return (op & 0x07) == 6; }
constexpr bool DestM(uint8_t op) { return ((op >> 3) & 0x07) == 6; }

// 00h-3Fh: the column (low three bits) says the group, bit 3 the form.
constexpr uint8_t LowSTATES(uint8_t op) {
  switch (op & 0x07) {
    case 0: return 4;                                            // NOP and unassigned
    case 1: return 10;                                           // LXI, DAD
    case 2: return (op & 0x20) == 0 ? 7 : ((op & 0x10) ? 13 : 16);  // LDAX/STAX, LHLD/SHLD, LDA/STA
    case 3: return 5;                                            // INX, DCX
    case 4: case 5: return DestM(op) ? 10 : 5;                   // INR, DCR
    case 6: return DestM(op) ? 10 : 7;                           // MVI
    default: return 4;                                           // rotates, DAA, CMA, STC, CMC
  }
}

// 40h-BFh: moves and the register forms of the ALU group; M costs a memory cycle.
constexpr uint8_t MidSTATES(uint8_t op) {
  if (op == 0x76) return 4;  // HLT does nothing here
  if (op < 0x80) return SourceM(op) || DestM(op) ? 7 : 5;
  return SourceM(op) ? 7 : 4;
}

// C0h-FFh: the column says the group, with a few single opcodes of their own.
constexpr uint8_t HighSTATES(uint8_t op) {
  switch (op) {
    case 0xC3: return 10;  // JMP
    case 0xC9: return 10;  // RET
    case 0xCD: return 17;  // CALL
    case 0xD3: case 0xDB: return 10;  // OUT, IN
    case 0xE3: return 18;  // XTHL
    case 0xE9: case 0xF9: return 5;  // PCHL, SPHL
    case 0xEB: case 0xF3: case 0xFB: return 4;  // XCHG, DI, EI
    case 0xCB: case 0xD9: case 0xDD: case 0xED: case 0xFD: return 4;  // unassigned
    default: break;
  }
  switch (op & 0x07) {
    case 0: return 5;   // conditional return, not taken
    case 1: return 10;  // POP
    case 2: return 10;  // conditional jump
    case 4: return 11;  // conditional call, not taken
    case 5: return 11;  // PUSH
    case 6: return 7;   // ALU immediate
    default: return 11; // RST; the rest of columns 1, 3 and 5 is named above
  }
}

constexpr uint8_t StateCOUNT(uint8_t op) {
  if (op < 0x40) return LowSTATES(op);
  if (op < 0xC0) return MidSTATES(op);
  return HighSTATES(op);
}

inline constexpr std::array<uint8_t, 256> StateTABLE = [] {
  std::array<uint8_t, 256> table{};
  for (int op = 0; op < 256; ++op) table[op] = StateCOUNT(static_cast<uint8_t>(op));
  return table;
}();

// The states of the instruction op about to run with flags f.
inline unsigned StatesOF(uint8_t f, uint8_t op) {
  const unsigned states = StateTABLE[op];
  if (ConditionalSTACK(op) && Condition(f, op)) [[unlikely]]
    return states + STATES_TAKEN;
  return states;
}

// The kept-time loop runs its clock down to the end of the slice: each
// instruction subtracts its states, and the borrow out of that subtraction
// is the test, one fused pair of host instructions. `rest` is the states
// left before the end, less one, so that it borrows on the instruction that
// reaches the end; a slice already over starts at 0, so the next
// instruction ends it again. Wrapped below zero, the count still gives the
// clock exactly, modulo 2^64.
struct SliceCLOCK {
  uint64_t end;
  uint64_t rest;
};

inline SliceCLOCK ClockSTART(uint64_t cycles, uint64_t end) {
  if (end <= cycles) end = cycles + 1;
  return {end, end - 1 - cycles};
}

inline uint64_t ClockNOW(const SliceCLOCK& clock) { return clock.end - 1 - clock.rest; }

// True when these states reach the end of the slice.
inline bool ClockRUN(SliceCLOCK& clock, unsigned states) {
  return __builtin_sub_overflow(clock.rest, uint64_t{states}, &clock.rest);
}
