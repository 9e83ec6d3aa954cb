// The interpreter loop: count, poll the keyboard every 16,384 instructions,
// fetch, dispatch. Register-to-register moves go through a 64-entry table;
// everything else through one switch, which the compiler turns into a jump
// table, so the order of its cases costs nothing.
#include "cpu/cpu.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace {

uint16_t wait;

// MOV r,r' for 40h-7Fh: destination in bits 5-3, source in bits 2-0.
// The M forms and 76h (HLT) have no entry and go to the switch.
uint8_t* const RegisterBY[8] = {&reg_B, &reg_C, &reg_D, &reg_E, &reg_H, &reg_L, nullptr, &reg_A};

struct MoveREGS {
  uint8_t* to;
  uint8_t* from;
};

constexpr int MOVE_BASE = 0x40;

const MoveREGS* MakeMoveTABLE() {
  static MoveREGS table[64];
  for (int op = 0; op < 64; ++op) {
    uint8_t* const to = RegisterBY[op >> 3];
    uint8_t* const from = RegisterBY[op & 7];
    if (to && from) table[op] = {to, from};
  }
  return table;
}
const MoveREGS* const MoveTABLE = MakeMoveTABLE();

// Keystrokes typed while the machine runs never reach the console.
bool PollKEYBOARD() {
  KbdDISCARD();
  HostPOLL();
  return KbdSCAN() == SCAN_F10 || HostQUIT();
}

}  // namespace

void CPU_execute() {
  wait = 0;
  for (;;) {
    if ((++wait & POLL_MASK) == 0 && PollKEYBOARD()) return;
    GetBYTE();
    SavedPC = reg_PC;
    const uint8_t op = LastByte;
    if (static_cast<uint8_t>(op - MOVE_BASE) < 64) {
      const MoveREGS& move = MoveTABLE[op - MOVE_BASE];
      if (move.to) {
        *move.to = *move.from;
        continue;
      }
    }
    switch (op) {
      default:  // opcodes without effect: NOP, HLT and the unassigned ones
        break;
    }
  }
}
