// Jumps, calls, returns and the stack, through the real bus: the push before
// CALL's target fetch, wrap-around of SP and PC, pushes into system
// registers, POP PSW's eight bits (the chip's five) and every condition.
#include "tests/cpu_machine.h"

namespace {

using StackTest = CpuTest;

TEST_F(StackTest, CallOverwritingItsOwnOperandGoesToTheReturnAddress) {
  Poke(0x1000, {0xCD, 0x00, 0x20});  // CALL 2000h, with SP just past it
  reg_PC = 0x1000;
  reg_SP = 0x1003;
  RunSTEPS(1);
  EXPECT_EQ(reg_PC, 0x1003);
  EXPECT_EQ(reg_SP, 0x1001);
  EXPECT_EQ(Peek(0x1001), 0x03);
  EXPECT_EQ(Peek(0x1002), 0x10);
}

TEST_F(StackTest, CallAtFFFDPushesZero) {
  PokeROM(0xFFFD, {0xCD, 0x34, 0x12});
  reg_PC = 0xFFFD;
  reg_SP = 0x3000;
  RunSTEPS(1);
  EXPECT_EQ(reg_PC, 0x1234);
  EXPECT_EQ(Peek(0x2FFE), 0x00);
  EXPECT_EQ(Peek(0x2FFF), 0x00);
}

TEST_F(StackTest, StackWrapsAroundTheAddressSpace) {
  PokeROM(0xFFFF, {0x99});
  reg_B = 0x12, reg_C = 0x34;
  reg_SP = 0x0001;
  Poke(0x0100, {0xC5, 0xD1});  // PUSH B; POP D
  RunSTEPS(1);
  EXPECT_EQ(reg_SP, 0xFFFF);
  EXPECT_EQ(Peek(0x0000), 0x12);  // C went to the ROM and is lost
  RunSTEPS(1);
  EXPECT_EQ(reg_SP, 0x0001);
  EXPECT_EQ(reg_D, 0x12);
  EXPECT_EQ(reg_E, 0x99);

  reg_SP = 0xFFFE;
  PokeROM(0xFFFE, {0x00, 0x02});
  Poke(0x0102, {0xC9});  // RET
  RunSTEPS(1);
  EXPECT_EQ(reg_SP, 0x0000);
  EXPECT_EQ(reg_PC, 0x0200);
}

TEST_F(StackTest, PushIntoF902SelectsThePageFromB) {
  reg_B = 0x02, reg_C = 0x01;
  reg_SP = 0xF902;
  Poke(0x0100, {0xC5});
  RunSTEPS(1);
  EXPECT_EQ(LastPAGE, 2);
  EXPECT_EQ(reg_SP, 0xF900);
}

TEST_F(StackTest, PopPswLoadsAllEightBits) {
  Poke(0x2000, {0x00, 0x11, 0xFF, 0x22});
  reg_SP = 0x2000;
  Poke(0x0100, {0xF1, 0xF5});  // POP PSW; PUSH PSW
  RunSTEPS(2);
  EXPECT_EQ(reg_F, 0x00);
  EXPECT_EQ(Peek(0x2000), 0x00);  // written back as popped, not as 02h
  EXPECT_EQ(reg_A, 0x11);

  reg_SP = 0x2002;
  Poke(0x0102, {0xF1});
  RunSTEPS(1);
  EXPECT_EQ(reg_F, 0xFF);
  EXPECT_EQ(reg_A, 0x22);
}

// The chip's flag byte has no storage at bits 1, 3 and 5: whatever is
// popped, they read 1, 0 and 0, and the five flags are taken as popped.
TEST_F(StackTest, PopPswOnTheChipHoldsOnlyTheFiveFlags) {
  ModelCPU = CpuMODEL::I8080;
  for (int v = 0; v < 256; ++v) {
    Poke(0x2000, {static_cast<uint8_t>(v), 0x5A});
    reg_SP = 0x2000, reg_PC = 0x0100;
    Poke(0x0100, {0xF1, 0xF5});  // POP PSW; PUSH PSW
    RunSTEPS(2);
    const uint8_t held = static_cast<uint8_t>((v & 0xD7) | 0x02);
    SCOPED_TRACE(v);
    EXPECT_EQ(reg_F, held);
    EXPECT_EQ(reg_A, 0x5A);
    EXPECT_EQ(Peek(0x2000), held);
  }
}

// A flag byte put there from outside the loop, as the console or a restored
// state can, is held as the chip can hold it from the first instruction on.
TEST_F(StackTest, FlagByteSetFromOutsideIsHeldAsTheChipCan) {
  ModelCPU = CpuMODEL::I8080;
  reg_F = 0x28, reg_SP = 0x2002;
  Poke(0x0100, {0xF5});  // PUSH PSW
  RunSTEPS(1);
  EXPECT_EQ(Peek(0x2000), 0x02);
  reg_F = 0xFF, reg_PC = 0x0100;
  Poke(0x0100, {0x00});  // NOP
  RunSTEPS(1);
  EXPECT_EQ(reg_F, 0xD7);
}

// Which flag byte makes each condition (NZ Z NC C PO PE P M) hold.
bool Holds(int ccc, uint8_t f) {
  const uint8_t masks[4] = {0x40, 0x01, 0x04, 0x80};
  const bool set = (f & masks[ccc >> 1]) != 0;
  return (ccc & 1) ? set : !set;
}

TEST_F(StackTest, EveryConditionOfJumpCallAndReturn) {
  const uint8_t flag_bytes[] = {0x00, 0xFF, 0x40, 0x01, 0x04, 0x80, 0x02, 0xBF};
  for (int ccc = 0; ccc < 8; ++ccc) {
    for (uint8_t f : flag_bytes) {
      SCOPED_TRACE(testing::Message() << "ccc " << ccc << " F " << std::hex << int(f));
      const bool taken = Holds(ccc, f);
      const uint8_t op = static_cast<uint8_t>(ccc << 3);

      SetREGS({0x00, f, 0, 0, 0, 0, 0, 0, 0x3000, 0x0100});
      Poke(0x0100, {static_cast<uint8_t>(0xC2 | op), 0x00, 0x20});  // Jcc 2000h
      RunSTEPS(1);
      EXPECT_EQ(reg_PC, taken ? 0x2000 : 0x0103);

      Poke(0x2FFE, {0xAA, 0xBB});
      SetREGS({0x00, f, 0, 0, 0, 0, 0, 0, 0x3000, 0x0100});
      Poke(0x0100, {static_cast<uint8_t>(0xC4 | op), 0x00, 0x20});  // Ccc 2000h
      RunSTEPS(1);
      EXPECT_EQ(reg_PC, taken ? 0x2000 : 0x0103);
      EXPECT_EQ(reg_SP, taken ? 0x2FFE : 0x3000);
      EXPECT_EQ(Peek(0x2FFE), taken ? 0x03 : 0xAA);  // a call not taken writes nothing
      EXPECT_EQ(Peek(0x2FFF), taken ? 0x01 : 0xBB);

      Poke(0x2FFE, {0xAA, 0xBB});
      SetREGS({0x00, f, 0, 0, 0, 0, 0, 0, 0x2FFE, 0x0100});
      Poke(0x0100, {static_cast<uint8_t>(0xC0 | op)});  // Rcc
      RunSTEPS(1);
      EXPECT_EQ(reg_PC, taken ? 0xBBAA : 0x0101);
      EXPECT_EQ(reg_SP, taken ? 0x3000 : 0x2FFE);
      EXPECT_EQ(reg_F, f);
    }
  }
}

TEST_F(StackTest, RstPushesTheNextAddressAndGoesToItsVector) {
  for (int n = 0; n < 8; ++n) {
    SetREGS({0x00, 0x02, 0, 0, 0, 0, 0, 0, 0x3000, 0x1234});
    Poke(0x1234, {static_cast<uint8_t>(0xC7 | n << 3)});
    RunSTEPS(1);
    EXPECT_EQ(reg_PC, 8 * n);
    EXPECT_EQ(reg_SP, 0x2FFE);
    EXPECT_EQ(Peek(0x2FFE) | Peek(0x2FFF) << 8, 0x1235);
  }
}

TEST_F(StackTest, XthlPchlSphl) {
  PokeROM(0xFFFF, {0x5A});
  Poke(0x0000, {0xA5});
  reg_H = 0x12, reg_L = 0x34;
  reg_SP = 0xFFFF;
  Poke(0x0100, {0xE3, 0xF9, 0xE9});  // XTHL; SPHL; PCHL
  RunSTEPS(1);
  EXPECT_EQ(reg_L, 0x5A);
  EXPECT_EQ(reg_H, 0xA5);
  EXPECT_EQ(Peek(0x0000), 0x12);  // old H at 0000h; old L went to the ROM
  EXPECT_EQ(reg_SP, 0xFFFF);
  RunSTEPS(2);
  EXPECT_EQ(reg_SP, 0xA55A);
  EXPECT_EQ(reg_PC, 0xA55A);
}

}  // namespace
