// Machine states: a restored machine goes on exactly as the saved one did,
// wherever the state was taken (inside the keyboard poll, as a host key or
// a script step takes it, or between runs, as the console does), and every
// bad file is refused with the machine left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "debug/run.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "frontend/pace.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/support.h"
#include "video/video.h"

namespace fs = std::filesystem;

namespace {

// Runs in every RAM page at 0100h: fills C000h-E7FFh of the selected page
// with a pattern that changes every pass, then selects page B & 3, and
// sounds the speaker on odd passes. Pages 0 and 1 are the screen's planes,
// so the frame changes all the time.
const uint8_t WorkLOAD[] = {
    0x31, 0xF0, 0xF3,  // LXI SP,F3F0h
    0x21, 0x00, 0xC0,  // LXI H,C000h
    0x7D,              // 0106 MOV A,L
    0x80,              // ADD B
    0xAC,              // XRA H
    0x77,              // MOV M,A
    0x23,              // INX H
    0x7C,              // MOV A,H
    0xFE, 0xE8,        // CPI E8h
    0xC2, 0x06, 0x01,  // JNZ 0106h
    0x04,              // INR B
    0x78,              // MOV A,B
    0xE6, 0x03,        // ANI 03h
    0x32, 0x00, 0xF9,  // STA F900h
    0x78,              // MOV A,B
    0xE6, 0x01,        // ANI 01h
    0xCA, 0x22, 0x01,  // JZ 0122h
    0xFB,              // EI
    0xC3, 0x23, 0x01,  // JMP 0123h
    0xF3,              // 0122 DI
    0x21, 0x00, 0xC0,  // 0123 LXI H,C000h
    0xC3, 0x06, 0x01,  // JMP 0106h
};

constexpr unsigned RUN_ON = 300;  // polls run after a save before the machine is compared

class StateTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::memset(BufROM, 0x76, ROM_SIZE);
    for (size_t i = 0; i < DISK_SIZE; ++i) BufDISK[i] = uint8_t(i * 7);
    Fresh();
  }

  // A machine at its start, the workload loaded, on a new headless clock.
  void Fresh() {
    HeadlessSTART(ScriptEND::FAIL);
    for (uint8_t* page : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3}) {
      std::memset(page, 0, RAM_PAGE_SIZE);
      std::memcpy(page + 0x0100, WorkLOAD, sizeof WorkLOAD);
    }
    std::memset(BufUCRAM, 0, UCRAM_SIZE);
    SetDisplayMODE(MODE_GRAPHICS);
    CPU_reset();
    reg_A = reg_B = reg_C = reg_D = reg_E = reg_H = reg_L = 0;
    reg_F = 0x02;
    reg_SP = 0;
    reg_PC = 0x0100;
    SetPollDISTANCE(POLL_MASK);  // as at start-up: the first poll after 16,383 instructions
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // The machine runs on until a poll n polls from the last stop and stops
  // there with F10, after a state is saved in that poll.
  void RunSAVING(unsigned polls, const std::string& name) {
    ScriptWAIT(polls);
    ScriptSAVE(Path(name));
    StopAT();
  }

  void StopAT() {
    ScriptPRESS(SCAN_F10);
    CPU_execute();
    KeyUP(SCAN_F10);
  }

  void Save(const std::string& name) {
    std::string error;
    ASSERT_TRUE(StateSAVE(Path(name), error)) << error;
  }

  void Restore(const std::string& name) {
    std::string error;
    ASSERT_TRUE(StateRESTORE(Path(name), error)) << error;
  }
};

}  // namespace

