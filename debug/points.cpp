// Breakpoints and watchpoints: the list the user sees, and the maps the loops read.
#include "debug/points.h"

#include <algorithm>
#include <cstring>

#include "debug/show.h"
#include "memory/memory.h"

uint8_t BreakMAP[0x10000];
uint8_t WatchMAP[0x10000];
WatchHIT WatchHITS[WATCH_HITS_KEPT];
int WatchCOUNT;
uint16_t InstrPC;
uint8_t InstrPAGE;

namespace {

std::vector<PointDEF> Points;
int NextNUMBER = 1;

// The maps hold the union of the points, so deleting one means drawing all
// again; the target bit of a run in progress is kept.
void DrawMAPS() {
  for (uint8_t& mark : BreakMAP) mark &= BREAK_TARGET;
  std::memset(WatchMAP, 0, sizeof WatchMAP);
  for (const PointDEF& point : Points) {
    if (!point.watch) BreakMAP[point.from] |= BREAK_USER;
    else for (uint32_t a = point.from; a <= point.to; ++a) WatchMAP[a] |= point.kinds;
  }
}

int AddPOINT(const PointDEF& wanted) {
  for (const PointDEF& point : Points)
    if (point.watch == wanted.watch && point.from == wanted.from && point.to == wanted.to &&
        point.page == wanted.page && point.kinds == wanted.kinds)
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
  ++point.hits;
  if (WatchCOUNT < WATCH_HITS_KEPT) WatchHITS[WatchCOUNT] = {point.number, write, a, v, InstrPC, InstrPAGE};
  ++WatchCOUNT;
}

}  // namespace

int AddBREAK(uint16_t a, int page) { return AddPOINT({0, false, a, a, page, 0, 0}); }

int AddWATCH(uint16_t from, uint16_t to, int page, uint8_t kinds) {
  return AddPOINT({0, true, from, to, page, kinds, 0});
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
  Points.clear();
  DrawMAPS();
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
  for (size_t i = 0; i < Points.size() && i < hits.size(); ++i) Points[i].hits = hits[i];
}

PointDEF* BreakHIT(uint16_t a, int page) {
  for (PointDEF& point : Points)
    if (!point.watch && point.from == a && PageMATCHES(point, a, page)) return ++point.hits, &point;
  return nullptr;
}

void WatchACCESS(bool write, uint16_t a, uint8_t v) {
  const uint8_t kind = write ? WATCH_WRITE : WATCH_READ;
  for (PointDEF& point : Points)
    if (point.watch && (point.kinds & kind) && a >= point.from && a <= point.to && PageMATCHES(point, a, LastPAGE))
      RecordHIT(point, write, a, v);
}
