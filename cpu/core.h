// The interpreter's working copy of the machine. While instructions run, the
// registers live in one local CoreSTATE, so the compiler can keep them in host
// registers: the globals could not stay there, because every store into
// emulated RAM might, as far as the compiler can tell, change them. Only the
// device and screen code sees the machine while the loop runs, and none of it
// looks at the processor, so the globals are brought up to date at the
// loop's boundary hook and when it returns.
//
// The same holds for the bus's data register: every access leaves its byte
// in `last`, which the compiler keeps in a host register or drops when the
// next access replaces it; LastByte gets it at the boundary, and the devices,
// the only ones to look at LastByte while the loop runs, get it before they
// run.
//
// The bus helpers below use the same decoders as GetBYTE and PutBYTE; the
// address comes as an argument instead of through reg_PC, which is only the
// address register between accesses.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "cpu/cpu.h"
#include "memory/memory.h"

// BC, DE and HL are held as pairs, since most of their uses are as pairs
// (addresses, INX, DAD, XCHG, the stack); B, C and the others are their halves.
// The pairs, SP and PC are 16-bit values held in host words, so that they index
// memory as they are; arithmetic on them wraps with WrapWORD.
struct CoreSTATE {
  HostWORD bc, de, hl, sp, pc;
  uint8_t a, f;
  uint8_t last;          // LastByte
  uint8_t* page;         // the RAM page seen at 0000h-EFFFh
  const uint8_t* kinds;  // its StoreKINDS, for the screen selected now
};

inline HostWORD WrapWORD(HostWORD v) { return v & 0xFFFF; }
inline HostWORD JoinPAIR(uint8_t high, uint8_t low) { return HostWORD{high} << 8 | low; }
inline uint8_t HighOF(HostWORD pair) { return static_cast<uint8_t>(pair >> 8); }
inline uint8_t LowOF(HostWORD pair) { return static_cast<uint8_t>(pair); }
inline void SetHIGH(HostWORD& pair, uint8_t v) { pair = (pair & 0x00FF) | HostWORD{v} << 8; }
inline void SetLOW(HostWORD& pair, uint8_t v) { pair = (pair & 0xFF00) | v; }

inline void SelectPAGE(CoreSTATE& k) {
  k.page = PageTABLE[LastPAGE];
  k.kinds = StoreKINDS(k.page);
}

inline void LoadSTATE(CoreSTATE& k) {
  k.bc = JoinPAIR(reg_B, reg_C), k.de = JoinPAIR(reg_D, reg_E), k.hl = JoinPAIR(reg_H, reg_L);
  k.sp = reg_SP, k.pc = reg_PC;
  k.a = reg_A, k.f = reg_F;
  k.last = LastByte;
  SelectPAGE(k);
}

inline void SaveSTATE(const CoreSTATE& k) {
  reg_B = HighOF(k.bc), reg_C = LowOF(k.bc);
  reg_D = HighOF(k.de), reg_E = LowOF(k.de);
  reg_H = HighOF(k.hl), reg_L = LowOF(k.hl);
  reg_SP = static_cast<uint16_t>(k.sp), reg_PC = static_cast<uint16_t>(k.pc);
  reg_A = k.a, reg_F = k.f;
}

// Apart from the rest: the loop stores it on each handler's own way to the
// hook, where the byte is still in whatever host register the handler left
// it, so that no register has to hold it at the hook for every handler.
inline void SaveLAST(const CoreSTATE& k) { LastByte = k.last; }

// The machine's own decoders, with the selected page cached in the working
// copy; a write that reaches the system registers may select another page
// or screen, which the next access must already see.
//
// Handlers that make data accesses (memory operands, stack, ports) take the
// state as auto&: a run whose state type derives from CoreSTATE may bring
// its own ReadBYTE and WriteBYTE for that type, found by argument-dependent
// lookup, and so see every data access; the debugger's watchpoints are
// such a run. Opcode and operand fetches always use the plain decoders.
inline uint8_t ReadBYTE(CoreSTATE& k, HostWORD a) { return k.last = BusREAD(k.page, a); }

inline void WriteBYTE(CoreSTATE& k, HostWORD a, uint8_t v) {
  k.last = v;
  if (BusSTORE(k.page, k.kinds, a, v)) SelectPAGE(k);
}

