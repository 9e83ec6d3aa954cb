// The processor and the bus on any memory image and register state, for the
// 16,384 instructions up to the first keyboard poll. Afterwards the machine
// must still be one the hardware could be in: the system registers within
// their bits, the ROM images as they were, and the frame exactly what a full
// redraw of the final memory gives, however the writes, page switches and
// put-off redraws fell.
//
// Input: a fill byte for the four RAM pages (0: all zero), the registers,
// the system registers and latches, a key held down and the shift state
// (its top bit chooses the chip's flag rules), then chunks of (buffer,
// offset, length, bytes) laid over the memory.
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz.h"
#include "video/video.h"

namespace {

struct BufferAT {
  uint8_t* start;
  uint32_t size;
};

BufferAT Buffer(uint8_t which) {
  switch (which % 7) {
    case 0: return {BufPAGE0, RAM_PAGE_SIZE};
    case 1: return {BufPAGE1, RAM_PAGE_SIZE};
    case 2: return {BufPAGE2, RAM_PAGE_SIZE};
    case 3: return {BufPAGE3, RAM_PAGE_SIZE};
    case 4: return {BufUCRAM, UCRAM_SIZE};
    case 5: return {BufROM, ROM_SIZE};
    default: return {BufDISK, DISK_SIZE};
  }
}

// A pattern that makes every address an instruction worth running, laid
// down in blocks: the harness's own loops pay for coverage tracing too.
void FillMEMORY(uint8_t seed) {
  constexpr uint32_t BLOCK = 0x1000;
  uint8_t pattern[BLOCK];
  for (uint32_t a = 0; a < BLOCK; ++a) pattern[a] = seed ? static_cast<uint8_t>((a * 2654435761u + seed * 40503u) >> 13) : 0;
  uint8_t* const pages[] = {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3};
  for (uint32_t k = 0; k < 4; ++k) {
    for (uint32_t a = 0; a < RAM_PAGE_SIZE; a += BLOCK) std::memcpy(pages[k] + a, pattern, BLOCK);
    pages[k][k] ^= seed;  // the pages differ
  }
  std::memset(BufROM, 0xFF, ROM_SIZE);  // the images are the machine's own, kept by a reset
  std::memset(BufDISK, 0xFF, DISK_SIZE);
}

void TakeSTATE(FuzzINPUT& in) {
  reg_A = in.Byte(), reg_F = in.Byte();
  reg_B = in.Byte(), reg_C = in.Byte(), reg_D = in.Byte(), reg_E = in.Byte();
  reg_H = in.Byte(), reg_L = in.Byte();
  reg_SP = in.Word(), reg_PC = in.Word();
  ModeSCR = in.Byte() & 0x07, LastPAGE = in.Byte() & 0x03, ScrPAGE = in.Byte() & 0x03;
  portF4_A = in.Byte(), portF4_CFG = in.Byte();
  portF5_B = in.Byte(), portF5_C = in.Byte(), portF5_CFG = in.Byte();
  const uint8_t key = in.Byte() & 0x7F, shift = in.Byte();
  if (key != 0) KeyDOWN(key);
  KbdSETSHIFT(shift & 0x0F);
  ModelCPU = shift & 0x80 ? CpuMODEL::I8080 : CpuMODEL::ZAVIK;  // a bit the shift state has no use for
}

void TakeCHUNKS(FuzzINPUT& in) {
  while (in.left > 0) {
    const BufferAT buffer = Buffer(in.Byte());
    const uint32_t offset = in.Word() % buffer.size;
    const std::string bytes = in.Bytes(in.Byte());
    for (size_t i = 0; i < bytes.size(); ++i) buffer.start[(offset + i) % buffer.size] = static_cast<uint8_t>(bytes[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMACHINE();
  FuzzINPUT in{data, size};
  HeadlessSTART(ScriptEND::QUIT);
  FillMEMORY(in.Byte());
  TakeSTATE(in);
  TakeCHUNKS(in);
  const std::vector<uint8_t> rom(BufROM, BufROM + ROM_SIZE), disk(BufDISK, BufDISK + DISK_SIZE);
  Refresh();

  CPU_execute();

  Require(ModeSCR <= 7 && LastPAGE <= 3 && ScrPAGE <= 3, "the system registers hold only their bits");
  Require(std::memcmp(rom.data(), BufROM, ROM_SIZE) == 0, "the monitor ROM is unchanged");
  Require(std::memcmp(disk.data(), BufDISK, DISK_SIZE) == 0, "the ROM disk is unchanged");
  SettleFRAME();
  const std::vector<uint8_t> shown(FrameBUF, FrameBUF + sizeof FrameBUF);
  Refresh();
  Require(std::memcmp(shown.data(), FrameBUF, sizeof FrameBUF) == 0, "the frame is a full redraw of memory");
  return 0;
}
