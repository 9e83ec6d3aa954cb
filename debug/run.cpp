// The debugger's runs: its policies of the interpreter's loop, and what
// happens where a run stops.
#include "debug/run.h"

#include <algorithm>

#include "cpu/dispatch.h"
#include "debug/calls.h"
#include "debug/reverse.h"
#include "debug/show.h"
#include "debug/trace.h"
#include "platform/hostlink.h"

PointDEF* StopPOINT;
StopWHY PendingSTOP = StopWHY::NONE;

namespace {

constexpr unsigned STOP_BREAK = STOP_OWN, STOP_TARGET = STOP_OWN << 1, STOP_WATCH = STOP_OWN << 2,
                   STOP_STEPS = STOP_OWN << 3, STOP_RETURN = STOP_OWN << 4;

RunREQUEST* Request;
uint64_t Ran;         // instructions run for the request in this call
uint64_t RequestEND;  // the request stops before the instruction of this number
uint64_t StepEND;     // and the loop before this one: RequestEND, or the next instruction in a trace
uint64_t ReturnAT = UINT64_MAX;  // the instruction after the return that finishes the request

bool PollDUE(uint64_t count) { return (count & POLL_MASK) == 0; }

// Signed distance, so a stack that wraps below 0000h still compares right.
bool StackBACK() { return static_cast<int16_t>(reg_SP - Request->sp_floor) >= 0; }

bool TargetMET() {
  return (Request->target_page == ANY_PAGE || Request->target_page == LastPAGE) && (!Request->over || StackBACK());
}

// The instruction about to run is looked at for calls and returns; a
// return that finishes the request stops the loop before the next one.
void LookAT(uint16_t pc, uint64_t count) {
  uint16_t sp_after = 0;
  if (!CallLOOK(pc, count, sp_after) || !Request->finish || !LevelREACHED(sp_after, Request->sp_floor)) return;
  ReturnAT = count + 1;
  StepEND = std::min(StepEND, ReturnAT);
}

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

// Breakpoints, a step count, a target: one look at the map before each
// fetch, and one at the opcode for the calls.
struct BreakPOLICY {
  using State = CoreSTATE;
  static constexpr bool OneHead = true;
  static bool Due(uint16_t pc, uint64_t count) {
    return BreakMAP[pc] || count >= StepEND || PollDUE(count) || CallDUE(pc);
  }
  // The steps come first: an instruction that ends a step neither counts
  // as a breakpoint's hit nor stops there, and the next run starts on it.
  static unsigned StopsAT(uint16_t pc, uint64_t count) {
    unsigned why = PollDUE(count) ? STOP_POLL : 0;
    if (count >= StepEND) why |= STOP_STEPS;
    if (count == ReturnAT) why |= STOP_RETURN;
    if (count >= RequestEND) return why;
    const uint8_t mark = BreakMAP[pc];
    if ((mark & BREAK_USER) && (StopPOINT = BreakHIT(pc, LastPAGE))) return why | STOP_BREAK;
    if ((mark & BREAK_TARGET) && TargetMET()) return why | STOP_TARGET;
    return why;
  }
  // An instruction the loop goes on to is looked at here; one a run stops
  // before, as the next run starts.
  static unsigned Why(uint16_t pc, uint64_t count) {
    const unsigned why = StopsAT(pc, count);
    if (!why) LookAT(pc, count);
    return why;
  }
};

// Watchpoints too: the instruction about to run is noted for their reports.
struct WatchPOLICY {
  using State = WatchedSTATE;
  static constexpr bool OneHead = true;
  static bool Due(uint16_t pc, uint64_t count) {
    InstrPC = pc;
    InstrPAGE = LastPAGE;
    return WatchCOUNT || BreakPOLICY::Due(pc, count);
  }
  // Accesses whose watchpoint's condition does not hold are let go here.
  static unsigned Why(uint16_t pc, uint64_t count) {
    if (WatchCOUNT && WatchSTOPS()) return STOP_WATCH | (PollDUE(count) ? STOP_POLL : 0);
    return BreakPOLICY::Why(pc, count);
  }
};

// Only the machine's own loop, with nothing armed, runs without the looks
// for calls: the frames are rebuilt after it.
bool RunARMED(bool traced) {
  return traced || WatchARMED() || BreakARMED() || Request->target || Request->finish || StepEND != UINT64_MAX;
}

unsigned RunPOLICY(bool traced) {
  if (traced || WatchARMED()) return RunKeptCORE<WatchPOLICY>();
  if (RunARMED(traced)) return RunKeptCORE<BreakPOLICY>();
  CallsUNSEEN();
  return CPU_run();
}

// Behind the present the machine's recorded input comes again at its
// counts, some of them where no poll or slice falls: the loop stops there too.
uint64_t ReplayEND() {
  const uint64_t next = ReverseNEXT();
  return next == UINT64_MAX ? UINT64_MAX : PollCOUNT + (next - InstrTOTAL());
}

// The request's count is kept apart from the loop's, which a state
// restored at a poll may move.
unsigned RunONCE() {
  const bool traced = TraceON();
  RequestEND = Request->steps ? PollCOUNT + (Request->steps - Ran) : UINT64_MAX;
  StepEND = std::min(traced ? std::min(RequestEND, PollCOUNT + 1) : RequestEND, ReplayEND());
  if (traced) TraceLINE();
  // The first instruction of a run is fetched without a look before it.
  InstrPC = reg_PC;
  InstrPAGE = LastPAGE;
  ReturnAT = UINT64_MAX;
  if (RunARMED(traced)) LookAT(reg_PC, PollCOUNT);
  const uint64_t before = PollCOUNT;
  const unsigned why = RunPOLICY(traced);
  Ran += PollCOUNT - before;
  return why;
}

StopWHY StopOF(unsigned why) {
  if (why & STOP_WATCH) return StopWHY::WATCH;
  if ((why & STOP_STEPS) && Request->steps && Ran >= Request->steps) return StopWHY::STEPS;
  if (why & STOP_BREAK) return StopWHY::BREAK;
  if (why & STOP_TARGET) return StopWHY::TARGET;
  if (why & STOP_RETURN) return StopWHY::RETURN;
  return StopWHY::NONE;
}

// Where a run stopped: the machine's own slice and poll come first, as
// they would without the debugger, so its rhythm stays the machine's.
StopWHY Between(unsigned why) {
  if (why & STOP_SLICE) {
    HostSLICE(CpuCYCLES);
    CPU_newslice();
  }
  const StopWHY stop = StopOF(why);
  if (why & STOP_POLL) {
    const bool f10 = CPU_poll();
    if (HostQUIT()) return StopWHY::QUIT;
    if (f10) return PendingSTOP = stop, StopWHY::CONSOLE;
    if (stop == StopWHY::NONE && StopACCEPTED() && HostSTOP()) return ClearSTOP(), StopWHY::USER;
  }
  if ((why & STOP_SLICE) && HostQUIT()) return StopWHY::QUIT;
  ReverseHERE();
  return stop;
}

void MarkTARGET(bool on) {
  if (!Request->target) return;
  uint8_t& mark = BreakMAP[Request->target_pc];
  mark = static_cast<uint8_t>(on ? mark | BREAK_TARGET : mark & ~BREAK_TARGET);
}

}  // namespace

StopWHY RunMACHINE(RunREQUEST& request) {
  Request = &request;
  Ran = 0;
  WatchCOUNT = 0;
  StopPOINT = nullptr;
  MarkTARGET(true);
  if (KeptHZ) CPU_newslice();
  StopWHY stop;
  while ((stop = Between(RunONCE())) == StopWHY::NONE) continue;
  MarkTARGET(false);
  if (stop == StopWHY::CONSOLE) CallsUNSEEN();
  request.done += Ran;
  if (request.steps) request.steps -= Ran;
  return stop;
}
