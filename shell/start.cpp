// Programs started from a file (--run, a drop, a script's drop step) as the
// monitor's own G starts one: on a machine its ROM has set up, with a stack
// that works and a return address that leads back to the monitor.
#include <cstring>

#include "console/console.h"
#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/platform.h"
#include "shell/ourmonitor.h"
#include "shell/shell.h"

namespace {

constexpr uint16_t COLD_START = 0xF800;  // where the processor starts after a reset
constexpr uint16_t WARM_START = 0xF815;  // our monitor: the prompt again, the screen kept
constexpr uint16_t STACK_TOP = 0xF400;   // the top of common RAM, where our monitor keeps its stack
constexpr unsigned BOUND_POLLS = 1000;   // a second at full speed, where a poll counts a millisecond

bool AtRESET = true;  // nothing has run since the reset
bool Waits = false;
ProgramFILE Waiting;  // started once the ROM has set the machine up
// While a program waits: whether the ROM has read the keyboard (the reads
// folded in at each poll), the polls and, in kept time, the clock states
// since the reset.
bool ReadSEEN = false;
uint64_t FoldedREADS = 0, ResetCYCLES = 0;
uint32_t PollsRUN = 0;

void WatchPOLL();

void Wait(const ProgramFILE& program) {
  Waiting = program;
  Waits = true;
  PollWATCH = WatchPOLL;
}

void PushWORD(uint16_t value) {
  const uint16_t kept_pc = reg_PC;
  reg_SP = static_cast<uint16_t>(reg_SP - 2);
  reg_PC = reg_SP;
  LastByte = static_cast<uint8_t>(value);
  PutBYTE();
  LastByte = static_cast<uint8_t>(value >> 8);
  PutBYTE();
  reg_PC = kept_pc;
}

// Both bytes a push writes land in RAM: not in the ROM or the ports above
// F400h, nor wrapped round past 0000h.
bool StackUSABLE(uint16_t sp) { return sp >= 2 && sp <= STACK_TOP; }

// The call itself, with RAM page 0 selected, where the program lies. Our
// monitor's G pushes its warm start on the stack at F400h; another monitor
// is called from where it stands, as an interrupt would be, unless its
// stack would lose the return address: then, as when it never came to
// wait for a key, from the top of common RAM back to the cold start.
void CallPROGRAM(const ProgramFILE& program, bool from_here) {
  Waits = false;
  PollWATCH = nullptr;
  StorePROGRAM(program);
  LastPAGE = 0;
  uint16_t back = reg_PC;
  if (std::memcmp(BufROM, OurMonitorIMAGE, ROM_SIZE) == 0) {
    reg_SP = STACK_TOP;
    back = WARM_START;
  } else if (!from_here || !StackUSABLE(reg_SP)) {
    reg_SP = STACK_TOP;
    back = COLD_START;
  }
  PushWORD(back);
  reg_PC = static_cast<uint16_t>(program.address);
}

bool ReadYET() { return ReadSEEN || KbdREADS != FoldedREADS; }

// At each poll of whatever loop runs, while the machine is at its reset
// or a program waits: the first poll ends the reset, and a waiting start
// comes at its moment.
void WatchPOLL() {
  AtRESET = false;
  if (!Waits) {
    PollWATCH = nullptr;
    return;
  }
  ReadSEEN = ReadYET();
  FoldedREADS = KbdREADS;
  ++PollsRUN;
  if (ReadSEEN) return CallPROGRAM(Waiting, true);
  const bool bound = KeptHZ ? CpuCYCLES - ResetCYCLES >= KeptHZ : PollsRUN >= BOUND_POLLS;
  if (bound) CallPROGRAM(Waiting, false);
}

}  // namespace

void StartRESET() {
  AtRESET = true;
  Waits = false;
  PollWATCH = WatchPOLL;
  Waiting = ProgramFILE{};
  ReadSEEN = false;
  FoldedREADS = KbdREADS;
  ResetCYCLES = CpuCYCLES;
  PollsRUN = 0;
}

void StartPROGRAM(const ProgramFILE& program) {
  if (Waits || (AtRESET && reg_PC == COLD_START)) return Wait(program);
  CallPROGRAM(program, true);
}

int StartFILE(const std::string& path, std::string& message) {
  ProgramFILE program;
  CheckPROGRAM(path, program);
  if (program.fault != ProgramFAULT::NONE) {
    message = ProgramMESSAGE(program, path);
    message.erase(message.find_first_of("\a\n"));
    return -1;
  }
  StartPROGRAM(program);
  return 0;
}

bool StartWAITS() { return Waits; }

bool BootPROGRAM() {
  if (!Waits) return true;
  if (KeptHZ) CPU_newslice();
  while (Waits) {
    if (CPU_between(CPU_run())) {
      CPU_leave();
      return false;
    }
  }
  return true;
}

StartSTATE StartSAVED() { return {AtRESET, Waits, Waits && ReadYET(), PollsRUN, CpuCYCLES - ResetCYCLES}; }

void StartRESTORE(const StartSTATE& state, const ProgramFILE& program) {
  AtRESET = state.at_reset;
  Waits = state.waits;
  Waiting = state.waits ? program : ProgramFILE{};
  PollWATCH = AtRESET || Waits ? WatchPOLL : nullptr;
  ReadSEEN = state.read;
  FoldedREADS = KbdREADS;
  PollsRUN = state.polls;
  ResetCYCLES = CpuCYCLES - state.cycles;
}
