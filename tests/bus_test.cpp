// The address decoders behind GetBYTE and PutBYTE, the buffers they reach,
// and the loading of the two firmware images into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tests/support.h"

namespace {

enum class Source { PAGE0, PAGE1, PAGE2, PAGE3, UCRAM, ROM, DISK, NONE };

struct BufferREF {
  uint8_t** buffer;
  uint32_t size;
};

BufferREF Buffer(Source s) {
  switch (s) {
    case Source::PAGE0: return {&BufPAGE0, RAM_PAGE_SIZE};
    case Source::PAGE1: return {&BufPAGE1, RAM_PAGE_SIZE};
    case Source::PAGE2: return {&BufPAGE2, RAM_PAGE_SIZE};
    case Source::PAGE3: return {&BufPAGE3, RAM_PAGE_SIZE};
    case Source::UCRAM: return {&BufUCRAM, UCRAM_SIZE};
    case Source::ROM: return {&BufROM, ROM_SIZE};
    case Source::DISK: return {&BufDISK, DISK_SIZE};
    case Source::NONE: break;
  }
  return {nullptr, 0};
}

constexpr Source ALL_BUFFERS[] = {Source::PAGE0, Source::PAGE1, Source::PAGE2, Source::PAGE3,
                                  Source::UCRAM, Source::ROM,   Source::DISK};

// A different byte in every buffer at every index, none of them 00h.
uint8_t Mark(Source s, uint32_t i) {
  const uint8_t v = static_cast<uint8_t>((i ^ (i >> 8)) + static_cast<uint32_t>(s) * 0x25 + 1);
  return v ? v : 0x80;
}

// Everything a bus access may change: the buffers, the frame, the system
// registers and the interface latches.
uint8_t* const LATCHES[] = {&ModeSCR,    &LastPAGE, &ScrPAGE,  &portF4_A,
                            &portF4_CFG, &portF5_B, &portF5_C, &portF5_CFG};
const char* const LATCH_NAMES[] = {"ModeSCR",    "LastPAGE", "ScrPAGE",  "portF4_A",
                                   "portF4_CFG", "portF5_B", "portF5_C", "portF5_CFG"};

struct MachineSNAPSHOT {
  std::vector<uint8_t> bytes[std::size(ALL_BUFFERS)];
  std::vector<uint8_t> frame;
  uint8_t latches[std::size(LATCHES)];
};

MachineSNAPSHOT Snapshot() {
  MachineSNAPSHOT snap;
  for (size_t k = 0; k < std::size(ALL_BUFFERS); ++k) {
    const BufferREF ref = Buffer(ALL_BUFFERS[k]);
    snap.bytes[k].assign(*ref.buffer, *ref.buffer + ref.size);
  }
  const uint8_t* frame = ShownFRAME();
  snap.frame.assign(frame, frame + sizeof FrameBUF);
  for (size_t k = 0; k < std::size(LATCHES); ++k) snap.latches[k] = *LATCHES[k];
  return snap;
}

void Restore(const MachineSNAPSHOT& snap) {
  for (size_t k = 0; k < std::size(ALL_BUFFERS); ++k)
    std::copy(snap.bytes[k].begin(), snap.bytes[k].end(), *Buffer(ALL_BUFFERS[k]).buffer);
  std::copy(snap.frame.begin(), snap.frame.end(), FrameBUF);
  for (size_t k = 0; k < std::size(LATCHES); ++k) *LATCHES[k] = snap.latches[k];
}

// The names of the parts that differ, empty when none does.
std::string Differences(const MachineSNAPSHOT& x, const MachineSNAPSHOT& y) {
  std::string parts;
  for (size_t k = 0; k < std::size(ALL_BUFFERS); ++k)
    if (x.bytes[k] != y.bytes[k]) parts += " buffer" + std::to_string(k);
  if (x.frame != y.frame) parts += " frame";
  for (size_t k = 0; k < std::size(LATCHES); ++k)
    if (x.latches[k] != y.latches[k]) parts += std::string(" ") + LATCH_NAMES[k];
  return parts;
}

class BusTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (Source s : ALL_BUFFERS) {
      const BufferREF ref = Buffer(s);
      for (uint32_t i = 0; i < ref.size; ++i) (*ref.buffer)[i] = Mark(s, i);
    }
  }
};

}  // namespace

