// Going back in the machine's history is exact: put at an instruction, the
// machine is, as a whole state file, what a forward run stopped there is,
// and from there it does what that run did, the recorded input handed again
// at its moments; new input drops what came after. On both processor
// models, at full speed and in kept time, with keys, RAM-page, video-mode
// and screen-page switches and a state restored from a file in the stretch
// gone back over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "debug/run.h"
#include "frontend/headless/headless.h"
#include "frontend/history.h"
#include "frontend/pace.h"
#include "frontend/session.h"
#include "memory/memory.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "state/state.h"
#include "tests/support.h"
#include "video/video.h"

namespace {

// Runs in every RAM page at 0100h: fills C000h-E7FFh of the selected page
// (the screen's planes in pages 0 and 1) with the keyboard's rows of column
// 4 mixed with the address and the pass, then selects RAM page B & 3, video
// mode (B >> 1) & 7 and screen page (B >> 3) & 3, and sounds the speaker on
// odd passes: a pass is 102,400 instructions.
const uint8_t DrawLOAD[] = {
    0x31, 0xF0, 0xF3,  // 0100 LXI SP,F3F0h
    0x21, 0x00, 0xC0,  // 0103 LXI H,C000h
    0x3E, 0xEF,        // 0106 MVI A,EFh
    0x32, 0x00, 0xF4,  // 0108 STA F400h
    0x3A, 0x01, 0xF4,  // 010B LDA F401h
    0xAD,              // 010E XRA L
    0x80,              // 010F ADD B
    0x77,              // 0110 MOV M,A
    0x23,              // 0111 INX H
    0x7C,              // 0112 MOV A,H
    0xFE, 0xE8,        // 0113 CPI E8h
    0xC2, 0x06, 0x01,  // 0115 JNZ 0106h
    0x04,              // 0118 INR B
    0x78,              // 0119 MOV A,B
    0xE6, 0x03,        // 011A ANI 03h
    0x32, 0x00, 0xF9,  // 011C STA F900h
    0x78,              // 011F MOV A,B
    0x0F,              // 0120 RRC
    0xE6, 0x07,        // 0121 ANI 07h
    0x32, 0x00, 0xF8,  // 0123 STA F800h
    0x78,              // 0126 MOV A,B
    0x0F, 0x0F, 0x0F,  // 0127 RRC; RRC; RRC
    0xE6, 0x03,        // 012A ANI 03h
    0x32, 0x00, 0xFA,  // 012C STA FA00h
    0x78,              // 012F MOV A,B
    0xE6, 0x01,        // 0130 ANI 01h
    0xCA, 0x39, 0x01,  // 0132 JZ 0139h
    0xFB,              // 0135 EI
    0xC3, 0x3A, 0x01,  // 0136 JMP 013Ah
    0xF3,              // 0139 DI
    0x21, 0x00, 0xC0,  // 013A LXI H,C000h
    0xC3, 0x06, 0x01,  // 013D JMP 0106h
};

std::vector<std::string> Edges;
void NoteEDGE(unsigned hz, uint64_t tick) { Edges.push_back(std::to_string(tick) + ":" + std::to_string(hz)); }

struct RunCASE {
  CpuMODEL model;
  uint32_t hz;      // 0: full speed
  uint64_t ahead;   // where the first run stops and goes back from
  std::vector<uint64_t> back;  // how far it goes back, each
  uint64_t on;      // and then runs on from the farthest, past where it was
};

class HistoryTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::memset(BufROM, 0x76, ROM_SIZE);
    for (size_t i = 0; i < DISK_SIZE; ++i) BufDISK[i] = uint8_t(i * 7);
  }
  void TearDown() override {
    ModelCPU = CpuMODEL::ZAVIK;
    KeptSTART(0);
    MachineTest::TearDown();
  }

  // The machine at its start with the workload, on a new headless clock,
  // with the script's keys, a shift and a state saved and restored, the
  // history kept from the first instruction.
  void Fresh(const RunCASE& c, bool keys = true) {
    HeadlessSTART(ScriptEND::RUN_ON);
    BackEND backend = SessionBACKEND();
    backend.edge = NoteEDGE;
    SessionSTART(backend);
    Edges.clear();
    ModelCPU = c.model;
    KeptSTART(c.hz);
    for (uint8_t* page : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3}) {
      std::memset(page, 0, RAM_PAGE_SIZE);
      std::memcpy(page + 0x0100, DrawLOAD, sizeof DrawLOAD);
    }
    std::memset(BufUCRAM, 0, UCRAM_SIZE);
    for (uint8_t* latch : {&portF4_A, &portF4_B, &portF4_C, &portF4_CFG, &portF5_A, &portF5_B, &portF5_C, &portF5_CFG})
      *latch = 0;
    SetDisplayMODE(MODE_GRAPHICS);
    CPU_reset();
    reg_A = reg_B = reg_C = reg_D = reg_E = reg_H = reg_L = 0;
    reg_F = 0x02;
    reg_SP = 0;
    reg_PC = 0x0100;
    LastByte = 0;
    ToneRESET();
    PollCOUNT = 1;
    SetInstrTOTAL(0);
    CpuCYCLES = 0;
    if (keys) ScriptKEYS(c.hz ? 20 : 1);
    HistorySTART(60);
    HistoryENTER();
  }

  // The milliseconds of the script are polls at full speed and emulated
  // milliseconds in kept time: the keys fall among the first passes.
  void ScriptKEYS(unsigned unit) {
    ScriptWAIT(40 * unit);
    ScriptPRESS(0x1E);  // a
    ScriptSAVE(Path("mid.state"));
    ScriptWAIT(30 * unit);
    ScriptSHIFT(SHIFT_LEFT);
    ScriptRELEASE(0x1E);
    ScriptWAIT(20 * unit);
    ScriptPRESS(0x20);  // d
    ScriptWAIT(30 * unit);
    ScriptRESTORE(Path("mid.state"));
    ScriptWAIT(40 * unit);
    ScriptRELEASE(0x20);
    ScriptSHIFT(0);
    ScriptWAIT(400 * unit);
    ScriptPRESS(0x22);  // g, long after the others
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  void Run(uint64_t steps) {
    RunREQUEST request;
    request.steps = steps;
    ASSERT_EQ(RunMACHINE(request), StopWHY::STEPS);
  }

  // The whole state file, as a save writes it, and what the host keeps
  // beside it: the clock states and the machine's time.
  std::string Saved() {
    std::string error;
    EXPECT_TRUE(StateSAVE(Path("now.state"), error)) << error;
    return ReadFILE("now.state") + " cycles " + std::to_string(CpuCYCLES) + " ms " +
           std::to_string(SessionMachineMS());
  }

  // The sound's changes after where the run was, relative to it.
  static std::vector<std::string> EdgesAFTER(const std::vector<std::string>& edges, uint64_t base) {
    std::vector<std::string> after;
    for (const std::string& edge : edges) {
      const uint64_t tick = std::stoull(edge);
      if (tick > base) after.push_back(std::to_string(tick - base) + edge.substr(edge.find(':')));
    }
    return after;
  }
};

}  // namespace