// Below F000h, where nearly all code runs, the program counter cannot wrap,
// so only the rest of the map pays for the wrap. The monitor ROM comes
// next: the firmware's own routines run there. The opcode fetch leaves
// `last` alone: each handler sets it to its own opcode.
inline uint8_t FetchOPCODE(CoreSTATE& k) {
  const HostWORD a = k.pc;
  if (a < 0xF000) [[likely]] {
    k.pc = a + 1;
    return BusREAD(k.page, a);
  }
  if (a >= 0xF800) {
    k.pc = WrapWORD(a + 1);
    const uint8_t v = BufROM[a - 0xF800];
#ifdef ZAV_BUS_TRACE
    BusRECORD(false, static_cast<uint16_t>(a), v);
#endif
    return v;
  }
  k.pc = a + 1;
  return BusREAD(k.page, a);
}

inline uint8_t FetchBYTE(CoreSTATE& k) { return k.last = FetchOPCODE(k); }

// Operands and stack words: low byte first, the high byte one address on.
// Where both bytes are plain RAM of the selected page, as nearly all are,
// the two accesses are the decoders' first branch for each, made as one
// 16-bit load or store; the order cannot be seen there. The 8080 keeps
// words low byte first, as a little-endian host does.
inline HostWORD LoadPAIR(const uint8_t* at) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t word;
    std::memcpy(&word, at, 2);
    return word;
  }
  return JoinPAIR(at[1], at[0]);
}

inline void StorePAIR(uint8_t* at, HostWORD value) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(at, &word, 2);
    return;
  }
  at[0] = LowOF(value), at[1] = HighOF(value);
}

// Both bytes below F000h.
inline HostWORD PageWORD(CoreSTATE& k, HostWORD a) {
  const HostWORD word = LoadPAIR(k.page + a);
#ifdef ZAV_BUS_TRACE
  BusRECORD(false, static_cast<uint16_t>(a), LowOF(word));
  BusRECORD(false, static_cast<uint16_t>(a + 1), HighOF(word));
#endif
  k.last = HighOF(word);
  return word;
}

inline HostWORD FetchWORD(CoreSTATE& k) {
  const HostWORD a = k.pc;
  if (a < 0xEFFF) [[likely]] {
    k.pc = a + 2;
    return PageWORD(k, a);
  }
  if (a - 0xF800 < 0x7FF) {
    k.pc = WrapWORD(a + 2);
    const HostWORD word = LoadPAIR(BufROM + (a - 0xF800));
#ifdef ZAV_BUS_TRACE
    BusRECORD(false, static_cast<uint16_t>(a), LowOF(word));
    BusRECORD(false, static_cast<uint16_t>(a + 1), HighOF(word));
#endif
    k.last = HighOF(word);
    return word;
  }
  const uint8_t low = FetchBYTE(k);
  const uint8_t high = FetchBYTE(k);
  return JoinPAIR(high, low);
}

// A run whose state brings its own data accesses sees each byte of a word;
// the plain state moves the word in one go where it can.
inline HostWORD ReadWORD(auto& k, HostWORD a) {
  const uint8_t low = ReadBYTE(k, a);
  const uint8_t high = ReadBYTE(k, WrapWORD(a + 1));
  return JoinPAIR(high, low);
}

inline HostWORD ReadWORD(CoreSTATE& k, HostWORD a) {
  if (a < 0xEFFF) [[likely]] return PageWORD(k, a);
  const uint8_t low = ReadBYTE(k, a);
  const uint8_t high = ReadBYTE(k, WrapWORD(a + 1));
  return JoinPAIR(high, low);
}

inline void WriteWORD(auto& k, HostWORD a, HostWORD value) {
  WriteBYTE(k, a, LowOF(value));
  WriteBYTE(k, WrapWORD(a + 1), HighOF(value));
}

// Both bytes in one 256-byte block of plain RAM: a low byte at xxFFh would
// put the high byte in the next block, whose kind may differ.
inline void WriteWORD(CoreSTATE& k, HostWORD a, HostWORD value) {
  if (LowOF(a) != 0xFF && PlainSTORE(k.kinds, a)) [[likely]] {
#ifdef ZAV_BUS_TRACE
    BusRECORD(true, static_cast<uint16_t>(a), LowOF(value));
    BusRECORD(true, static_cast<uint16_t>(a + 1), HighOF(value));
#endif
    StorePAIR(k.page + a, value);
    k.last = HighOF(value);
    return;
  }
  WriteBYTE(k, a, LowOF(value));
  WriteBYTE(k, WrapWORD(a + 1), HighOF(value));
}