TEST_F(BusTest, ReadDecoder) {
  struct Case {
    uint16_t addr;
    uint8_t page;
    Source from;  // NONE: reads 00h
    uint32_t index;
    uint16_t next_pc;
  };
  const Case cases[] = {
      {0x0000, 0, Source::PAGE0, 0x0000, 0x0001},
      {0x1234, 1, Source::PAGE1, 0x1234, 0x1235},
      {0xC000, 2, Source::PAGE2, 0xC000, 0xC001},
      {0xEFFF, 3, Source::PAGE3, 0xEFFF, 0xF000},
      {0x4567, 4, Source::PAGE0, 0x4567, 0x4568},  // a page number above 3 sees page 0
      {0xEFFF, 0xFF, Source::PAGE0, 0xEFFF, 0xF000},
      {0xF000, 0, Source::UCRAM, 0x0000, 0xF001},
      {0xF123, 3, Source::UCRAM, 0x0123, 0xF124},
      {0xF3FF, 2, Source::UCRAM, 0x03FF, 0xF400},
      {0xF600, 0, Source::NONE, 0, 0xF601},
      {0xF6A5, 1, Source::NONE, 0, 0xF6A6},
      {0xF7FF, 3, Source::NONE, 0, 0xF800},
      {0xF800, 0, Source::ROM, 0x0000, 0xF801},
      {0xF8FF, 1, Source::ROM, 0x00FF, 0xF900},
      {0xF900, 2, Source::ROM, 0x0100, 0xF901},
      {0xFA00, 3, Source::ROM, 0x0200, 0xFA01},
      {0xFB00, 0, Source::ROM, 0x0300, 0xFB01},
      {0xFFFF, 0, Source::ROM, 0x07FF, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "read " << c.addr << " page " << int(c.page));
    LastPAGE = c.page;
    const uint8_t expected = c.from == Source::NONE ? 0x00 : (*Buffer(c.from).buffer)[c.index];
    reg_PC = c.addr;
    GetBYTE();
    EXPECT_EQ(LastByte, expected);
    EXPECT_EQ(reg_PC, c.next_pc);
  }
}

TEST_F(BusTest, WriteDecoderChangesExactlyOneByteOrNothing) {
  struct Case {
    uint16_t addr;
    uint8_t page;
    Source to;  // NONE: no buffer, register or latch changes
    uint32_t index;
    uint16_t next_pc;
  };
  const Case cases[] = {
      {0x0000, 0, Source::PAGE0, 0x0000, 0x0001},
      {0x1234, 2, Source::PAGE2, 0x1234, 0x1235},
      {0xC000, 1, Source::PAGE1, 0xC000, 0xC001},
      {0xEFFF, 3, Source::PAGE3, 0xEFFF, 0xF000},
      {0x2222, 7, Source::PAGE0, 0x2222, 0x2223},  // a page number above 3 stores into page 0
      {0xF000, 1, Source::UCRAM, 0x0000, 0xF001},
      {0xF3FF, 3, Source::UCRAM, 0x03FF, 0xF400},
      {0xF600, 0, Source::NONE, 0, 0xF601},
      {0xF7FF, 2, Source::NONE, 0, 0xF800},
      {0xFB00, 0, Source::NONE, 0, 0xFB01},
      {0xFC80, 1, Source::NONE, 0, 0xFC81},
      {0xFFFF, 0, Source::NONE, 0, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "write " << c.addr << " page " << int(c.page));
    LastPAGE = c.page;
    MachineSNAPSHOT expected = Snapshot();
    if (c.to != Source::NONE) {
      const size_t k = static_cast<size_t>(c.to);
      ASSERT_NE(expected.bytes[k][c.index], 0x5A);
      expected.bytes[k][c.index] = 0x5A;
    }
    reg_PC = c.addr;
    LastByte = 0x5A;
    PutBYTE();
    EXPECT_EQ(reg_PC, c.next_pc);
    MachineSNAPSHOT after = Snapshot();
    after.frame = expected.frame;  // the renderer's own tests cover what a store draws
    EXPECT_EQ(Differences(after, expected), "");
  }
}

