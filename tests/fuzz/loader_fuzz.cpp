// The program-file loader on any file bytes, checked against the file
// format: it loads exactly when the file is a program file that fits below
// F000h, writes its data (FFh past the end of the file) into RAM page 0 and
// nothing else anywhere, and leaves the page register and the program
// counter as they were.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/programfile.h"
#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz.h"

namespace {

constexpr uint16_t KEPT_PC = 0x1234;
constexpr uint8_t KEPT_PAGE = 2;

// In memory where the host has a tmpfs: a disk's truncate and flush would
// cost more than the load. Removed when the fuzzer ends.
std::string TempDIR;

void RemoveTEMP() { std::filesystem::remove_all(TempDIR); }

std::string TempFILE() {
  for (std::string dir : {"/dev/shm/zav-loader-fuzz.XXXXXX", "/tmp/zav-loader-fuzz.XXXXXX"}) {
    if (!::mkdtemp(dir.data())) continue;
    TempDIR = dir;
    std::atexit(RemoveTEMP);
    return dir + "/f.zav";
  }
  Require(false, "a directory for the file");
  return {};
}

struct LoadMODEL {
  int result;
  unsigned address, length;  // the data written, when result is 0
};

LoadMODEL Model(const uint8_t* data, size_t size) {
  if (size <= PROGRAM_HEADER_SIZE || std::memcmp(data, signature, SIGNATURE_SIZE) != 0) return {-1, 0, 0};
  for (size_t i = PROGRAM_NAME_AT; i < PROGRAM_NAME_AT + PROGRAM_NAME_SIZE; ++i)
    if (!ProgramNAMECHAR(data[i])) return {-1, 0, 0};
  const unsigned address = data[PROGRAM_ADDRESS_AT] | data[PROGRAM_ADDRESS_AT + 1] << 8;
  const unsigned length = data[PROGRAM_LENGTH_AT] | data[PROGRAM_LENGTH_AT + 1] << 8;
  if (length == 0) return {0, 0, 0};
  if (address + length >= PROGRAM_RAM_END) return {-1, 0, 0};
  return {0, address, length};
}

// Compared with memcmp, which the harness's coverage tracing leaves alone.
bool AllZERO(const uint8_t* start, size_t size) {
  static const uint8_t zeros[RAM_PAGE_SIZE] = {};
  return std::memcmp(start, zeros, size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempFILE();
  FuzzMACHINE();
  HeadlessSTART(ScriptEND::QUIT);
  SetDisplayMODE(MODE_TEXT);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  LastPAGE = KEPT_PAGE;
  reg_PC = KEPT_PC;

  const int result = LoadNAMED(path);

  const LoadMODEL model = Model(data, size);
  Require(result == model.result, "loaded exactly when the file is a program file that fits");
  Require(LastPAGE == KEPT_PAGE && reg_PC == KEPT_PC, "the page register and the program counter are kept");
  for (unsigned i = 0; i < model.length; ++i) {
    const size_t at = PROGRAM_HEADER_SIZE + i;
    Require(BufPAGE0[model.address + i] == (at < size ? data[at] : 0xFF), "the data lands at the load address");
  }
  Require(AllZERO(BufPAGE0, model.address), "nothing below the data");
  Require(AllZERO(BufPAGE0 + model.address + model.length, RAM_PAGE_SIZE - model.address - model.length),
          "nothing above the data");
  Require(AllZERO(BufPAGE1, RAM_PAGE_SIZE) && AllZERO(BufPAGE2, RAM_PAGE_SIZE) && AllZERO(BufPAGE3, RAM_PAGE_SIZE) &&
              AllZERO(BufUCRAM, UCRAM_SIZE),
          "no other memory");
  return 0;
}
