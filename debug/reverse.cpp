// Going back: rs puts the machine at the count it wants; rc, rn and th run
// the machine forward again through the stretch of the past they look at,
// with the debugger's own run policies, nothing of it shown or heard, and
// then put it where what they looked for happened.
#include "debug/reverse.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "debug/commands.h"
#include "debug/output.h"
#include "debug/points.h"
#include "debug/show.h"
#include "debug/trace.h"
#include "memory/memory.h"
#include "platform/platform.h"

namespace {

constexpr uint64_t COUNT_MAX = 1000000000000000;
constexpr uint64_t TRACE_DEFAULT = 20;

PastLINK Past{};

PastSPAN Span() {
  PastSPAN span{};
  Past.span(span);
  return span;
}

bool Kept() {
  if (Past.go && Span().states > 0) return true;
  DebugSAY("no history is kept (--history SECONDS)");
  return false;
}

bool Usage(const WordLIST& args, size_t most, const char* usage) {
  if (args.size() <= most) return true;
  DebugSAY("usage: %s", usage);
  return false;
}

// An optional count, 1 by default.
bool CountARG(const WordLIST& args, const char* usage, uint64_t fallback, uint64_t& count) {
  if (!Usage(args, 1, usage)) return false;
  count = fallback;
  std::string error;
  if (!args.empty() && !ParseCOUNT(args[0], COUNT_MAX, count, error)) {
    DebugSAY("%s", error.c_str());
    return false;
  }
  return true;
}

std::string Counted(uint64_t n, const char* one, const char* more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

std::string Instructions(uint64_t n) { return Counted(n, "instruction", "instructions"); }

void ShowHERE() {
  ShowREGS();
  CursorsAT(reg_PC);
}

// The debugger's own runs through the past: the machine's moments take
// nothing from the host and show nothing, the trace writes nothing, and the
// points' hit counts are as before when the look is over.
class PastLOOK {
 public:
  PastLOOK() : hits_(PointHITS()) {
    Past.quiet(true);
    TraceHOLD(true);
  }
  ~PastLOOK() {
    TraceHOLD(false);
    PutHITS(hits_);
    Past.quiet(false);
  }
  PastLOOK(const PastLOOK&) = delete;
  PastLOOK& operator=(const PastLOOK&) = delete;

 private:
  std::vector<uint64_t> hits_;
};

// A moment a look is after, as a forward run would have stopped there.
struct PastSTOP {
  bool found = false;
  uint64_t count = 0;
  StopWHY why = StopWHY::NONE;
  int point = 0;
  int watch_count = 0;
  WatchHIT hits[WATCH_HITS_KEPT];
};

void Note(PastSTOP& stop, StopWHY why, int point) {
  stop.found = true;
  stop.count = InstrTOTAL();
  stop.why = why;
  stop.point = point;
  stop.watch_count = why == StopWHY::WATCH ? WatchCOUNT : 0;
  std::copy(WatchHITS, WatchHITS + WATCH_HITS_KEPT, stop.hits);
}

// What a look is after: at a stop of its runs, and where a run starts (which
// a run never stops at).
struct PastWANT {
  RunREQUEST ask;  // the kind of run
  bool (*stop)(StopWHY why);
  bool (*start)(int& point);
  // A watchpoint's hit made by the instruction that ends at `end` counts
  // too: the machine stands right after that access and was not told of it.
  bool hit_at_end = false;
};

enum class LookEND { DONE, CUT };

// The runs from `from` to `to`, noting the last moment wanted before `end`.
LookEND LookSPAN(uint64_t from, uint64_t to, uint64_t end, const PastWANT& want, PastSTOP& last) {
  Past.go(from);
  int point = 0;
  if (want.start(point)) Note(last, StopWHY::BREAK, point);
  while (InstrTOTAL() < to) {
    RunREQUEST request = want.ask;
    request.steps = to - InstrTOTAL();
    const StopWHY why = RunMACHINE(request);
    if (why == StopWHY::USER || why == StopWHY::QUIT || why == StopWHY::CONSOLE) return LookEND::CUT;
    if (why == StopWHY::STEPS) break;
    const bool before = InstrTOTAL() < end || (InstrTOTAL() == end && why == StopWHY::WATCH && want.hit_at_end);
    if (before && want.stop(why)) Note(last, why, StopPOINT ? StopPOINT->number : 0);
    if (InstrTOTAL() < to && why != StopWHY::BREAK && want.start(point)) Note(last, StopWHY::BREAK, point);
  }
  return LookEND::DONE;
}

// The last moment wanted before `end`, looked for from one kept state to
// the next, the latest stretch first.
LookEND LookBACK(uint64_t end, const PastWANT& want, PastSTOP& last) {
  const uint64_t first = Span().first;
  for (uint64_t to = end; to > first && !last.found;) {
    const uint64_t from = Past.state_at(to - 1);
    if (LookSPAN(from, to, end, want, last) == LookEND::CUT) return LookEND::CUT;
    to = from;
  }
  return LookEND::DONE;
}

// ---- the user's breakpoints, for rc

const PointDEF* BreakAT(uint16_t pc, int page) {
  for (const PointDEF& point : PointLIST())
    if (!point.watch && point.from == pc && (point.page == ANY_PAGE || pc >= 0xF000 || point.page == page))
      return &point;
  return nullptr;
}

bool AnyPOINT(StopWHY why) { return why == StopWHY::BREAK || why == StopWHY::WATCH; }

bool BreakSTART(int& point) {
  const PointDEF* at = BreakAT(reg_PC, LastPAGE);
  if (at) point = at->number;
  return at != nullptr;
}

// ---- the call that returned here, for rn

uint16_t CallSITE[2];
int CallSITES = 0;
uint16_t CallSP = 0;

bool AtCALL() {
  return reg_SP == CallSP && std::find(CallSITE, CallSITE + CallSITES, reg_PC) != CallSITE + CallSITES;
}

bool CallSTOP(StopWHY why) { return why == StopWHY::TARGET && AtCALL(); }
bool CallSTART(int&) { return AtCALL(); }

bool IsCALL(uint8_t op) { return op == 0xCD || (op & 0xC7) == 0xC4; }
bool IsRST(uint8_t op) { return (op & 0xC7) == 0xC7; }
bool IsRETURN(uint8_t op) { return op == 0xC9 || (op & 0xC7) == 0xC0; }

// A CALL or conditional call three bytes before here, an RST one before.
void FindSITES(uint16_t here) {
  CallSITES = 0;
  const uint16_t call = static_cast<uint16_t>(here - 3), rst = static_cast<uint16_t>(here - 1);
  if (IsCALL(PeekBYTE({call, ANY_PAGE}))) CallSITE[CallSITES++] = call;
  if (IsRST(PeekBYTE({rst, ANY_PAGE}))) CallSITE[CallSITES++] = rst;
}

void MarkSITES(bool on) {
  for (int i = 0; i < CallSITES; ++i) {
    uint8_t& mark = BreakMAP[CallSITE[i]];
    mark = static_cast<uint8_t>(on ? mark | BREAK_TARGET : mark & ~BREAK_TARGET);
  }
}

// ---- what the commands say

void SayBACK(uint64_t from, const char* what) {
  const bool start = InstrTOTAL() == Span().first;
  DebugSAY("back %s%s%s", Instructions(from - InstrTOTAL()).c_str(), what, start ? ", to the start of the history" : "");
}

// As a forward stop shows it: the point and, for a watchpoint, what the
// instruction did.
void SayPOINT(const PastSTOP& stop, uint64_t from) {
  const std::string back = Instructions(from - stop.count) + " back";
  if (stop.why == StopWHY::BREAK) {
    DebugSAY("break %d at %s, reached %s", stop.point, BarePLACE(LastPAGE, reg_PC).c_str(), back.c_str());
    return;
  }
  DebugSAY("watchpoint hit %s", stop.count == from ? "here, by the instruction just run" : back.c_str());
  std::copy(stop.hits, stop.hits + WATCH_HITS_KEPT, WatchHITS);
  WatchCOUNT = stop.watch_count;
  ShowHITS();
  WatchCOUNT = 0;
}

std::string SecondsTEXT(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", double(ms) / 1000);
  return text;
}

}  // namespace

void ReverseUSE(const PastLINK& link) { Past = link; }

uint64_t ReverseNEXT() { return Past.next ? Past.next() : UINT64_MAX; }

void ReverseHERE() {
  if (Past.here) Past.here();
}

void ReverseHOLD() {
  if (Past.hold) Past.hold();
}

void ReverseRESUME() {
  if (Past.resume) Past.resume();
}

bool CmdRSTEP(const WordLIST& args, RunREQUEST&) {
  uint64_t steps = 1;
  if (!CountARG(args, "rs [N]", 1, steps) || !Kept()) return false;
  const uint64_t from = InstrTOTAL(), first = Span().first;
  if (from == first) {
    DebugSAY("the history starts here");
    return false;
  }
  Past.go(from - std::min(steps, from - first));
  SayBACK(from, "");
  ShowHERE();
  return false;
}

// Back to the instruction before: if it was the return of a call to the
// instruction before here, on back to that call, made with the stack as it
// is here.
bool CmdRNEXT(const WordLIST& args, RunREQUEST&) {
  if (!Usage(args, 0, "rn") || !Kept()) return false;
  const uint64_t from = InstrTOTAL(), first = Span().first;
  if (from == first) {
    DebugSAY("the history starts here");
    return false;
  }
  const uint16_t here = reg_PC;
  CallSP = reg_SP;
  Past.go(from - 1);
  const uint8_t op = PeekBYTE({reg_PC, ANY_PAGE});
  FindSITES(here);
  if (!IsRETURN(op) || static_cast<uint16_t>(reg_PC + 1) == here || CallSITES == 0) {
    SayBACK(from, "");
    ShowHERE();
    return false;
  }
  PastWANT want{};
  want.ask.target = true;
  want.ask.target_pc = CallSITE[0];
  want.ask.target_page = ANY_PAGE;
  want.stop = CallSTOP;
  want.start = CallSTART;
  PastSTOP last;
  LookEND end;
  {
    PastLOOK look;
    MarkSITES(true);
    end = LookBACK(from - 1, want, last);
    MarkSITES(false);
    Past.go(end == LookEND::CUT ? from : last.found ? last.count : first);
  }
  if (end == LookEND::CUT) DebugSAY("rn stopped by the user; the machine is where it was");
  else SayBACK(from, last.found ? " over the call" : ": the call is older than the history");
  ShowHERE();
  return false;
}

bool CmdRCONT(const WordLIST& args, RunREQUEST&) {
  if (!Usage(args, 0, "rc") || !Kept()) return false;
  const uint64_t from = InstrTOTAL();
  PastWANT want{};
  want.stop = AnyPOINT;
  want.start = BreakSTART;
  want.hit_at_end = HitsSHOWN != from;
  PastSTOP last;
  LookEND end;
  {
    PastLOOK look;
    end = LookBACK(from, want, last);
    Past.go(end == LookEND::CUT ? from : last.found ? last.count : Span().first);
  }
  if (end == LookEND::CUT) DebugSAY("rc stopped by the user; the machine is where it was");
  else if (last.found) SayPOINT(last, from);
  else SayBACK(from, PointLIST().empty() ? ": nothing is armed" : ": no breakpoint was reached and no watchpoint hit");
  ShowHERE();
  return false;
}

// The lines come from running the stretch again one instruction at a time,
// as a trace does; the machine ends where it stood.
bool CmdTHIST(const WordLIST& args, RunREQUEST&) {
  uint64_t lines = TRACE_DEFAULT;
  if (!CountARG(args, "th [N]", TRACE_DEFAULT, lines) || !Kept()) return false;
  const uint64_t now = InstrTOTAL(), first = Span().first;
  const uint64_t from = now - std::min(lines, now - first);
  if (now == from) {
    DebugSAY("the history starts here");
    return false;
  }
  if (now - from < lines) DebugSAY("the history holds the last %s", Instructions(now - from).c_str());
  PastLOOK look;
  Past.go(from);
  while (InstrTOTAL() < now) {
    DebugSAY("%s", TraceTEXT().c_str());
    RunREQUEST request;
    request.steps = 1;
    const uint64_t before = InstrTOTAL();
    if (RunMACHINE(request) == StopWHY::QUIT) break;
    if (InstrTOTAL() == before || HostSTOP()) {
      ClearSTOP();
      DebugSAY("th stopped by the user");
      Past.go(now);
      break;
    }
  }
  return false;
}

bool CmdWHEN(const WordLIST& args, RunREQUEST&) {
  if (!Usage(args, 0, "when")) return false;
  const uint64_t now = InstrTOTAL();
  if (!Past.span || Span().states == 0) {
    DebugSAY("at instruction %llu; no history is kept", static_cast<unsigned long long>(now));
    return false;
  }
  const PastSPAN span = Span();
  std::string line = "at instruction " + std::to_string(now);
  if (now < span.present) line += ", " + std::to_string(span.present - now) + " before the present";
  line += "; " + std::to_string(now - span.first) + " since the history's start";
  DebugSAY("%s", line.c_str());
  DebugSAY("the history holds instructions %llu-%llu from %s of the machine's time (here %s): %s and %s in %zu KB",
           static_cast<unsigned long long>(span.first), static_cast<unsigned long long>(span.present),
           SecondsTEXT(span.first_ms).c_str(), SecondsTEXT(span.now_ms).c_str(),
           Counted(span.states, "state", "states").c_str(), Counted(span.inputs, "input", "inputs").c_str(),
           (span.bytes + 1023) / 1024);
  return false;
}
