// Leaving routines and following calls at the debugger's prompt: fin, n over
// a call and bt, through the real binary in headless sessions on a program
// assembled here with pasmo and started with --run and its symbol file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

// Three nested calls with a PUSH between them and a conditional return not
// taken before one taken; two routines that return past the data after
// their call, one through XTHL as the monitor's print routine does, one by
// popping its return address and jumping (PCHL); a restart; routines that
// move SP themselves (locals below it, a stack of their own below, a fresh
// stack above); and a routine that never returns.
constexpr const char* PROGRAM = R"(        org 0100h
start:  ld sp,0E000h
        ld hl,0                 ; what the XTHL in prints swaps in
        ld a,0C9h
        ld (0010h),a            ; RST 2 lands on a RET
nested: call outer
text:   call prints
        db "hi",0
popped: call skip
        db 5
rstart: rst 10h
        call frame
        call switch
        jp start
outer:  call middle
        ret
middle: push bc
        call inner
        pop bc
        ret
inner:  xor a
        ret nz
        ret z
        ret
prints: ex (sp),hl
ps1:    ld a,(hl)
        inc hl
        or a
        jp nz,ps1
        ex (sp),hl
        ret
skip:   pop hl
        inc hl
        jp (hl)
frame:  ld hl,-8                ; eight bytes of locals below SP
        add hl,sp
        ld sp,hl
        call inner
        ld hl,8
        add hl,sp
        ld sp,hl
        ret
switch: ld hl,0                 ; a stack of its own below
        add hl,sp
        ld (oldsp),hl
        ld sp,0D000h
        call inner
        ld hl,(oldsp)
        ld sp,hl
        ret
hang:   call hang2
        jp start
hang2:  call spin
        ret
spin:   jp spin
bail:   call deep
        jp start
deep:   ld sp,0E000h            ; a fresh stack above the one it was called on
        call inner
        jp start
oldsp:  dw 0
)";

class DebuggerCallsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFILE("monitor2.rom", ReadPATH(ZAV_SESSION ".rom"));
    WriteFILE("rom_disk.rom", "");
    WriteFILE("calls.asm", PROGRAM);
    const RunRESULT run = RunPROGRAM(dir, ZAV_PASMO, {"--w8080", "calls.asm", "calls.bin", "calls.sym"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string code = ReadFILE("calls.bin");
    WriteFILE("calls.zav", ZavFILE("CALLS   ", 0x0100, unsigned(code.size()), 0, 0, code));
  }

  std::vector<std::string> Args() const {
    return {"--headless", "--debug", "--run", "calls.zav", "--symbols", "calls.sym"};
  }

  RunRESULT Session(const std::string& commands, std::vector<std::string> args = {}) {
    if (args.empty()) args = Args();
    WriteFILE("commands.txt", commands);
    args.insert(args.begin(), {"30", ZAV_EMU_BINARY});
    return RunPROGRAM(dir, "timeout", args, (dir / "commands.txt").string());
  }

  // A session whose runs do not end by themselves: while the output ends
  // with the echo of c, n or fin, the machine is running, and Ctrl+C
  // (SIGINT) stops it. It is sent again if a stop request fell before the
  // run began, which drops it; never twice into one run, which would end
  // the program.
  RunRESULT Interrupted(const std::string& commands) {
    WriteFILE("commands.txt", commands);
    std::vector<std::string> args = Args();
    std::vector<char*> argv = {const_cast<char*>("zavemu")};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      const int in = open("commands.txt", O_RDONLY), out = creat("out.txt", 0644), err = creat("err.txt", 0644);
      if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
      execv(ZAV_EMU_BINARY, argv.data());
      _exit(127);
    }
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 200) {
      if (waited > 30000) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the session did not end";
        break;
      }
      const std::string out = ReadFILE("out.txt");
      for (const char* run : {"zav> c\n", "zav> n\n", "zav> fin\n"})
        if (out.size() >= std::strlen(run) && out.compare(out.size() - std::strlen(run), std::string::npos, run) == 0)
          kill(pid, SIGINT);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFILE("out.txt"), ReadFILE("err.txt")};
  }
};

// What each time the command was given printed: the lines after its echo
// up to the next prompt.
std::vector<std::vector<std::string>> Answers(const std::string& out, const std::string& command) {
  const std::string echo = "zav> " + command + "\n";
  std::vector<std::vector<std::string>> answers;
  for (size_t at = out.find(echo); at != std::string::npos; at = out.find(echo, at + 1)) {
    const size_t from = at + echo.size();
    answers.push_back(SplitLINES(out.substr(from, out.find("zav> ", from) - from)));
  }
  return answers;
}

