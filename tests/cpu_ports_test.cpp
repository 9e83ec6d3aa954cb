// IN and OUT at port n * 257, the speaker behind EI and DI, and the opcodes
// without effect.
#include "platform/pckeyboard.h"
#include "tests/cpu_machine.h"

namespace {

using PortsTest = CpuTest;

TEST_F(PortsTest, PortsAreMemoryAtNTimes257) {
  reg_A = 0x02;
  Poke(0x0100, {0xD3, 0xF9});  // OUT F9h: RAM page 2 from now on, fetches included
  Poke(0x0102, {0x3C});        // INR A, in page 0: not what runs next
  BufPAGE2[0x0102] = 0x06;     // MVI B,n in page 2
  BufPAGE2[0x0103] = 0x5C;
  RunSTEPS(2);
  EXPECT_EQ(LastPAGE, 2);
  EXPECT_EQ(reg_B, 0x5C);
  EXPECT_EQ(reg_A, 0x02);

  LastPAGE = 0;
  reg_PC = 0x0200;
  reg_A = 0x9E;
  reg_F = 0xD7;
  Poke(0x0200, {0xD3, 0x12, 0x3E, 0x00, 0xDB, 0x12});  // OUT 12h; MVI A,0; IN 12h
  RunSTEPS(3);
  EXPECT_EQ(Peek(0x1212), 0x9E);
  EXPECT_EQ(reg_A, 0x9E);
  EXPECT_EQ(reg_F, 0xD7);
  EXPECT_EQ(reg_PC, 0x0206);
}

TEST_F(PortsTest, SystemAndEmptyPorts) {
  PokeROM(0xFFFF, {0xC4});
  reg_A = 0x0D;
  Poke(0x0100, {0xD3, 0xF8, 0xD3, 0xF6, 0xDB, 0xF6, 0x47, 0xDB, 0xFF});  // OUT F8h; OUT F6h; IN F6h; MOV B,A; IN FFh
  RunSTEPS(3);
  EXPECT_EQ(ModeSCR, 5);
  EXPECT_EQ(reg_A, 0x00);
  EXPECT_EQ(reg_F, 0x02);  // a 00h read sets no flag
  RunSTEPS(2);
  EXPECT_EQ(reg_A, 0xC4);
}

TEST_F(PortsTest, EveryEiAndDiReachesTheSpeaker) {
  Poke(0x0100, {0xFB, 0xFB, 0xF3, 0xFB});  // EI, EI, DI, EI
  RunSTEPS(1);
  EXPECT_EQ(SpeakerHZ(), 20u);
  RunSTEPS(2);
  EXPECT_EQ(SpeakerHZ(), 0u);
  RunSTEPS(1);
  EXPECT_EQ(SpeakerHZ(), 20u);
}

TEST_F(PortsTest, ToneKeepsSoundingWhenTheMachineStopsForTheConsole) {
  Poke(0x0100, {0xFB, 0xC3, 0x01, 0x01});  // EI; JMP 0101h
  KeyDOWN(SCAN_F10);
  CPU_execute();
  EXPECT_EQ(reg_PC, 0x0101);
  EXPECT_EQ(SpeakerHZ(), 20u);
}

TEST_F(PortsTest, OpcodesWithoutEffectTakeOneByteEach) {
  const uint8_t none[] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x76, 0xCB, 0xD9, 0xDD, 0xED, 0xFD};
  for (uint8_t op : none) {
    SCOPED_TRACE(testing::Message() << std::hex << int(op));
    const CpuREGS before{0x12, 0xD7, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x4000, 0x0100};
    SetREGS(before);
    Poke(0x0100, {op, 0xC3, 0x00, 0x00});
    RunSTEPS(1);
    CpuREGS after = before;
    after.pc = 0x0101;
    EXPECT_EQ(Regs(), after);
  }
  Poke(0x0100, {0xDD, 0x21, 0x34, 0x12});  // no prefix: DDh, then LXI H,1234h
  reg_PC = 0x0100;
  RunSTEPS(2);
  EXPECT_EQ(reg_H << 8 | reg_L, 0x1234);
  EXPECT_EQ(reg_PC, 0x0104);
}

}  // namespace
