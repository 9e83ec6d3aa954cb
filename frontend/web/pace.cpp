// The machine's pace in the page. A tab that runs flat out freezes, so the
// machine runs in slices between animation frames: at full speed for most
// of each frame, at real speed for as long as the emulated time allows.
//
// The page runs the core's full-speed loop, which counts no states; its
// poll comes every 16,384 instructions, so real speed is kept per poll from
// an instruction rate: 300,000 a second is a 2 MHz 8080 at 6.7 states an
// instruction (they take 4 to 18; the monitor's key scan averages 6.3).
// EmulatedMS is where the machine's clock stands; in the kept-time loop
// (KeptHZ) each slice is a millisecond of it, counted in states.
#include <emscripten.h>

#include "cpu/cpu.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"

namespace {

constexpr double REAL_IPS = 300000;
constexpr double POLL_MS = (POLL_MASK + 1) * 1000.0 / REAL_IPS;
constexpr double SLICE_MS = 12;   // of a 16.7 ms frame, leaving the page time to draw
constexpr double BEHIND_MS = 100; // further behind than this, the clock resumes from now

bool FullSPEED = false;
double EmulatedMS = 0;  // real speed: how far the machine's clock has come
double SliceSTART = 0;  // full speed: when the slice began

}  // namespace

void PaceSTART() {
  FullSPEED = PageFullSPEED() != 0;
  EmulatedMS = SliceSTART = emscripten_get_now();
}

bool PaceSLICED(double emulated_ms) {
  const double now = emscripten_get_now();
  if (FullSPEED) return now - SliceSTART >= SLICE_MS;
  EmulatedMS += emulated_ms;
  return EmulatedMS > now;
}

bool PaceSLICED() { return PaceSLICED(POLL_MS); }

// A stop (a hidden tab, the console, a slow host) is not caught up in a burst.
bool PaceCAUGHTUP() {
  const double now = emscripten_get_now();
  if (FullSPEED != (PageFullSPEED() != 0) || FullSPEED || now - EmulatedMS > BEHIND_MS) {
    PaceSTART();
    return true;
  }
  return now >= EmulatedMS;
}
