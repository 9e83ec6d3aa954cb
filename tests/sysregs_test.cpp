// The three write-only system registers at F8xxh, F9xxh and FAxxh: what a
// write stores, which writes redraw the screen, and what reads return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "memory/memory.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t UNDRAWN = 0xEE;  // no palette index: marks frame bytes nothing wrote

uint8_t Read(uint16_t a) {
  reg_PC = a;
  GetBYTE();
  return LastByte;
}

void Write(uint16_t a, uint8_t value) {
  reg_PC = a;
  LastByte = value;
  PutBYTE();
}

bool FrameIS(uint8_t colour) {
  return std::all_of(std::begin(FrameBUF), std::end(FrameBUF), [=](uint8_t p) { return p == colour; });
}

uint8_t RomBYTE(uint32_t i) { return static_cast<uint8_t>(i * 3 + 0x11); }

class SysRegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocMEMORY(), 0);
    for (uint32_t i = 0; i < ROM_SIZE; ++i) BufROM[i] = RomBYTE(i);
  }
  void TearDown() override { FreeMEMORY(); }
};

}  // namespace

TEST_F(SysRegTest, WritesStoreTheMaskedByteWhateverTheLowAddress) {
  struct Case {
    uint16_t addr;
    uint8_t byte;
    uint8_t mode, page, screen;  // the three registers afterwards
  };
  const Case cases[] = {
      {0xF800, 0x0E, 6, 1, 2}, {0xF800, 0x0D, 5, 1, 2}, {0xF8FF, 0xFF, 7, 1, 2},
      {0xF842, 0xF8, 0, 1, 2}, {0xF9A5, 0xFF, 4, 3, 2}, {0xF900, 0x04, 4, 0, 2},
      {0xF9FF, 0x7E, 4, 2, 2}, {0xFA00, 0x05, 4, 1, 1}, {0xFAFF, 0xFC, 4, 1, 0},
      {0xFA7F, 0x83, 4, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.addr << " := " << int(c.byte));
    ModeSCR = 4, LastPAGE = 1, ScrPAGE = 2;
    Write(c.addr, c.byte);
    EXPECT_EQ(ModeSCR, c.mode);
    EXPECT_EQ(LastPAGE, c.page);
    EXPECT_EQ(ScrPAGE, c.screen);
  }
}

TEST_F(SysRegTest, ModeAndScreenWritesRedrawEveryTimeAndPageWritesNever) {
  // Screen page 0 is all ink and screen page 1 all paper, so the colour of
  // a uniform frame tells which mode and page it was drawn with.
  std::memset(BufPAGE0 + 0xC000, 0xFF, 0x3000);
  std::memset(BufPAGE0 + 0x8000, 0x00, 0x3000);
  std::memset(BufPAGE1 + 0xC000, 0x3C, 0x3000);
  std::memset(BufPAGE1 + 0x8000, 0x3C, 0x3000);
  struct Case {
    uint16_t addr;
    uint8_t byte;
    int frame;  // the uniform colour redrawn, or -1: not redrawn
  };
  const Case steps[] = {
      {0xF800, 0x00, 0x07},  // the value it already held
      {0xF800, 0x00, 0x07},  {0xF8C3, 0x0E, 0x0C}, {0xFA00, 0x05, 0x03},
      {0xFA00, 0x01, 0x03},  // the same screen page again
      {0xF900, 0x01, -1},    {0xF9FF, 0x00, -1},   {0xF80D, 0x0D, 0x00},
      {0xFAFF, 0x00, 0x07},  {0xF900, 0x02, -1},
  };
  for (const Case& c : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << c.addr << " := " << int(c.byte));
    std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
    Write(c.addr, c.byte);
    EXPECT_TRUE(FrameIS(c.frame < 0 ? UNDRAWN : static_cast<uint8_t>(c.frame)));
  }
}

TEST_F(SysRegTest, ReadsReturnTheRomNotTheRegisters) {
  for (uint16_t a : {0xF800, 0xF8FF, 0xF900, 0xF9A5, 0xFA00, 0xFAFF}) {
    Write(a, 0x02);
    EXPECT_EQ(Read(a), RomBYTE(a - 0xF800)) << std::hex << a;
  }
}

TEST_F(SysRegTest, APageWriteTakesEffectWithTheNextAccess) {
  BufPAGE0[0x1003] = 0xA0;
  BufPAGE1[0x1003] = 0xA1;
  Write(0xF900, 0x01);
  EXPECT_EQ(Read(0x1003), 0xA1);
  Write(0xF9F9, 0x00);
  EXPECT_EQ(Read(0x1003), 0xA0);
}
