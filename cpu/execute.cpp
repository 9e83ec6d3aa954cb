// The machine's own run: the keyboard is looked at every 16,384 instructions,
// and F10 held down there hands the machine to the console.
#include "cpu/dispatch.h"
#include "platform/scancodes.h"
#include "platform/platform.h"

namespace {

// count is the instructions begun since CPU_execute was entered; its low 14
// bits are those of a 16-bit count, so the poll falls on the same instructions.
bool PollDUE(uint16_t, uint64_t count) { return (count & POLL_MASK) == 0; }

bool PollKEYBOARD(uint64_t) { return CPU_poll(); }

}  // namespace

// Keystrokes typed while the machine runs never reach the console.
bool CPU_poll() {
  KbdDISCARD();
  HostPOLL();
  return KbdSCAN() == SCAN_F10 || HostQUIT();
}

void CPU_execute() { RunChosenCORE<PollDUE, PollKEYBOARD>(); }
