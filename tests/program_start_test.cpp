// Programs started from a file (--run, a drop, a script's drop step) start
// as the monitor's own G starts one: after the ROM has set the machine up,
// on a stack that works, with a return address that leads back to the
// monitor, ours or another.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "cpu/cpu.h"
#include "firmware_screen.h"
#include "memory/memory.h"
#include "shell/ourmonitor.h"
#include "shell/shell.h"

namespace {

// Prints through the monitor's prints (F809h) with no stack of its own and
// returns.
constexpr const char* HELLO = R"(        org 0200h
        call 0F809h
        db "HELLO",0
        ret
)";

// A monitor that is not ours: it sets its own stack, selects every keyboard
// column and waits until a key is down, then lights screen column 39.
constexpr const char* WAITER = R"(        org 0F800h
        ld sp,0E000h
        xor a
        ld (0F400h),a
wait:   ld a,(0F401h)           ; 00h while a key is down
        or a
        jp nz,wait
        ld hl,0E700h
mark:   ld (hl),0FFh
        inc l
        ld a,l
        cp 200
        jp nz,mark
stop:   jp stop
)";

// One that never reads the keyboard and never sets a stack: each start
// counts itself in F100h and shows the count at the top of column 39.
constexpr const char* NEVER = R"(        org 0F800h
        ld a,(0F100h)
        inc a
        ld (0F100h),a
        ld (0E700h),a
spin:   jp spin
)";

// Lights screen column 0 in a routine called before any stack of its own,
// and returns.
constexpr const char* LIGHT = R"(        org 0200h
        call light
        ret
light:  ld hl,0C000h
l1:     ld (hl),0FFh
        inc l
        ld a,l
        cp 200
        jp nz,l1
        ret
)";

class ProgramStartTest : public FirmwareTEST {
 protected:
  // The source assembled by pasmo, as the firmware is.
  std::string Assemble(const std::string& name, const std::string& source) const {
    WriteFILE(name + ".asm", source);
    const RunRESULT run = RunPROGRAM(dir, ZAV_PASMO, {"--w8080", name + ".asm", name + ".bin"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return ReadFILE(name + ".bin");
  }

  void MakePROGRAM(const std::string& name, const std::string& source) const {
    const std::string code = Assemble(name, source);
    WriteFILE(name + ".ZAV", ZavFILE((name + "        ").substr(0, 8), 0x0200, unsigned(code.size()), 0, 0, code));
  }

  FrameRGB Shot(const std::string& png) const {
    FrameRGB frame;
    EXPECT_TRUE(ReadFRAME(dir / png, frame)) << png;
    if (frame.rgb.empty()) frame.rgb.assign(320 * 200 * 3, 0);
    return frame;
  }

  // Screen column c (eight pixels wide) lit on every line, or dark on every line.
  static bool ColumnLIT(const FrameRGB& frame, int c) {
    for (int y = 0; y < 200; ++y)
      for (int x = c * 8; x < c * 8 + 8; ++x)
        if (!frame.Lit(x, y)) return false;
    return true;
  }
  static bool ColumnDARK(const FrameRGB& frame, int c) {
    for (int y = 0; y < 200; ++y)
      for (int x = c * 8; x < c * 8 + 8; ++x)
        if (frame.Lit(x, y)) return false;
    return true;
  }
};

}  // namespace

// Each bundled sample shows the screen that typing R NAME at the prompt
// shows, whether --run starts it, a drop at the prompt or a drop during
// the banner. The probe's --run COLOURS.ZAV stayed black: the program ran
// before the monitor, its first CALL pushing into the ROM.
TEST_F(ProgramStartTest, EverySampleStartsAsTheMonitorsRStartsIt) {
  const struct {
    const char* name;
    const char* title;
  } samples[] = {
      {"COLOURS", "Colour demo - press a key"},
      {"KEYTEST", "Keyboard test - Esc quits"},
      {"SPEAKER", "Speaker demo - Esc quits"},
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    const std::string file = std::string(sample.name) + ".ZAV";
    ASSERT_EQ(Run("wait 2000\ntype R " + std::string(sample.name) + "\\n\nwait 500\nshot typed.png\n"), 0);
    const FrameRGB typed = Shot("typed.png");
    EXPECT_EQ(ScreenROWS(typed)[0], sample.title);
    const struct {
      const char* how;
      std::string script;
      std::vector<std::string> args;
    } starts[] = {
        {"--run", "wait 2500\nshot started.png\n", {"--run", file}},
        {"a drop at the prompt", "wait 2000\ndrop " + file + "\nwait 500\nshot started.png\n", {}},
        {"a drop during the banner", "wait 100\ndrop " + file + "\nwait 2400\nshot started.png\n", {}},
    };
    for (const auto& start : starts) {
      SCOPED_TRACE(start.how);
      ASSERT_EQ(Run(start.script, start.args), 0);
      EXPECT_TRUE(Shot("started.png").rgb == typed.rgb);
    }
  }
}

// A program that calls the monitor before it sets a stack, and returns,
// finds the prompt below its line, where G runs it again. The probe's drop
// returned into the command line in common RAM and printed its line seven
// times.
TEST_F(ProgramStartTest, AProgramThatReturnsFindsAFreshPromptBelowWhatItPrinted) {
  MakePROGRAM("HELLO", HELLO);
  const std::string after = "shot returned.png\ntype G 200\\n\nwait 500\nshot again.png\n";
  const struct {
    const char* how;
    std::string script;
    std::vector<std::string> args;
  } starts[] = {
      {"--run", "wait 2500\n" + after, {"--run", "HELLO.ZAV"}},
      {"a drop at the prompt", "wait 2000\ndrop HELLO.ZAV\nwait 500\n" + after, {}},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.how);
    ASSERT_EQ(Run(start.script, start.args), 0);
    const std::vector<std::string> returned = ScreenROWS(Shot("returned.png"));
    EXPECT_EQ(std::vector<std::string>(returned.begin(), returned.begin() + 5),
              (std::vector<std::string>{"Zavik-128 monitor", "H for help", "> HELLO", "> _", ""}));
    const std::vector<std::string> again = ScreenROWS(Shot("again.png"));
    EXPECT_EQ(std::vector<std::string>(again.begin() + 3, again.begin() + 7),
              (std::vector<std::string>{"> G 200", "HELLO", "> _", ""}));
  }
}

