// The machine's share of the page's time. A tab that runs flat out freezes,
// so the machine runs in slices between animation frames: at full speed for
// most of each frame, at real speed for as long as the emulated time allows.
// EmulatedMS is where the machine's clock stands.
#include <emscripten.h>

#include "frontend/web/imports.h"
#include "frontend/web/web.h"

namespace {

constexpr double SLICE_MS = 12;    // of a 16.7 ms frame, leaving the page time to draw
constexpr double BEHIND_MS = 100;  // further behind than this, the clock resumes from now

bool FullSPEED = false;
double EmulatedMS = 0;  // real speed: how far the machine's clock has come
double SliceSTART = 0;  // full speed: when the slice began

}  // namespace

void FrameSTART() {
  FullSPEED = PageFullSPEED() != 0;
  EmulatedMS = SliceSTART = emscripten_get_now();
}

bool FrameSPENT(double emulated_ms) {
  const double now = emscripten_get_now();
  if (FullSPEED) return now - SliceSTART >= SLICE_MS;
  EmulatedMS += emulated_ms;
  return EmulatedMS > now;
}

// A stop (a hidden tab, the console, a slow host) is not caught up in a burst.
bool FrameDUE() {
  const double now = emscripten_get_now();
  if (FullSPEED != (PageFullSPEED() != 0) || FullSPEED || now - EmulatedMS > BEHIND_MS) {
    FrameSTART();
    return true;
  }
  return now >= EmulatedMS;
}
