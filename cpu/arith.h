// 8-bit arithmetic and logic. Sums and differences are formed in at least
// nine bits; bit 8 is then the carry or borrow, and bit 4 of a ^ v ^ result
// is the carry or borrow between the two halves. After a subtraction the
// machine's own processor takes that as AC, a half-borrow set when the low
// four bits had to borrow from bit 4; the 8080 chip subtracts by adding the
// complement of v, and the carry out of bit 3 of that addition, its AC, is
// the inverse.
#pragma once

#include "cpu/core.h"
#include "cpu/flags.h"

// t is the nine-bit sum or difference; bit 4 of a ^ v ^ t is the carry or
// borrow between the halves, which the difference table turns into the
// chip's AC where it has to.
template <CpuMODEL Model>
inline uint8_t SumFLAGS(uint8_t f, unsigned a, unsigned v, unsigned t) {
  const unsigned table = FlagTABLE<Model>.szpc[t & 0x1FF];
  return static_cast<uint8_t>(KeptBITS<Model>(f, FLAG_KEEP) | table | ((a ^ v ^ t) & FLAG_AC));
}

template <CpuMODEL Model>
inline uint8_t DifferenceFLAGS(uint8_t f, unsigned a, unsigned v, unsigned t) {
  const unsigned table = FlagTABLE<Model>.diff[t & 0x1FF];
  return static_cast<uint8_t>(KeptBITS<Model>(f, FLAG_KEEP) | (table ^ ((a ^ v ^ t) & FLAG_AC)));
}

template <CpuMODEL Model>
inline void OpADD(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} + v;
  k.f = SumFLAGS<Model>(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

template <CpuMODEL Model>
inline void OpADC(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} + v + (k.f & FLAG_C);
  k.f = SumFLAGS<Model>(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

template <CpuMODEL Model>
inline void OpSUB(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} - v;
  k.f = DifferenceFLAGS<Model>(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

template <CpuMODEL Model>
inline void OpSBB(CoreSTATE& k, uint8_t v) {
  const unsigned t = unsigned{k.a} - v - (k.f & FLAG_C);
  k.f = DifferenceFLAGS<Model>(k.f, k.a, v, t);
  k.a = static_cast<uint8_t>(t);
}

template <CpuMODEL Model>
inline void OpCMP(CoreSTATE& k, uint8_t v) { k.f = DifferenceFLAGS<Model>(k.f, k.a, v, unsigned{k.a} - v); }

// AND sets AC from bit 3: of its result on the machine, of either operand
// on the chip.
template <CpuMODEL Model>
inline void OpANA(CoreSTATE& k, uint8_t v) {
  const uint8_t r = k.a & v;
  const uint8_t bit3 = Model == CpuMODEL::I8080 ? k.a | v : r;
  k.f = static_cast<uint8_t>(KeptBITS<Model>(k.f, FLAG_KEEP) | FlagTABLE<Model>.szpc[r] | ((bit3 << 1) & FLAG_AC));
  k.a = r;
}

template <CpuMODEL Model>
inline void OpXRA(CoreSTATE& k, uint8_t v) {
  k.a ^= v;
  k.f = static_cast<uint8_t>(KeptBITS<Model>(k.f, FLAG_KEEP) | FlagTABLE<Model>.szpc[k.a]);
}

template <CpuMODEL Model>
inline void OpORA(CoreSTATE& k, uint8_t v) {
  k.a |= v;
  k.f = static_cast<uint8_t>(KeptBITS<Model>(k.f, FLAG_KEEP) | FlagTABLE<Model>.szpc[k.a]);
}

// INR and DCR keep the carry; their AC comes with the rest from the table.
template <CpuMODEL Model>
inline uint8_t OpINR(uint8_t& f, uint8_t x) {
  const uint8_t r = static_cast<uint8_t>(x + 1);
  f = static_cast<uint8_t>(KeptBITS<Model>(f, FLAG_KEEP_CARRY) | FlagTABLE<Model>.inr[r]);
  return r;
}

template <CpuMODEL Model>
inline uint8_t OpDCR(uint8_t& f, uint8_t x) {
  const uint8_t r = static_cast<uint8_t>(x - 1);
  f = static_cast<uint8_t>(KeptBITS<Model>(f, FLAG_KEEP_CARRY) | FlagTABLE<Model>.dcr[r]);
  return r;
}

// INR M and DCR M read HL and write the new value back to the same address,
// also at FFFFh and on a port.
template <CpuMODEL Model>
inline void OpInrM(auto& k) {
  WriteBYTE(k, k.hl, OpINR<Model>(k.f, ReadBYTE(k, k.hl)));
}

template <CpuMODEL Model>
inline void OpDcrM(auto& k) {
  WriteBYTE(k, k.hl, OpDCR<Model>(k.f, ReadBYTE(k, k.hl)));
}
