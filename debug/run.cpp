// The debugger's runs: the loop instantiations and the checks between instructions.
#include "debug/run.h"

#include "cpu/dispatch.h"
#include "debug/show.h"
#include "debug/trace.h"
#include "platform/backend.h"

PointDEF* StopPOINT;

namespace {

// The watched run's state: the same working copy, with bus helpers that
// report each data access to the watchpoints after it is made.
struct WatchedSTATE : CoreSTATE {};

inline uint8_t ReadBYTE(WatchedSTATE& k, HostWORD a) {
  const uint8_t v = ReadBYTE(static_cast<CoreSTATE&>(k), a);
  if (WatchMAP[a] & WATCH_READ) [[unlikely]] WatchACCESS(false, a, v);
  return v;
}

inline void WriteBYTE(WatchedSTATE& k, HostWORD a, uint8_t v) {
  WriteBYTE(static_cast<CoreSTATE&>(k), a, v);
  if (WatchMAP[a] & WATCH_WRITE) [[unlikely]] WatchACCESS(true, a, v);
}

RunREQUEST* Request;
uint64_t StepLIMIT;  // the run stops before instruction StepLIMIT + 1
bool TracedRUN;
uint64_t StopCOUNT;
StopWHY StopREASON;

bool PollDUE(uint64_t count) { return (count & POLL_MASK) == 0; }

bool PlainDUE(uint16_t, uint64_t count) { return PollDUE(count); }

bool BreakDUE(uint16_t pc, uint64_t count) { return BreakMAP[pc] || count > StepLIMIT || PollDUE(count); }

bool WatchDUE(uint16_t pc, uint64_t count) {
  InstrPC = pc;
  InstrPAGE = LastPAGE;
  return WatchCOUNT || BreakDUE(pc, count);
}

bool TraceDUE(uint16_t pc, uint64_t) {
  InstrPC = pc;
  InstrPAGE = LastPAGE;
  return true;
}

bool StopBY(StopWHY why) {
  StopREASON = why;
  return true;
}

// The machine's own poll, and the debugger's stop request on top of it.
bool PollSTOPS() {
  const bool f10 = CPU_poll();
  if (HostQUIT()) return StopBY(StopWHY::QUIT);
  if (f10) return StopBY(StopWHY::CONSOLE);
  if (StopACCEPTED() && HostSTOP()) return ClearSTOP(), StopBY(StopWHY::USER);
  return false;
}

// Signed distance, so a stack that wraps below 0000h still compares right.
bool StackBACK() { return static_cast<int16_t>(reg_SP - Request->sp_floor) >= 0; }

bool TargetMET() {
  return (Request->target_page == ANY_PAGE || Request->target_page == LastPAGE) && (!Request->over || StackBACK());
}

bool BreakSTOPS() {
  const uint8_t mark = BreakMAP[reg_PC];
  if ((mark & BREAK_USER) && (StopPOINT = BreakHIT(reg_PC, LastPAGE))) return StopBY(StopWHY::BREAK);
  return (mark & BREAK_TARGET) && TargetMET() && StopBY(StopWHY::TARGET);
}

// Before instruction number count of the run. The first instruction of a
// run is never held by the breakpoint it stands on, so a run can leave it;
// the steps and breakpoints are looked at before the poll, so a run that
// F10 or the end of a trace cut short resumes with neither missed.
bool DebugACT(uint64_t count) {
  if (KeptHZ != 0) CPU_slice();
  StopCOUNT = count;
  if (WatchCOUNT) return StopBY(StopWHY::WATCH);
  if (count > StepLIMIT) return StopBY(StopWHY::STEPS);
  if (count > 1 && BreakMAP[reg_PC] && BreakSTOPS()) return true;
  if (PollDUE(count) && PollSTOPS()) return true;
  if (TracedRUN && !TraceON()) return StopBY(StopWHY::RESELECT);
  if (TracedRUN) TraceLINE();
  return false;
}

void MarkTARGET(bool on) {
  if (!Request->target) return;
  uint8_t& mark = BreakMAP[Request->target_pc];
  mark = static_cast<uint8_t>(on ? mark | BREAK_TARGET : mark & ~BREAK_TARGET);
}

// One loop head each (the last argument): four loops of two models, kept
// time or not, with a head per handler took minutes to compile.
template <bool Timed>
void RunLOOPS() {
  if (TracedRUN) RunChosenCORE<TraceDUE, DebugACT, WatchedSTATE, Timed, false, true>();
  else if (WatchARMED()) RunChosenCORE<WatchDUE, DebugACT, WatchedSTATE, Timed, false, true>();
  else if (BreakARMED() || Request->target || Request->steps) RunChosenCORE<BreakDUE, DebugACT, CoreSTATE, Timed, false, true>();
  else RunChosenCORE<PlainDUE, DebugACT, CoreSTATE, Timed, false, true>();
}

// With a clock kept, the debugger's runs keep it too.
void RunLOOP() {
  TracedRUN = TraceON();
  if (KeptHZ == 0) return RunLOOPS<false>();
  CPU_newslice();
  RunLOOPS<true>();
}

}  // namespace

StopWHY RunMACHINE(RunREQUEST& request) {
  Request = &request;
  StepLIMIT = request.steps ? request.steps : UINT64_MAX;
  WatchCOUNT = 0;
  StopPOINT = nullptr;
  MarkTARGET(true);
  RunLOOP();
  MarkTARGET(false);
  const uint64_t ran = StopCOUNT - 1;
  request.done += ran;
  if (request.steps) request.steps -= ran;
  return StopREASON;
}
