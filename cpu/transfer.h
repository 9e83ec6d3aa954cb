// Data transfer through memory and the 16-bit register instructions. M is
// the byte at HL; every access goes through the decoder, so a load or store
// that lands on a device or system register has that device's effect.
#pragma once

#include "cpu/core.h"

inline uint8_t ReadM(auto& k) { return ReadBYTE(k, k.hl); }
inline void WriteM(auto& k, uint8_t v) { WriteBYTE(k, k.hl, v); }

// MVI M,n: the operand is fetched before the store.
inline void OpMviM(auto& k) {
  const uint8_t n = FetchBYTE(k);
  WriteM(k, n);
}

inline void OpLDA(auto& k) {
  const HostWORD nn = FetchWORD(k);
  k.a = ReadBYTE(k, nn);
}

inline void OpSTA(auto& k) {
  const HostWORD nn = FetchWORD(k);
  WriteBYTE(k, nn, k.a);
}

inline void OpLHLD(auto& k) {
  const HostWORD nn = FetchWORD(k);
  k.hl = ReadWORD(k, nn);
}

// SHLD F8FFh sets the video mode from L and then the RAM page from H.
inline void OpSHLD(auto& k) {
  const HostWORD nn = FetchWORD(k);
  WriteWORD(k, nn, k.hl);
}

inline void OpXCHG(CoreSTATE& k) {
  const HostWORD de = k.de;
  k.de = k.hl;
  k.hl = de;
}

// DAD changes the carry only: Z stays as it was even when HL becomes 0000h.
inline void OpDAD(CoreSTATE& k, HostWORD pair) {
  const HostWORD sum = HostWORD{k.hl} + pair;
  k.f = static_cast<uint8_t>((k.f & ~FLAG_C) | (sum >> 16));
  k.hl = WrapWORD(sum);
}
