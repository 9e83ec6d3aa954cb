// The machine's past, as the session keeps it while the machine runs:
// machine states taken at intervals of its running, in pages that the
// states share where they did not change, packed; and every piece of host
// input handed to the machine since, each at the instruction count at which
// it was handed. The machine is deterministic, so it stands exactly as it
// was at any instruction of the last seconds once the nearest state before
// is put back and the recorded input is handed to it again, at the same
// counts, on the way there.
//
// Positions are instruction counts (InstrTOTAL); at a count with input the
// machine stands after all of it. Its time is the session's machine time
// (SessionMachineMS: a poll a millisecond at full speed, the emulated
// milliseconds in kept time, the console left out).
//
// Behind the present (the debugger went back), the machine's runs hand it
// the recorded input again at the moments it came, until something new is
// fed in: then what was after is dropped and the present is made anew.
#pragma once

#include <cstddef>
#include <cstdint>

struct PastLINK;  // debug/reverse.h

// From now on the last `seconds` of the machine's time are kept; 0 keeps
// none. Whatever was kept is let go.
void HistorySTART(unsigned seconds);
bool HistoryON();
unsigned HistorySECONDS();

// The machine starts running (each entry to the machine's run, the first and
// after every visit to the console): a state is taken where it stands. It
// stops running: until it starts again nothing is recorded.
void HistoryENTER();
void HistoryLEAVE();
bool HistoryRUNNING();  // kept and between an entry and its leave

// What the session hands the machine while it runs, recorded at the count
// it stands at. New input behind the present first drops the future.
void HistoryKEY(bool down, uint8_t scan, uint8_t shift);
void HistorySHIFT(uint8_t shift);
// The machine was changed other than by input (a state restored, a program
// started): a state is taken as it stands.
void HistoryCUT();
// A moment of the running machine at which input was taken: a state when
// one is due.
void HistoryTICK();

// Behind the present.
bool HistoryBEHIND();
void HistoryHERE();     // hands over what was recorded for the count the machine stands at
uint64_t HistoryNEXT();  // the count of the next recorded input or state; UINT64_MAX when there is none
void HistoryDROP();     // what was after is let go: the machine stands in the present

// The span kept, as counts and as the machine's time.
uint64_t HistoryFIRST();
uint64_t HistoryPRESENT();
uint64_t HistoryFirstMS();
uint64_t HistorySTATE(uint64_t count);  // the count of the last state kept at or before count

// The machine exactly as it was at `count` (from HistoryFIRST() to
// HistoryPRESENT(); outside, the nearest end): false when nothing is kept.
bool HistoryGO(uint64_t count);
// The machine as it was at the moment its time reached `ms`, or at the
// first moment kept when that is later: false when nothing is kept.
bool HistoryGoMS(uint64_t ms);
// The machine's time at the moment it had been running `wall` host
// milliseconds before the present's (a rewind at the speed it ran).
uint64_t HistoryMsBACK(uint64_t wall);

// The debugger's prompt holds the machine; when it lets go, a machine
// changed at the prompt (memory, registers) is a cut there, and behind the
// present drops the future.
void HistoryHOLD();
void HistoryRESUME();

// What the history holds: the states, the input and the bytes they take.
struct HistorySIZE {
  size_t states, inputs, bytes;
};
HistorySIZE HistoryHELD();

// The history as the debugger reaches it (debug/reverse.h): the front end
// hands this table to ReverseUSE.
PastLINK HistoryLINK();
