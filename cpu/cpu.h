// The 8080 register file and the interpreter. Register pairs are formed on
// use (BC = B*256 + C) and split back on store; PSW is A with the flag byte.
#pragma once

#include <cstdint>

#include "memory/memory.h"

extern uint8_t reg_A, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L;
extern uint8_t reg_F;  // S 80h, Z 40h, AC 10h, P 04h, C 01h; bits 1, 3, 5: see CpuMODEL
extern uint16_t reg_SP;

enum : uint8_t { FLAG_S = 0x80, FLAG_Z = 0x40, FLAG_AC = 0x10, FLAG_P = 0x04, FLAG_C = 0x01 };
enum : int { POLL_MASK = 0x3FFF };  // the keyboard is looked at every 16,384 instructions

// Whose flag rules the processor follows. The machine's own keep bits 1, 3
// and 5 of the flag byte as storage and make AC a half-borrow after a
// subtraction or decrement and bit 3 of the result after AND. An Intel 8080
// chip has no storage there (bit 1 reads 1, bits 3 and 5 read 0), subtracts
// by adding the complement, whose carry out of bit 3 is AC, and sets AC after
// AND from bit 3 of either operand. Everything else is the same on both.
enum class CpuMODEL : uint8_t { ZAVIK, I8080 };
extern CpuMODEL ModelCPU;  // read when a run of the loop starts

// "zavik" and "8080"; false for any other name.
bool ModelNAMED(const char* name, CpuMODEL& model);
const char* ModelNAME(CpuMODEL model);
void ModelRESET();  // the machine's own
inline constexpr const char* MODEL_CHOICES = "zavik or 8080";  // for messages

// The loop's own counts, kept across its hand-overs to the host. PollCOUNT
// is the instructions begun since CPU_execute was entered (the poll falls
// where its low 14 bits are zero), up to date whenever the loop's hook runs;
// after a state restored between runs, the next run counts on from it.
// CpuCYCLES counts clock states while the machine keeps time, and SliceEND
// is where the running slice of about a millisecond ends and the host
// catches up.
extern uint64_t PollCOUNT;
extern uint64_t CpuCYCLES;
extern uint64_t SliceEND;

void CPU_reset();    // paging and video registers 0, reg_PC = F800h; nothing else
void RegsRESET();    // A-L and SP 0, the flag byte 02h, as a program starts with them
void CPU_execute();  // run from reg_PC until the poll sees F10 held down, at KeptHZ when that is set
// The keyboard poll: queued keystrokes dropped, host events taken (in kept
// time they come at each slice instead); true when F10 is held down or the
// host quits.
bool CPU_poll();
// Kept time, at the loop's hook: once the running slice is over the host
// catches up and takes its events (HostSLICE), and the next slice begins.
// CPU_newslice starts the slices afresh from CpuCYCLES, as a run begins.
void CPU_slice();
void CPU_newslice();

// The instructions the machine runs before its next keyboard poll, 1-16,384,
// and setting it. Both hold at the loop's hook (a state saved or restored
// by a host key or a script step) and between runs (in the console, at
// start-up).
unsigned PollDISTANCE();
void SetPollDISTANCE(unsigned instructions);

void LoopRESET();  // the counts 0, no poll phase set: the next run counts from its start