// Saved inside a poll, as Shift+F11 saves it: restored inside a poll or
// between runs, the machine comes to the same state after the same polls.
TEST_F(StateTest, SavedInAPollGoesOnTheSameWhereverRestored) {
  const std::pair<CpuMODEL, unsigned> cases[] = {
      {CpuMODEL::ZAVIK, 40}, {CpuMODEL::ZAVIK, 41}, {CpuMODEL::ZAVIK, 43}, {CpuMODEL::ZAVIK, 58}, {CpuMODEL::I8080, 43},
  };
  for (const auto& [model, t] : cases) {
    SCOPED_TRACE(std::string(ModelNAME(model)) + " at " + std::to_string(t));
    ModelCPU = model;
    Fresh();
    ScriptWAIT(t);
    ScriptSAVE(Path("at.state"));  // the machine runs on without a stop
    RunSAVING(RUN_ON, "end.state");
    const std::string end = ReadFILE("end.state");
    ASSERT_FALSE(end.empty());
    ASSERT_NE(end, ReadFILE("at.state"));

    Fresh();
    ScriptWAIT(7);
    ScriptRESTORE(Path("at.state"));
    RunSAVING(RUN_ON, "in-poll.state");
    EXPECT_TRUE(ReadFILE("in-poll.state") == end) << "restored inside a poll";

    Fresh();
    Restore("at.state");
    RunSAVING(RUN_ON, "between.state");
    EXPECT_TRUE(ReadFILE("between.state") == end) << "restored between runs";

    // One poll more is another machine, so the comparisons above can fail.
    Fresh();
    Restore("at.state");
    RunSAVING(RUN_ON + 1, "later.state");
    EXPECT_FALSE(ReadFILE("later.state") == end);
  }
}