TEST_F(HistoryTest, GoingBackGivesTheMachineAForwardRunHadThereAndWhatItDidNext) {
  const RunCASE cases[] = {
      {CpuMODEL::ZAVIK, 0, 12000000, {1, 16384, 450000, 4000000, 11999999}, 3000000},
      {CpuMODEL::I8080, 0, 9000000, {7, 2000000, 8800000}, 2000000},
      {CpuMODEL::ZAVIK, 2000000, 3000000, {1, 1000, 350001, 1400000, 2900000}, 800000},
      {CpuMODEL::I8080, 2000000, 2500000, {3, 600000, 2499999}, 500000},
  };
  for (const RunCASE& c : cases) {
    SCOPED_TRACE(std::string(ModelNAME(c.model)) + (c.hz ? " in kept time" : " at full speed"));
    // Forward, stopping at each point the other run goes back to, and on past it.
    Fresh(c);
    std::vector<uint64_t> stops;
    for (uint64_t back : c.back) stops.push_back(c.ahead - back);
    std::sort(stops.begin(), stops.end());
    std::vector<std::string> forward;
    uint64_t cycles_from = 0;
    size_t edges_from = 0;
    for (uint64_t stop : stops) {
      Run(stop - InstrTOTAL());
      forward.push_back(Saved());
      if (stop == c.ahead - c.back.back()) cycles_from = CpuCYCLES, edges_from = Edges.size();
    }
    Run(c.ahead + c.on - InstrTOTAL());
    const std::string forward_end = Saved();
    const uint64_t forward_clock = SessionMS();
    const std::vector<std::string> forward_edges =
        EdgesAFTER({Edges.begin() + std::ptrdiff_t(edges_from), Edges.end()}, cycles_from);

    // Ahead in one run, then back to each point; from the farthest it runs on.
    Fresh(c);
    Run(c.ahead);
    const std::string ahead = Saved();
    const uint64_t heard_ahead = CpuCYCLES;  // the sound's instant, where going back begins
    EXPECT_GT(HistoryHELD().states, 1u) << "several states kept on the way";
    for (uint64_t back : c.back) {
      SCOPED_TRACE(back);
      ASSERT_TRUE(HistoryGO(c.ahead - back));
      EXPECT_EQ(InstrTOTAL(), c.ahead - back);
      const size_t at = std::find(stops.begin(), stops.end(), c.ahead - back) - stops.begin();
      EXPECT_TRUE(Saved() == forward[at]) << "the state file differs";
      EXPECT_TRUE(HistoryBEHIND());
    }
    ASSERT_TRUE(HistoryGO(c.ahead));
    EXPECT_TRUE(Saved() == ahead) << "back at the present";
    EXPECT_FALSE(HistoryBEHIND());

    Edges.clear();
    ASSERT_TRUE(HistoryGO(c.ahead - c.back.back()));
    Run(c.on + c.back.back());
    EXPECT_FALSE(HistoryBEHIND()) << "past the present, the machine makes new history";
    EXPECT_TRUE(Saved() == forward_end) << "ran on from the past, through the present and on";
    EXPECT_EQ(SessionMS(), forward_clock) << "the session's clock stood while the machine replayed its past";
    // In kept time the sound goes on from the instant the machine went back
    // at, with the changes the forward run made, as far apart.
    if (c.hz) {
      EXPECT_GT(forward_edges.size(), 4u);
      EXPECT_EQ(EdgesAFTER(Edges, heard_ahead), forward_edges);
    }
  }
}

