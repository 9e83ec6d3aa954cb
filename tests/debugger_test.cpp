// The debugger through the real binary: headless sessions with the commands
// on standard input, run on a short fixed program of our own in place of
// the monitor ROM (tests/data/debug/session.asm), stopped by its labels.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "debug/commands.h"
#include "debug/debugger.h"
#include "tests/support.h"

namespace {

// pasmo's symbol table: "name EQU 0F800H" lines.
std::map<std::string, std::string> ReadSYMBOLS() {
  std::map<std::string, std::string> symbols;
  std::istringstream in(ReadPATH(ZAV_SESSION ".sym"));
  std::string name, equ, value;
  while (in >> name >> equ >> value) symbols[name] = value.substr(value.size() - 5, 4);
  return symbols;
}

class DebuggerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFILE("monitor2.rom", ReadPATH(ZAV_SESSION ".rom"));
    WriteFILE("rom_disk.rom", "");
    symbols = ReadSYMBOLS();
    ASSERT_EQ(symbols.size(), 10u) << "the program's labels";
  }

  // The label's address as the debugger prints it, F80A.
  std::string At(const std::string& label) { return symbols.at(label); }

  RunRESULT Session(const std::string& commands, const std::vector<std::string>& keys = {},
                    const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"--headless", "--debug"};
    args.insert(args.end(), options.begin(), options.end());
    if (!keys.empty()) {
      std::string script;
      for (const std::string& step : keys) script += step + "\n";
      WriteFILE("keys.txt", script);
      args.insert(args.end(), {"--script", "keys.txt"});
    }
    WriteFILE("commands.txt", commands);
    // A session whose run is never stopped would wait for ever: the status
    // then says that timeout ended it.
    args.insert(args.begin(), {"30", ZAV_EMU_BINARY});
    return RunPROGRAM(dir, "timeout", args, (dir / "commands.txt").string());
  }

  std::map<std::string, std::string> symbols;
};

// The lines that a command printed: what follows "zav> COMMAND" (the echo
// of input that is not a terminal) up to the next prompt.
std::vector<std::string> Answer(const std::string& out, const std::string& command) {
  const std::string echo = "zav> " + command + "\n";
  const size_t start = out.find(echo);
  if (start == std::string::npos) return {"(no echo of \"" + command + "\")"};
  const size_t from = start + echo.size();
  return SplitLINES(out.substr(from, out.find("zav> ", from) - from));
}

}  // namespace

TEST_F(DebuggerTest, StartsStoppedBeforeTheFirstInstructionAndEndsWithTheInput) {
  const RunRESULT run = Session("r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SplitLINES(run.out.substr(0, run.out.find("zav> "))),
            (std::vector<std::string>{
                "zavemu debugger; h lists the commands",
                "stopped before the first instruction",
                "A=00 F=02 ----- BC=0000 DE=0000 HL=0000 SP=0000 PC=F800  page=0 screen=0 mode=0 cpu=zavik",
                "  F800  31 F0 EF  LXI SP,0EFF0H",
            }));
  EXPECT_EQ(Answer(run.out, "r").size(), 2u);
}

// 18 instructions lead to the delay, which runs 4 x 3000h, then the read.
TEST_F(DebuggerTest, BreakpointStopsAtItsInstructionWithTheCountAndRegisters) {
  const RunRESULT run = Session("b " + At("keyread") + "\nc\n", {"press a"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "b " + At("keyread")), (std::vector<std::string>{"1: break at " + At("keyread") + "h"}));
  EXPECT_EQ(Answer(run.out, "c"), (std::vector<std::string>{
                                      "break 1 at " + At("keyread") + " after 49171 instructions",
                                      "A=FD F=46 -Z-P- BC=0600 DE=0000 HL=0000 SP=EFF0 PC=" + At("keyread") +
                                          "  page=2 screen=0 mode=0 cpu=zavik",
                                      "  " + At("keyread") + "  4F        MOV C,A",
                                  }));
}

