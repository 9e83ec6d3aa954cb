// The ROM-disk interface at F500h-F5FFh: ports B and C latch an address
// into the 64 KB image, port A reads the byte there.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "tests/support.h"

namespace {

constexpr uint16_t PORT_A = 0xF500, PORT_B = 0xF501, PORT_C = 0xF502, CONTROL = 0xF503;

// No two of the indexes these tests use hold the same byte.
uint8_t ImageBYTE(uint32_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 24); }

class RomDiskTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (uint32_t i = 0; i < DISK_SIZE; ++i) BufDISK[i] = ImageBYTE(i);
  }
};

}  // namespace

TEST_F(RomDiskTest, PortAReadsTheLatchedAddressWithoutSteppingOn) {
  EXPECT_EQ(Peek(PORT_A), BufDISK[0x0000]);  // both latches start at 00h
  struct Case {
    uint8_t low, high;
  };
  for (const Case& c : {Case{0x34, 0x12}, Case{0xFF, 0xFF}, Case{0x00, 0x00}, Case{0x12, 0x34},
                        Case{0x00, 0x80}, Case{0xFF, 0x00}}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.high) << int(c.low));
    Poke(PORT_B, {c.low});
    Poke(PORT_C, {c.high});
    const uint8_t expected = BufDISK[c.high << 8 | c.low];
    EXPECT_EQ(Peek(PORT_A), expected);
    EXPECT_EQ(Peek(PORT_A), expected);
    Poke(PORT_A, {static_cast<uint8_t>(~expected)});  // port A is an input
    EXPECT_EQ(Peek(PORT_A), expected);
    EXPECT_EQ(Peek(PORT_B), c.low);
    EXPECT_EQ(Peek(PORT_C), c.high);
  }
  EXPECT_EQ(BufDISK[0x1234], ImageBYTE(0x1234));
}

TEST_F(RomDiskTest, EachPortAnswersAtEveryFourthAddress) {
  for (int at = 0; at < 256; at += 4) {
    Poke(static_cast<uint16_t>(PORT_B + at), {static_cast<uint8_t>(at + 1)});
    Poke(static_cast<uint16_t>(PORT_C + at), {static_cast<uint8_t>(at ^ 0xA5)});
    Poke(static_cast<uint16_t>(CONTROL + at), {static_cast<uint8_t>(at + 3)});
    const uint8_t byte = BufDISK[(at ^ 0xA5) << 8 | (at + 1)];
    for (int from = 0; from < 256; from += 4) {
      SCOPED_TRACE(testing::Message() << std::hex << "written at +" << at << ", read at +" << from);
      ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_A + from)), byte);
      ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_B + from)), at + 1);
      ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_C + from)), at ^ 0xA5);
      ASSERT_EQ(Peek(static_cast<uint16_t>(CONTROL + from)), at + 3);
    }
  }
}

TEST_F(RomDiskTest, ControlWordIsOnlyStored) {
  Poke(PORT_B, {0x34});
  Poke(PORT_C, {0x12});
  // 0Fh and 0Eh would set and reset a bit of port C on the real chip.
  for (uint8_t word : {0x0F, 0x0E, 0x01, 0x00, 0x80, 0x9B, 0xFF}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(word));
    Poke(CONTROL, {word});
    EXPECT_EQ(Peek(CONTROL), word);
    EXPECT_EQ(Peek(PORT_C), 0x12);
    EXPECT_EQ(Peek(PORT_B), 0x34);
    EXPECT_EQ(Peek(PORT_A), BufDISK[0x1234]);
  }
  EXPECT_EQ(portF5_C, 0x12);
}

TEST_F(RomDiskTest, ReadsChangeNoLatch) {
  Poke(PORT_B, {0xC3});
  Poke(PORT_C, {0x3C});
  Poke(CONTROL, {0x90});
  for (int a = 0xF500; a < 0xF600; ++a) Peek(static_cast<uint16_t>(a));
  EXPECT_EQ(portF5_B, 0xC3);
  EXPECT_EQ(portF5_C, 0x3C);
  EXPECT_EQ(portF5_CFG, 0x90);
  EXPECT_EQ(Peek(0xF600), 0x00);  // the block above belongs to no interface
}

// The interface as a program sees it: LDA F500h takes the image byte into A,
// and IN F5h (address F5F5h) reads back port B.
TEST_F(RomDiskTest, AProgramReadsTheImageThroughTheBus) {
  const uint8_t program[] = {
      0x3A, 0x00, 0xF5,  // LDA F500h
      0x47,              // MOV B,A
      0xDB, 0xF5,        // IN F5h
      0x4F,              // MOV C,A
      0x3A, 0x00, 0xF5,  // LDA F500h
  };
  std::memcpy(BufPAGE0, program, sizeof program);
  Poke(PORT_B, {0x34});
  Poke(PORT_C, {0x12});
  HeadlessSTART(ScriptEND::FAIL);
  KeyDOWN(SCAN_F10);  // back at the first poll
  reg_PC = 0x0000;
  CPU_execute();
  EXPECT_EQ(reg_B, BufDISK[0x1234]);
  EXPECT_EQ(reg_C, 0x34);
  EXPECT_EQ(reg_A, BufDISK[0x1234]);
}