TEST_F(BusTest, EmptyBlockAboveTheInterfacesReadsZeroAndIgnoresWrites) {
  const MachineSNAPSHOT before = Snapshot();
  for (uint32_t a = 0xF600; a < 0xF800; ++a) Poke(static_cast<uint16_t>(a), {0xC3});
  for (uint32_t a = 0xF600; a < 0xF800; ++a) ASSERT_EQ(Peek(static_cast<uint16_t>(a)), 0x00) << a;
  EXPECT_EQ(Differences(Snapshot(), before), "");
}

TEST_F(BusTest, CommonRamIsTheSameInEveryPageAndPagedRamIsNot) {
  LastPAGE = 0;
  Poke(0xF123, {0x42});
  Poke(0x1234, {0x99});
  LastPAGE = 2;
  Poke(0x1234, {0x24});
  LastPAGE = 3;
  EXPECT_EQ(Peek(0xF123), 0x42);
  EXPECT_EQ(Peek(0x1234), Mark(Source::PAGE3, 0x1234));
  LastPAGE = 0;
  EXPECT_EQ(Peek(0x1234), 0x99);
  LastPAGE = 2;
  EXPECT_EQ(Peek(0x1234), 0x24);
}

// A 16-bit access is two bus cycles, the post-increment giving the second address.
TEST_F(BusTest, WordsStraddleTheRegionBoundaries) {
  LastPAGE = 1;
  reg_PC = 0xEFFF;
  LastByte = 0x34;
  PutBYTE();
  LastByte = 0x12;
  PutBYTE();
  EXPECT_EQ(BufPAGE1[0xEFFF], 0x34);
  EXPECT_EQ(BufUCRAM[0], 0x12);

  LastPAGE = 2;
  reg_PC = 0xFFFF;
  GetBYTE();
  const uint8_t low = LastByte;
  GetBYTE();
  EXPECT_EQ(low, BufROM[ROM_SIZE - 1]);
  EXPECT_EQ(LastByte, BufPAGE2[0]);
  EXPECT_EQ(reg_PC, 0x0001);
}

namespace {

// One instruction in the monitor ROM, which nothing can overwrite, then
// JMP $ until the first keyboard poll ends the run.
void PlaceINSTRUCTION(std::initializer_list<uint8_t> instruction) {
  std::copy(instruction.begin(), instruction.end(), BufROM);
  const uint8_t park[] = {0xC3, static_cast<uint8_t>(instruction.size()), 0xF8};
  std::copy(std::begin(park), std::end(park), BufROM + instruction.size());
}

void RunFromROM() {
  HeadlessSTART(ScriptEND::QUIT);
  reg_PC = 0xF800;
  CPU_execute();
}

void RunFromROM(std::initializer_list<uint8_t> instruction) {
  PlaceINSTRUCTION(instruction);
  RunFromROM();
}

}  // namespace

// The interpreter decodes its own accesses; LDA and STA must reach exactly
// what GetBYTE and PutBYTE reach, devices and screen included.
TEST_F(BusTest, InstructionsDecodeLikeTheBusRoutines) {
  const uint16_t addresses[] = {
      0x0000, 0x00FF, 0x1234, 0x3FFF, 0x4000, 0x7FFF, 0x8000, 0x8005, 0xBFFF, 0xC000, 0xC0C7,
      0xC0C8, 0xC100, 0xE7C7, 0xE800, 0xEFFF, 0xF000, 0xF123, 0xF3FF, 0xF400, 0xF401, 0xF402,
      0xF403, 0xF4FC, 0xF4FD, 0xF4FE, 0xF4FF, 0xF500, 0xF501, 0xF502, 0xF503, 0xF5FD, 0xF5FE,
      0xF5FF, 0xF600, 0xF7FF, 0xF800, 0xF8FF, 0xF900, 0xF9FF, 0xFA00, 0xFAFF, 0xFB00, 0xFFFF,
  };
  ModeSCR = 6;
  portF4_A = 0xEF;
  portF5_B = 0x34, portF5_C = 0x12;
  KeyDOWN(0x1E);
  KbdSETSHIFT(SHIFT_CTRL);
  std::memset(FrameBUF, 0xEE, sizeof FrameBUF);
  const MachineSNAPSHOT initial = Snapshot();
  for (uint8_t page = 0; page < 4; ++page) {
    for (uint16_t a : addresses) {
      SCOPED_TRACE(testing::Message() << std::hex << "address " << a << ", page " << int(page));
      const uint8_t lo = static_cast<uint8_t>(a), hi = static_cast<uint8_t>(a >> 8);
      Restore(initial);
      LastPAGE = page;
      PlaceINSTRUCTION({0x32, lo, hi});  // STA a
      const MachineSNAPSHOT start = Snapshot();
      reg_A = 0x5A;
      RunFromROM();
      const MachineSNAPSHOT by_cpu = Snapshot();
      Restore(start);
      Poke(a, {0x5A});
      EXPECT_EQ(Differences(by_cpu, Snapshot()), "") << "STA";

      Restore(initial);
      LastPAGE = page;
      PlaceINSTRUCTION({0x3A, lo, hi});  // LDA a
      const uint8_t expected = Peek(a);
      RunFromROM();
      EXPECT_EQ(reg_A, expected) << "LDA";
    }
  }
}

