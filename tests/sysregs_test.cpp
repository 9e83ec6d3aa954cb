// The three write-only system registers at F8xxh, F9xxh and FAxxh: what a
// write stores, which writes redraw the screen, and what reads return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/platform.h"
#include "tests/support.h"

namespace {

constexpr uint8_t UNDRAWN = 0xEE;  // no palette index: marks frame bytes nothing wrote

bool FrameIS(uint8_t colour) {
  const uint8_t* frame = ShownFRAME();
  return std::all_of(frame, frame + sizeof FrameBUF, [=](uint8_t p) { return p == colour; });
}

uint8_t RomBYTE(uint32_t i) { return static_cast<uint8_t>(i * 3 + 0x11); }

class SysRegTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (uint32_t i = 0; i < ROM_SIZE; ++i) BufROM[i] = RomBYTE(i);
  }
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
    Poke(c.addr, {c.byte});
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
    Poke(c.addr, {c.byte});
    EXPECT_TRUE(FrameIS(c.frame < 0 ? UNDRAWN : static_cast<uint8_t>(c.frame)));
  }
}

TEST_F(SysRegTest, ReadsReturnTheRomNotTheRegisters) {
  for (uint16_t a : {0xF800, 0xF8FF, 0xF900, 0xF9A5, 0xFA00, 0xFAFF}) {
    Poke(a, {0x02});
    EXPECT_EQ(Peek(a), RomBYTE(a - 0xF800)) << std::hex << a;
  }
}

TEST_F(SysRegTest, APageWriteTakesEffectWithTheNextAccess) {
  BufPAGE0[0x1003] = 0xA0;
  BufPAGE1[0x1003] = 0xA1;
  Poke(0xF900, {0x01});
  EXPECT_EQ(Peek(0x1003), 0xA1);
  Poke(0xF9F9, {0x00});
  EXPECT_EQ(Peek(0x1003), 0xA0);
}

namespace {

// Runs a program from 1000h in RAM page 0, followed by NOPs, until the
// first keyboard poll.
void RunAT1000(const std::vector<uint8_t>& program) {
  std::copy(program.begin(), program.end(), BufPAGE0 + 0x1000);
  HeadlessSTART(ScriptEND::QUIT);
  reg_PC = 0x1000;
  CPU_execute();
}

}  // namespace

TEST_F(SysRegTest, InstructionsReachTheRegistersLikeAnyStore) {
  struct Case {
    const char* what;
    std::vector<uint8_t> program;
    uint8_t a, b, c, d, e, h, l;
    uint16_t sp;
    uint8_t mode, page, screen;
    bool redrawn;
  };
  const Case cases[] = {
      {"OUT F9h", {0xD3, 0xF9}, 0x02, 0, 0, 0, 0, 0, 0, 0x0000, 0, 2, 0, false},
      {"OUT F8h", {0xD3, 0xF8}, 0x0D, 0, 0, 0, 0, 0, 0, 0x0000, 5, 0, 0, true},
      {"OUT FAh", {0xD3, 0xFA}, 0x05, 0, 0, 0, 0, 0, 0, 0x0000, 0, 0, 1, true},
      {"OUT F6h", {0xD3, 0xF6}, 0xFF, 0, 0, 0, 0, 0, 0, 0x0000, 0, 0, 0, false},
      {"PUSH B over F9FFh and FA00h", {0xC5}, 0, 0x05, 0xFE, 0, 0, 0, 0, 0xFA01, 0, 2, 1, true},
      {"MOV M,A", {0x77}, 0x0E, 0, 0, 0, 0, 0xF8, 0xA5, 0x0000, 6, 0, 0, true},
      {"STAX D", {0x12}, 0xFF, 0, 0, 0xF9, 0xA5, 0, 0, 0x0000, 0, 3, 0, false},
      {"SHLD F9FFh", {0x22, 0xFF, 0xF9}, 0, 0, 0, 0, 0, 0x03, 0x01, 0x0000, 0, 1, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModeSCR = 0, LastPAGE = 0, ScrPAGE = 0;
    reg_A = c.a, reg_B = c.b, reg_C = c.c, reg_D = c.d, reg_E = c.e, reg_H = c.h, reg_L = c.l;
    reg_SP = c.sp;
    std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
    RunAT1000(c.program);
    EXPECT_EQ(ModeSCR, c.mode);
    EXPECT_EQ(LastPAGE, c.page);
    EXPECT_EQ(ScrPAGE, c.screen);
    const uint8_t* frame = ShownFRAME();
    EXPECT_EQ(std::count(frame, frame + sizeof FrameBUF, UNDRAWN), c.redrawn ? 0 : FRAME_W * FRAME_H);
  }
}

TEST_F(SysRegTest, TheNextFetchComesFromTheNewPage) {
  BufPAGE0[0x1003] = 0x47;  // MOV B,A
  BufPAGE1[0x1003] = 0x4F;  // MOV C,A
  reg_A = 0x01;
  RunAT1000({0x32, 0x00, 0xF9});  // STA F900h
  EXPECT_EQ(reg_C, 0x01);
  EXPECT_EQ(reg_B, 0x00);
  EXPECT_EQ(LastPAGE, 1);
}