// Code put into RAM with m: a loop in page 0 passes 0100h three times, then
// selects page 2, whose 010Bh jumps to 0100h of page 2.
TEST_F(DebuggerTest, BreakpointInOnePageIgnoresTheOthers) {
  const RunRESULT run = Session(
      "m 0:0100 04 78 FE 03 C2 00 01 3E 02 D3 F9\n"
      "m 2:010B C3 00 01\n"
      "r PC=0100 B=00\n"
      "b 2:0100\n"
      "c\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> stop = Answer(run.out, "c");
  ASSERT_EQ(stop.size(), 3u) << run.out;
  EXPECT_EQ(stop[0], "break 1 at 2:0100 after 15 instructions");
  EXPECT_EQ(stop[2], "2:0100  00        NOP");
}

TEST_F(DebuggerTest, StepOverCallAndRestartStopsAtTheNextInstruction) {
  const RunRESULT run = Session("g " + At("callsite") + "\nn\nn\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "g " + At("callsite"))[0], "reached " + At("callsite") + " after 4 instructions");
  const std::string out = run.out.substr(run.out.find("zav> n\n"));
  const std::vector<std::string> lines = SplitLINES(out);
  ASSERT_GE(lines.size(), 8u) << out;
  // CALL, the three of double and its RET; then RST 1 and the RET at 0008h.
  EXPECT_EQ(lines[1], "reached " + At("rstsite") + " after 5 instructions");
  EXPECT_EQ(lines[2], "A=06 F=06 ---P- BC=0600 DE=0000 HL=0000 SP=EFF0 PC=" + At("rstsite") +
                          "  page=0 screen=0 mode=0 cpu=zavik");
  EXPECT_EQ(lines[4], "zav> n");
  EXPECT_EQ(lines[5], "reached F80E after 2 instructions");
  EXPECT_EQ(lines[6].substr(0, 47), "A=06 F=06 ---P- BC=0600 DE=0000 HL=0000 SP=EFF0");
}

// At 0100h a conditional call; 0200h returns at once. A subroutine that
// calls itself through the same CALL comes back to the next instruction at
// a deeper stack first: the stop waits for the stack of the outer call.
TEST_F(DebuggerTest, StepOverConditionalCallsAndRecursion) {
  const struct {
    const char* name;
    std::string setup;
    const char* stop;
  } cases[] = {
      {"CNZ not taken", "m 0100 C4 00 02\nm 0200 C9\nr PC=0100 SP=E000 F=42\n", "reached 0:0103 after 1 instruction"},
      {"CNZ taken", "m 0100 C4 00 02\nm 0200 C9\nr PC=0100 SP=E000 F=02\n", "reached 0:0103 after 2 instructions"},
      {"RST 7", "m 0100 FF\nm 0038 C9\nr PC=0100 SP=E000\n", "reached 0:0101 after 2 instructions"},
      {"recursion", "m 0100 CD 10 01 C9\nm 0110 05 C8 C3 00 01\nr PC=0100 SP=E000 B=03\n",
       "reached 0:0103 after 13 instructions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRESULT run = Session(c.setup + "n\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> stop = Answer(run.out, "n");
    ASSERT_FALSE(stop.empty());
    EXPECT_EQ(stop[0], c.stop);
    EXPECT_NE(stop[1].find("SP=E000"), std::string::npos) << stop[1];
  }
}

TEST_F(DebuggerTest, WriteWatchOnThePageRegisterStopsRightAfterTheSwitch) {
  const RunRESULT run = Session("w F900-F9FF w\nc\ndel 1\nw 0:1000 w\nw 2:1000 w\nc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "w F900-F9FF w"), (std::vector<std::string>{"1: watch writes of F900h-F9FFh"}));
  const std::vector<std::string> stop = Answer(run.out, "c");
  EXPECT_EQ(stop, (std::vector<std::string>{
                      "stopped by a watchpoint after 13 instructions",
                      "  watch 1: write 02h at F9F9h (RAM-page register) by OUT 0F9H at " + At("pagesite"),
                      "A=02 F=06 ---P- BC=0600 DE=0000 HL=0000 SP=EFF0 PC=" + At("paged") +
                          "  page=2 screen=0 mode=0 cpu=zavik",
                      "  " + At("paged") + "  3E 55     MVI A,55H",
                  }));
  // The store to 1000h lands in page 2: the watch on page 0's 1000h sees nothing.
  const std::string second = run.out.substr(run.out.rfind("zav> c\n"));
  EXPECT_NE(second.find("stopped by a watchpoint after 2 instructions\n"
                        "  watch 3: write 55h at 1000h (paged RAM) by STA 1000H at F814\n"),
            std::string::npos)
      << second;
  EXPECT_EQ(second.find("watch 2:"), std::string::npos) << second;
}

// PUSH B with SP = FA01h writes C at F9FFh (the page) and B at FA00h (the
// screen page): one instruction, two accesses, both reported.
TEST_F(DebuggerTest, WatchReportsEveryAccessOfTheInstruction) {
  const RunRESULT run = Session("m 0100 C5\nr PC=0100 SP=FA01 B=01 C=03\nw F9FF-FA00\nc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> stop = Answer(run.out, "c");
  ASSERT_EQ(stop.size(), 5u) << run.out;
  EXPECT_EQ(stop[0], "stopped by a watchpoint after 1 instruction");
  EXPECT_EQ(stop[1], "  watch 1: write 03h at F9FFh (RAM-page register) by PUSH B at 0:0100");
  EXPECT_EQ(stop[2], "  watch 1: write 01h at FA00h (screen-page register) by PUSH B at 0:0100");
  EXPECT_NE(stop[3].find("SP=F9FF PC=0101  page=3 screen=1"), std::string::npos) << stop[3];
}

TEST_F(DebuggerTest, ReadWatchOnTheKeyboardCatchesTheRead) {
  const struct {
    std::vector<std::string> keys;
    const char* value;
  } cases[] = {{{"press a"}, "FDh"}, {{"press b"}, "FBh"}, {{}, "FFh"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const RunRESULT run = Session("w F401 r\nc\n", c.keys);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> stop = Answer(run.out, "c");
    ASSERT_EQ(stop.size(), 4u) << run.out;
    EXPECT_EQ(stop[0], "stopped by a watchpoint after 49171 instructions");
    EXPECT_EQ(stop[1], std::string("  watch 1: read ") + c.value +
                           " at F401h (keyboard port B (rows)) by LDA 0F401H at " + At("readkey"));
    EXPECT_NE(stop[2].find("PC=" + At("keyread")), std::string::npos) << stop[2];
  }
}

TEST_F(DebuggerTest, RunToAnAddress) {
  const RunRESULT run = Session("g " + At("readkey") + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "g " + At("readkey")),
            (std::vector<std::string>{
                "reached " + At("readkey") + " after 49170 instructions",
                "A=00 F=46 -Z-P- BC=0600 DE=0000 HL=0000 SP=EFF0 PC=" + At("readkey") + "  page=2 screen=0 mode=0 cpu=zavik",
                "  " + At("readkey") + "  3A 01 F4  LDA 0F401H",
            }));
}

// The RAM loop of the breakpoint test: a target in one page is passed by in the other.
TEST_F(DebuggerTest, RunToAnAddressInOnePage) {
  const RunRESULT run = Session(
      "m 0:0100 04 78 FE 03 C2 00 01 3E 02 D3 F9\n"
      "m 2:010B C3 00 01\n"
      "r PC=0100 B=00\n"
      "g 2:0100\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "g 2:0100")[0], "reached 2:0100 after 15 instructions");
}

TEST_F(DebuggerTest, StepsDumpsAndMemory) {
  const RunRESULT run = Session(
      "s 13\n"
      "d 2:1000-1007\n"
      "s 2\n"
      "d 2:1000-1003\n"
      "d 0:1000-1003\n"
      "m F400 7F\n"
      "d F400-F403\n"
      "d F5F8-F607\n"
      "u 0:0008 1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "s 13")[0], "stepped 13 instructions");
  EXPECT_EQ(Answer(run.out, "d 2:1000-1007"),
            (std::vector<std::string>{"2:1000  00 00 00 00 00 00 00 00                          ........"}));
  EXPECT_EQ(Answer(run.out, "d 2:1000-1003"),
            (std::vector<std::string>{"2:1000  55 00 00 00                                      U..."}));
  EXPECT_EQ(Answer(run.out, "d 0:1000-1003")[0].substr(0, 19), "0:1000  00 00 00 00");
  // Port A holds its latch, B reads no key in column 7, C no modifier, the control word 00h.
  EXPECT_EQ(Answer(run.out, "d F400-F403")[0].substr(0, 19), "  F400  7F FF FF 00");
  // The ROM-disk ports (an empty image reads FFh, both address latches 00h), then unused 00h.
  EXPECT_EQ(Answer(run.out, "d F5F8-F607")[0].substr(0, 55),
            "  F5F8  FF 00 00 00 FF 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(Answer(run.out, "u 0:0008 1"), (std::vector<std::string>{"0:0008  C9        RET"}));
}

TEST_F(DebuggerTest, SaveAndLoadGoThroughTheBus) {
  WriteFILE("in.bin", "\x11\x22\x33");
  WriteFILE("old.bin", "old");
  std::filesystem::create_symlink("old.bin", dir / "link.bin");
  const RunRESULT run = Session(
      "load in.bin 3:4000\n"
      "d 3:4000-4002\n"
      "save out.bin 3:3FFF-4003\n"
      "save keys.bin F400-F403\n"
      "save link.bin 3:4000-4001\n"
      "load in.bin FFFE\n"
      "load missing.bin 100\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "load in.bin 3:4000"), (std::vector<std::string>{"loaded 3 bytes at 3:4000"}));
  EXPECT_EQ(Answer(run.out, "d 3:4000-4002")[0].substr(0, 16), "3:4000  11 22 33");
  EXPECT_EQ(ReadFILE("out.bin"), std::string("\0\x11\x22\x33\0", 5));
  EXPECT_EQ(ReadFILE("keys.bin"), std::string("\x00\xFF\xFF\x00", 4));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin.part"));
  // Saved through a link, the file it names takes the bytes and the link stays.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bin"));
  EXPECT_EQ(ReadFILE("old.bin"), "\x11\x22");
  EXPECT_EQ(Answer(run.out, "load in.bin FFFE"), (std::vector<std::string>{"3 bytes from FFFEh run past FFFFh"}));
  EXPECT_EQ(Answer(run.out, "load missing.bin 100").size(), 1u);
}

// Each bad line gets one line of answer and changes nothing; the session goes on.
TEST_F(DebuggerTest, BadCommandsAreAnsweredAndTheSessionGoesOn) {
  const struct {
    std::string line, answer;
  } cases[] = {
      {"xyz", "no command \"xyz\" (h lists them)"},
      {"b", "usage: b ADDR [#N] [if EXPR]  (P:ADDR: only while RAM page P is selected)"},
      {"b 12345", "\"12345\" is more than FFFFh"},
      {"b zz", "\"zz\" is no register, flag, symbol or number"},
      {"b F000+2000", "\"F000+2000\" is 11000h, more than FFFFh"},
      {"b 100 if", "a condition is missing after \"if\""},
      {"b 100 if A=1", "\"A=1\": \"=\" compares nothing: write == to compare"},
      {"b 100 #0", "\"#0\": a point's count is #N, N from 1 to 1000000000000000"},
      {"b 100 5", "\"5\": a point's count is #N, N from 1 to 1000000000000000"},
      {"tb", "usage: tb ADDR [#N] [if EXPR]"},
      {"w 100 r #x", "\"#x\": a point's count is #N, N from 1 to 1000000000000000"},
      {"? 1+*2", "\"1+*2\": a value was expected at \"*2\""},
      {"? [HL", "\"[HL\": \"]\" is missing at the end"},
      {"m 100 0-1", "\"0-1\" is -1h, below 0"},
      {"syntax z8000", "\"z8000\": the syntax is intel or z80"},
      {"sym missing.sym", "cannot read \"missing.sym\": No such file or directory"},
      {"sym", "no symbols (sym FILE loads a symbol file)"},
      {"b 4:100", "\"4:100\": the page before the colon is 0, 1, 2 or 3"},
      {"b 1:F000", "\"1:F000\": F000h and above are the same in every page; leave the page out"},
      {"s 0", "\"0\" is not a count from 1 to 1000000000000000 (decimal)"},
      {"s -5", "\"-5\" is not a count from 1 to 1000000000000000 (decimal)"},
      {"s 99999999999999999999999", "\"99999999999999999999999\" is not a count from 1 to 1000000000000000 (decimal)"},
      {"c now", "usage: c"},
      {"r Q=1", "no register \"Q\" (A F B C D E H L BC DE HL SP PC PAGE SCREEN MODE)"},
      {"r PC=1 A=100", "\"100\" is more than FFh"},
      {"r PC", "\"PC\": set a register as NAME=VALUE"},
      {"r PAGE=4", "\"4\" is more than 3h"},
      {"w 2000-1000", "\"2000-1000\": the range ends before it starts"},
      {"w 2:E000-F000", "\"2:E000-F000\": a range in one page ends below F000h"},
      {"w 100 x", "\"x\": watch reads (r), writes (w) or both (rw)"},
      {"m 100 1FF", "\"1FF\" is more than FFh"},
      {"m FFFF 1 2", "2 bytes from FFFFh run past FFFFh"},
      {"del 9", "no breakpoint or watchpoint \"9\" (l lists them)"},
      {"u 0 70000", "\"70000\" is not a count from 1 to 65536 (decimal)"},
      {"d 0x", "\"0x\" is not a hexadecimal number"},
      {"load . 100", "cannot read \".\": it is a directory"},
      {"save . 100", "cannot write \".\": it is a directory; nothing saved"},
      {"t /nonexistent/trace.txt", "cannot write the trace \"/nonexistent/trace.txt\": No such file or directory"},
      {"save \"no end", "a quote is not closed"},
      {"l", "no breakpoints or watchpoints"},
      {std::string("r\x01\x1b[2J"), "the line holds control characters; nothing done"},
      {std::string(5000, 'x'), "the line is too long; nothing done"},
  };
  std::string commands;
  for (const auto& c : cases) commands += c.line + "\n";
  const RunRESULT run = Session(commands + "r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const auto& c : cases) {
    std::string echo = c.line;
    for (char& ch : echo)
      if (ch >= 0 && ch < 0x20) ch = '?';
    if (c.line.size() > 4096) echo = c.line;
    SCOPED_TRACE(echo.substr(0, 40));
    if (c.line.size() > 4096) {
      EXPECT_NE(run.out.find("zav> the line is too long; nothing done\n"), std::string::npos);
      continue;
    }
    EXPECT_EQ(Answer(run.out, echo), (std::vector<std::string>{c.answer}));
  }
  EXPECT_EQ(Answer(run.out, "r")[0], "A=00 F=02 ----- BC=0000 DE=0000 HL=0000 SP=0000 PC=F800  page=0 screen=0 mode=0 cpu=zavik");
}

TEST_F(DebuggerTest, RegistersNameTheProcessorModel) {
  WriteFILE("commands.txt", "r\n");
  const RunRESULT run = RunPROGRAM(dir, "timeout", {"30", ZAV_EMU_BINARY, "--headless", "--debug", "--cpu", "8080"},
                                   (dir / "commands.txt").string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "r")[0], "A=00 F=02 ----- BC=0000 DE=0000 HL=0000 SP=0000 PC=F800  page=0 screen=0 mode=0 cpu=8080");
}

TEST_F(DebuggerTest, TraceOfTheProgramMatchesTheExpectedFile) {
  const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--trace", "trace.txt", "--trace-count", "40"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "zavemu: trace complete: 40 instructions in trace.txt\n");
  const std::vector<std::string> expected = SplitLINES(ReadPATH(ZAV_TEST_DATA "/debug/trace.expected"));
  const std::vector<std::string> traced = SplitLINES(ReadFILE("trace.txt"));
  ASSERT_EQ(expected.size(), 40u);
  ASSERT_EQ(traced.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(traced[i], expected[i]) << "line " << i + 1;
}

// A trace without a count stops before the line that would take it past
// its size limit, says so then, and again as the program ends.
TEST_F(DebuggerTest, TraceWithoutACountStopsAtItsSizeLimit) {
  const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--trace", "t.txt", "--trace-limit", "1k"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitLINES(ReadFILE("t.txt"));
  const size_t size = ReadFILE("t.txt").size();
  EXPECT_LE(size, 1024u);
  EXPECT_GT(size + lines.back().size() + 1, 1024u) << "one more line would have fitted";
  const std::string count = std::to_string(lines.size());
  EXPECT_EQ(run.err, "zavemu: trace stopped at its size limit of 1K (--trace-limit sets it): " + count +
                         " instructions in t.txt\n"
                         "zavemu: the trace t.txt stopped at its size limit of 1K after " + count +
                         " instructions (--trace-limit sets it)\n");
  const RunRESULT prompt = Session("t p.txt\ns 100\n", {}, {"--trace-limit", "2K"});
  EXPECT_EQ(prompt.status, 0) << prompt.err;
  EXPECT_EQ(Answer(prompt.out, "t p.txt"), (std::vector<std::string>{"tracing to p.txt: 0 instructions, up to 2K"}));
  const std::vector<std::string> stop = Answer(prompt.out, "s 100");
  ASSERT_GE(stop.size(), 2u);
  EXPECT_EQ(stop[0].substr(0, 55), "trace stopped at its size limit of 2K (--trace-limit se");
  EXPECT_EQ(stop[1], "stepped 100 instructions");
  EXPECT_NE(prompt.out.find("the trace p.txt stopped at its size limit of 2K after"), std::string::npos);
}

// sym reports each bad line with its file and number and takes the others;
// sym alone lists them by value; --syntax z80 writes the trace in Z80 mnemonics.
TEST_F(DebuggerTest, SymbolFilesAtThePromptAndTheSyntaxOption) {
  WriteFILE("mine.sym", "two = 2\nnonsense here now\n0100 one\n");
  const RunRESULT run = Session("sym mine.sym\nsym\nsym off\n? one\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "sym mine.sym"),
            (std::vector<std::string>{"mine.sym:2: not a symbol (NAME EQU VALUE, NAME = VALUE or VALUE NAME)",
                                      "mine.sym: 2 symbols"}));
  EXPECT_EQ(Answer(run.out, "sym"), (std::vector<std::string>{"mine.sym: 2 symbols", "  0002  two", "  0100  one"}));
  EXPECT_EQ(Answer(run.out, "? one"), (std::vector<std::string>{"\"one\" is no register, flag, symbol or number"}));
  const RunRESULT traced =
      RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--trace", "z.txt", "--trace-count", "2", "--syntax", "z80"});
  EXPECT_EQ(traced.status, 0) << traced.err;
  const std::vector<std::string> lines = SplitLINES(ReadFILE("z.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 30), "  F800  31 F0 EF  LD SP,0EFF0H");
  EXPECT_EQ(lines[1].substr(0, 27), "  F803  3E C9     LD A,0C9H");
}

// The monitor's own symbols come by themselves when its image is the one the build wrote them for.
TEST_F(DebuggerTest, OurMonitorBringsItsSymbols) {
  const RunRESULT run = Session("u F818 1\n", {}, {"/m:" ZAV_BUILD_DIR "/monitor2.rom"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("the monitor's symbols from "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  F800  C3 18 F8  JMP start\n"), std::string::npos) << run.out;
  EXPECT_EQ(Answer(run.out, "u F818 1")[0], "start:");
}

// The trace command: the same lines from where the machine stands, ended by its count.
TEST_F(DebuggerTest, TraceCommandWritesTheStepsThatRun) {
  const RunRESULT run = Session("g " + At("callsite") + "\nt part.txt 3\nt\ns 5\nt\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "t part.txt 3"),
            (std::vector<std::string>{"tracing to part.txt: 0 instructions of at most 3"}));
  EXPECT_EQ(Answer(run.out, "s 5")[0], "trace complete: 3 instructions in part.txt");
  EXPECT_EQ(Answer(run.out, "s 5")[1], "stepped 5 instructions");
  const std::vector<std::string> expected = SplitLINES(ReadPATH(ZAV_TEST_DATA "/debug/trace.expected"));
  EXPECT_EQ(SplitLINES(ReadFILE("part.txt")), std::vector<std::string>(expected.begin() + 4, expected.begin() + 7));
}

TEST_F(DebuggerTest, TraceOptionsAreChecked) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--trace-count", "5"}, "zavemu: --trace-count needs --trace FILE\n"},
      {{"--trace", "t.txt", "--trace-count", "0"},
       "zavemu: --trace-count takes a whole number of instructions from 1, not \"0\"\n"},
      {{"--trace", "t.txt", "--trace-count", "-3"},
       "zavemu: --trace-count takes a whole number of instructions from 1, not \"-3\"\n"},
      {{"--trace", "/nonexistent/t.txt"},
       "zavemu: cannot write the trace \"/nonexistent/t.txt\": No such file or directory\n"},
      {{"--trace", "t.txt", "--trace-limit", "0"},
       "zavemu: --trace-limit takes a size in bytes, or with K, M, G or T behind it (10M), not \"0\"\n"},
      {{"--trace", "t.txt", "--trace-limit", "1.5G"},
       "zavemu: --trace-limit takes a size in bytes, or with K, M, G or T behind it (10M), not \"1.5G\"\n"},
      {{"--trace", "t.txt", "--trace-limit", "99999999999999T"},
       "zavemu: --trace-limit takes a size in bytes, or with K, M, G or T behind it (10M), not \"99999999999999T\"\n"},
      {{"--symbols", "missing.sym"}, "zavemu: cannot read \"missing.sym\": No such file or directory\n"},
      {{"--syntax", "z8000"}, "zavemu: --syntax takes intel or z80, not \"z8000\"\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// F10 during a run opens the monitor console as without the debugger; when
// the console hands the machine back, the same run goes on to its breakpoint
// and counts the instructions from before the console too. The keys come
// after the start-up banner's 1.5 s, at the run's first poll.
TEST_F(DebuggerTest, ConsoleInTheMiddleOfARunResumesIt) {
  const RunRESULT run = Session("b " + At("keyread") + "\nc\nr\n",
                                {"wait 1501", "key F10", "wait 200", "text console.txt", "key Enter"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> console = SplitLINES(ReadFILE("console.txt"));
  ASSERT_GE(console.size(), 8u);
  EXPECT_EQ(Trimmed(console[0]), "                       *** Zavik-128.2 main menu ***");
  ASSERT_EQ(console[7].substr(0, 5), "[PC]=");
  const unsigned long pc = std::stoul(console[7].substr(5, 4), nullptr, 16);
  EXPECT_TRUE(pc >= std::stoul(At("delay"), nullptr, 16) && pc < std::stoul(At("readkey"), nullptr, 16))
      << console[7] << ": the console opens in the delay loop";
  const std::vector<std::string> stop = Answer(run.out, "c");
  ASSERT_FALSE(stop.empty()) << run.out;
  EXPECT_EQ(stop[0], "break 1 at " + At("keyread") + " after 49171 instructions");
  EXPECT_EQ(run.out.find("zav> ", run.out.find("zav> c\n") + 1), run.out.find("zav> r\n"))
      << "no prompt between the console and the breakpoint";
}

// With --speed the debugger's runs keep the clock as the machine's own do:
// the program's delay loop then lasts some 150 emulated milliseconds, long
// enough for a key pressed 50 ms into the run to be down when it is read.
// Flat out the loop is over within the first few polls.
TEST_F(DebuggerTest, WithASpeedTheRunsKeepTheClock) {
  const std::vector<std::string> keys = {"wait 1550", "press a"};
  const std::string go = "g " + At("keyread") + "\n";
  const RunRESULT kept = Session(go, keys, {"--speed", "2"});
  const RunRESULT flat = Session(go, keys);
  ASSERT_EQ(kept.status, 0) << kept.err;
  ASSERT_EQ(flat.status, 0) << flat.err;
  const std::vector<std::string> at_kept = Answer(kept.out, "g " + At("keyread"));
  const std::vector<std::string> at_flat = Answer(flat.out, "g " + At("keyread"));
  ASSERT_GE(at_kept.size(), 2u) << kept.out;
  ASSERT_GE(at_flat.size(), 2u) << flat.out;
  EXPECT_EQ(at_kept[0], "reached " + At("keyread") + " after 49171 instructions");
  EXPECT_EQ(at_kept[1].substr(0, 5), "A=FD ") << "the A key down, row 1";
  EXPECT_EQ(at_flat[1].substr(0, 5), "A=FF ") << "no key yet";
}

// In the process itself: the console's file picker moves the current
// directory, but files the debugger is told to write or read by a relative
// name belong where the emulator was started, as screenshots do.
class DebuggerFilesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    DebugRESET();
  }
};

TEST_F(DebuggerFilesTest, RelativeNamesAreTakenFromWhereTheRunStarted) {
  std::filesystem::current_path(dir);
  HeadlessSTART(ScriptEND::FAIL);
  std::filesystem::create_directory(dir / "elsewhere");
  std::filesystem::current_path(dir / "elsewhere");
  WriteFILE("in.bin", "\x5A");
  Poke(0x2000, {0x11, 0x22});
  RunREQUEST request;
  for (const char* line : {"save out.bin 2000-2001", "load in.bin 3000", "t trace.txt 1", "t off"})
    EXPECT_FALSE(CommandLINE(line, request)) << line;
  EXPECT_EQ(ReadFILE("out.bin"), "\x11\x22");
  EXPECT_EQ(Peek(0x3000), 0x5A);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "trace.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}

// A load from 0000h writes its bytes below F000h into the page selected
// when it starts, then passes F9xxh, whose byte selects another page: the
// answer names the page written, and the page now selected, which stays.
TEST_F(DebuggerFilesTest, ALoadThatSelectsAPageNamesThePageItWrote) {
  std::filesystem::current_path(dir);
  HeadlessSTART(ScriptEND::FAIL);
  std::string image(0x10000, '\x5A');
  std::fill(image.begin() + 0xF900, image.begin() + 0xFA00, '\x02');
  std::fill(image.begin() + 0xF800, image.begin() + 0xF900, '\x00');  // video mode 0
  std::fill(image.begin() + 0xFA00, image.begin() + 0xFB00, '\x00');  // screen page 0
  WriteFILE("all.bin", image);
  const struct {
    const char* line;
    uint8_t page_before;
    uint8_t* written;
    const char* answer;
  } cases[] = {
      {"load all.bin 0", 1, BufPAGE1, "zavemu: loaded 65536 bytes at 1:0000; its byte for F9xxh selected RAM page 2\n"},
      {"load all.bin 3:0000", 0, BufPAGE3, "zavemu: loaded 65536 bytes at 3:0000; its byte for F9xxh selected RAM page 2\n"},
      {"load all.bin 2:0000", 2, BufPAGE2, "zavemu: loaded 65536 bytes at 2:0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::memset(BufPAGE0, 0, 0xF000), std::memset(BufPAGE1, 0, 0xF000);
    std::memset(BufPAGE2, 0, 0xF000), std::memset(BufPAGE3, 0, 0xF000);
    LastPAGE = c.page_before;
    RunREQUEST request;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CommandLINE(c.line, request));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.answer);
    EXPECT_EQ(c.written[0x0000], 0x5A);
    EXPECT_EQ(c.written[0xEFFF], 0x5A);
    EXPECT_EQ(LastPAGE, 2);
    for (const uint8_t* page : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3})
      EXPECT_EQ(page[0x1000], page == c.written ? 0x5A : 0) << "only one page is written";
  }
}

// A program as its developer writes it: assembled here with pasmo, its
// symbol file beside it, packed and started with --run. It walks a table
// until the FFh at its end, one pass of loop for each byte.
namespace {

const std::vector<int> Table = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5};

class DebuggerProgramTest : public DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    std::string bytes;
    for (int v : Table) bytes += std::to_string(v) + ",";
    WriteFILE("walk.asm",
              "        org 0100h\n"
              "start:  ld sp,0E000h\n"
              "        ld hl,table\n"
              "        ld b,0\n"
              "loop:   ld a,(hl)\n"
              "        inc hl\n"
              "        inc b\n"
              "        cp 0FFh\n"
              "        jp nz,loop\n"
              "done:   jp done\n"
              "table:  db " + bytes + "0FFh\n");
    const RunRESULT run = RunPROGRAM(dir, ZAV_PASMO, {"--w8080", "walk.asm", "walk.bin", "walk.sym"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string code = ReadFILE("walk.bin");
    WriteFILE("walk.zav", ZavFILE("WALK    ", 0x0100, unsigned(code.size()), 0, 0, code));
  }

  RunRESULT Walk(const std::string& commands) {
    return Session(commands, {}, {"--run", "walk.zav", "--symbols", "walk.sym"});
  }
};

// Three instructions lead to loop, five go round it: pass k of loop comes
// after 3 + 5 (k - 1) of them.
std::string PassAFTER(size_t pass) { return " after " + std::to_string(3 + 5 * (pass - 1)) + " instructions"; }

// A line of l: the point in a column of 40.
std::string Listed(int number, const std::string& point) {
  return std::to_string(number) + ": " + point + std::string(point.size() < 40 ? 40 - point.size() : 0, ' ') + " ";
}

}  // namespace

// The first pass where the byte at HL is 5, counted from the table, is
// where the condition stops; b #N on that pass stops at the same place,
// and a plain breakpoint passes there as often.
TEST_F(DebuggerProgramTest, ConditionStopsAtThePassWhereItFirstHolds) {
  const size_t pass = size_t(std::find(Table.begin(), Table.end(), 5) - Table.begin()) + 1;
  const RunRESULT run = Walk("b loop if [HL]==5\nc\nl\nr\ndel all\nb loop #" + std::to_string(pass) +
                             "\nr PC=start\nc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "b loop if [HL]==5"), (std::vector<std::string>{"1: break at 0108h (loop) if [HL]==5"}));
  const std::vector<std::string> stop = Answer(run.out, "c");
  ASSERT_EQ(stop.size(), 3u) << run.out;
  EXPECT_EQ(stop[0], "break 1 at 0:loop" + PassAFTER(pass));
  EXPECT_NE(stop[1].find("BC=0" + std::to_string(pass - 1)), std::string::npos) << stop[1];
  EXPECT_NE(stop[1].find(" PC=loop  page=0"), std::string::npos) << stop[1];
  EXPECT_EQ(stop[2], "0:0108  7E        MOV A,M");
  EXPECT_EQ(Answer(run.out, "l"), (std::vector<std::string>{Listed(1, "break at 0108h (loop) if [HL]==5") +
                                                            "hits 1 of " + std::to_string(pass) + " passes"}));
  const std::string counted = run.out.substr(run.out.rfind("zav> c\n"));
  EXPECT_NE(counted.find("break 2 at 0:loop" + PassAFTER(pass) + "\n"), std::string::npos) << counted;

  // A plain breakpoint and a temporary one: the temporary point stops the
  // first pass and is gone; the plain one counts that pass and stops each after.
  std::string commands = "tb loop\nb loop\n";
  for (size_t i = 0; i < pass; ++i) commands += "c\n";
  const RunRESULT plain = Walk(commands + "l\n");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("temporary break 1 at 0:loop after 3 instructions (deleted)\n"), std::string::npos);
  EXPECT_EQ(Answer(plain.out, "l"), (std::vector<std::string>{Listed(2, "break at 0108h (loop)") + "hits " +
                                                              std::to_string(pass)}));
}

// The watch's condition sees the machine after the access: A holds the byte read.
TEST_F(DebuggerProgramTest, WatchConditionIsLookedAtAfterTheAccess) {
  const RunRESULT run = Walk("w table-table+0F r if A==9\nc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const size_t nine = size_t(std::find(Table.begin(), Table.end(), 9) - Table.begin());
  const std::vector<std::string> stop = Answer(run.out, "c");
  ASSERT_GE(stop.size(), 2u) << run.out;
  // The read is the first instruction of the pass.
  EXPECT_EQ(stop[0], "stopped by a watchpoint after " + std::to_string(3 + 5 * nine + 1) + " instructions");
  EXPECT_EQ(stop[1], "  watch 1: read 09h at 0118h (table+" + std::to_string(nine) +
                         ", paged RAM) by MOV A,M at 0:loop");
}

TEST_F(DebuggerProgramTest, ValuesOfExpressionsAtAStop) {
  const struct {
    std::string expr, answer;
  } cases[] = {
      {"1+2*3", "0007h  7"},
      {"(1+2)*3", "0009h  9"},
      {"#100-1", "0063h  99  'c'"},
      {"1<<4|1", "0011h  17"},
      {"[HL]", "0005h  5"},
      {"{HL}", "0905h  2309"},
      {"M==[HL] && B==4", "0001h  1"},
      {"HL", "0117h  279  table+4"},
      {"HL-table", "0004h  4"},
      {"loop+1", "0109h  265  loop+1"},
      {"B", "0004h  4"},
      {"A", "0001h  1"},
      {"CY", "0001h  1"},
      {"'A'", "0041h  65  'A'"},
      {"0-1", "FFFFh  -1"},
      {"nosuch", "\"nosuch\" is no register, flag, symbol or number"},
      {"1/(B-4)", "\"1/(B-4)\": division by zero"},
      {"[HL", "\"[HL\": \"]\" is missing at the end"},
  };
  std::string commands = "b loop #5\nc\n";
  for (const auto& c : cases) commands += "? " + c.expr + "\n";
  const RunRESULT run = Walk(commands);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& c : cases) EXPECT_EQ(Answer(run.out, "? " + c.expr), (std::vector<std::string>{c.answer})) << c.expr;
}

// Symbols in the listing: labels on lines of their own, operands by name;
// the same in Z80 mnemonics; and in the trace.
TEST_F(DebuggerProgramTest, ListingsAndTheTraceNameWhatTheSymbolsName) {
  const RunRESULT run = Walk("u loop 6\nsyntax z80\nu loop 6\nt walk.txt 7\ns 7\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "u loop 6"), (std::vector<std::string>{
                                             "loop:",
                                             "0:0108  7E        MOV A,M",
                                             "0:0109  23        INX H",
                                             "0:010A  04        INR B",
                                             "0:010B  FE FF     CPI 0FFH",
                                             "0:010D  C2 08 01  JNZ loop",
                                             "done:",
                                             "0:0110  C3 10 01  JMP done",
                                         }));
  const std::string z80 = run.out.substr(run.out.find("zav> syntax z80"));
  EXPECT_NE(z80.find("loop:\n"
                     "0:0108  7E        LD A,(HL)\n"
                     "0:0109  23        INC HL\n"
                     "0:010A  04        INC B\n"
                     "0:010B  FE FF     CP 0FFH\n"
                     "0:010D  C2 08 01  JP NZ,loop\n"),
            std::string::npos)
      << z80;
  const std::vector<std::string> trace = SplitLINES(ReadFILE("walk.txt"));
  ASSERT_EQ(trace.size(), 9u);
  EXPECT_EQ(trace[0], "start:");
  EXPECT_EQ(trace[1].substr(0, 30), "0:0100  31 00 E0  LD SP,0E000H");
  EXPECT_EQ(trace[2].substr(0, 29), "0:0103  21 13 01  LD HL,table");
  EXPECT_EQ(trace[4], "loop:");
}

// On a terminal (a pseudo-terminal here) the prompt edits its lines: an
// empty one repeats the step, Tab completes a symbol, and the lines are
// remembered across sessions in the XDG state directory, where Up finds them.
namespace {

class DebuggerTerminalTest : public DebuggerTest {
 protected:
  // Each line is sent once the prompt before it is there; what the terminal showed.
  std::string Typed(const std::vector<std::string>& lines) {
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
      setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
      setenv("TERM", "dumb", 1);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(ZAV_EMU_BINARY, "zavemu", "--headless", "--debug", "--symbols", ZAV_SESSION ".sym", nullptr);
      _exit(127);
    }
    std::string shown;
    size_t prompts = 0;
    for (size_t i = 0; i <= lines.size(); ++i) {
      if (!ReadUNTIL(fd, shown, ++prompts)) break;
      if (i < lines.size() && write(fd, lines[i].data(), lines[i].size()) < 0) break;
    }
    ReadUNTIL(fd, shown, SIZE_MAX);  // to the end of the output
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    return shown;
  }

  // Reads until the output holds prompts prompts, it ends, or 10 s pass.
  // A prompt counts at the start of a line: the line editor draws it again
  // in the same line as it recalls a line.
  static bool ReadUNTIL(int fd, std::string& shown, size_t prompts) {
    const auto count = [&] {
      size_t n = 0;
      for (size_t at = shown.find("\nzav> "); at != std::string::npos; at = shown.find("\nzav> ", at + 1)) ++n;
      return n;
    };
    for (int waited = 0; count() < prompts && waited < 10000;) {
      pollfd input = {fd, POLLIN, 0};
      if (poll(&input, 1, 100) <= 0) {
        waited += 100;
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return false;
      shown.append(buffer, size_t(got));
    }
    return count() >= prompts;
  }
};

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(DebuggerTerminalTest, EmptyLineRepeatsTabCompletesUpRecalls) {
  const std::string first = Typed({"s\r", "\r", "\r", "? rsts\t\r", "q\r"});
  EXPECT_EQ(Occurrences(first, "stepped 1 instruction"), 3u) << first;
  EXPECT_NE(first.find("F80Dh  63501  rstsite"), std::string::npos) << first;
  const std::string history = ReadPATH(dir / "state" / "zavemu" / "history");
  EXPECT_NE(history.find("rstsite"), std::string::npos) << history;
  // Up twice: past q to the value asked for before.
  const std::string second = Typed({"\x1b[A\x1b[A\r", "q\r"});
  EXPECT_NE(second.find("F80Dh  63501  rstsite"), std::string::npos) << second;
}