// The interpreter skips the decoder for a store only where the store is all
// there is to do, and moves a word in one access only where both bytes are
// such RAM. At the edges of the shown window, of its 256-byte columns and of
// the regions, in every screen page and RAM page, bytes and words written by
// instructions change exactly what PutBYTE changes, frame included, and
// words read are what two GetBYTEs read.
TEST_F(BusTest, InstructionStoresAtTheWindowAndBlockEdgesDecodeLikeTheBusRoutines) {
  ModeSCR = 6;
  portF4_A = 0xEF;
  KeyDOWN(0x1E);
  std::memset(FrameBUF, 0xEE, sizeof FrameBUF);
  const MachineSNAPSHOT initial = Snapshot();
  for (uint8_t screen = 0; screen < 4; ++screen) {
    const uint16_t base = static_cast<uint16_t>((3 - screen) << 14);
    const uint16_t edges[] = {
        static_cast<uint16_t>(base - 1),      static_cast<uint16_t>(base + 0x00C7),
        static_cast<uint16_t>(base + 0x00FF), static_cast<uint16_t>(base + 0x27C7),
        static_cast<uint16_t>(base + 0x27FF), static_cast<uint16_t>(base + 0x2800),
        0xBFFF, 0xEFFE, 0xEFFF, 0xF3FF, 0xF4FF, 0xF7FF, 0xF8FF, 0xF9FF, 0xFFFF,
    };
    for (uint8_t page = 0; page < 4; ++page) {
      for (uint16_t a : edges) {
        SCOPED_TRACE(testing::Message() << std::hex << "address " << a << ", page " << int(page) << ", screen "
                                        << int(screen));
        const uint8_t lo = static_cast<uint8_t>(a), hi = static_cast<uint8_t>(a >> 8);
        const uint16_t next = static_cast<uint16_t>(a + 1);
        const auto run = [&](std::initializer_list<uint8_t> code, auto by_bus) {
          Restore(initial);
          ScrPAGE = screen, LastPAGE = page;
          PlaceINSTRUCTION(code);
          const MachineSNAPSHOT start = Snapshot();
          reg_A = 0x5A, reg_H = 0xC3, reg_L = 0x3C, reg_SP = static_cast<uint16_t>(a + 2);
          RunFromROM();
          const MachineSNAPSHOT by_cpu = Snapshot();
          Restore(start);
          by_bus();
          return Differences(by_cpu, Snapshot());
        };
        EXPECT_EQ(run({0x32, lo, hi}, [&] { Poke(a, {0x5A}); }), "") << "STA";
        EXPECT_EQ(run({0x22, lo, hi}, [&] { Poke(a, {0x3C}), Poke(next, {0xC3}); }), "") << "SHLD";
        EXPECT_EQ(run({0xE5}, [&] { Poke(a, {0x3C}), Poke(next, {0xC3}); }), "") << "PUSH H";

        Restore(initial);
        ScrPAGE = screen, LastPAGE = page;
        PlaceINSTRUCTION({0x2A, lo, hi});  // LHLD a
        const uint8_t low = Peek(a), high = Peek(next);
        RunFromROM();
        EXPECT_EQ(reg_L, low) << "LHLD";
        EXPECT_EQ(reg_H, high) << "LHLD";
      }
    }
  }
}

