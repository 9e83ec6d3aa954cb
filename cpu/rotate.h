// Rotates, decimal adjust and the carry instructions, all on A and the flag
// byte alone. The rotates, STC and CMC change the carry and nothing else.
#pragma once

#include "cpu/core.h"
#include "cpu/flags.h"

inline void SetCARRY(CoreSTATE& k, unsigned carry) { k.f = static_cast<uint8_t>((k.f & ~FLAG_C) | carry); }

inline void OpRLC(CoreSTATE& k) {
  const unsigned out = k.a >> 7;
  k.a = static_cast<uint8_t>(k.a << 1 | out);
  SetCARRY(k, out);
}

inline void OpRRC(CoreSTATE& k) {
  const unsigned out = k.a & 1;
  k.a = static_cast<uint8_t>(k.a >> 1 | out << 7);
  SetCARRY(k, out);
}

inline void OpRAL(CoreSTATE& k) {
  const unsigned out = k.a >> 7;
  k.a = static_cast<uint8_t>(k.a << 1 | (k.f & FLAG_C));
  SetCARRY(k, out);
}

inline void OpRAR(CoreSTATE& k) {
  const unsigned out = k.a & 1;
  k.a = static_cast<uint8_t>(k.a >> 1 | (k.f & FLAG_C) << 7);
  SetCARRY(k, out);
}

// Both corrections are decided from A, AC and C as they stand before the
// instruction. AC is the carry that the low correction makes out of bit 3,
// and a carry once set is never cleared. Both models agree on all of it.
template <CpuMODEL Model>
inline void OpDAA(CoreSTATE& k) {
  const bool low_digit = (k.a & 0x0F) > 9;
  unsigned carry = k.f & FLAG_C;
  uint8_t correction = low_digit || (k.f & FLAG_AC) ? 0x06 : 0x00;
  if (k.a > 0x99 || carry) {
    correction |= 0x60;
    carry = FLAG_C;
  }
  k.a = static_cast<uint8_t>(k.a + correction);
  k.f = static_cast<uint8_t>(KeptBITS<Model>(k.f, FLAG_KEEP) | FlagTABLE<Model>.szpc[k.a] | (low_digit ? FLAG_AC : 0) | carry);
}

inline void OpSTC(CoreSTATE& k) { k.f |= FLAG_C; }
inline void OpCMC(CoreSTATE& k) { k.f ^= FLAG_C; }
inline void OpCMA(CoreSTATE& k) { k.a = static_cast<uint8_t>(~k.a); }
