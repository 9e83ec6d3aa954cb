// The debugger's way back, through the real binary: headless sessions with
// the commands on standard input, on the debugger tests' fixed program in
// place of the monitor ROM (tests/data/debug/session.asm) or on code put
// into RAM with m.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

class ReverseTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFILE("monitor2.rom", ReadPATH(ZAV_SESSION ".rom"));
    WriteFILE("rom_disk.rom", "");
    std::istringstream in(ReadPATH(ZAV_SESSION ".sym"));
    std::string name, equ, value;
    while (in >> name >> equ >> value) symbols[name] = value.substr(value.size() - 5, 4);
  }

  std::string At(const std::string& label) { return symbols.at(label); }

  RunRESULT Session(const std::string& commands, const std::vector<std::string>& keys = {},
                    const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"30", ZAV_EMU_BINARY, "--headless", "--debug"};
    args.insert(args.end(), options.begin(), options.end());
    if (!keys.empty()) {
      std::string script;
      for (const std::string& step : keys) script += step + "\n";
      WriteFILE("keys.txt", script);
      args.insert(args.end(), {"--script", "keys.txt"});
    }
    WriteFILE("commands.txt", commands);
    return RunPROGRAM(dir, "timeout", args, (dir / "commands.txt").string());
  }

  std::map<std::string, std::string> symbols;
};

// What a command printed, up to the next prompt; the n-th time it was given.
std::vector<std::string> Answer(const std::string& out, const std::string& command, int nth = 1) {
  const std::string echo = "zav> " + command + "\n";
  size_t start = std::string::npos;
  for (size_t from = 0; nth-- > 0; from = start + 1)
    if ((start = out.find(echo, from)) == std::string::npos) return {"(no echo of \"" + command + "\")"};
  const size_t from = start + echo.size();
  return SplitLINES(out.substr(from, out.find("zav> ", from) - from));
}

// Three instructions write 2000h, one after the other, with a loop between:
//   0100 MVI A,11h; STA 2000h; LXI H,2000h; MVI M,22h; MVI B,5
//   010C DCR B; JNZ 010Ch; MVI A,33h; MOV M,A; MVI A,44h; 0115 JMP 0115h
const std::string WRITERS =
    "m 0100 3E 11 32 00 20 21 00 20 36 22 06 05 05 C2 0C 01 3E 33 77 3E 44 C3 15 01\n"
    "r PC=0100 SP=E000\n";

}  // namespace