TEST_F(BusTest, WordInstructionsStraddleTheRegionBoundaries) {
  LastPAGE = 1;
  reg_H = 0x12, reg_L = 0x34;
  RunFromROM({0x22, 0xFF, 0xEF});  // SHLD EFFFh
  EXPECT_EQ(BufPAGE1[0xEFFF], 0x34);
  EXPECT_EQ(BufUCRAM[0], 0x12);

  LastPAGE = 2;
  RunFromROM({0x2A, 0xFF, 0xFF});  // LHLD FFFFh
  EXPECT_EQ(reg_L, BufROM[ROM_SIZE - 1]);
  EXPECT_EQ(reg_H, Mark(Source::PAGE2, 0));
}

TEST(MemoryAlloc, BuffersExistClearedAndSeparate) {
  ASSERT_EQ(AllocMEMORY(), 0);
  for (Source s : ALL_BUFFERS) ASSERT_NE(*Buffer(s).buffer, nullptr);
  // No two buffers overlap: each keeps its own mark in every byte.
  for (Source s : ALL_BUFFERS) {
    const BufferREF ref = Buffer(s);
    std::memset(*ref.buffer, static_cast<int>(s) + 1, ref.size);
  }
  for (Source s : ALL_BUFFERS) {
    const BufferREF ref = Buffer(s);
    for (uint32_t i = 0; i < ref.size; ++i)
      ASSERT_EQ((*ref.buffer)[i], static_cast<int>(s) + 1) << static_cast<int>(s) << " at " << i;
  }
  FreeMEMORY();
  for (Source s : ALL_BUFFERS) EXPECT_EQ(*Buffer(s).buffer, nullptr);

  // A second allocation clears the RAM again, seen through the bus in every page.
  ASSERT_EQ(AllocMEMORY(), 0);
  for (uint8_t page = 0; page < 4; ++page) {
    LastPAGE = page;
    for (uint32_t a = 0; a < 0xF400; ++a) ASSERT_EQ(Peek(static_cast<uint16_t>(a)), 0x00) << a;
  }
  FreeMEMORY();
}

namespace {

class ImageTest : public PowerOnTest {
 protected:
  void TearDown() override {
    FreeMEMORY();
    TempDirTest::TearDown();
  }
  // A file whose bytes are never FFh, so padding cannot pass for content.
  std::string File(const std::string& name, size_t size) const {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(Content(i));
    WriteFILE(name, bytes);
    return (dir / name).string();
  }
  static uint8_t Content(size_t i) { return static_cast<uint8_t>((i * 7 + 1) % 251); }
};

}  // namespace

TEST_F(ImageTest, ShortFilesArePaddedWithFFAndLongOnesCut) {
  struct Case {
    size_t monitor, disk;
  };
  const Case cases[] = {{100, 0}, {0, 1}, {2047, 65535}, {2048, 65536}, {3000, 70000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "monitor " << c.monitor << ", disk " << c.disk);
    const std::string monitor = File("m.rom", c.monitor), disk = File("d.rom", c.disk);
    ASSERT_EQ(LoadIMAGES(monitor.c_str(), disk.c_str()), 0);
    for (size_t i = 0; i < ROM_SIZE; ++i)
      ASSERT_EQ(BufROM[i], i < c.monitor ? Content(i) : 0xFF) << "ROM " << i;
    for (size_t i = 0; i < DISK_SIZE; ++i)
      ASSERT_EQ(BufDISK[i], i < c.disk ? Content(i) : 0xFF) << "disk " << i;
    FreeMEMORY();
  }
}

TEST_F(ImageTest, NothingIsAllocatedWhenAnImageCannotBeOpened) {
  const std::string monitor = File("m.rom", 10);
  EXPECT_EQ(LoadIMAGES(monitor.c_str(), (dir / "missing.rom").string().c_str()), -1);
  EXPECT_EQ(BufROM, nullptr);
  EXPECT_EQ(BufPAGE0, nullptr);
}
