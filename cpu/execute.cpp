// The machine's own run: the keyboard is looked at every 16,384 instructions,
// and F10 held down there hands the machine to the console. In kept time the
// loop also stops after every millisecond of emulated time, so the host can
// wait for its own clock and take its events. Both happen between runs of
// the loop, which returns to this driver for them.
#include "cpu/dispatch.h"
#include "platform/scancodes.h"
#include "platform/platform.h"

// CPU_execute's count starts at its first instruction, as at every entry.
uint64_t PollCOUNT = 1;
uint64_t CpuCYCLES;
uint64_t SliceEND;

namespace {

// The session's count of instructions, kept here and not in the loop: the
// instructions run before PollCOUNT last started again, which the driver
// adds up wherever it restarts that count.
uint64_t RanBEFORE = 0;

constexpr uint64_t POLL_PERIOD = POLL_MASK + 1;

bool PollDUE(uint64_t count) { return (count & POLL_MASK) == 0; }

// The machine's own run looks only at the poll.
struct MachinePOLICY {
  using State = CoreSTATE;
  static constexpr bool OneHead = false;
  static bool Due(uint16_t, uint64_t count) { return PollDUE(count); }
  static unsigned Why(uint16_t, uint64_t count) { return PollDUE(count) ? STOP_POLL : 0; }
};

// A slice ends at the first instruction boundary at or after the next whole
// millisecond of emulated time. Counting from the millisecond, not from the
// last end, keeps one slice's overshoot out of the next.
uint64_t NextSLICE(uint64_t cycles) {
  const uint64_t ms = cycles * 1000 / KeptHZ + 1;
  return (ms * KeptHZ + 999) / 1000;
}

}  // namespace

unsigned CPU_run() { return RunKeptCORE<MachinePOLICY>(); }

void (*PollWATCH)() = nullptr;

// Keystrokes typed while the machine runs never reach the console.
bool CPU_poll() {
  KbdDISCARD();
  HostPOLL();
  if (PollWATCH) PollWATCH();
  return KbdSCAN() == SCAN_F10 || HostQUIT();
}

void CPU_newslice() { SliceEND = NextSLICE(CpuCYCLES); }

// The slice first: its host events may hold the F10 that the poll then sees.
bool CPU_between(unsigned why) {
  if (why & STOP_SLICE) {
    HostSLICE(CpuCYCLES);
    CPU_newslice();
  }
  return ((why & STOP_POLL) && CPU_poll()) || HostQUIT();
}

void CPU_leave() {
  if (KeptHZ) HostSLICE(CpuCYCLES);
  RanBEFORE += PollCOUNT - 1;
  PollCOUNT = 1;
}

void CPU_execute() {
  if (KeptHZ) CPU_newslice();
  while (!CPU_between(CPU_run())) continue;
  CPU_leave();
}

// The next run fetches instruction PollCOUNT at once; the poll comes before
// the next one whose low bits are zero.
unsigned PollDISTANCE() { return static_cast<unsigned>(POLL_PERIOD - (PollCOUNT & POLL_MASK)); }

void SetPollDISTANCE(unsigned instructions) {
  const uint64_t total = InstrTOTAL();
  PollCOUNT = (POLL_PERIOD - instructions) & POLL_MASK;
  SetInstrTOTAL(total);
}

uint64_t InstrTOTAL() { return RanBEFORE + PollCOUNT - 1; }
void SetInstrTOTAL(uint64_t total) { RanBEFORE = total - (PollCOUNT - 1); }

// The machine's loop stops only at its poll and at the slice's end, so a
// run to an instruction short of the next poll moves the poll there for the
// run and back after it: inside a run the count is only the poll's phase.
// The stop there is then no poll; the slice's end may still come first.
unsigned CPU_runTO(uint64_t end) {
  const uint64_t left = end - InstrTOTAL();
  unsigned why;
  if (left >= PollDISTANCE()) {
    why = CPU_run();
  } else {
    const uint64_t shift = POLL_PERIOD - ((PollCOUNT + left) & POLL_MASK);
    PollCOUNT += shift;
    why = CPU_run() & ~STOP_POLL;
    PollCOUNT -= shift;
  }
  return InstrTOTAL() == end ? why | STOP_OWN : why;
}

// As at program start: the first instruction of CPU_execute comes next.
void LoopRESET() {
  PollCOUNT = 1;
  CpuCYCLES = SliceEND = 0;
  RanBEFORE = 0;
}
