// The trace: one line per executed instruction, written before it runs, with
// its address (and RAM page below F000h), bytes, mnemonic, and the registers
// and flags it starts from.
#pragma once

#include <cstdint>
#include <string>

// Starts a trace into path (a relative one from where the emulator was
// started), replacing the file; at most limit lines (0: no limit).
bool TraceOPEN(const std::string& path, uint64_t limit, std::string& error);
void TraceCLOSE();
bool TraceON();
std::string TraceSTATUS();  // where it goes and how many lines so far

// The line of the instruction at reg_PC. The trace ends by itself after the
// last line allowed, or at a write error, with a note on the debugger's output.
void TraceLINE();
std::string TraceTEXT();  // that line's text

// While held the trace writes nothing: the debugger's runs through the past
// are not the machine's.
void TraceHOLD(bool held);