// Behind the present the recorded future holds until something new comes:
// a key handed at the prompt, or the machine changed there.
TEST_F(HistoryTest, NewInputDropsTheFuture) {
  const RunCASE c = {CpuMODEL::ZAVIK, 0, 3000000, {}, 0};
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "a key at the prompt" : "a byte changed at the prompt");
    Fresh(c);
    Run(c.ahead);
    const std::string ahead = Saved();
    ASSERT_TRUE(HistoryGO(2000000));
    EXPECT_EQ(HistoryPRESENT(), c.ahead);
    HistoryHOLD();
    if (key) {
      SessionKEY(true, 0x2E);  // c, in column 4 too
      HostIDLE();
    } else {
      Poke(0xE900, {0x42});
    }
    HistoryRESUME();
    EXPECT_FALSE(HistoryBEHIND());
    EXPECT_EQ(HistoryPRESENT(), 2000000u);
    Run(c.ahead - 2000000);
    EXPECT_FALSE(Saved() == ahead) << "the new input made another machine";
    // The new run is the history now: back into it is exact too.
    const std::string now = Saved();
    ASSERT_TRUE(HistoryGO(2500000));
    ASSERT_TRUE(HistoryGO(c.ahead));
    EXPECT_TRUE(Saved() == now);
  }
}

// A rewind step goes back by the machine's time: it finds the machine as
// it was then, and from there the script's next keys come at the same
// places in the machine's time as in a run that never went back.
TEST_F(HistoryTest, ARewindStepGoesBackToTheMachineOfThatMoment) {
  for (const uint32_t hz : {0u, 2000000u}) {
    SCOPED_TRACE(hz ? "kept time" : "full speed");
    const RunCASE c = {CpuMODEL::ZAVIK, hz, 0, {}, 0};
    const auto Script = [this](bool rewind) {
      ScriptWAIT(300);
      ScriptSAVE(Path("then.state"));
      if (rewind) {
        ScriptWAIT(700);
        ScriptPRESS(0x1E);  // a key whose future the rewind drops
        ScriptWAIT(100);
        ScriptREWIND(800);
        ScriptSAVE(Path("back.state"));
      }
      ScriptWAIT(50);
      ScriptPRESS(0x20);
      ScriptWAIT(150);
      ScriptSAVE(Path(rewind ? "on.state" : "straight.state"));
      ScriptWAIT(1);
      ScriptPRESS(SCAN_F10);  // ends the run at the next poll
    };
    Fresh(c, false);
    Script(false);
    CPU_execute();
    const std::string then = ReadFILE("then.state");
    Fresh(c, false);
    Script(true);
    CPU_execute();
    EXPECT_FALSE(HistoryBEHIND()) << "the future gone";
    EXPECT_TRUE(ReadFILE("back.state") == then);
    EXPECT_TRUE(ReadFILE("on.state") == ReadFILE("straight.state"));
    EXPECT_NE(ReadFILE("on.state"), then);
  }
}

// Only the last seconds are kept: older states and input go, and going to
// an instruction before the history's start finds its start.
TEST_F(HistoryTest, OnlyTheLastSecondsAreKept) {
  const RunCASE c = {CpuMODEL::ZAVIK, 2000000, 0, {}, 0};
  Fresh(c);
  HistorySTART(3);
  HistoryENTER();
  std::vector<size_t> bytes;
  for (int i = 0; i < 4; ++i) {
    Run(6000000);  // about 17 s of the machine's time
    const uint64_t first_ms = HistoryFirstMS();
    EXPECT_GE(first_ms + 4000, SessionMachineMS());
    EXPECT_LE(first_ms + 3000, SessionMachineMS());
    EXPECT_LE(HistoryHELD().states, 5u);
    bytes.push_back(HistoryHELD().bytes);
  }
  EXPECT_LT(bytes.back(), bytes.front() * 2) << "what is held stays bounded";
  const uint64_t now = InstrTOTAL();
  ASSERT_TRUE(HistoryGO(0));
  EXPECT_EQ(InstrTOTAL(), HistoryFIRST());
  EXPECT_GT(HistoryFIRST(), now - 3000000);
}
