// The interpreter's working copy of the machine. While instructions run, the
// registers live in one local CoreSTATE, so the compiler can keep them in host
// registers: the globals could not stay there, because every store into
// emulated RAM might, as far as the compiler can tell, change them. Only the
// device and screen code sees the machine while the loop runs, and none of it
// looks at the processor, so the globals are brought up to date at the
// loop's boundary hook and when it returns.
//
// The bus helpers below use the same decoders as GetBYTE and PutBYTE and
// leave LastByte as they would; the address comes as an argument instead of
// through reg_PC, which is only the address register between accesses.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "memory/memory.h"

// BC, DE and HL are held as pairs, since most of their uses are as pairs
// (addresses, INX, DAD, XCHG, the stack); B, C and the others are their halves.
struct CoreSTATE {
  uint16_t bc, de, hl, sp, pc;
  uint8_t a, f;
  uint8_t* page;  // the RAM page seen at 0000h-EFFFh
  bool shown;     // it is page 0 or 1, whose stores can reach the screen
};

inline uint16_t JoinPAIR(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }
inline uint8_t HighOF(uint16_t pair) { return static_cast<uint8_t>(pair >> 8); }
inline uint8_t LowOF(uint16_t pair) { return static_cast<uint8_t>(pair); }
inline void SetHIGH(uint16_t& pair, uint8_t v) { pair = static_cast<uint16_t>((pair & 0x00FF) | v << 8); }
inline void SetLOW(uint16_t& pair, uint8_t v) { pair = static_cast<uint16_t>((pair & 0xFF00) | v); }

inline void SelectPAGE(CoreSTATE& k) {
  k.page = PageTABLE[LastPAGE];
  k.shown = ScreenPLANE(k.page);
}

inline void LoadSTATE(CoreSTATE& k) {
  k.bc = JoinPAIR(reg_B, reg_C), k.de = JoinPAIR(reg_D, reg_E), k.hl = JoinPAIR(reg_H, reg_L);
  k.sp = reg_SP, k.pc = reg_PC;
  k.a = reg_A, k.f = reg_F;
  SelectPAGE(k);
}

inline void SaveSTATE(const CoreSTATE& k) {
  reg_B = HighOF(k.bc), reg_C = LowOF(k.bc);
  reg_D = HighOF(k.de), reg_E = LowOF(k.de);
  reg_H = HighOF(k.hl), reg_L = LowOF(k.hl);
  reg_SP = k.sp, reg_PC = k.pc;
  reg_A = k.a, reg_F = k.f;
}

// The machine's own decoders, with the selected page cached in the working
// copy; a write that reaches the system registers may select another page,
// which the next access must already see.
//
// Handlers that make data accesses (memory operands, stack, ports) take the
// state as auto&: a run whose state type derives from CoreSTATE may bring
// its own ReadBYTE and WriteBYTE for that type, found by argument-dependent
// lookup, and so see every data access; the debugger's watchpoints are
// such a run. Opcode and operand fetches always use the plain decoders.
inline uint8_t ReadBYTE(CoreSTATE& k, uint16_t a) { return BusREAD(k.page, a); }

inline void WriteBYTE(CoreSTATE& k, uint16_t a, uint8_t v) {
  if (BusWRITE(k.page, k.shown, a, v)) SelectPAGE(k);
}

inline uint8_t FetchBYTE(CoreSTATE& k) { return ReadBYTE(k, k.pc++); }

// Operands and stack words: low byte first, the high byte one address on.
inline uint16_t FetchWORD(CoreSTATE& k) {
  const uint8_t low = FetchBYTE(k);
  const uint8_t high = FetchBYTE(k);
  return JoinPAIR(high, low);
}

inline uint16_t ReadWORD(auto& k, uint16_t a) {
  const uint8_t low = ReadBYTE(k, a);
  const uint8_t high = ReadBYTE(k, static_cast<uint16_t>(a + 1));
  return JoinPAIR(high, low);
}

inline void WriteWORD(auto& k, uint16_t a, uint16_t value) {
  WriteBYTE(k, a, LowOF(value));
  WriteBYTE(k, static_cast<uint16_t>(a + 1), HighOF(value));
}
