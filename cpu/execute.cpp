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

constexpr uint64_t POLL_PERIOD = POLL_MASK + 1;

// Host events are being taken at the loop's hook: a state saved or restored
// now belongs to the moment after it, when the loop fetches the instruction
// numbered PollCOUNT without asking again.
bool InHOOK = false;
// A state restored between runs has set where the next run's count stands;
// without one, every run counts from 0 again.
bool CountSET = false;
// The state was saved inside a poll: the next run's first poll comes at once
// and is that same poll, already made.
bool PollMADE = false;

// count is the instructions begun since CPU_execute was entered; its low 14
// bits are those of a 16-bit count, so the poll falls on the same instructions.
bool PollDUE(uint16_t, uint64_t count) { return (count & POLL_MASK) == 0; }

bool PollNOW(uint64_t count) {
  if ((count & POLL_MASK) != 0) return false;
  if (PollMADE) return PollMADE = false;
  return true;
}

bool PollKEYBOARD(uint64_t count) { return PollNOW(count) && CPU_poll(); }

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
  return (PollNOW(count) && CPU_poll()) || HostQUIT();
}

}  // namespace

// Keystrokes typed while the machine runs never reach the console.
bool CPU_poll() {
  KbdDISCARD();
  InHOOK = true;
  if (KeptHZ == 0) HostPOLL();
  InHOOK = false;
  return KbdSCAN() == SCAN_F10 || HostQUIT();
}

void CPU_slice() {
  if (CpuCYCLES < SliceEND) return;
  InHOOK = true;
  HostSLICE(CpuCYCLES);
  InHOOK = false;
  SliceEND = NextSLICE(CpuCYCLES);
}

void CPU_newslice() { SliceEND = NextSLICE(CpuCYCLES); }

void CPU_execute() {
  if (!CountSET) PollCOUNT = 0;
  CountSET = false;
  if (KeptHZ == 0) {
    RunChosenCORE<PollDUE, PollKEYBOARD, CoreSTATE, false, true>();
    return;
  }
  CPU_newslice();
  RunChosenCORE<PollDUE, KeptACT, CoreSTATE, true, true>();
  HostSLICE(CpuCYCLES);  // the host hears and shows the machine up to where it stopped
}

// At the hook the loop goes on by fetching the instruction numbered
// PollCOUNT; a new run first counts one more and asks.
unsigned PollDISTANCE() {
  const uint64_t phase = PollCOUNT & POLL_MASK;
  if (InHOOK) return static_cast<unsigned>(POLL_PERIOD - phase);
  if (!CountSET) return POLL_MASK;
  if (PollMADE) return static_cast<unsigned>(POLL_PERIOD);
  return static_cast<unsigned>(POLL_MASK - phase);
}

// At the hook the count only moves on, to the next one with the phase
// asked for, so a run that counts its instructions (the debugger's steps)
// never sees it go back.
void SetPollDISTANCE(unsigned instructions) {
  if (InHOOK) {
    const uint64_t phase = (POLL_PERIOD - instructions) & POLL_MASK;
    PollCOUNT += (phase - PollCOUNT) & POLL_MASK;
    return;
  }
  CountSET = true;
  PollCOUNT = (POLL_PERIOD + POLL_MASK - instructions) & POLL_MASK;
  PollMADE = instructions == POLL_PERIOD;
}

void LoopRESET() {
  PollCOUNT = CpuCYCLES = SliceEND = 0;
  InHOOK = CountSET = PollMADE = false;
}