// On a monitor that is not ours, the program is called where the ROM first
// waits for a key, from its PC on its stack, and a return goes back to that
// wait: the key pressed afterwards is the ROM's.
TEST_F(ProgramStartTest, AnotherMonitorGetsItsProgramBackAtItsKeyWait) {
  WriteFILE("waiter.rom", Assemble("waiter", WAITER));
  MakePROGRAM("LIGHT", LIGHT);
  const std::string after = "shot returned.png\nkey a\nwait 100\nshot key.png\n";
  const struct {
    const char* how;
    std::string script;
    std::vector<std::string> args;
  } starts[] = {
      {"--run", "wait 2000\n" + after, {"/m:waiter.rom", "--run", "LIGHT.ZAV"}},
      {"a drop at the key wait", "wait 2000\ndrop LIGHT.ZAV\nwait 100\n" + after, {"/m:waiter.rom"}},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.how);
    ASSERT_EQ(Run(start.script, start.args), 0);
    const FrameRGB returned = Shot("returned.png"), key = Shot("key.png");
    EXPECT_TRUE(ColumnLIT(returned, 0)) << "the program ran, its call on the ROM's stack";
    EXPECT_TRUE(ColumnDARK(returned, 39)) << "the ROM waits for a key";
    EXPECT_TRUE(ColumnLIT(key, 39)) << "the program returned to the ROM's key wait";
  }
}

// A ROM that never reads the keyboard has its program called after a
// second of emulated time, at full speed and in kept time, on a stack at
// F400h whose return goes to the cold start.
TEST_F(ProgramStartTest, AMonitorThatNeverWaitsForAKeyStillGetsAStack) {
  WriteFILE("never.rom", Assemble("never", NEVER));
  MakePROGRAM("LIGHT", LIGHT);
  for (const std::vector<std::string>& speed : {std::vector<std::string>{}, {"--speed", "2"}}) {
    SCOPED_TRACE(speed.empty() ? "full speed" : "2 MHz");
    std::vector<std::string> args = {"/m:never.rom", "--run", "LIGHT.ZAV"};
    args.insert(args.end(), speed.begin(), speed.end());
    ASSERT_EQ(Run("wait 2400\nshot before.png\nwait 200\nshot after.png\n", args), 0);
    const FrameRGB before = Shot("before.png"), after = Shot("after.png");
    EXPECT_FALSE(before.Lit(0, 150)) << "the program waits out the second, the banner still shown";
    EXPECT_TRUE(before.Lit(319, 0) && !before.Lit(318, 0)) << "the ROM started once";
    EXPECT_TRUE(ColumnLIT(after, 0));
    EXPECT_TRUE(after.Lit(318, 0) && !after.Lit(319, 0)) << "the program returned to the cold start";
  }
}

namespace {

// The machine in this process, past its reset unless a test puts it back.
class ProgramCallTest : public BareMachineTest {
 protected:
  void SetUp() override {
    BareMachineTest::SetUp();
    program.address = 0x0300;
    program.length = 1;
    program.data = {0xC9};
    if (PollWATCH) PollWATCH();  // the machine's first poll: past its reset
  }
  // A read of the keyboard interface, as the ROM makes it.
  static void ReadKEYS() {
    reg_PC = 0xF401;
    GetBYTE();
  }
  uint16_t StackWORD() const { return uint16_t(BusPEEK(reg_SP, 0) | BusPEEK(uint16_t(reg_SP + 1), 0) << 8); }
  ProgramFILE program;
};

}  // namespace