// Each rc finds the write before the one it stands after, with the watch's
// report and the registers as a forward stop shows them; past the first,
// the history's start.
TEST_F(ReverseTest, ReverseContinueFindsEachEarlierWriteOfTheByte) {
  const RunRESULT run = Session(WRITERS + "g 0115\nw 2000 w\nrc\nrc\nrc\nrc\nl\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "g 0115")[0], "reached 0:0115 after 18 instructions");
  EXPECT_EQ(Answer(run.out, "rc", 1),
            (std::vector<std::string>{"watchpoint hit 1 instruction back",
                                      "  watch 1: write 33h at 2000h (paged RAM) by MOV M,A at 0:0112",
                                      "A=33 F=46 -Z-P- BC=0000 DE=0000 HL=2000 SP=E000 PC=0113  page=0 screen=0 mode=0 cpu=zavik",
                                      "0:0113  3E 44     MVI A,44H"}));
  EXPECT_EQ(Answer(run.out, "rc", 2)[0], "watchpoint hit 13 instructions back");
  EXPECT_EQ(Answer(run.out, "rc", 2)[1], "  watch 1: write 22h at 2000h (paged RAM) by MVI M,22H at 0:0108");
  EXPECT_EQ(Answer(run.out, "rc", 3)[1], "  watch 1: write 11h at 2000h (paged RAM) by STA 2000H at 0:0102");
  EXPECT_EQ(Answer(run.out, "rc", 3)[2].substr(0, 8), "A=11 F=0");
  EXPECT_EQ(Answer(run.out, "rc", 4)[0],
            "back 2 instructions: no breakpoint was reached and no watchpoint hit, to the start of the history");
  EXPECT_EQ(Answer(run.out, "l"), (std::vector<std::string>{"1: watch writes of 2000h                    hits 0"}))
      << "looking back counts no hits";
}

// Stopped right after a write, by a breakpoint or a step: rc names that write
// first, as nothing has reported it yet; from a watch's own report, the one
// before.
TEST_F(ReverseTest, ReverseContinueFindsTheWriteJustBeforeAStop) {
  const RunRESULT run = Session(WRITERS + "b 0113\nc\nw 2000 w\nrc\nrc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "rc", 1)[0], "watchpoint hit here, by the instruction just run");
  EXPECT_EQ(Answer(run.out, "rc", 1)[1], "  watch 2: write 33h at 2000h (paged RAM) by MOV M,A at 0:0112");
  EXPECT_EQ(Answer(run.out, "rc", 2)[1], "  watch 2: write 22h at 2000h (paged RAM) by MVI M,22H at 0:0108");
  const RunRESULT forward = Session(WRITERS + "w 2000 w\nc\nc\nc\nrc\n");
  ASSERT_EQ(forward.status, 0) << forward.err;
  EXPECT_EQ(Answer(forward.out, "c", 3)[1], "  watch 1: write 33h at 2000h (paged RAM) by MOV M,A at 0:0112");
  EXPECT_EQ(Answer(forward.out, "rc")[1], "  watch 1: write 22h at 2000h (paged RAM) by MVI M,22H at 0:0108");
}

// A breakpoint reached in a loop: rc goes to its last pass, then the one before.
TEST_F(ReverseTest, ReverseContinueStopsWhereABreakpointWasLastReached) {
  const RunRESULT run = Session(WRITERS + "g 0115\nb 010C\nrc\nrc\nc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "rc", 1)[0], "break 1 at 0:010C, reached 5 instructions back");
  EXPECT_NE(Answer(run.out, "rc", 1)[1].find("BC=0100"), std::string::npos) << "B is 1 before its last DCR";
  EXPECT_EQ(Answer(run.out, "rc", 2)[0], "break 1 at 0:010C, reached 2 instructions back");
  EXPECT_NE(Answer(run.out, "rc", 2)[1].find("BC=0200"), std::string::npos);
  EXPECT_EQ(Answer(run.out, "c")[0], "break 1 at 0:010C after 2 instructions") << "forward again, the same loop";
}

// rs steps back to the machine a forward run stopped at; th lists what ran
// in the trace's own lines; when says where the machine stands.
TEST_F(ReverseTest, ReverseStepsMeetTheForwardRunAndTheTraceLooksBack) {
  const RunRESULT back = Session("s 40\nrs 33\nr\nwhen\nth 3\nr\nrs 100\ns 5\nwhen\n");
  const RunRESULT straight = Session("s 7\nr\n");
  ASSERT_EQ(back.status, 0) << back.err;
  ASSERT_EQ(straight.status, 0) << straight.err;
  EXPECT_EQ(Answer(back.out, "rs 33")[0], "back 33 instructions");
  EXPECT_EQ(Answer(back.out, "r"), Answer(straight.out, "r"));
  EXPECT_EQ(Answer(back.out, "when", 1)[0], "at instruction 7, 33 before the present; 7 since the history's start");
  const std::vector<std::string> trace = SplitLINES(ReadPATH(ZAV_TEST_DATA "/debug/trace.expected"));
  EXPECT_EQ(Answer(back.out, "th 3"), std::vector<std::string>(trace.begin() + 4, trace.begin() + 7));
  EXPECT_EQ(Answer(back.out, "r", 2), Answer(back.out, "r", 1)) << "th leaves the machine where it was";
  EXPECT_EQ(Answer(back.out, "rs 100")[0], "back 7 instructions, to the start of the history");
  EXPECT_EQ(Answer(back.out, "when", 2)[0], "at instruction 5, 35 before the present; 5 since the history's start");
}

// rn goes back over a call that has returned, to the CALL or RST itself;
// after anything else it is one step back.
TEST_F(ReverseTest, ReverseNextGoesBackOverTheCallThatReturnedHere) {
  const RunRESULT run = Session("g " + At("rstsite") + "\nrn\ng F80E\nrn\nrn\nrn\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "rn", 1)[0], "back 5 instructions over the call");
  EXPECT_NE(Answer(run.out, "rn", 1)[1].find("PC=" + At("callsite")), std::string::npos);
  EXPECT_EQ(Answer(run.out, "rn", 2)[0], "back 2 instructions over the call");
  EXPECT_NE(Answer(run.out, "rn", 2)[1].find("PC=" + At("rstsite")), std::string::npos);
  EXPECT_EQ(Answer(run.out, "rn", 3)[0], "back 5 instructions over the call");
  EXPECT_EQ(Answer(run.out, "rn", 4)[0], "back 1 instruction") << "MVI B,3 came before the CALL";
}

// The machine went to the console in the middle of a run, and came back
// with a key down; back before it, the same run goes forward to the same
// stop without the console, the machine as it came back put in its place.
TEST_F(ReverseTest, ForwardAgainReplaysTheRecordedFutureWithoutTheConsole) {
  const RunRESULT run = Session("b " + At("keyread") + "\nc\nrs 40000\nc\nrs 49171\nc\n",
                                {"wait 1501", "key F10", "wait 200", "key Enter", "press a"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> first = Answer(run.out, "c", 1);
  ASSERT_EQ(first.size(), 3u) << run.out;
  EXPECT_EQ(first[0], "break 1 at " + At("keyread") + " after 49171 instructions");
  EXPECT_EQ(first[1].substr(0, 5), "A=FD ") << "the key read";
  EXPECT_EQ(Answer(run.out, "c", 2), (std::vector<std::string>{"break 1 at " + At("keyread") + " after 40000 instructions",
                                                               first[1], first[2]}));
  EXPECT_EQ(Answer(run.out, "c", 3)[1], first[1]);
}

TEST_F(ReverseTest, WithoutAHistoryTheCommandsSaySo) {
  const RunRESULT run = Session("s 3\nrs\nrc\nth\nwhen\n", {}, {"--history", "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* command : {"rs", "rc", "th"})
    EXPECT_EQ(Answer(run.out, command), (std::vector<std::string>{"no history is kept (--history SECONDS)"}));
  EXPECT_EQ(Answer(run.out, "when"), (std::vector<std::string>{"at instruction 3; no history is kept"}));
}

TEST_F(ReverseTest, BadWordsAreAnswered) {
  const RunRESULT run = Session("rs 0\nrs x\nrn 1\nrc now\nth 1 2\nwhen 5\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "rs 0")[0], "\"0\" is not a count from 1 to 1000000000000000 (decimal)");
  EXPECT_EQ(Answer(run.out, "rs x")[0], "\"x\" is not a count from 1 to 1000000000000000 (decimal)");
  EXPECT_EQ(Answer(run.out, "rn 1")[0], "usage: rn");
  EXPECT_EQ(Answer(run.out, "rc now")[0], "usage: rc");
  EXPECT_EQ(Answer(run.out, "th 1 2")[0], "usage: th [N]");
  EXPECT_EQ(Answer(run.out, "when 5")[0], "usage: when");
}

TEST_F(ReverseTest, TheHistoryOptionIsChecked) {
  for (const char* bad : {"x", "-1", "3601", ""}) {
    SCOPED_TRACE(bad);
    const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--history", bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--history"), std::string::npos) << run.err;
  }
  const RunRESULT help = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--help"});
  EXPECT_NE(help.out.find("--history SECONDS"), std::string::npos);
}
