// Breakpoints and watchpoints, numbered together in the order they were set.
// The loops look them up in two maps of the whole address space, one byte an
// address, so an armed run pays one load per instruction or per access; the
// rest (the page a point is bound to, which point it was, its condition and
// its count) is sorted out on the cold path when the map says an address is
// marked, so a point without a condition costs what it did before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debug/expr.h"

enum : uint8_t { BREAK_USER = 1, BREAK_TARGET = 2 };  // BreakMAP bits
enum : uint8_t { WATCH_READ = 1, WATCH_WRITE = 2 };   // WatchMAP bits, and a watchpoint's kinds

extern uint8_t BreakMAP[0x10000];
extern uint8_t WatchMAP[0x10000];

// When a point that is reached stops the run: its condition holds (or it
// has none), and it has been hit count times (from then on, every time).
// A temporary one is deleted when it stops.
struct PointRULE {
  ExprCODE condition;  // no root: none
  uint64_t count = 0;  // 0: from the first hit
  bool temporary = false;
};

struct PointDEF {
  int number;
  bool watch;
  uint16_t from, to;  // a breakpoint has from == to
  int page;           // ANY_PAGE, or the RAM page it applies in (below F000h)
  uint8_t kinds;      // a watchpoint's WATCH_READ and WATCH_WRITE
  PointRULE rule;
  uint64_t passes;    // times reached (a watchpoint: accesses seen)
  uint64_t hits;      // of those, the ones whose condition held
  uint64_t pending;   // a watchpoint's accesses in the instruction just run
};

// A new point's number, or the number of the same point set before.
int AddBREAK(uint16_t a, int page, const PointRULE& rule = {});
int AddWATCH(uint16_t from, uint16_t to, int page, uint8_t kinds, const PointRULE& rule = {});
bool DeletePOINT(int number);
void DeleteALL();
void PointsRESET();  // no point, no hit, numbers from 1 again, both maps clear
const std::vector<PointDEF>& PointLIST();
bool WatchARMED();
bool BreakARMED();
// The points' hit counts, in the list's order, and put back.
std::vector<uint64_t> PointHITS();
void PutHITS(const std::vector<uint64_t>& hits);

// The user's breakpoint at a in the given RAM page that stops the run now,
// every point there counted as reached; nullptr if none stops it. A
// temporary point is deleted as it stops: what comes back is its copy.
PointDEF* BreakHIT(uint16_t a, int page);

// Why the last stop came even so, when a condition could not be evaluated
// ("1: "[HL]/B": division by zero"); empty otherwise. Taking it clears it.
std::string StopNOTE();

// One data access that a watchpoint caught during the last instruction.
struct WatchHIT {
  int number;
  bool write;
  uint16_t addr;
  uint8_t value;
  uint16_t by_pc;  // the instruction that made it, and the page it ran in
  uint8_t by_page;
};

enum : int { WATCH_HITS_KEPT = 8 };  // more than any one instruction makes
extern WatchHIT WatchHITS[WATCH_HITS_KEPT];
extern int WatchCOUNT;  // hits since the last report; nonzero stops the run
// InstrTOTAL() where hits were last reported: the machine stands right
// after them there, so going back from there looks past them.
extern uint64_t HitsSHOWN;
extern uint16_t InstrPC;  // the instruction being run, as the watched loop saw it begin
extern uint8_t InstrPAGE;

void WatchACCESS(bool write, uint16_t a, uint8_t v);

// After the instruction whose accesses are in WatchHITS: the watchpoints'
// conditions and counts, with the machine as the instruction left it. The
// accesses of points that do not stop the run are dropped; true when any
// remain.
bool WatchSTOPS();
