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

// Keystrokes typed while the machine runs never reach the console.
bool CPU_poll() {
  KbdDISCARD();
  HostPOLL();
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

void SetPollDISTANCE(unsigned instructions) { PollCOUNT = (POLL_PERIOD - instructions) & POLL_MASK; }

// As at program start: the first instruction of CPU_execute comes next.
void LoopRESET() {
  PollCOUNT = 1;
  CpuCYCLES = SliceEND = 0;
}
