// Reverse debugging: the machine taken back through the history that the
// front end keeps (frontend/history.*). The debugger sits below the front
// end, so it reaches the history through this table of the front end's
// functions, which the front end fills in; without it the commands say
// that no history is kept.
//
//   rs [N]   the machine as it was N instructions ago
//   rn       back over the CALL or RST that returned to here, to it
//   rc       back to the last breakpoint reached or watchpoint hit
//   th [N]   the last N instructions run, as the trace writes them
//   when     where in time the machine stands
//
// Going back leaves the present where it was: the machine's runs from there
// hand it the input it had until something new is fed in (a key, a changed
// register or byte), which drops what came after.
#pragma once

#include <cstddef>
#include <cstdint>

#include "debug/parse.h"
#include "debug/run.h"

struct PastSPAN {
  uint64_t first, present;   // instruction counts kept
  uint64_t first_ms, now_ms;  // the machine's time at the first and now
  size_t states, inputs, bytes;
};

struct PastLINK {
  void (*span)(PastSPAN& span);
  uint64_t (*state_at)(uint64_t count);  // the count of the last state kept at or before count
  bool (*go)(uint64_t count);            // the machine exactly as it was at count
  void (*quiet)(bool on);     // the debugger's own runs through the past: nothing shown, heard or taken from the host
  uint64_t (*next)();         // behind the present: the count of the next input recorded; UINT64_MAX for none
  void (*here)();             // behind the present: hands over what was recorded for the count the machine is at
  void (*hold)();             // the prompt holds the machine
  void (*resume)();           // the prompt lets it run: a machine changed there starts the future anew
};

void ReverseUSE(const PastLINK& link);

// The debugger's runs and prompt call these; without a history they do nothing.
uint64_t ReverseNEXT();
void ReverseHERE();
void ReverseHOLD();
void ReverseRESUME();

// The commands, for the debugger's table.
bool CmdRSTEP(const WordLIST& args, RunREQUEST& request);
bool CmdRNEXT(const WordLIST& args, RunREQUEST& request);
bool CmdRCONT(const WordLIST& args, RunREQUEST& request);
bool CmdTHIST(const WordLIST& args, RunREQUEST& request);
bool CmdWHEN(const WordLIST& args, RunREQUEST& request);
