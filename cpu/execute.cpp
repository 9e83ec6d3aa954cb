// The machine's own run: the keyboard is looked at every 16,384 instructions,
// and F10 held down there hands the machine to the console. In kept time the
// loop also stops after every millisecond of emulated time, so the host can
// wait for its own clock and take its events.
#include "cpu/dispatch.h"
#include "platform/scancodes.h"
#include "platform/platform.h"

uint64_t PollCOUNT;
uint64_t CpuCYCLES;
uint64_t SliceEND;

namespace {

// count is the instructions begun since CPU_execute was entered; its low 14
// bits are those of a 16-bit count, so the poll falls on the same instructions.
bool PollDUE(uint16_t, uint64_t count) { return (count & POLL_MASK) == 0; }

bool PollKEYBOARD(uint64_t) { return CPU_poll(); }

// A slice ends at the first instruction boundary at or after the next whole
// millisecond of emulated time. Counting from the millisecond, not from the
// last end, keeps one slice's overshoot out of the next.
uint64_t NextSLICE(uint64_t cycles) {
  const uint64_t ms = cycles * 1000 / KeptHZ + 1;
  return (ms * KeptHZ + 999) / 1000;
}

// Host events come in at every slice; the F10 poll keeps its own rhythm.
bool KeptACT(uint64_t count) {
  CPU_slice();
  return ((count & POLL_MASK) == 0 && CPU_poll()) || HostQUIT();
}

}  // namespace

// Keystrokes typed while the machine runs never reach the console.
bool CPU_poll() {
  KbdDISCARD();
  if (KeptHZ == 0) HostPOLL();
  return KbdSCAN() == SCAN_F10 || HostQUIT();
}

void CPU_slice() {
  if (CpuCYCLES < SliceEND) return;
  HostSLICE(CpuCYCLES);
  SliceEND = NextSLICE(CpuCYCLES);
}

void CPU_newslice() { SliceEND = NextSLICE(CpuCYCLES); }

void CPU_execute() {
  if (KeptHZ == 0) {
    RunChosenCORE<PollDUE, PollKEYBOARD>();
    return;
  }
  CPU_newslice();
  RunChosenCORE<PollDUE, KeptACT, CoreSTATE, true>();
  HostSLICE(CpuCYCLES);  // the host hears and shows the machine up to where it stopped
}
