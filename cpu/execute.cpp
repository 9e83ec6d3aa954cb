// The machine's own run: the keyboard is looked at every 16,384 instructions,
// and F10 held down there hands the machine to the console.
#include "cpu/dispatch.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace {

uint16_t wait;  // instructions begun since CPU_execute was entered, modulo 65,536

bool PollDUE(uint16_t, uint64_t count) { return (count & POLL_MASK) == 0; }

// Keystrokes typed while the machine runs never reach the console.
bool PollKEYBOARD(uint64_t count) {
  wait = static_cast<uint16_t>(count);
  KbdDISCARD();
  HostPOLL();
  return KbdSCAN() == SCAN_F10 || HostQUIT();
}

}  // namespace

void CPU_execute() {
  wait = 0;
  RunCORE<PollDUE, PollKEYBOARD>();
}
