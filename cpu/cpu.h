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

// Why a run of the loop stopped, as bits: the keyboard poll is due, the
// kept-time slice is over, or (from STOP_OWN on) something a run's own
// policy looks for.
inline constexpr unsigned STOP_POLL = 1, STOP_SLICE = 2, STOP_OWN = 4;

// The loop's own counts, kept between its runs. PollCOUNT numbers the
// instruction the next run fetches first, counted since CPU_execute was
// entered (the poll falls before the instructions whose low 14 bits are
// zero); whatever was due before it has been dealt with. CpuCYCLES counts
// clock states while the machine keeps time, and SliceEND is where the
// running slice of about a millisecond ends and the host catches up.
extern uint64_t PollCOUNT;
extern uint64_t CpuCYCLES;
extern uint64_t SliceEND;

void CPU_reset();    // paging and video registers 0, reg_PC = F800h; nothing else
void RegsRESET();    // A-L and SP 0, the flag byte 02h, as a program starts with them
void CPU_execute();  // run from reg_PC until the poll sees F10 held down, at KeptHZ when that is set

// CPU_execute's parts, for a driver of the loop of its own (the debugger).
// One run of the machine's own loop; why it stopped.
unsigned CPU_run();
// What the machine does where a run stopped: in kept time the host catches
// up at the end of a slice (HostSLICE) and the next slice begins; at the
// keyboard poll queued keystrokes are dropped and the host's events taken.
// True when the poll saw F10 held down or the host quit.
bool CPU_between(unsigned why);
bool CPU_poll();
// Called at every poll after the host's events, whichever loop runs the
// machine (its own, the debugger's, a replay's), while set: the shell
// watches for the moment to start a program that waits for the ROM.
extern void (*PollWATCH)();
void CPU_newslice();  // the slices start afresh from CpuCYCLES, as a run begins
// The machine leaves its loop for the console: the host hears and shows it
// up to where it stopped, and the next entry counts from its start again.
void CPU_leave();

// The instructions the machine runs before its next keyboard poll, 1-16,384,
// and setting it, between runs (a state saved or restored at a poll, in the
// console, at start-up or at the debugger's prompt).
unsigned PollDISTANCE();
void SetPollDISTANCE(unsigned instructions);

void LoopRESET();  // the counts 0, no poll phase set: the next run counts from its start
// The instructions the machine has run in the session, counted across every
// entry to CPU_execute and every state put in (a history going back in time
// sets it back), between runs.
uint64_t InstrTOTAL();
void SetInstrTOTAL(uint64_t total);

// One run of the machine's own loop that stops at the poll, at the slice's
// end, or before the instruction that would make InstrTOTAL() pass end,
// whichever comes first (end beyond InstrTOTAL()); STOP_OWN when it reached end.
unsigned CPU_runTO(uint64_t end);