// A start on a machine that runs is a call from where it stands: on our
// monitor G's own (stack at F400h, the warm start pushed), on another from
// its PC on its stack, unless the two bytes pushed would not land in RAM.
TEST_F(ProgramCallTest, AStartWhileTheMachineRunsIsACallFromWhereItStands) {
  const struct {
    const char* what;
    bool ours;
    uint16_t sp;
    uint16_t called_sp, back;
  } cases[] = {
      {"our monitor, SP anywhere", true, 0x1234, 0xF3FE, 0xF815},
      {"our monitor, SP in its ROM", true, 0xFFF0, 0xF3FE, 0xF815},
      {"another, its stack in RAM", false, 0xE000, 0xDFFE, 0xF823},
      {"another, its stack at the top of common RAM", false, 0xF400, 0xF3FE, 0xF823},
      {"another, SP 0000h, which wraps into the ROM", false, 0x0000, 0xF3FE, 0xF800},
      {"another, SP 0001h", false, 0x0001, 0xF3FE, 0xF800},
      {"another, SP in the ports", false, 0xF402, 0xF3FE, 0xF800},
      {"another, SP in the ROM", false, 0xFFF0, 0xF3FE, 0xF800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ours) std::memcpy(BufROM, OurMonitorIMAGE, ROM_SIZE);
    else std::memset(BufROM, 0xFF, ROM_SIZE);
    BufPAGE0[0x0300] = 0;
    reg_PC = 0xF823;
    reg_SP = c.sp;
    LastPAGE = 2;
    StartPROGRAM(program);
    EXPECT_EQ(BufPAGE0[0x0300], 0xC9);
    EXPECT_EQ(reg_PC, 0x0300);
    EXPECT_EQ(LastPAGE, 0);
    EXPECT_EQ(reg_SP, c.called_sp);
    EXPECT_EQ(StackWORD(), c.back);
    EXPECT_FALSE(StartWAITS());
  }
}

// At the reset, before anything has run, the program waits for the ROM;
// nothing is loaded until it starts, and a later start takes its place.
// It is called at the first poll after the ROM has read the keyboard, from
// where the machine stands then; a ROM that reads none has it after a
// second (a thousand polls at full speed), from a stack at F400h back to
// the cold start.
TEST_F(ProgramCallTest, AtTheResetAStartWaitsForTheROMsFirstKeyboardRead) {
  ProgramFILE later = program;
  later.address = 0x0400;
  for (bool reads : {true, false}) {
    SCOPED_TRACE(reads ? "a ROM that reads the keyboard" : "one that never does");
    std::memset(BufPAGE0, 0, RAM_PAGE_SIZE);
    CPU_reset();
    StartRESET();
    StartPROGRAM(program);
    StartPROGRAM(later);
    EXPECT_TRUE(StartWAITS());
    EXPECT_EQ(BufPAGE0[0x0300] | BufPAGE0[0x0400], 0);
    EXPECT_EQ(reg_PC, 0xF800);
    ASSERT_NE(PollWATCH, nullptr);
    for (int poll = 1; poll < 1000; ++poll) PollWATCH();
    EXPECT_TRUE(StartWAITS()) << "no key read, and not yet a second";
    reg_PC = 0xF823, reg_SP = 0xE000;
    if (reads) ReadKEYS();
    reg_PC = 0xF823;
    PollWATCH();
    EXPECT_FALSE(StartWAITS());
    EXPECT_EQ(BufPAGE0[0x0300], 0) << "the later start took the place of the first";
    EXPECT_EQ(BufPAGE0[0x0400], 0xC9);
    EXPECT_EQ(reg_PC, 0x0400);
    EXPECT_EQ(reg_SP, reads ? 0xDFFE : 0xF3FE);
    EXPECT_EQ(StackWORD(), reads ? 0xF823 : 0xF800);
    EXPECT_EQ(PollWATCH, nullptr) << "nothing is watched once the program runs";
  }
}

// What a saved machine holds of a waiting start brings the same moment back
// when restored: here the keyboard read before the save.
TEST_F(ProgramCallTest, AWaitingStartSavedAndRestoredComesAtTheSameMoment) {
  CPU_reset();
  StartRESET();
  StartPROGRAM(program);
  PollWATCH();
  ReadKEYS();
  const StartSTATE saved = StartSAVED();
  EXPECT_TRUE(saved.waits && saved.read && !saved.at_reset);
  EXPECT_EQ(saved.polls, 1u);
  PollWATCH();
  ASSERT_FALSE(StartWAITS());
  reg_PC = 0xF823;
  StartRESTORE(saved, program);
  EXPECT_TRUE(StartWAITS());
  PollWATCH();
  EXPECT_FALSE(StartWAITS()) << "the read before the save counts";
  EXPECT_EQ(reg_PC, 0x0300);
  StartRESTORE(StartSTATE{}, program);
  EXPECT_FALSE(StartWAITS());
  EXPECT_EQ(PollWATCH, nullptr);
}
