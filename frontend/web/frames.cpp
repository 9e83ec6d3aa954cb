// The machine's share of the page's time. A tab that runs flat out freezes,
// so the machine runs in turns between animation frames: while its kept
// clock is not too far ahead of the host's, and in warp (or when it cannot
// keep up) for most of a frame.
//
// The machine may run a little ahead of the host before it hands the
// thread over: the next frame comes about 17 ms later, and the pace forgets
// time that is more than 20 ms late instead of catching it up, so a
// machine that waited until it was due would lose the time of every frame
// that came late.
#include "frontend/pace.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"

namespace {

constexpr int64_t MS = 1000000;
constexpr int64_t TURN_NS = 12 * MS;   // of a 16.7 ms frame, leaving the page time to draw
constexpr int64_t AHEAD_NS = 8 * MS;   // how far ahead of the host the machine may run

// In warp a slice of a millisecond at the kept clock takes a few
// microseconds, and the host's clock costs a call out to the browser: it is
// read every so many slices.
constexpr unsigned WARP_LOOK = 16;

int64_t TurnSTART = 0;
unsigned WarpSLICES = 0;
int64_t SeenNS = 0;  // the host's clock as last read

int64_t Look() { return SeenNS = HostNS(); }

}  // namespace

void PaceSTART() { TurnSTART = Look(); }

void PagePACE(uint64_t cycle) {
  if (KeptWARP() && ++WarpSLICES % WARP_LOOK != 0) return;
  const int64_t now = Look();
  if (PaceMEASURE(cycle, now)) PageSTATUS(PaceTEXT().c_str());
  if (PaceWAIT(cycle, now) <= AHEAD_NS && now - TurnSTART < TURN_NS) return;
  do {
    ShowDISPLAY();
    KeepTURN();
    PageNextFRAME();
  } while (PaceWAIT(cycle, Look()) > AHEAD_NS);
  TurnSTART = SeenNS;
}

void PageLOOK() { Look(); }
uint64_t PageHostMS() { return static_cast<uint64_t>(SeenNS / MS); }