// Saved between runs (the moment of the console, or of a stop), each in
// one situation: the machine goes on as the one that was saved went on.
TEST_F(StateTest, SavedBetweenRunsGoesOnTheSameInEachSituation) {
  struct Case {
    const char* what;
    bool colour;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"in a colour mode", true, [] { return ModeSCR == 6; }},
      {"after a page switch", false, [] { return LastPAGE != 0; }},
      {"with the speaker sounding", false, [] { return SpeakerHZ() != 0; }},
      {"with the speaker silent on page 0", false, [] { return SpeakerHZ() == 0 && LastPAGE == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stops at every poll from the 20th on until the situation holds.
    Fresh();
    if (c.colour) Poke(0xF800, {0x0E});
    ScriptWAIT(20);
    unsigned stops = 0;
    for (StopAT(); !c.holds() && stops < 40; ++stops) {
      ScriptWAIT(1);
      StopAT();
    }
    ASSERT_TRUE(c.holds());
    Save("at.state");
    RunSAVING(RUN_ON, "end.state");
    const std::string end = ReadFILE("end.state");
    ASSERT_NE(end, ReadFILE("at.state"));

    Fresh();
    Restore("at.state");
    EXPECT_TRUE(c.holds());
    RunSAVING(RUN_ON, "between.state");
    EXPECT_TRUE(ReadFILE("between.state") == end) << "restored between runs";

    Fresh();
    ScriptWAIT(3);
    ScriptRESTORE(Path("at.state"));
    RunSAVING(RUN_ON, "in-poll.state");
    EXPECT_TRUE(ReadFILE("in-poll.state") == end) << "restored inside a poll";
  }
}

// The debugger's runs count on from the machine's one poll counter: however
// a run is cut into steps at its prompt, and wherever a state saved there is
// restored, the machine polls where one uninterrupted run does.
TEST_F(StateTest, TheDebuggersStopsAndRestoresKeepThePollsWhereTheyFall) {
  const auto Run = [](uint64_t steps) {
    RunREQUEST request;
    request.steps = steps;
    EXPECT_EQ(RunMACHINE(request), StopWHY::STEPS);
    EXPECT_EQ(request.done, steps);
  };
  constexpr uint64_t REST = 250000;
  for (const uint64_t first : {1ull, 16383ull, 16384ull, 100003ull}) {
    SCOPED_TRACE(first);
    Fresh();
    ScriptWAIT(1000);
    Run(first + REST);
    Save("whole.state");

    Fresh();
    ScriptWAIT(1000);
    Run(first);
    Save("at.state");
    Run(REST);
    Save("split.state");
    EXPECT_TRUE(ReadFILE("split.state") == ReadFILE("whole.state")) << "cut in two";

    Fresh();
    ScriptWAIT(1000);
    Run(77777);  // somewhere else in the poll's rhythm
    Restore("at.state");
    Run(REST);
    Save("again.state");
    EXPECT_TRUE(ReadFILE("again.state") == ReadFILE("whole.state")) << "restored at the prompt";
  }
}

// The console shows text and redraws the frame from memory when it is left:
// a state saved there and restored in graphics goes on as the console's
// own return to the machine does.
TEST_F(StateTest, SavedInTheConsoleGoesOnAsLeavingTheConsoleDoes) {
  ScriptWAIT(35);
  StopAT();
  SetDisplayMODE(MODE_TEXT);
  Save("console.state");
  SetDisplayMODE(MODE_GRAPHICS);
  Refresh();
  RunSAVING(RUN_ON, "left.state");

  Fresh();
  std::memset(FrameBUF, 9, sizeof FrameBUF);  // a picture the memory does not hold, as the banner is
  Restore("console.state");
  RunSAVING(RUN_ON, "restored.state");
  EXPECT_TRUE(ReadFILE("left.state") == ReadFILE("restored.state"));
}

// The poll's distance survives whatever the moment: every distance set
// between runs is the one read back, and the loop polls after exactly that.
TEST_F(StateTest, PollDistanceIsKeptAndHonoured) {
  for (unsigned distance : {1u, 2u, 100u, 16383u, 16384u}) {
    SCOPED_TRACE(distance);
    Fresh();
    std::memset(BufPAGE0, 0x00, RAM_PAGE_SIZE);  // all NOP
    reg_PC = 0x0000;
    SetPollDISTANCE(distance);
    EXPECT_EQ(PollDISTANCE(), distance);
    KeyDOWN(SCAN_F10);
    CPU_execute();
    EXPECT_EQ(reg_PC, distance);
    KeyUP(SCAN_F10);
  }
}

namespace {

// Everything a refused restore must leave alone.
struct MachineCOPY {
  std::vector<uint8_t> ram, frame;
  std::vector<unsigned> values;
  bool operator==(const MachineCOPY&) const = default;
};

MachineCOPY CopyMACHINE() {
  MachineCOPY copy;
  for (const uint8_t* page : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3}) copy.ram.insert(copy.ram.end(), page, page + RAM_PAGE_SIZE);
  copy.ram.insert(copy.ram.end(), BufUCRAM, BufUCRAM + UCRAM_SIZE);
  copy.frame.assign(FrameBUF, FrameBUF + sizeof FrameBUF);
  copy.values = {reg_A,    reg_F,    reg_B,      reg_C,    reg_D,    reg_E,    reg_H,      reg_L,
                 reg_SP,   reg_PC,   ModeSCR,    LastPAGE, ScrPAGE,  portF4_A, portF4_CFG, portF5_B,
                 portF5_C, portF5_CFG, KbdSCAN(), KbdSHIFT(), SpeakerHZ(), PollDISTANCE()};
  return copy;
}

std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

uint32_t Crc(const uint8_t* bytes, size_t size) { return uint32_t(crc32(0, bytes, uInt(size))); }
uint32_t Crc(const std::string& bytes) { return Crc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

// A file around a body, as the emulator writes one: head, packed body, CRC.
std::string FileAROUND(const std::string& packed, uint32_t unpacked, uint16_t version = 1) {
  std::string file = "ZAVSTATE" + Le16(version) + Le32(unpacked) + Le32(uint32_t(packed.size())) + packed;
  return file + Le32(Crc(file));
}

std::string Unpack(const std::string& file) {
  const uint32_t unpacked = uint8_t(file[10]) | uint8_t(file[11]) << 8 | uint8_t(file[12]) << 16 | uint32_t(uint8_t(file[13])) << 24;
  std::string body(unpacked, '\0');
  uLongf size = unpacked;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                       reinterpret_cast<const Bytef*>(file.data()) + 18, uLong(file.size() - 22)),
            Z_OK);
  return body;
}

