// The CP/M side of the runner. BDOS calls are served between instructions:
// when the program reaches 0005h the call is answered and the RET stored
// there returns to the caller, as the real BDOS would.
#include "tools/zavcpm/cpm.h"

#include <cstring>

#include "cpu/dispatch.h"

namespace {

enum : uint8_t { BDOS_CONOUT = 2, BDOS_PRINT = 9, OP_RET = 0xC9, END_OF_STRING = '$' };

std::FILE* Console;

void PrintSTRING(uint16_t a) {
  for (size_t n = 0; n < 0x10000; ++n, ++a) {
    const uint8_t ch = BusPEEK(a, LastPAGE);  // as the processor reads it
    if (ch == END_OF_STRING) return;
    std::fputc(ch, Console);
  }
}

void AnswerBDOS() {
  switch (reg_C) {
    case BDOS_CONOUT: std::fputc(reg_E, Console); break;
    case BDOS_PRINT: PrintSTRING(static_cast<uint16_t>(reg_D << 8 | reg_E)); break;
    default: break;  // the test programs call nothing else
  }
}

constexpr unsigned STOP_BOOT = STOP_OWN, STOP_BDOS = STOP_OWN << 1;

// Only the bottom of the address space needs a look.
struct CpmPOLICY {
  using State = CoreSTATE;
  static constexpr bool OneHead = false;
  static bool Due(uint16_t pc, uint64_t) { return pc <= CPM_BDOS; }
  static unsigned Why(uint16_t pc, uint64_t) {
    if (pc == CPM_BOOT) return STOP_BOOT;
    return pc == CPM_BDOS ? STOP_BDOS : 0;
  }
};

// The boundary at 0000h begins no instruction.
template <bool Timed>
uint64_t RunWITH(std::FILE* console) {
  Console = console;
  PollCOUNT = 1;
  while (RunChosenCORE<CpmPOLICY, Timed>() == STOP_BDOS) AnswerBDOS();
  std::fflush(Console);
  return PollCOUNT - 1;
}

}  // namespace

bool CpmSTART(const std::vector<uint8_t>& program) {
  FreeMEMORY();
  if (AllocMEMORY() != 0) return false;
  // Nothing is wired at the ROM addresses: they read as an erased EPROM.
  std::memset(BufROM, 0xFF, ROM_SIZE);
  std::memset(BufDISK, 0xFF, DISK_SIZE);
  CPU_reset();
  std::memcpy(BufPAGE0 + CPM_TPA, program.data(), program.size());
  BufPAGE0[CPM_BDOS] = OP_RET;
  BufPAGE0[CPM_BDOS + 1] = CPM_TOP & 0xFF;  // the word at 0006h: top of the program's RAM
  BufPAGE0[CPM_BDOS + 2] = CPM_TOP >> 8;
  // Entered as the CCP enters a program: with 0000h on the stack below the top.
  reg_SP = CPM_TOP - 2;
  BufPAGE0[reg_SP] = BufPAGE0[reg_SP + 1] = 0x00;
  reg_PC = CPM_TPA;
  return true;
}

uint64_t CpmRUN(std::FILE* console) { return RunWITH<false>(console); }

// One slice that never ends: the clock's cost without the host's waits.
uint64_t CpmRunTIMED(std::FILE* console) {
  CpuCYCLES = 0;
  SliceEND = UINT64_MAX;
  return RunWITH<true>(console);
}
