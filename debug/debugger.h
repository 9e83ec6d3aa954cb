// The debugger: a command prompt on the terminal beside the machine's own
// F10 console, with breakpoints, watchpoints on any address (devices and
// system registers included), steps, disassembly, memory and a trace.
// (Named debugger.h: a debug/debug.h under the include root would stand in
// for the C++ library's own <debug/debug.h>.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DebugOPTIONS {
  bool prompt = false;       // stop before the first instruction and read commands
  bool window = false;       // keep the window going while the prompt waits
  std::string trace;         // trace from the first instruction into this file, which the host opens (TraceOPEN)
  uint64_t trace_count = 0;  // at most this many trace lines; 0: no limit
  uint64_t trace_limit = uint64_t{1} << 30;  // bytes a trace without a count may fill
  std::vector<std::string> symbols;          // symbol files to load
  bool z80 = false;                          // listings in Z80 mnemonics
};

// Before the machine starts; false with a message in error when a symbol
// file cannot be read. The trace file is the host's to open, once it has
// read everything the run starts from.
bool DebugSTART(const DebugOPTIONS& options, std::string& error);
bool DebugACTIVE();   // the run loop goes through DebugEXECUTE instead of CPU_execute
void DebugEXECUTE();  // returns, as CPU_execute does, for the console (F10) or at the end
void DebugEND();      // ends a trace still open
// The debugger as the program starts: no session, no points, no trace, the
// cursors of u and d at 0000h. DebugSTART begins with it.
void DebugRESET();
