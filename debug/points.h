// Breakpoints and watchpoints, numbered together in the order they were set.
// The loops look them up in two maps of the whole address space, one byte an
// address, so an armed run pays one load per instruction or per access; the
// rest (the page a point is bound to, which point it was) is sorted out on
// the cold path when the map says an address is marked.
#pragma once

#include <cstdint>
#include <vector>

enum : uint8_t { BREAK_USER = 1, BREAK_TARGET = 2 };  // BreakMAP bits
enum : uint8_t { WATCH_READ = 1, WATCH_WRITE = 2 };   // WatchMAP bits, and a watchpoint's kinds

extern uint8_t BreakMAP[0x10000];
extern uint8_t WatchMAP[0x10000];

struct PointDEF {
  int number;
  bool watch;
  uint16_t from, to;  // a breakpoint has from == to
  int page;           // ANY_PAGE, or the RAM page it applies in (below F000h)
  uint8_t kinds;      // a watchpoint's WATCH_READ and WATCH_WRITE
  uint64_t hits;
};

// A new point's number, or the number of the same point set before.
int AddBREAK(uint16_t a, int page);
int AddWATCH(uint16_t from, uint16_t to, int page, uint8_t kinds);
bool DeletePOINT(int number);
void DeleteALL();
const std::vector<PointDEF>& PointLIST();
bool WatchARMED();
bool BreakARMED();
// The points' hit counts, in the list's order, and put back.
std::vector<uint64_t> PointHITS();
void PutHITS(const std::vector<uint64_t>& hits);

// The user's breakpoint at a in the given RAM page, counted as hit; nullptr if none.
PointDEF* BreakHIT(uint16_t a, int page);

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
extern uint16_t InstrPC;  // the instruction being run, as the watched loop saw it begin
extern uint8_t InstrPAGE;

void WatchACCESS(bool write, uint16_t a, uint8_t v);
