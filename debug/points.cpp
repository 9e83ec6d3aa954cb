// Breakpoints and watchpoints: the list the user sees, and the maps the loops read.
#include "debug/points.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "debug/show.h"
#include "memory/memory.h"

// Keeps the breakpoints and watchpoints and decides which of them stop a run. Points is the master
// list and the maps are drawn from it, so a marked address only says that some point may apply. A
// breakpoint is judged at once by BreakHIT; a watchpoint's accesses are first gathered by
// WatchACCESS and then judged together by WatchSTOPS once the instruction is over. The hits travel
// between those two in shared globals.
uint8_t BreakMAP[0x10000];
uint8_t WatchMAP[0x10000];
WatchHIT WatchHITS[WATCH_HITS_KEPT];
int WatchCOUNT;
uint64_t HitsSHOWN = UINT64_MAX;
uint16_t InstrPC;
uint8_t InstrPAGE;

namespace {

std::vector<PointDEF> Points;
int NextNUMBER = 1;
PointDEF Spent;  // the temporary point that stopped the run, deleted since
std::string Note;

// The maps hold the union of the points, so deleting one means drawing all
// again; the target bit of a run in progress is kept.
void DrawMAPS() {
  for (uint8_t& mark : BreakMAP) mark &= BREAK_TARGET;
  std::memset(WatchMAP, 0, sizeof WatchMAP);
  // The address counter is wider than 16 bits so that a range ending at FFFFh ends the loop
  // instead of wrapping to 0.
  for (const PointDEF& point : Points) {
    if (!point.watch) BreakMAP[point.from] |= BREAK_USER;
    else for (uint32_t a = point.from; a <= point.to; ++a) WatchMAP[a] |= point.kinds;
  }
}

bool SameRULE(const PointRULE& x, const PointRULE& y) {
  // Conditions are compared by their text alone, so a difference in spacing makes another rule.
  return x.condition.text == y.condition.text && x.count == y.count && x.temporary == y.temporary;
}

// Setting an identical point again changes nothing: the old one keeps its number and its counts.
int AddPOINT(const PointDEF& wanted) {
  for (const PointDEF& point : Points)
    if (point.watch == wanted.watch && point.from == wanted.from && point.to == wanted.to &&
        point.page == wanted.page && point.kinds == wanted.kinds && SameRULE(point.rule, wanted.rule))
      return point.number;
  Points.push_back(wanted);
  Points.back().number = NextNUMBER++;
  DrawMAPS();
  return Points.back().number;
}

bool PageMATCHES(const PointDEF& point, uint16_t a, int page) {
  return point.page == ANY_PAGE || a >= 0xF000 || point.page == page;
}

void RecordHIT(PointDEF& point, bool write, uint16_t a, uint8_t v) {
  ++point.pending;
  // Hits past the array's end are not stored but still counted, so WatchCOUNT can exceed the
  // entries held.
  if (WatchCOUNT < WATCH_HITS_KEPT) WatchHITS[WatchCOUNT] = {point.number, write, a, v, InstrPC, InstrPAGE};
  ++WatchCOUNT;
}

// The point reached n times at once: whether it stops the run. A condition
// that cannot be evaluated stops it, with the reason in the note.
bool PointSTOPS(PointDEF& point, uint64_t n) {
  point.passes += n;
  if (point.rule.condition.root >= 0) {
    int64_t value = 0;
    std::string error;
    if (!ExprEVAL(point.rule.condition, value, error)) {
      Note = std::to_string(point.number) + ": " + error;
      return true;
    }
    if (value == 0) return false;
  }
  // Several accesses arrive as one step, so hits can jump past the count, hence >=: with count 3,
  // hits 2 and n 2, it reaches 4 and stops. A count of 0 stops at the first hit.
  point.hits += n;
  return point.hits >= point.rule.count;
}

}  // namespace

int AddBREAK(uint16_t a, int page, const PointRULE& rule) {
  return AddPOINT({0, false, a, a, page, 0, rule, 0, 0, 0});
}

