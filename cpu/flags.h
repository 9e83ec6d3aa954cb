// The flag byte: S 80h, Z 40h, AC 10h, P 04h, C 01h. On the machine's own
// processor bits 1, 3 and 5 carry no flag but are real storage: the
// arithmetic and logic instructions clear 3 and 5 and keep 1, and only POP
// PSW can set them. On an 8080 chip they are wired to 1, 0 and 0.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu.h"

enum : uint8_t {
  FLAG_KEEP = 0x02,       // bit 1 survives every arithmetic and logic result
  FLAG_KEEP_CARRY = 0x03, // INR and DCR keep the carry as well
  FLAG_WIRED_ONE = 0x02,  // on the chip, bit 1 reads 1 ...
  FLAG_WIRED = 0x2A,      // ... and bits 3 and 5 read 0
};

constexpr uint8_t SzpOF(int r) {
  int ones = 0;
  for (int bit = 0; bit < 8; ++bit) ones += (r >> bit) & 1;
  return static_cast<uint8_t>((r & FLAG_S) | (r == 0 ? FLAG_Z : 0) | (ones % 2 == 0 ? FLAG_P : 0));
}

// Flags looked up from the result, so most instructions spend one load on them.
// On the chip the tables also hold bit 1, which reads 1 there whatever
// happens, so its loop need not carry it over from the flags before.
struct FlagTABLES {
  uint8_t szpc[512];   // S, Z and P of a result byte, and C from bit 8 of a nine-bit sum
  uint8_t diff[512];   // the same after a subtraction, with AC set where the carry between the halves clears it
  uint8_t inr[256];    // S, Z, P and AC of INR's result: AC when the low digit wrapped to 0
  uint8_t dcr[256];    // ... of DCR's result
};

// DCR's AC, from the result r: on the machine a half-borrow, set when the low
// digit wrapped to Fh; the chip adds FFh, which carries out of bit 3 unless
// the low digit was 0, that is unless it wrapped.
constexpr bool DcrAC(CpuMODEL model, int r) {
  const bool wrapped = (r & 0x0F) == 0x0F;
  return model == CpuMODEL::I8080 ? !wrapped : wrapped;
}

constexpr FlagTABLES MakeFlagTABLES(CpuMODEL model) {
  FlagTABLES t{};
  const uint8_t wired = model == CpuMODEL::I8080 ? FLAG_WIRED_ONE : 0;
  // The chip's AC after a subtraction is the inverse of the half-borrow.
  const uint8_t inverted = model == CpuMODEL::I8080 ? FLAG_AC : 0;
  for (int r = 0; r < 256; ++r) {
    const uint8_t szp = SzpOF(r) | wired;
    t.szpc[r] = szp;
    t.szpc[r + 256] = static_cast<uint8_t>(szp | FLAG_C);
    t.diff[r] = static_cast<uint8_t>(szp | inverted);
    t.diff[r + 256] = static_cast<uint8_t>(szp | FLAG_C | inverted);
    t.inr[r] = static_cast<uint8_t>(szp | ((r & 0x0F) == 0x00 ? FLAG_AC : 0));
    t.dcr[r] = static_cast<uint8_t>(szp | (DcrAC(model, r) ? FLAG_AC : 0));
  }
  return t;
}

// Each model's loop reads its own tables only.
template <CpuMODEL Model>
inline constexpr FlagTABLES FlagTABLE = MakeFlagTABLES(Model);

// The bits of the flag byte that an arithmetic or logic result leaves as
// they were (FLAG_KEEP, or FLAG_KEEP_CARRY for INR and DCR): the chip's bit 1
// comes from the tables instead.
template <CpuMODEL Model>
constexpr uint8_t KeptBITS(uint8_t f, uint8_t kept) {
  if constexpr (Model == CpuMODEL::I8080) return f & kept & ~FLAG_WIRED_ONE;
  return f & kept;
}

// The flag byte as the model can hold it: the chip's wired bits forced, the
// machine's stored ones kept.
template <CpuMODEL Model>
constexpr uint8_t HeldFLAGS(uint8_t f) {
  if constexpr (Model == CpuMODEL::I8080) return static_cast<uint8_t>((f & ~FLAG_WIRED) | FLAG_WIRED_ONE);
  return f;
}
