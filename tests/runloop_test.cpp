// The interpreter's frame (fetch, poll, register moves) and the shell's run
// loop between emulation and the console.
#include "frontend/session.h"
#include "tests/support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cpu/cpu.h"
#include "frontend/headless/headless.h"
#include "frontend/pace.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr int FIRST_POLL = 16383;  // instructions run before the first poll of a call

class LoopTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::memset(BufROM, 0x00, ROM_SIZE);
    CPU_reset();
  }
};

struct MachineSTATE {
  uint8_t a, b, c, d, e, h, l, f;
  uint16_t sp, pc;
  bool operator==(const MachineSTATE&) const = default;
};

MachineSTATE State() { return {reg_A, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L, reg_F, reg_SP, reg_PC}; }

}  // namespace

TEST_F(LoopTest, FirstFetchIsTheMonitorRomAtF800) {
  BufROM[0] = 0x78;  // MOV A,B
  reg_B = 0x5A;
  KeyDOWN(SCAN_F10);
  CPU_execute();
  EXPECT_EQ(reg_A, 0x5A);
}

TEST_F(LoopTest, F10HeldReturnsAtEveryFirstPoll) {
  KeyDOWN(SCAN_F10);
  reg_PC = 0x0000;  // page 0 is all NOP
  CPU_execute();
  EXPECT_EQ(reg_PC, FIRST_POLL);
  CPU_execute();
  EXPECT_EQ(reg_PC, 2 * FIRST_POLL);
}

TEST_F(LoopTest, FetchAtFFFFWrapsToRamAtZero) {
  BufROM[ROM_SIZE - 1] = 0x00;
  BufPAGE2[0] = 0x41;  // MOV B,C, in the selected page only
  LastPAGE = 2;
  reg_C = 0x77;
  reg_PC = 0xFFFF;
  KeyDOWN(SCAN_F10);
  CPU_execute();
  EXPECT_EQ(reg_B, 0x77);
}

TEST_F(LoopTest, RegisterMovesCopyAndLeaveFlagsAlone) {
  // Every MOV r,r' with both operands registers, run one at a time at 0000h.
  const char* const names = "BCDEHL-A";
  for (int op = 0x40; op < 0x80; ++op) {
    const int to = (op >> 3) & 7, from = op & 7;
    if (to == 6 || from == 6) continue;
    uint8_t* regs[8] = {&reg_B, &reg_C, &reg_D, &reg_E, &reg_H, &reg_L, nullptr, &reg_A};
    for (int r = 0; r < 8; ++r)
      if (regs[r]) *regs[r] = static_cast<uint8_t>(0x10 + r);
    reg_F = 0xD7;
    std::memset(BufPAGE0, 0x00, RAM_PAGE_SIZE);
    BufPAGE0[0] = static_cast<uint8_t>(op);
    reg_PC = 0x0000;
    KeyDOWN(SCAN_F10);
    CPU_execute();
    SCOPED_TRACE(std::string("MOV ") + names[to] + "," + names[from]);
    for (int r = 0; r < 8; ++r) {
      if (!regs[r]) continue;
      EXPECT_EQ(*regs[r], r == to ? 0x10 + from : 0x10 + r) << names[r];
    }
    EXPECT_EQ(reg_F, 0xD7);
  }
}

TEST_F(LoopTest, TwoCallsEndLikeOneRun) {
  // Moves rotate the registers, then the program parks in JMP $ at 0010h.
  const uint8_t program[] = {0x78, 0x41, 0x4A, 0x53, 0x5C, 0x65, 0x6F, 0x78, 0x41,
                             0x4A, 0x53, 0x5C, 0x65, 0x6F, 0x00, 0x76, 0xC3, 0x10, 0x00};
  auto run = [&](int calls) {
    std::memset(BufPAGE0, 0x00, RAM_PAGE_SIZE);
    std::memcpy(BufPAGE0, program, sizeof program);
    reg_A = 1, reg_B = 2, reg_C = 3, reg_D = 4, reg_E = 5, reg_H = 6, reg_L = 7;
    reg_F = 0x02;
    reg_PC = 0x0000;
    KeyDOWN(SCAN_F10);
    for (int i = 0; i < calls; ++i) CPU_execute();
    return State();
  };
  const MachineSTATE once = run(1);
  EXPECT_EQ(once.pc, 0x0010);
  EXPECT_EQ(run(2), once);
}

TEST_F(LoopTest, KeysTypedWhileRunningAreDiscardedAtThePoll) {
  KeyDOWN(0x1E);
  KeyDOWN(0x30);
  ASSERT_TRUE(KeyPENDING());
  KeyDOWN(SCAN_F10);
  reg_PC = 0x0000;
  CPU_execute();
  EXPECT_FALSE(KeyPENDING());
}

TEST_F(LoopTest, KeptTimeStillPollsForF10EverySoManyInstructions) {
  KeptSTART(2000000);
  CpuCYCLES = 0;
  KeyDOWN(SCAN_F10);
  reg_PC = 0x0000;  // NOPs, 4 states each: 32 slices before the first poll
  CPU_execute();
  EXPECT_EQ(reg_PC, FIRST_POLL);
  EXPECT_EQ(CpuCYCLES, 4u * FIRST_POLL);
}