std::string Pack(const std::string& body) {
  std::string packed(compressBound(body.size()), '\0');
  uLongf size = packed.size();
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()), body.size(), 6);
  packed.resize(size);
  return packed;
}

// The body's layout: image CRCs (8), A F B C D E H L, bus data, ModeSCR at
// 17, LastPAGE, ScrPAGE, eight latches, SP, PC, the poll's distance at 32,
// the speaker, scan code, shift bits at 37, the frame's kind at 38, the
// processor model at 39, then RAM and the frame at the end.
std::string Repacked(const std::string& good, size_t at, const std::string& bytes) {
  std::string body = Unpack(good);
  body.replace(at, bytes.size(), bytes);
  return FileAROUND(Pack(body), uint32_t(body.size()));
}

}  // namespace

TEST_F(StateTest, BadFilesAreRefusedAndTheMachineStaysAsItWas) {
  ScriptWAIT(25);
  StopAT();
  Save("good.state");
  const std::string good = ReadFILE("good.state");
  ASSERT_GT(good.size(), 22u);
  std::string flipped_body = good, flipped_crc = good, version2 = good;
  flipped_body[40] = char(flipped_body[40] ^ 0x01);
  flipped_crc.back() = char(flipped_crc.back() ^ 0x80);
  version2[8] = 2;
  const size_t body_size = Unpack(good).size();
  const size_t frame_at = body_size - 64000;

  struct Case {
    const char* what;
    std::string bytes;  // the file's content
    std::string message;
  };
  const std::string p = "\"" + Path("bad.state") + "\"";
  const Case cases[] = {
      {"empty", "", p + " is not a machine state of this emulator"},
      {"4 bytes", "ZAVS", p + " is not a machine state of this emulator"},
      {"another magic", "ZAVSTATF" + good.substr(8), p + " is not a machine state of this emulator"},
      {"a program file", ZavFILE("PROGRAM1", 0x100, 1, 0, 0, "x"), p + " is not a machine state of this emulator"},
      {"magic only", good.substr(0, 8), p + " is truncated"},
      {"version 2", version2, p + " is a machine state of version 2; this emulator reads version 1"},
      {"head only", good.substr(0, 18), p + " is truncated"},
      {"one byte short", good.substr(0, good.size() - 1), p + " is truncated"},
      {"half", good.substr(0, good.size() / 2), p + " is truncated"},
      {"one byte more", good + "x", p + " is damaged: it goes on past its end"},
      {"a byte of the body", flipped_body, p + " is damaged: its checksum does not match"},
      {"the checksum", flipped_crc, p + " is damaged: its checksum does not match"},
      {"not a zlib stream", FileAROUND(std::string(100, 'x'), uint32_t(body_size)),
       p + " is damaged: its body does not unpack"},
      {"another body size", FileAROUND(Pack(Unpack(good) + "x"), uint32_t(body_size + 1)),
       p + " is damaged: its body does not unpack"},
      {"video mode 8", Repacked(good, 17, "\x08"), p + " is damaged: its video mode is out of range"},
      {"RAM page 4", Repacked(good, 18, "\x04"), p + " is damaged: its RAM page is out of range"},
      {"screen page 7", Repacked(good, 19, "\x07"), p + " is damaged: its screen page is out of range"},
      {"poll distance 0", Repacked(good, 32, Le16(0)), p + " is damaged: its count to the next keyboard poll is out of range"},
      {"poll distance 16385", Repacked(good, 32, Le16(16385)),
       p + " is damaged: its count to the next keyboard poll is out of range"},
      {"shift bits 10h", Repacked(good, 37, "\x10"), p + " is damaged: its shift-key state is out of range"},
      {"frame kind 2", Repacked(good, 38, "\x02"), p + " is damaged: its screen's kind is out of range"},
      {"processor model 2", Repacked(good, 39, "\x02"), p + " is damaged: its processor model is out of range"},
      {"the chip's model", Repacked(good, 39, "\x01"),
       p + " cannot go on here: it was saved with the processor model 8080, and this run has zavik (--cpu)"},
      {"colour 16 on the screen", Repacked(good, frame_at + 777, "\x10"),
       p + " is damaged: its screen holds a colour out of range"},
      {"another monitor ROM", Repacked(good, 0, Le32(~Crc(BufROM, ROM_SIZE))),
       p + " was saved with other ROM images: the monitor ROM differs"},
      {"another ROM disk", Repacked(good, 4, Le32(~Crc(BufDISK, DISK_SIZE))),
       p + " was saved with other ROM images: the ROM disk differs"},
      {"both other images", Repacked(good, 0, Le32(1) + Le32(2)),
       p + " was saved with other ROM images: the monitor ROM and the ROM disk differ"},
  };
  // A different machine from the one saved, so that any change would show.
  ScriptWAIT(10);
  StopAT();
  KeyDOWN(SCAN_ALT);
  const MachineCOPY before = CopyMACHINE();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFILE("bad.state", c.bytes);
    std::string error;
    EXPECT_FALSE(StateRESTORE(Path("bad.state"), error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(CopyMACHINE() == before);
  }
  std::string error;
  EXPECT_FALSE(StateRESTORE(Path("missing.state"), error));
  EXPECT_EQ(error, "cannot read the state \"" + Path("missing.state") + "\": No such file or directory");
  fs::create_directory(dir / "a-directory");
  ASSERT_EQ(mkfifo(Path("a-pipe").c_str(), 0600), 0);  // opening it would wait for a writer
  for (const char* name : {"a-directory", "a-pipe"}) {
    EXPECT_FALSE(StateRESTORE(Path(name), error));
    EXPECT_EQ(error, "cannot read the state \"" + Path(name) + "\": it is not a file");
    EXPECT_TRUE(CopyMACHINE() == before);
  }
  // The good file itself is taken, so the refusals above were the files' doing.
  EXPECT_TRUE(StateRESTORE(Path("good.state"), error)) << error;
  EXPECT_FALSE(CopyMACHINE() == before);
}

// A save replaces the old file in one step: a link to the old file keeps its
// content, and a save that cannot complete leaves no temporary file behind.
TEST_F(StateTest, SavesReplaceTheOldFileWhole) {
  Save("s.state");
  const std::string first = ReadFILE("s.state");
  fs::create_hard_link(dir / "s.state", dir / "old.state");
  ScriptWAIT(5);
  StopAT();
  Save("s.state");
  EXPECT_EQ(ReadFILE("old.state"), first);
  EXPECT_NE(ReadFILE("s.state"), first);

  fs::create_directories(dir / "taken" / "inside");
  std::string error;
  EXPECT_FALSE(StateSAVE(Path("taken"), error));
  EXPECT_NE(error.find("cannot write the state \"" + Path("taken") + "\""), std::string::npos) << error;
  EXPECT_FALSE(StateSAVE(Path("no-such-dir/s.state"), error));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"old.state", "s.state", "taken"}));

  struct stat info {};
  ASSERT_EQ(stat(Path("s.state").c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// In kept time the script's steps come at the ends of the slices, between
// two polls, where the count toward the next poll is anything. The slices
// follow the emulated clock, so the machines are compared where F10, held
// down, stops them: after the same instructions.
TEST_F(StateTest, SavedInASliceGoesOnForTheSameInstructions) {
  constexpr int RUNS = 40;  // of 16,383 instructions each, F10 held
  for (uint32_t kept_hz : {2000000u, 3579545u}) {
    for (unsigned t : {41u, 57u}) {
      SCOPED_TRACE(std::to_string(kept_hz) + " Hz at " + std::to_string(t));
      KeptSTART(kept_hz);
      const auto run_on = [this](const std::string& name) {
        for (int i = 0; i < RUNS; ++i) CPU_execute();
        Save(name);
      };
      Fresh();
      ScriptWAIT(t);
      ScriptSAVE(Path("at.state"));
      ScriptPRESS(SCAN_F10);  // seen at the next poll, after as many instructions as the state says
      CPU_execute();
      const std::string at = ReadFILE("at.state");
      ASSERT_FALSE(at.empty());
      EXPECT_NE(Unpack(at).substr(32, 2), Le16(16384)) << "saved between two polls";
      run_on("end.state");
      const std::string end = ReadFILE("end.state");

      Fresh();
      Restore("at.state");
      KeyDOWN(SCAN_F10);
      CPU_execute();
      run_on("between.state");
      EXPECT_TRUE(ReadFILE("between.state") == end) << "restored between runs";

      Fresh();
      ScriptWAIT(5);
      ScriptRESTORE(Path("at.state"));
      ScriptPRESS(SCAN_F10);
      CPU_execute();
      run_on("in-slice.state");
      EXPECT_TRUE(ReadFILE("in-slice.state") == end) << "restored in a slice";
    }
  }
}

namespace {

constexpr const char* PINNED_STATE = ZAV_TEST_DATA "/state/fixed-v1.state";

// A machine with a value of its own in every field of the body, as
// tests/data/state/fixed-v1.state holds it.
void FixedMACHINE() {
  reg_A = 0x11, reg_F = 0xD7, reg_B = 0x22, reg_C = 0x33, reg_D = 0x44, reg_E = 0x55, reg_H = 0x66, reg_L = 0x77;
  LastByte = 0x5A;
  ModeSCR = 6, LastPAGE = 2, ScrPAGE = 1;
  portF4_A = 0xFE, portF4_B = 0x7F, portF4_C = 0xDF, portF4_CFG = 0x8A;
  portF5_A = 0x31, portF5_B = 0x34, portF5_C = 0x12, portF5_CFG = 0x90;
  reg_SP = 0xEFF0, reg_PC = 0x4321;
  SetPollDISTANCE(1234);
  sound(20);
  KbdSETSCAN(0x9E);  // A released
  KbdSETSHIFT(SHIFT_LEFT | SHIFT_ALT);
  uint8_t* const pages[] = {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3};
  for (uint8_t k = 0; k < 4; ++k) {
    std::memset(pages[k], 0, RAM_PAGE_SIZE);
    for (uint16_t a : {0x0000, 0x1234, 0xC000, 0xEFFF}) pages[k][a] = uint8_t(0xA0 + k * 16 + (a >> 12));
  }
  for (size_t i = 0; i < UCRAM_SIZE; ++i) BufUCRAM[i] = uint8_t(i * 5);
  for (size_t i = 0; i < sizeof FrameBUF; ++i) FrameBUF[i] = uint8_t((i / FRAME_W / 8 + i % FRAME_W / 40) & 15);
}

}  // namespace

// A state file of version 1, as the first writer of the format wrote it from
// the fixed machine: today's writer gives the same bytes, and it loads into
// that machine and saves again unchanged.
TEST_F(StateTest, TheVersionOneFileIsWrittenAndReadAsItAlwaysWas) {
  const std::string pinned = ReadPATH(PINNED_STATE);
  ASSERT_GT(pinned.size(), 22u) << PINNED_STATE;
  FixedMACHINE();
  Save("fixed.state");
  EXPECT_TRUE(Unpack(ReadFILE("fixed.state")) == Unpack(pinned)) << "the body written";
  const MachineCOPY fixed = CopyMACHINE();

  Fresh();
  Restore(PINNED_STATE);
  EXPECT_TRUE(CopyMACHINE() == fixed);
  Save("again.state");
  EXPECT_TRUE(Unpack(ReadFILE("again.state")) == Unpack(pinned)) << "the body saved again";
  EXPECT_TRUE(ReadFILE("again.state") == pinned) << "the same body, packed otherwise: zlib's output has changed";
}
