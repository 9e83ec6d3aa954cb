// The interpreter's working copy of the machine. While instructions run, the
// registers live in one local CoreSTATE, so the compiler can keep them in host
// registers: the globals could not stay there, because every store into
// emulated RAM might, as far as the compiler can tell, change them. Only the
// device and screen code sees the machine while the loop runs, and none of it
// looks at the processor, so the globals are brought up to date at the
// loop's boundary hook and when it returns.
//
// The bus helpers below decode exactly as GetBYTE and PutBYTE do and leave
// LastByte as they would; the address comes as an argument instead of
// through reg_PC, which is only the address register between accesses.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "memory/memory.h"

#define ZAV_INLINE [[gnu::always_inline]] inline

struct CoreSTATE {
  uint8_t a, f, b, c, d, e, h, l;
  uint16_t sp, pc;
  uint8_t* page;  // the RAM page seen at 0000h-EFFFh
};

ZAV_INLINE void LoadSTATE(CoreSTATE& k) {
  k.a = reg_A, k.f = reg_F, k.b = reg_B, k.c = reg_C;
  k.d = reg_D, k.e = reg_E, k.h = reg_H, k.l = reg_L;
  k.sp = reg_SP, k.pc = reg_PC;
  k.page = PageTABLE[LastPAGE];
}

ZAV_INLINE void SaveSTATE(const CoreSTATE& k) {
  reg_A = k.a, reg_F = k.f, reg_B = k.b, reg_C = k.c;
  reg_D = k.d, reg_E = k.e, reg_H = k.h, reg_L = k.l;
  reg_SP = k.sp, reg_PC = k.pc;
}

ZAV_INLINE uint16_t PairBC(const CoreSTATE& k) { return static_cast<uint16_t>(k.b << 8 | k.c); }
ZAV_INLINE uint16_t PairDE(const CoreSTATE& k) { return static_cast<uint16_t>(k.d << 8 | k.e); }
ZAV_INLINE uint16_t PairHL(const CoreSTATE& k) { return static_cast<uint16_t>(k.h << 8 | k.l); }

ZAV_INLINE void SplitPAIR(uint8_t& high, uint8_t& low, uint16_t value) {
  high = static_cast<uint8_t>(value >> 8);
  low = static_cast<uint8_t>(value);
}

// The read decoder: ROM, then paged RAM, then common RAM, then the devices.
ZAV_INLINE uint8_t ReadBYTE(CoreSTATE& k, uint16_t a) {
  uint8_t v;
  if (a >= 0xF800) {
    v = BufROM[a - 0xF800];
  } else if (a < 0xF000) {
    v = k.page[a];
  } else if (a < 0xF400) {
    v = BufUCRAM[a - 0xF000];
  } else {
    ReadIO(a);
    v = LastByte;
  }
  LastByte = v;
#ifdef ZAV_BUS_TRACE
  BusRECORD(false, a, v);
#endif
  return v;
}

// The write decoder. A system-register write may select another RAM page,
// which the next access must already see.
ZAV_INLINE void WriteBYTE(CoreSTATE& k, uint16_t a, uint8_t v) {
  LastByte = v;
#ifdef ZAV_BUS_TRACE
  BusRECORD(true, a, v);
#endif
  if (a < 0xF000) {
    uint8_t* const page = k.page;
    const bool shown = page == BufPAGE0 || page == BufPAGE1;
    page[a] = v;
    if (shown) ScreenWRITE(a);
  } else if (a < 0xF400) {
    BufUCRAM[a - 0xF000] = v;
  } else {
    WriteHIGH(a);
    k.page = PageTABLE[LastPAGE];
  }
}

ZAV_INLINE uint8_t FetchBYTE(CoreSTATE& k) { return ReadBYTE(k, k.pc++); }

// Operands and stack words: low byte first, the high byte one address on.
ZAV_INLINE uint16_t FetchWORD(CoreSTATE& k) {
  const uint8_t low = FetchBYTE(k);
  const uint8_t high = FetchBYTE(k);
  return static_cast<uint16_t>(high << 8 | low);
}

ZAV_INLINE uint16_t ReadWORD(CoreSTATE& k, uint16_t a) {
  const uint8_t low = ReadBYTE(k, a);
  const uint8_t high = ReadBYTE(k, static_cast<uint16_t>(a + 1));
  return static_cast<uint16_t>(high << 8 | low);
}

ZAV_INLINE void WriteWORD(CoreSTATE& k, uint16_t a, uint16_t value) {
  WriteBYTE(k, a, static_cast<uint8_t>(value));
  WriteBYTE(k, static_cast<uint16_t>(a + 1), static_cast<uint8_t>(value >> 8));
}
