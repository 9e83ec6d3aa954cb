// The flag byte: S 80h, Z 40h, AC 10h, P 04h, C 01h. Bits 1, 3 and 5 carry no
// flag but are real storage: the arithmetic and logic instructions clear 3
// and 5 and keep 1, and only POP PSW can set them.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu.h"

enum : uint8_t {
  FLAG_KEEP = 0x02,       // bit 1 survives every arithmetic and logic result
  FLAG_KEEP_CARRY = 0x03, // INR and DCR keep the carry as well
};

constexpr uint8_t SzpOF(int r) {
  int ones = 0;
  for (int bit = 0; bit < 8; ++bit) ones += (r >> bit) & 1;
  return static_cast<uint8_t>((r & FLAG_S) | (r == 0 ? FLAG_Z : 0) | (ones % 2 == 0 ? FLAG_P : 0));
}

// Flags looked up from the result, so most instructions spend one load on them.
struct FlagTABLES {
  uint8_t szpc[512];   // S, Z and P of a result byte, and C from bit 8 of a nine-bit sum or difference
  uint8_t inr[256];    // S, Z, P and AC of INR's result: AC when the low digit wrapped to 0
  uint8_t dcr[256];    // ... of DCR's result: AC when the low digit wrapped to Fh
};

constexpr FlagTABLES MakeFlagTABLES() {
  FlagTABLES t{};
  for (int r = 0; r < 256; ++r) {
    t.szpc[r] = SzpOF(r);
    t.szpc[r + 256] = static_cast<uint8_t>(SzpOF(r) | FLAG_C);
    t.inr[r] = static_cast<uint8_t>(SzpOF(r) | ((r & 0x0F) == 0x00 ? FLAG_AC : 0));
    t.dcr[r] = static_cast<uint8_t>(SzpOF(r) | ((r & 0x0F) == 0x0F ? FLAG_AC : 0));
  }
  return t;
}
inline constexpr FlagTABLES FlagTABLE = MakeFlagTABLES();
