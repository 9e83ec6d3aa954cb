// The trace: one line per executed instruction, written before it runs, with
// its address (and RAM page below F000h), bytes, mnemonic, and the registers
// and flags it starts from.
#pragma once

#include <cstdint>
#include <string>

// Starts a trace into path (a relative one from where the emulator was
// started), replacing the file; at most limit lines (0: as many as fit in
// the size limit).
bool TraceOPEN(const std::string& path, uint64_t limit, std::string& error);
void TraceCLOSE();
void TraceRESET();  // a trace still open closed without a word; none kept

// The size a trace without a count may reach; it stops before the line
// that would take it further, with a message, which TraceEND says again.
void TraceSIZE(uint64_t bytes);
void TraceEND();  // at the program's end

// "1G", "10M", "1000 bytes"; and back from "1G", "10M", "512K", "4096".
std::string SizeTEXT(uint64_t bytes);
bool ParseSIZE(const std::string& text, uint64_t& bytes);
bool TraceON();
bool TraceFAILED();  // a write failed (a full disk): lines were lost
std::string TraceSTATUS();  // where it goes and how many lines so far

// The line of the instruction at reg_PC, after a line for each of its
// labels. The trace ends by itself after the last line allowed, at the size
// limit, or at a write error, with a note on the debugger's output.
void TraceLINE();
std::string TraceTEXT();  // that line's text

// While held the trace writes nothing: the debugger's runs through the past
// are not the machine's.
void TraceHOLD(bool held);
