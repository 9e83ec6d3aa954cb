// Clock states in kept time: every opcode against the published 8080
// counts, run through the kept-time loop itself, and a fixed program whose
// states are summed by hand. EI and DI reach the speaker with the state
// count at which they end.
#include <vector>

#include "platform/tone.h"
#include "tests/cpu_machine.h"

namespace {

// The published state counts, row by high nibble. Conditional calls and
// returns are given here not taken; taken they take six more. HLT and the
// unassigned opcodes (08h ... 38h, CBh, D9h, DDh, EDh, FDh) do nothing on
// this machine and take a NOP's 4.
constexpr uint8_t PUBLISHED[256] = {
    //  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4, 10, 7, 5, 5, 5, 7, 4, 4, 10, 7, 5, 5, 5, 7, 4,            // 0x
    4, 10, 7, 5, 5, 5, 7, 4, 4, 10, 7, 5, 5, 5, 7, 4,            // 1x
    4, 10, 16, 5, 5, 5, 7, 4, 4, 10, 16, 5, 5, 5, 7, 4,          // 2x
    4, 10, 13, 5, 10, 10, 10, 4, 4, 10, 13, 5, 5, 5, 7, 4,       // 3x
    5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 7, 5,              // 4x
    5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 7, 5,              // 5x
    5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 7, 5,              // 6x
    7, 7, 7, 7, 7, 7, 4, 7, 5, 5, 5, 5, 5, 5, 7, 5,              // 7x
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,              // 8x
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,              // 9x
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,              // Ax
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,              // Bx
    5, 10, 10, 10, 11, 11, 7, 11, 5, 10, 10, 4, 11, 17, 7, 11,   // Cx
    5, 10, 10, 10, 11, 11, 7, 11, 5, 4, 10, 10, 11, 4, 7, 11,    // Dx
    5, 10, 10, 18, 11, 11, 7, 11, 5, 5, 10, 4, 11, 4, 7, 11,     // Ex
    5, 10, 10, 4, 11, 11, 7, 11, 5, 5, 10, 4, 11, 4, 7, 11,      // Fx
};

bool CondCALL(int op) { return op >= 0xC0 && (op & 0x07) == 4; }
bool CondRET(int op) { return op >= 0xC0 && (op & 0x07) == 0; }

// Flags under which the condition in bits 5-3 (NZ Z NC C PO PE P M) holds or fails.
uint8_t FlagsFOR(int op, bool holds) {
  constexpr uint8_t tested[4] = {FLAG_Z, FLAG_C, FLAG_P, FLAG_S};
  const uint8_t flag = tested[(op >> 4) & 3];
  const bool set = ((op & 0x08) != 0) == holds;
  return static_cast<uint8_t>(0x02 | (set ? flag : 0));
}

// One instruction at 0100h with the operand 0200h, from a clean state.
unsigned StatesOF(int op, uint8_t flags) {
  SetREGS({0x00, flags, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0xE000, 0x0100});
  Poke(0x0100, {static_cast<uint8_t>(op), 0x00, 0x02});
  CpuCYCLES = 1000;
  RunTimedSTEPS(1);
  return static_cast<unsigned>(CpuCYCLES - 1000);
}


using CyclesTest = CpuTest;

}  // namespace

TEST_F(CyclesTest, EveryOpcodeTakesItsPublishedStates) {
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op);
    const bool conditional = CondCALL(op) || CondRET(op);
    EXPECT_EQ(StatesOF(op, conditional ? FlagsFOR(op, false) : 0x02), PUBLISHED[op]);
    if (conditional) {
      EXPECT_EQ(StatesOF(op, FlagsFOR(op, true)), PUBLISHED[op] + 6u) << "taken";
    }
  }
  // Conditional jumps take the same either way.
  for (int op : {0xC2, 0xCA, 0xD2, 0xDA, 0xE2, 0xEA, 0xF2, 0xFA})
    EXPECT_EQ(StatesOF(op, FlagsFOR(op, true)), 10u) << std::hex << op;
}

TEST_F(CyclesTest, AFixedProgramTakesTheHandSummedStates) {
  Poke(0x0100, {
                   0x06, 0x05,        // 0100 MVI B,5         7
                   0x05,              // 0102 DCR B           5 x5
                   0xC2, 0x02, 0x01,  // 0103 JNZ 0102       10 x5
                   0xAF,              // 0106 XRA A           4  (Z set, C clear)
                   0xCC, 0x20, 0x01,  // 0107 CZ 0120        17  taken
                   0xDC, 0x20, 0x01,  // 010A CC 0120        11  not taken
                   0x76,              // 010D HLT             4
               });
  Poke(0x0120, {
                   0xD8,  // 0120 RC             5  not taken
                   0xC8,  // 0121 RZ            11  taken
               });
  CpuCYCLES = 0;
  RunTimedSTEPS(1 + 2 * 5 + 1 + 1 + 2 + 1 + 1);
  EXPECT_EQ(reg_PC, 0x010E);
  EXPECT_EQ(CpuCYCLES, 7u + 5 * (5 + 10) + 4 + 17 + 5 + 11 + 11 + 4);
}

TEST_F(CyclesTest, EiAndDiReachTheSpeakerAtTheStateTheyEnd) {
  ToneEDGES().clear();
  Poke(0x0100, {0xFB, 0x00, 0x3E, 0x01, 0xF3, 0xFB});  // EI; NOP; MVI A,1; DI; EI
  CpuCYCLES = 40;
  RunTimedSTEPS(5);
  std::vector<std::pair<unsigned, uint64_t>> edges;
  for (const ToneCHANGE& edge : ToneEDGES()) edges.emplace_back(edge.hz, edge.tick);
  const std::vector<std::pair<unsigned, uint64_t>> expected = {{20, 44}, {0, 59}, {20, 63}};
  EXPECT_EQ(edges, expected);
}
