// MachineRESET, with FrontendRESET for the front end's own modules:
// whatever a run has done to the machine, the platform layer and the front
// end, the resets leave what a fresh process has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "cpu/cpu.h"
#include "frontend/headless/headless.h"
#include "memory/memory.h"
#include "frontend/pace.h"
#include "frontend/session.h"
#include "frontend/soundfile.h"
#include "platform/files.h"
#include "platform/hostlink.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// What can be seen of the machine and the platform layer: a state file
// holds the registers, latches, RAM, keyboard, speaker and frame; the rest
// is asked of each module.
struct SeenMACHINE {
  std::string state, text;
  int mode, cursor_col, cursor_row, attr;
  bool pending_redraw, key_queued, quit, stop, stop_accepted, recording, warp;
  unsigned view_page, view_addr, kept_hz;
  uint64_t cycles;
  CpuMODEL model;
  std::string pace, start_path;
  bool operator==(const SeenMACHINE&) const = default;
};

// The front end as a fresh process has it too, whatever the tests before
// left, so that what is seen first is what a reset must give back.
class ResetTest : public BareMachineTest {
 protected:
  void SetUp() override {
    BareMachineTest::SetUp();
    FrontendRESET();
  }
  SeenMACHINE Seen() {
    std::string error;
    EXPECT_TRUE(StateSAVE((dir / "seen.state").string(), error)) << error;
    SeenMACHINE seen{ReadFILE("seen.state"), {}, DisplayMODE(), CursorCOL, CursorROW, TextATTR,
                     PendingREDRAW != nullptr, KeyPENDING(), HostQUIT(), HostSTOP(), StopACCEPTED(), RecordING(),
                     KeptWARP(), ViewPAGE, ViewADDR, KeptHZ, CpuCYCLES, ModelCPU, PaceTEXT(), FromSTART("x")};
    for (int row = 1; row <= TEXT_ROWS; ++row) seen.text += TextROW(row);
    return seen;
  }
};

// Fills C000h-C7FFh of page 0 and page 1 in a colour mode, selects page 3,
// sounds the speaker and spins.
const uint8_t SCRIBBLE[] = {
    0x3E, 0x06, 0x32, 0x00, 0xF8,  // MVI A,6; STA F800h
    0x21, 0x00, 0xC0,              // LXI H,C000h
    0x75, 0x23, 0x7C,              // 0108 MOV M,L; INX H; MOV A,H
    0xFE, 0xC8, 0xC2, 0x08, 0x01,  // CPI C8h; JNZ 0108h
    0x3E, 0x03, 0x32, 0x00, 0xF9,  // MVI A,3; STA F900h
    0xFB, 0x31, 0x00, 0xF2,        // EI; LXI SP,F200h
    0xC3, 0x19, 0x01,              // 0119 JMP $
};

}  // namespace

TEST_F(ResetTest, EverythingARunChangedIsAsAtStart) {
  const SeenMACHINE fresh = Seen();

  HeadlessSTART(ScriptEND::FAIL);
  std::string error;
  ASSERT_TRUE(RecordOPEN((dir / "out.wav").string(), 1000, error)) << error;
  KeptSTART(2000000);
  SetWARP(true, 0, 0);
  KeepStartDIR();
  SetDisplayMODE(MODE_GRAPHICS);
  std::memcpy(BufPAGE0 + 0x0100, SCRIBBLE, sizeof SCRIBBLE);
  for (uint8_t* page : {BufPAGE1, BufPAGE2, BufPAGE3}) std::memcpy(page + 0x0100, SCRIBBLE, sizeof SCRIBBLE);
  BufUCRAM[0x10] = 0x99;
  Poke(0xF400, {0xFE});
  Poke(0xF503, {0x90});
  reg_PC = 0x0100;
  ScriptWAIT(3);
  ScriptPRESS(SCAN_F10);
  CPU_execute();
  Poke(0xFA00, {0x02});  // a redraw put off
  ModelCPU = CpuMODEL::I8080;
  SetDisplayMODE(MODE_TEXT);
  ScriptTYPE("12 34\n");
  unsigned long value = 0;
  ASSERT_EQ(ConSCANHEX(value), 0);  // " 34" is left for the next read
  textattr(ATTR_INVERSE);
  ConOUT("written");
  ViewPAGE = 3, ViewADDR = 0x1234;
  KeyQUEUE(0x1E61);
  KbdSETSHIFT(SHIFT_CTRL);
  RequestQUIT();
  RequestSTOP();
  AcceptSTOP();
  ASSERT_FALSE(Seen() == fresh);

  MachineRESET();
  FrontendRESET();
  EXPECT_TRUE(Seen() == fresh);
  EXPECT_EQ(reg_PC, 0xF800);
  EXPECT_EQ(reg_F, 0x02);
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  ScriptTYPE("56\n");
  ASSERT_EQ(ConSCANHEX(value), 0);
  EXPECT_EQ(value, 0x56u) << "the line input left from before the reset";
}
