// Runs of the machine under the debugger. Each run picks, each time it goes
// on, the cheapest kind of run that can see what is armed: with nothing
// armed it is the machine's own loop, CPU_run, at the machine's speed; the
// break policy (breakpoints, a step count, a target) adds one look at a map
// before each fetch; the watch policy adds one look per data access. A
// trace runs the watch policy one instruction at a time, writing a line
// before each.
#pragma once

#include <cstdint>

#include "debug/points.h"

enum class StopWHY {
  NONE,
  BREAK,    // a breakpoint, in StopPOINT
  WATCH,    // after the instruction whose accesses are in WatchHITS
  STEPS,    // the requested number of instructions ran
  TARGET,   // run-to address or step over reached
  RETURN,   // a return taken that left SP at sp_floor or above (fin, step over)
  USER,     // Ctrl+F12 or Ctrl+C
  CONSOLE,  // F10 asks for the monitor console; the run resumes after it
  QUIT,     // the window was closed or the script ended
};

struct RunREQUEST {
  uint64_t steps = 0;  // instructions still to run; 0: no limit
  bool target = false;
  uint16_t target_pc = 0;
  int target_page = 0;  // ANY_PAGE or the page the target must be reached in
  bool over = false;    // step over: the target counts only with SP back at sp_floor or above
  uint16_t sp_floor = 0;
  bool finish = false;  // stop after a return taken (RET, Rcc, PCHL) that leaves SP at sp_floor or above
  uint64_t done = 0;    // instructions run for this request so far
};

// Runs from reg_PC; when it stops, done and steps are brought up to date.
// A stop that fell where the poll saw F10 comes back as CONSOLE, with the
// stop itself in PendingSTOP, to be reported once the console is left.
StopWHY RunMACHINE(RunREQUEST& request);

extern PointDEF* StopPOINT;
extern StopWHY PendingSTOP;