TEST_F(LoopTest, KeptTimeScriptWaitsAreEmulatedMilliseconds) {
  HeadlessSTART(ScriptEND::QUIT);
  KeptSTART(2000000);
  ScriptWAIT(1000);
  Poke(0x0000, {0x3E, 0x00, 0xC3, 0x00, 0x00});  // MVI A,0 (7); JMP 0000h (10)
  reg_PC = 0x0000;
  CpuCYCLES = 0;
  CPU_execute();
  // 117,647 turns of 17 states end at 1,999,999; the MVI after them ends
  // the first instruction at or past 2,000,000.
  EXPECT_EQ(CpuCYCLES, 2000006u);
  EXPECT_EQ(reg_PC, 0x0002);
  EXPECT_EQ(SessionMS(), 1000u);
}

TEST_F(LoopTest, KeptTimeHandsKeysToTheMachineAtTheNextSlice) {
  HeadlessSTART(ScriptEND::QUIT);
  KeptSTART(2000000);
  ScriptWAIT(10);
  ScriptPRESS(0x1E);
  ScriptWAIT(20);
  // All columns selected; count turns of 35 states until a row reads down.
  Poke(0x0000, {0x3E, 0x00, 0x32, 0x00, 0xF4,  // MVI A,0; STA F400h
                0x03, 0x3A, 0x01, 0xF4,        // INX B; LDA F401h
                0xFE, 0xFF, 0xCA, 0x05, 0x00,  // CPI FFh; JZ 0005h
                0xC3, 0x0E, 0x00});            // JMP $
  reg_PC = 0x0000;
  reg_B = reg_C = 0;
  CpuCYCLES = 0;
  CPU_execute();
  const unsigned seen_at = 20 + (reg_B << 8 | reg_C) * 35u;  // the state count of the LDA that saw it
  EXPECT_GE(seen_at, 20000u);
  EXPECT_LT(seen_at, 20000u + 2 * 35) << "the slice at 10 ms, long before the poll";
  EXPECT_EQ(reg_PC, 0x000E);
}

namespace {

class ShellRunTest : public PowerOnTest {
 protected:
  void SetUp() override {
    PowerOnTest::SetUp();
    // A monitor that spins in JMP F800h; an empty ROM disk.
    WriteFILE("loop.rom", "\xC3\x00\xF8");
    WriteFILE("empty.rom", "");
    HeadlessSTART(ScriptEND::FAIL);
  }
  int Run(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("zavemu")};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ZavikMAIN(static_cast<int>(argv.size()) - 1, argv.data());
  }
};

}  // namespace

TEST_F(ShellRunTest, BannerOnTheFrameThenConsoleAfterF10IsReleased) {
  const std::string rom = (dir / "loop.rom").string(), disk = (dir / "empty.rom").string();
  ScriptWAIT(1400);
  ScriptSHOT((dir / "banner.png").string());
  ScriptWAIT(800);
  ScriptPRESS(SCAN_F10);
  ScriptWAIT(600);  // held: the console must not start yet
  ScriptTEXT((dir / "held.txt").string());
  ScriptRELEASE(SCAN_F10);
  ScriptWAIT(150);
  ScriptTEXT((dir / "menu.txt").string());
  ScriptKEY(SCAN_ESC);
  EXPECT_EQ(Run({"/m:" + rom, "/d:" + disk}), 0);

  EXPECT_EQ(ReadFILE("held.txt"), std::string(25, '\n'));
  EXPECT_NE(ReadFILE("menu.txt").find("*** Zavik-128.2 main menu ***"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "banner.png"));
  EXPECT_EQ(BufPAGE0, nullptr);  // released at the normal end
}

// Columns (of 8 pixels) in text line `line` of the frame that hold any ink.
int InkedCELLS(int line) {
  int last = 0;
  for (int col = 0; col < FRAME_W / 8; ++col)
    for (int y = line * 8; y < line * 8 + 8; ++y)
      for (int x = col * 8; x < col * 8 + 8; ++x)
        if (FrameBUF[y * FRAME_W + x] != 0) last = col + 1;
  return last;
}

TEST_F(ShellRunTest, BannerLinesStayOnTheFrameUntilTheProgramDraws) {
  fs::current_path(dir);
  ScriptWAIT(1600);
  ScriptKEY(SCAN_F10);
  ScriptWAIT(200);
  ScriptKEY(SCAN_ESC);
  EXPECT_EQ(Run({"/M:loop.rom", "-d:empty.rom"}), 0);
  // The frame is left as it was when the console took over.
  EXPECT_EQ(InkedCELLS(0), 26);  // "Zavik-128" simulator v1.2
  EXPECT_EQ(InkedCELLS(1), 0);
  EXPECT_EQ(InkedCELLS(2), 21);  // Base ROM - "loop.rom"
  EXPECT_EQ(InkedCELLS(3), 22);  // ROM-disk - "empty.rom"
  EXPECT_EQ(InkedCELLS(4), 0);
}
