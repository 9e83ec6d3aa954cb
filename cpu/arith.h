// 8-bit arithmetic and logic. Sums and differences are formed in at least
// nine bits; bit 8 is then the carry or borrow, and bit 4 of a ^ v ^ result
// is the carry or borrow between the two halves. After a subtraction that is
// a half-borrow, set when the low four bits had to borrow from bit 4.
#pragma once

#include "cpu/core.h"
#include "cpu/flags.h"

inline uint8_t SumFLAGS(uint8_t f, uint8_t a, uint8_t v, unsigned t) {
  return static_cast<uint8_t>((f & FLAG_KEEP) | FlagTABLE.szpc[t & 0x1FF] | ((a ^ v ^ t) & FLAG_AC));
}

inline void OpADD(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} + v;
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

inline void OpADC(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} + v + (k.f & FLAG_C);
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

inline void OpSUB(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} - v;
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

inline void OpSBB(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} - v - (k.f & FLAG_C);
  k.f = SumFLAGS(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

inline void OpCMP(CoreSTATE& k, uint8_t v) { k.f = SumFLAGS(k.f, k.a, v, unsigned{k.a} - v); }

// AND sets AC from bit 3 of its result.
inline void OpANA(CoreSTATE& k, uint8_t v) {
  const uint8_t r = k.a & v;
  k.f = static_cast<uint8_t>((k.f & FLAG_KEEP) | FlagTABLE.szpc[r] | ((r << 1) & FLAG_AC));
  k.a = r;
}

inline void OpXRA(CoreSTATE& k, uint8_t v) {
  k.a ^= v;
  k.f = static_cast<uint8_t>((k.f & FLAG_KEEP) | FlagTABLE.szpc[k.a]);
}

inline void OpORA(CoreSTATE& k, uint8_t v) {
  k.a |= v;
  k.f = static_cast<uint8_t>((k.f & FLAG_KEEP) | FlagTABLE.szpc[k.a]);
}

// INR and DCR keep the carry: AC is set when the low four bits wrapped.
inline uint8_t OpINR(uint8_t& f, uint8_t x) {
  const uint8_t r = static_cast<uint8_t>(x + 1);
  f = static_cast<uint8_t>((f & FLAG_KEEP_CARRY) | FlagTABLE.inr[r]);
  return r;
}

inline uint8_t OpDCR(uint8_t& f, uint8_t x) {
  const uint8_t r = static_cast<uint8_t>(x - 1);
  f = static_cast<uint8_t>((f & FLAG_KEEP_CARRY) | FlagTABLE.dcr[r]);
  return r;
}

// INR M and DCR M read HL and write the new value back to the same address,
// also at FFFFh and on a port.
inline void OpInrM(auto& k) {
  WriteBYTE(k, k.hl, OpINR(k.f, ReadBYTE(k, k.hl)));
}

inline void OpDcrM(auto& k) {
  WriteBYTE(k, k.hl, OpDCR(k.f, ReadBYTE(k, k.hl)));
}
