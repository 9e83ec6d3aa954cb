// The reset key and the script's reset step: what the machine's reset line
// does. The processor starts again at F800h with the registers the start-up
// leaves, the system registers and both interfaces' latches are cleared, the
// speaker stops, and RAM keeps what it holds; so a reset machine goes on as
// a freshly started one would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cpu/cpu.h"
#include "firmware_screen.h"
#include "frontend/pace.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "shell/shell.h"
#include "tests/support.h"

namespace {

class ResetKeyTest : public MachineTest {};

void Scramble() {
  reg_A = reg_B = reg_C = reg_D = reg_E = reg_H = reg_L = 0x5A;
  reg_F = 0xD7;
  reg_SP = 0x1234;
  reg_PC = 0x4321;
  LastByte = 0x99;
  LastPAGE = 3;
  ScrPAGE = 2;
  ModeSCR = 7;
  portF4_A = portF4_B = portF4_C = portF4_CFG = 0xA5;
  portF5_A = portF5_B = portF5_C = portF5_CFG = 0x3C;
  SetPollDISTANCE(5);
  BufPAGE0[0xC000] = 0x81;
  BufPAGE3[0x0100] = 0x42;
  BufUCRAM[0x3FF] = 0x24;
}

}  // namespace

TEST_F(ResetKeyTest, TheResetLineClearsTheProcessorAndTheLatchesAndKeepsRam) {
  Scramble();
  sound(20);
  ResetLINE();
  for (uint8_t reg : {reg_A, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L, LastByte}) EXPECT_EQ(reg, 0x00);
  EXPECT_EQ(reg_F, 0x02);
  EXPECT_EQ(reg_SP, 0x0000);
  EXPECT_EQ(reg_PC, 0xF800);
  EXPECT_EQ(LastPAGE, 0);
  EXPECT_EQ(ScrPAGE, 0);
  EXPECT_EQ(ModeSCR, 0);
  for (uint8_t latch : {portF4_A, portF4_B, portF4_C, portF4_CFG, portF5_A, portF5_B, portF5_C, portF5_CFG})
    EXPECT_EQ(latch, 0x00);
  EXPECT_EQ(SpeakerHZ(), 0u);
  EXPECT_EQ(PollDISTANCE(), 16383u) << "the first poll after 16,383 instructions, as at start-up";
  EXPECT_EQ(BufPAGE0[0xC000], 0x81);
  EXPECT_EQ(BufPAGE3[0x0100], 0x42);
  EXPECT_EQ(BufUCRAM[0x3FF], 0x24);
}

// The screen, made from RAM, shows page 0 in mode 0 at once.
TEST_F(ResetKeyTest, TheScreenShowsRamPageZeroInModeZero) {
  SetDisplayMODE(MODE_GRAPHICS);
  Scramble();
  std::memset(FrameBUF, 9, sizeof FrameBUF);
  ResetLINE();
  EXPECT_EQ(ShownFRAME()[0], 7) << "C000h's top bit, grey on black";
  EXPECT_EQ(ShownFRAME()[7], 7);
  EXPECT_EQ(ShownFRAME()[1], 0);
  EXPECT_EQ(ShownFRAME()[8], 0);
}

// In kept time the tone stops at the emulated instant of the reset.
TEST_F(ResetKeyTest, InKeptTimeTheToneStopsWhereTheResetFalls) {
  KeptSTART(2000000);
  SpeakerAT(20, 100);
  CpuCYCLES = 5000;
  ToneEDGES().clear();
  ResetLINE();
  ASSERT_EQ(ToneEDGES().size(), 1u);
  EXPECT_EQ(ToneEDGES()[0].tick, 5000u);
  EXPECT_EQ(ToneEDGES()[0].hz, 0u);
  ResetLINE();
  EXPECT_EQ(ToneEDGES().size(), 1u) << "a silent speaker has nothing to stop";
  KeptSTART(0);
}

namespace {

class ResetRunTest : public FirmwareTEST {};

}  // namespace

// The colour demo runs in mode 6 with its own screen; after the reset the
// monitor starts again, and 1.5 s on the screen is the one a fresh start
// shows 1.5 s after its banner.
TEST_F(ResetRunTest, AResetDemoComesBackAsAFreshStart) {
  ASSERT_EQ(Run("wait 3000\nshot fresh.png\n"), 0);
  ASSERT_EQ(Run("wait 2000\ntype R COLOURS\\n\nwait 1500\nshot demo.png\nreset\nwait 1500\nshot reset.png\n"), 0);
  EXPECT_EQ(Screen("demo.png")[0], "Colour demo - press a key");
  EXPECT_TRUE(ReadFILE("reset.png") == ReadFILE("fresh.png"));
}

TEST(ResetScriptTest, TheResetStepTakesNothing) {
  HeadlessSTART(ScriptEND::QUIT);
  std::string error;
  EXPECT_TRUE(ScriptPARSE("reset\n  reset  \n", "s.txt", error)) << error;
  EXPECT_FALSE(ScriptPARSE("wait 10\nreset now\n", "s.txt", error));
  EXPECT_EQ(error, "s.txt:2: reset takes nothing, not \"now\"");
}
