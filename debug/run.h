// Runs of the machine under the debugger. Each run picks, when it starts,
// the cheapest instantiation of the interpreter's loop that can see what is
// armed: with nothing armed it is the machine's own loop with only the
// keyboard poll; breakpoints, a step count or a target add one look at a
// map before each fetch; watchpoints add one look per data access; a trace
// stops at every instruction.
#pragma once

#include <cstdint>

#include "debug/points.h"

enum class StopWHY {
  BREAK,     // a breakpoint, in StopPOINT
  WATCH,     // after the instruction whose accesses are in WatchHITS
  STEPS,     // the requested number of instructions ran
  TARGET,    // run-to address or step over reached
  USER,      // Ctrl+F12 or Ctrl+C
  CONSOLE,   // F10 asks for the monitor console; the run resumes after it
  QUIT,      // the window was closed or the script ended
  RESELECT,  // the trace ended: the same run goes on in a faster loop
};

struct RunREQUEST {
  uint64_t steps = 0;  // instructions still to run; 0: no limit
  bool target = false;
  uint16_t target_pc = 0;
  int target_page = 0;  // ANY_PAGE or the page the target must be reached in
  bool over = false;    // step over: the target counts only with SP back at sp_floor or above
  uint16_t sp_floor = 0;
  uint64_t done = 0;    // instructions run for this request so far
};

// Runs from reg_PC; when it stops, done and steps are brought up to date.
StopWHY RunMACHINE(RunREQUEST& request);

extern PointDEF* StopPOINT;
