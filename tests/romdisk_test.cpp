// The ROM-disk interface at F500h-F5FFh: ports B and C latch an address
// into the 64 KB image, port A reads the byte there.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "tests/support.h"

namespace {

constexpr uint16_t PORT_A = 0xF500, PORT_B = 0xF501, PORT_C = 0xF502, CONTROL = 0xF503;

// No two of the indexes these tests use hold the same byte.
uint8_t ImageBYTE(uint32_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 24); }

class RomDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocMEMORY(), 0);
    for (uint32_t i = 0; i < DISK_SIZE; ++i) BufDISK[i] = ImageBYTE(i);
  }
  void TearDown() override { FreeMEMORY(); }
};

}  // namespace

TEST_F(RomDiskTest, PortAReadsTheLatchedAddressWithoutSteppingOn) {
  EXPECT_EQ(BusPEEK(PORT_A), BufDISK[0x0000]);  // both latches start at 00h
  struct Case {
    uint8_t low, high;
  };
  for (const Case& c : {Case{0x34, 0x12}, Case{0xFF, 0xFF}, Case{0x00, 0x00}, Case{0x12, 0x34},
                        Case{0x00, 0x80}, Case{0xFF, 0x00}}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.high) << int(c.low));
    BusPOKE(PORT_B, c.low);
    BusPOKE(PORT_C, c.high);
    const uint8_t expected = BufDISK[c.high << 8 | c.low];
    EXPECT_EQ(BusPEEK(PORT_A), expected);
    EXPECT_EQ(BusPEEK(PORT_A), expected);
    BusPOKE(PORT_A, static_cast<uint8_t>(~expected));  // port A is an input
    EXPECT_EQ(BusPEEK(PORT_A), expected);
    EXPECT_EQ(BusPEEK(PORT_B), c.low);
    EXPECT_EQ(BusPEEK(PORT_C), c.high);
  }
  EXPECT_EQ(BufDISK[0x1234], ImageBYTE(0x1234));
}

TEST_F(RomDiskTest, EachPortAnswersAtEveryFourthAddress) {
  for (int at = 0; at < 256; at += 4) {
    BusPOKE(static_cast<uint16_t>(PORT_B + at), static_cast<uint8_t>(at + 1));
    BusPOKE(static_cast<uint16_t>(PORT_C + at), static_cast<uint8_t>(at ^ 0xA5));
    BusPOKE(static_cast<uint16_t>(CONTROL + at), static_cast<uint8_t>(at + 3));
    const uint8_t byte = BufDISK[(at ^ 0xA5) << 8 | (at + 1)];
    for (int from = 0; from < 256; from += 4) {
      SCOPED_TRACE(testing::Message() << std::hex << "written at +" << at << ", read at +" << from);
      ASSERT_EQ(BusPEEK(static_cast<uint16_t>(PORT_A + from)), byte);
      ASSERT_EQ(BusPEEK(static_cast<uint16_t>(PORT_B + from)), at + 1);
      ASSERT_EQ(BusPEEK(static_cast<uint16_t>(PORT_C + from)), at ^ 0xA5);
      ASSERT_EQ(BusPEEK(static_cast<uint16_t>(CONTROL + from)), at + 3);
    }
  }
}

TEST_F(RomDiskTest, ControlWordIsOnlyStored) {
  BusPOKE(PORT_B, 0x34);
  BusPOKE(PORT_C, 0x12);
  // 0Fh and 0Eh would set and reset a bit of port C on the real chip.
  for (uint8_t word : {0x0F, 0x0E, 0x01, 0x00, 0x80, 0x9B, 0xFF}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(word));
    BusPOKE(CONTROL, word);
    EXPECT_EQ(BusPEEK(CONTROL), word);
    EXPECT_EQ(BusPEEK(PORT_C), 0x12);
    EXPECT_EQ(BusPEEK(PORT_B), 0x34);
    EXPECT_EQ(BusPEEK(PORT_A), BufDISK[0x1234]);
  }
  EXPECT_EQ(portF5_C, 0x12);
}

TEST_F(RomDiskTest, ReadsChangeNoLatch) {
  BusPOKE(PORT_B, 0xC3);
  BusPOKE(PORT_C, 0x3C);
  BusPOKE(CONTROL, 0x90);
  for (int a = 0xF500; a < 0xF600; ++a) BusPEEK(static_cast<uint16_t>(a));
  EXPECT_EQ(portF5_B, 0xC3);
  EXPECT_EQ(portF5_C, 0x3C);
  EXPECT_EQ(portF5_CFG, 0x90);
  EXPECT_EQ(BusPEEK(0xF600), 0x00);  // the block above belongs to no interface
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
  BusPOKE(PORT_B, 0x34);
  BusPOKE(PORT_C, 0x12);
  HeadlessSTART(ScriptEND::FAIL);
  KeyDOWN(SCAN_F10);  // back at the first poll
  reg_PC = 0x0000;
  CPU_execute();
  EXPECT_EQ(reg_B, BufDISK[0x1234]);
  EXPECT_EQ(reg_C, 0x34);
  EXPECT_EQ(reg_A, BufDISK[0x1234]);
}
