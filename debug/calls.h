// The calls the debugger has seen the machine make: a shadow of the stack
// with one frame for each CALL, conditional CALL taken or RST, innermost
// last, for bt and fin.
//
// The 8080 keeps no record of its calls: a return address is a word on the
// stack like any other, and a program may pop it, swap it (XTHL), jump back
// through it (PCHL) or move SP wherever it likes. So a frame is held by its
// level, SP as it stood before the call (the return address lies just below
// it), and it ends when the machine is seen to take SP back to that level
// or above: at a return taken (RET, a conditional RET, PCHL) or at a later
// call. Between those, whatever a program does to SP (SPHL or LXI SP, a
// POP of its return address, a switch to another stack) only shows when
// the next call or return is looked at: a stack moved down keeps the frames
// above it as its callers, one moved up ends them. bt says of each frame
// whether its return address is still on the stack.
//
// The looks cost each instruction of an armed run one peek at its opcode,
// so the machine's own loop, which runs when nothing is armed, makes none.
// After such a run the frames are rebuilt from the stack itself: those
// still there as they were pushed are kept, and the words between SP and
// them that follow a CALL or RST are taken as calls, marked as guesses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "memory/memory.h"

enum : uint8_t { FLOW_CALL = 1, FLOW_RETURN = 2 };

// CALL, Ccc and RST push a return address; RET, Rcc and PCHL may leave through one.
constexpr std::array<uint8_t, 256> MakeFLOW() {
  std::array<uint8_t, 256> kinds{};
  for (int op = 0; op < 256; ++op) {
    if (op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7) kinds[op] = FLOW_CALL;
    if (op == 0xC9 || (op & 0xC7) == 0xC0 || op == 0xE9) kinds[op] = FLOW_RETURN;
  }
  return kinds;
}
inline constexpr std::array<uint8_t, 256> FlowKIND = MakeFLOW();

// The opcode that the next fetch at pc reads, as it reads it: paged RAM and
// the ROM straight from their buffers, the rest through the decoder, which
// no read disturbs on this machine.
inline uint8_t OpcodeAT(uint16_t pc) {
  if (pc < 0xF000) [[likely]] return PageTABLE[LastPAGE][pc];
  if (pc >= 0xF800) return BufROM[pc - 0xF800];
  return BusPEEK(pc, LastPAGE);
}

// Before each fetch of an armed run: the instruction at pc is to be looked at.
inline bool CallDUE(uint16_t pc) { return FlowKIND[OpcodeAT(pc)] != 0; }

// SP at or above a frame's level: the return address there is behind it.
// A signed distance, as the step over has always compared, so a stack that
// wraps below 0000h still compares right.
inline bool LevelREACHED(uint16_t sp, uint16_t level) { return static_cast<int16_t>(sp - level) >= 0; }

struct CallFRAME {
  uint16_t site;   // the CALL or RST
  uint8_t page;    // the RAM page it ran in
  uint16_t back;   // the return address it pushed
  uint16_t level;  // SP before it; the return address is at level - 2
  bool guessed;    // found on the stack after a run that did not look
};

// The instruction numbered count is about to run at pc, with the registers
// as it finds them: a call taken adds a frame, a return taken ends the
// frames it takes SP back to. True for a return taken, with SP after it in
// sp_after. Looking at the same instruction again changes nothing.
bool CallLOOK(uint16_t pc, uint64_t count, uint16_t& sp_after);

// The machine ran without the looks (its own loop, the console): the
// frames are rebuilt from the stack when next needed.
void CallsUNSEEN();

// The frames, outermost first, brought up to date.
const std::vector<CallFRAME>& CallFRAMES();

void CallsRESET();  // no frame, nothing unseen

// bt's lines: the instruction at PC, then at most `most` frames innermost
// first, each with its call, where it returns and where that address is,
// and what is left of it on the stack now.
std::vector<std::string> BacktraceLINES(uint64_t most);
