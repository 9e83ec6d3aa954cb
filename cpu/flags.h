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

// S, Z and P of every result byte, so a result's flags are one load.
constexpr std::array<uint8_t, 256> MakeSzpTABLE() {
  std::array<uint8_t, 256> table{};
  for (int r = 0; r < 256; ++r) {
    int ones = 0;
    for (int bit = 0; bit < 8; ++bit) ones += (r >> bit) & 1;
    table[r] = static_cast<uint8_t>((r & FLAG_S) | (r == 0 ? FLAG_Z : 0) | (ones % 2 == 0 ? FLAG_P : 0));
  }
  return table;
}
inline constexpr std::array<uint8_t, 256> SzpFLAGS = MakeSzpTABLE();
