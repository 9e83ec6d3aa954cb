// 8-bit arithmetic and logic. Sums and differences are formed in at least
// nine bits; bit 8 is then the carry or borrow, and bit 4 of a ^ v ^ result
// is the carry or borrow between the two halves. After a subtraction that is
// a half-borrow, set when the low four bits had to borrow from bit 4.
#pragma once

#include "cpu/core.h"
#include "cpu/flags.h"

ZAV_INLINE uint8_t SumFLAGS(uint8_t f, uint8_t a, uint8_t v, unsigned t) {
  return static_cast<uint8_t>((f & FLAG_KEEP) | SzpFLAGS[t & 0xFF] | ((a ^ v ^ t) & FLAG_AC) | ((t >> 8) & FLAG_C));
}

ZAV_INLINE void OpADD(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} + v;
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

ZAV_INLINE void OpADC(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} + v + (k.f & FLAG_C);
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

ZAV_INLINE void OpSUB(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} - v;
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

ZAV_INLINE void OpSBB(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} - v - (k.f & FLAG_C);
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

ZAV_INLINE void OpCMP(CoreSTATE& k, uint8_t v) { k.f = SumFLAGS(k.f, k.a, v, unsigned{k.a} - v); }

// AND sets AC from bit 3 of its result.
ZAV_INLINE void OpANA(CoreSTATE& k, uint8_t v) {
  const uint8_t r = k.a & v;
  k.f = static_cast<uint8_t>((k.f & FLAG_KEEP) | SzpFLAGS[r] | ((r << 1) & FLAG_AC));
  k.a = r;
}

ZAV_INLINE void OpXRA(CoreSTATE& k, uint8_t v) {
  k.a ^= v;
  k.f = static_cast<uint8_t>((k.f & FLAG_KEEP) | SzpFLAGS[k.a]);
}

ZAV_INLINE void OpORA(CoreSTATE& k, uint8_t v) {
  k.a |= v;
  k.f = static_cast<uint8_t>((k.f & FLAG_KEEP) | SzpFLAGS[k.a]);
}

// INR and DCR keep the carry: AC is set when the low four bits wrapped.
ZAV_INLINE uint8_t OpINR(uint8_t& f, uint8_t x) {
  const uint8_t r = static_cast<uint8_t>(x + 1);
  f = static_cast<uint8_t>((f & FLAG_KEEP_CARRY) | SzpFLAGS[r] | ((r & 0x0F) == 0x00 ? FLAG_AC : 0));
  return r;
}

ZAV_INLINE uint8_t OpDCR(uint8_t& f, uint8_t x) {
  const uint8_t r = static_cast<uint8_t>(x - 1);
  f = static_cast<uint8_t>((f & FLAG_KEEP_CARRY) | SzpFLAGS[r] | ((r & 0x0F) == 0x0F ? FLAG_AC : 0));
  return r;
}

// INR M and DCR M read HL and write the new value back to the same address,
// also at FFFFh and on a port.
ZAV_INLINE void OpInrM(CoreSTATE& k) {
  const uint16_t hl = PairHL(k);
  WriteBYTE(k, hl, OpINR(k.f, ReadBYTE(k, hl)));
}

ZAV_INLINE void OpDcrM(CoreSTATE& k) {
  const uint16_t hl = PairHL(k);
  WriteBYTE(k, hl, OpDCR(k.f, ReadBYTE(k, hl)));
}