std::vector<std::string> Answer(const std::string& out, const std::string& command) {
  const auto answers = Answers(out, command);
  return answers.empty() ? std::vector<std::string>{"(no echo of \"" + command + "\")"} : answers[0];
}

bool Holds(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

}  // namespace

// fin stops after the first return taken that leaves SP at or above its
// level before the call, however the routine returns and wherever to:
// returns of the calls it makes, with SP below, and a conditional return
// not taken, go by. (Temporary breakpoints, so that a loop does not meet
// its own again.)
TEST_F(DebuggerCallsTest, FinishStopsAfterTheReturnThatTakesTheStackBack) {
  const struct {
    const char* name;
    std::string to;  // where the run to fin's start stops
    std::string stop, sp;
  } cases[] = {
      {"RZ taken after RNZ not taken", "tb inner\nc\n", "returned to 0:middle+4 after 3 instructions", "SP=DFFA"},
      {"RET", "tb middle+4\nc\n", "returned to 0:outer+3 after 2 instructions", "SP=DFFE"},
      {"over the calls it makes", "tb outer\nc\n", "returned to 0:text after 9 instructions", "SP=E000"},
      {"past its text, through XTHL", "tb ps1\nc\n", "returned to 0:popped after 14 instructions", "SP=E000"},
      {"POP of its return address, PCHL past a byte", "tb skip\nc\n", "returned to 0:rstart after 3 instructions",
       "SP=E000"},
      {"the same, after the POP", "tb skip+1\nc\n", "returned to 0:rstart after 2 instructions", "SP=E000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRESULT run = Session(c.to + "fin\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> stop = Answer(run.out, "fin");
    ASSERT_EQ(stop.size(), 3u) << run.out;
    EXPECT_EQ(stop[0], c.stop);
    EXPECT_TRUE(Holds(stop[1], c.sp)) << stop[1];
  }
}

// n over the call of a routine that returns past the data after its call,
// and over a restart; and over our monitor's print routine, which returns
// past its text.
TEST_F(DebuggerCallsTest, StepOverFinishesRoutinesThatReturnPastTheirData) {
  const RunRESULT run = Session("g text\nn\nn\nn\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto steps = Answers(run.out, "n");
  ASSERT_EQ(steps.size(), 3u) << run.out;
  // CALL, XTHL, three passes of four over "hi" and its 0, XTHL, RET.
  EXPECT_EQ(steps[0][0], "returned to 0:popped after 16 instructions");
  EXPECT_EQ(steps[1][0], "returned to 0:rstart after 4 instructions");
  EXPECT_EQ(steps[2][0], "reached 0:rstart+1 after 2 instructions");
  for (const auto& step : steps) EXPECT_TRUE(Holds(step[1], "SP=E000")) << step[1];

  const RunRESULT monitor =
      Session("g start+0E\nu start+0E 1\nn\n", {"--headless", "--debug", "/m:" ZAV_BUILD_DIR "/monitor2.rom"});
  ASSERT_EQ(monitor.status, 0) << monitor.err;
  ASSERT_TRUE(Holds(Answer(monitor.out, "u start+0E 1")[0], "CALL prints")) << monitor.out;
  const std::vector<std::string> over = Answer(monitor.out, "n");
  ASSERT_EQ(over.size(), 3u) << monitor.out;
  EXPECT_EQ(over[0].rfind("returned to main after ", 0), 0u) << over[0];
  EXPECT_TRUE(Holds(over[1], "SP=F400 PC=main ")) << over[1];
}

// Innermost first, each call with where it returns and where that return
// address lies; a PUSH between two calls leaves its word between their
// return addresses. fin leaves one and bt shows the rest; bt N shows N.
TEST_F(DebuggerCallsTest, BacktraceInThreeNestedCalls) {
  const RunRESULT run = Session("b inner\nc\nbt\nbt 1\nfin\nbt\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto bts = Answers(run.out, "bt");
  ASSERT_EQ(bts.size(), 2u) << run.out;
  EXPECT_EQ(bts[0], (std::vector<std::string>{
                        "#0  0:inner          XRA A",
                        "#1  0:middle+1       CALL inner         return 0:middle+4 at DFF8h",
                        "#2  0:outer          CALL middle        return 0:outer+3 at DFFCh",
                        "#3  0:nested         CALL outer         return 0:text at DFFEh",
                    }));
  EXPECT_EQ(Answer(run.out, "bt 1"), (std::vector<std::string>{
                                         "#0  0:inner          XRA A",
                                         "#1  0:middle+1       CALL inner         return 0:middle+4 at DFF8h",
                                         "and 2 more (bt N shows N)",
                                     }));
  EXPECT_EQ(bts[1], (std::vector<std::string>{
                        "#0  0:middle+4       POP B",
                        "#1  0:outer          CALL middle        return 0:outer+3 at DFFCh",
                        "#2  0:nested         CALL outer         return 0:text at DFFEh",
                    }));
}

// A frame lasts while SP stays below the level it was called at: locals
// below SP and a stack below keep the frames above as callers; a fresh
// stack above ends them at the next call. A return address popped, or
// swapped away by XTHL, is shown as it stands.
TEST_F(DebuggerCallsTest, BacktraceAfterTheProgramMovesSP) {
  const struct {
    const char* name;
    std::string to;
    std::vector<std::string> bt;
  } cases[] = {
      {"POP of the return address", "b skip+1\nc\n",
       {"#0  0:skip+1         INX H", "#1  0:popped         CALL skip          return 0:popped+3 at DFFEh, popped (SP=E000h)"}},
      {"XTHL over it", "b ps1\nc\n",
       {"#0  0:ps1            MOV A,M", "#1  0:text           CALL prints        return 0:text+3 at DFFEh, now 0000h there"}},
      {"locals below SP (SPHL)", "b inner #2\nc\n",
       {"#0  0:inner          XRA A", "#1  0:frame+5        CALL inner         return 0:frame+8 at DFF4h",
        "#2  0:rstart+1       CALL frame         return 0:rstart+4 at DFFEh"}},
      {"a stack below (LXI SP)", "b inner #3\nc\n",
       {"#0  0:inner          XRA A", "#1  0:switch+0A      CALL inner         return 0:switch+0D at CFFEh",
        "#2  0:rstart+4       CALL switch        return 0:rstart+7 at DFFEh"}},
      {"a fresh stack above", "r PC=bail SP=D800\nb inner\nc\n",
       {"#0  0:inner          XRA A", "#1  0:deep+3         CALL inner         return 0:deep+6 at DFFEh"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRESULT run = Session(c.to + "bt\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Answer(run.out, "bt"), c.bt);
  }
}

// A routine that never returns: n over its call and fin out of it run
// until Ctrl+C, and then say where they stood, the frame still there.
TEST_F(DebuggerCallsTest, StepOverAndFinishOfARoutineThatNeverReturnsStopOnCtrlC) {
  const RunRESULT run = Interrupted("r PC=hang2 SP=E000\nn\nbt\nfin\nbt\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string command : {"n", "fin"}) {
    const std::vector<std::string> stop = Answer(run.out, command);
    ASSERT_EQ(stop.size(), 3u) << run.out;
    EXPECT_EQ(stop[0].rfind("stopped by the user after ", 0), 0u) << stop[0];
    EXPECT_TRUE(Holds(stop[1], "SP=DFFE PC=spin ")) << stop[1];
  }
  const std::vector<std::string> bt = {"#0  0:spin           JMP spin",
                                       "#1  0:hang2          CALL spin          return 0:hang2+3 at DFFEh"};
  for (const auto& answer : Answers(run.out, "bt")) EXPECT_EQ(answer, bt);
}

// With nothing armed c runs the machine's own loop, which does not look at
// calls: after it bt keeps the calls seen before that are still on the
// stack and takes the words between SP and them that follow a call for
// calls, marked as guesses; fin goes by the innermost.
TEST_F(DebuggerCallsTest, AfterAnUnarmedRunTheCallsAreRebuiltFromTheStack) {
  const RunRESULT run = Interrupted("r PC=hang SP=E000\nb hang2\nc\ndel all\nc\nbt\nfin\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto runs = Answers(run.out, "c");
  ASSERT_EQ(runs.size(), 2u) << run.out;
  EXPECT_EQ(runs[1][0].rfind("stopped by the user after ", 0), 0u) << runs[1][0];
  EXPECT_EQ(Answer(run.out, "bt"),
            (std::vector<std::string>{
                "#0  0:spin           JMP spin",
                "#1? 0:hang2          CALL spin          return 0:hang2+3 at DFFCh",
                "#2  0:hang           CALL hang2         return 0:hang+3 at DFFEh",
                "?: found on the stack; the machine ran without looking at calls (c with nothing armed)",
            }));
  EXPECT_EQ(Answer(run.out, "fin")[0].rfind("stopped by the user after ", 0), 0u) << run.out;
}

TEST_F(DebuggerCallsTest, FinishWithNoCallKnownIsRefused) {
  const RunRESULT run = Session("fin\nbt\nbt 0\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Answer(run.out, "fin"),
            (std::vector<std::string>{"no call is known to have led here (bt shows none); nothing to finish"}));
  EXPECT_EQ(Answer(run.out, "bt"), (std::vector<std::string>{"#0  0:start          LXI SP,0E000H"}));
  EXPECT_EQ(Answer(run.out, "bt 0"),
            (std::vector<std::string>{"\"0\" is not a count from 1 to 65536 (decimal)"}));
}