int AddWATCH(uint16_t from, uint16_t to, int page, uint8_t kinds, const PointRULE& rule) {
  return AddPOINT({0, true, from, to, page, kinds, rule, 0, 0, 0});
}

bool DeletePOINT(int number) {
  const auto gone = std::remove_if(Points.begin(), Points.end(),
                                   [number](const PointDEF& point) { return point.number == number; });
  if (gone == Points.end()) return false;
  Points.erase(gone, Points.end());
  DrawMAPS();
  return true;
}

void DeleteALL() {
  // NextNUMBER stays, so later points do not reuse the deleted numbers.
  Points.clear();
  DrawMAPS();
}

void PointsRESET() {
  Points.clear();
  NextNUMBER = 1;
  // Unlike DrawMAPS, this clears the target bits too.
  std::memset(BreakMAP, 0, sizeof BreakMAP);
  std::memset(WatchMAP, 0, sizeof WatchMAP);
  for (WatchHIT& hit : WatchHITS) hit = {};
  WatchCOUNT = 0;
  HitsSHOWN = UINT64_MAX;
  InstrPC = 0;
  InstrPAGE = 0;
}

const std::vector<PointDEF>& PointLIST() { return Points; }

bool WatchARMED() {
  return std::any_of(Points.begin(), Points.end(), [](const PointDEF& point) { return point.watch; });
}

bool BreakARMED() {
  return std::any_of(Points.begin(), Points.end(), [](const PointDEF& point) { return !point.watch; });
}

std::vector<uint64_t> PointHITS() {
  std::vector<uint64_t> hits;
  for (const PointDEF& point : Points) hits.push_back(point.hits);
  return hits;
}

void PutHITS(const std::vector<uint64_t>& hits) {
  // Counts are matched by position, so the list must be the same as when PointHITS read it.
  for (size_t i = 0; i < Points.size() && i < hits.size(); ++i) Points[i].hits = hits[i];
}

PointDEF* BreakHIT(uint16_t a, int page) {
  // PointSTOPS is called before stop is tested, so the points after the first one that stops still
  // count this pass.
  PointDEF* stop = nullptr;
  for (PointDEF& point : Points)
    if (!point.watch && point.from == a && PageMATCHES(point, a, page) && PointSTOPS(point, 1) && !stop) stop = &point;
  if (!stop || !stop->rule.temporary) return stop;
  // The copy comes before the deletion, because erasing shifts the list under the pointer. It
  // lasts until the next temporary breakpoint stops.
  Spent = *stop;
  DeletePOINT(Spent.number);
  return &Spent;
}

std::string StopNOTE() { return std::exchange(Note, std::string()); }

void WatchACCESS(bool write, uint16_t a, uint8_t v) {
  const uint8_t kind = write ? WATCH_WRITE : WATCH_READ;
  // Where watchpoints overlap, one access is recorded once for each that matches.
  for (PointDEF& point : Points)
    if (point.watch && (point.kinds & kind) && a >= point.from && a <= point.to && PageMATCHES(point, a, LastPAGE))
      RecordHIT(point, write, a, v);
}

bool WatchSTOPS() {
  std::vector<int> stopping;
  int remaining = 0;
  for (PointDEF& point : Points) {
    if (!point.watch || !point.pending) continue;
    // Taking the accesses also zeroes them for the next instruction.
    const uint64_t accesses = std::exchange(point.pending, 0);
    if (PointSTOPS(point, accesses)) stopping.push_back(point.number), remaining += static_cast<int>(accesses);
  }
  // Moves the stopping points' entries to the front in place; kept never passes i, so no unread
  // entry is overwritten.
  int kept = 0;
  for (int i = 0; i < std::min<int>(WatchCOUNT, WATCH_HITS_KEPT); ++i)
    if (std::find(stopping.begin(), stopping.end(), WatchHITS[i].number) != stopping.end())
      WatchHITS[kept++] = WatchHITS[i];
  // With two accesses of a point that does not stop and one of a point that does, the count falls
  // from 3 to 1.
  WatchCOUNT = remaining;
  return WatchCOUNT != 0;
}
