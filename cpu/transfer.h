// Data transfer through memory and the 16-bit register instructions. M is
// the byte at HL; every access goes through the decoder, so a load or store
// that lands on a device or system register has that device's effect.
#pragma once

#include "cpu/core.h"

ZAV_INLINE uint8_t ReadM(CoreSTATE& k) { return ReadBYTE(k, PairHL(k)); }
ZAV_INLINE void WriteM(CoreSTATE& k, uint8_t v) { WriteBYTE(k, PairHL(k), v); }

// MVI M,n: the operand is fetched before the store.
ZAV_INLINE void OpMviM(CoreSTATE& k) {
  const uint8_t n = FetchBYTE(k);
  WriteM(k, n);
}

ZAV_INLINE void OpLXI(CoreSTATE& k, uint8_t& high, uint8_t& low) {
  low = FetchBYTE(k);
  high = FetchBYTE(k);
}

ZAV_INLINE void OpLDA(CoreSTATE& k) {
  const uint16_t nn = FetchWORD(k);
  k.a = ReadBYTE(k, nn);
}

ZAV_INLINE void OpSTA(CoreSTATE& k) {
  const uint16_t nn = FetchWORD(k);
  WriteBYTE(k, nn, k.a);
}

ZAV_INLINE void OpLHLD(CoreSTATE& k) {
  const uint16_t nn = FetchWORD(k);
  k.l = ReadBYTE(k, nn);
  k.h = ReadBYTE(k, static_cast<uint16_t>(nn + 1));
}

// SHLD F8FFh sets the video mode from L and then the RAM page from H.
ZAV_INLINE void OpSHLD(CoreSTATE& k) {
  const uint16_t nn = FetchWORD(k);
  WriteBYTE(k, nn, k.l);
  WriteBYTE(k, static_cast<uint16_t>(nn + 1), k.h);
}

ZAV_INLINE void OpXCHG(CoreSTATE& k) {
  const uint8_t d = k.d, e = k.e;
  k.d = k.h, k.e = k.l;
  k.h = d, k.l = e;
}

ZAV_INLINE void OpINX(uint8_t& high, uint8_t& low) {
  SplitPAIR(high, low, static_cast<uint16_t>((high << 8 | low) + 1));
}

ZAV_INLINE void OpDCX(uint8_t& high, uint8_t& low) {
  SplitPAIR(high, low, static_cast<uint16_t>((high << 8 | low) - 1));
}

// DAD changes the carry only: Z stays as it was even when HL becomes 0000h.
ZAV_INLINE void OpDAD(CoreSTATE& k, uint16_t pair) {
  const uint32_t sum = uint32_t{PairHL(k)} + pair;
  k.f = static_cast<uint8_t>((k.f & ~FLAG_C) | (sum >> 16));
  SplitPAIR(k.h, k.l, static_cast<uint16_t>(sum));
}
