// Kept time on the host's side: the pacing of the machine's slices against a
// host clock, the warp to full speed and back, and the speed measured.
#pragma once

#include <cstdint>
#include <string>

int64_t HostNS();  // the host's steady clock, in nanoseconds

void KeptSTART(uint32_t hz);  // time is kept at hz from now on (0: never); not in warp
void KeptRESET();             // no clock kept, nothing measured: as the program starts

bool KeptWARP();  // flat out, though a clock was chosen
void SetWARP(bool on, uint64_t cycle, int64_t now_ns);

// Host nanoseconds to wait until emulated time at cycle is due; 0 in warp.
// A host that has fallen more than a few milliseconds behind (a slow
// machine, the console, a stop) starts the clock again from now instead of
// catching up in a burst; so does a count that jumped far ahead.
int64_t PaceWAIT(uint64_t cycle, int64_t now_ns);

// The host's sound device keeps its own clock, which drifts from the host's
// by a few parts in a million: +1 asks this slice to last 0.1 % longer, so
// the device can catch up, -1 0.1 % shorter. Inaudible, and no sample lost.
void PaceLEAN(int lean);

// The speed shown: "2.00 MHz", or "full speed, 190×" in warp, measured over
// about a second of running; true when it was measured anew.
bool PaceMEASURE(uint64_t cycle, int64_t now_ns);
const std::string& PaceTEXT();
