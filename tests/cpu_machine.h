// A machine for processor tests: buffers allocated and cleared, an empty ROM,
// and RunSTEPS, which runs exactly n instructions through the interpreter's
// own dispatch, with the flag rules of the model in ModelCPU, and then leaves
// every register in the globals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>

#include "cpu/dispatch.h"
#include "tests/support.h"

// The tests' own run: a step count, looked at before every fetch.
inline uint64_t StepEND;
struct StepPOLICY {
  using State = CoreSTATE;
  static constexpr bool OneHead = true;
  static bool Due(uint16_t, uint64_t count) { return count >= StepEND; }
  static unsigned Why(uint16_t, uint64_t) { return STOP_OWN; }
};

inline void RunSTEPS(uint64_t n) {
  StepEND = PollCOUNT + n;
  RunChosenCORE<StepPOLICY>();
}

// The same through the kept-time loop, in one slice that never ends: the
// states run are added to CpuCYCLES.
inline void RunTimedSTEPS(uint64_t n) {
  StepEND = PollCOUNT + n;
  SliceEND = UINT64_MAX;
  RunChosenCORE<StepPOLICY, true>();
}

// ROM bytes cannot be written through the bus.
inline void PokeROM(uint16_t a, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) BufROM[static_cast<uint16_t>(a++) - 0xF800] = b;
}

struct CpuREGS {
  uint8_t a, f, b, c, d, e, h, l;
  uint16_t sp, pc;
  bool operator==(const CpuREGS&) const = default;
};

inline CpuREGS Regs() { return {reg_A, reg_F, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L, reg_SP, reg_PC}; }

inline void SetREGS(const CpuREGS& r) {
  reg_A = r.a, reg_F = r.f, reg_B = r.b, reg_C = r.c, reg_D = r.d, reg_E = r.e, reg_H = r.h, reg_L = r.l;
  reg_SP = r.sp, reg_PC = r.pc;
}

inline std::ostream& operator<<(std::ostream& out, const CpuREGS& r) {
  char text[96];
  std::snprintf(text, sizeof text, "A=%02X F=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X SP=%04X PC=%04X", r.a,
                r.f, r.b, r.c, r.d, r.e, r.h, r.l, r.sp, r.pc);
  return out << text;
}

// Test names show the model by name.
inline void PrintTo(CpuMODEL model, std::ostream* out) { *out << ModelNAME(model); }

class CpuTest : public BareMachineTest {
 protected:
  void SetUp() override {
    BareMachineTest::SetUp();
    std::memset(BufROM, 0x00, ROM_SIZE);
    std::memset(BufDISK, 0x00, DISK_SIZE);
    SetREGS({0x00, 0x02, 0, 0, 0, 0, 0, 0, 0xE000, 0x0100});
  }
};
