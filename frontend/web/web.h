// The browser back end: the display on the page's canvas, keys and host
// actions from the page, the speaker through Web Audio, and time from
// animation frames, the machine running in slices between them.
#pragma once

#include <cstdint>

void WebSTART();  // a run of the machine begins: the session's back end, at the page's clock and model
void WebSTOP();   // the run has ended: its recording closes
void ShowDISPLAY();  // the display to the page now, if it changed

// The session's clock, which the page's key script is timed in.
extern "C" double WebCLOCK();

// The machine's share of the browser's frames in kept time (frames.cpp).
void PaceSTART();              // a run begins: its first turn starts now
void PagePACE(uint64_t cycle);  // a slice ended at cycle: hand the thread over when the machine is ahead
// The host's clock in milliseconds as last read (by the pace, at most 16
// slices ago, or after a wait), which costs nothing to ask at every slice;
// PageLOOK reads it again.
uint64_t PageHostMS();
void PageLOOK();

// The kept state may be saved from now on (true), or not (false): during
// start-up it would replace the one the page is about to resume from.
void KeepREADY(bool ready);
void KeepTURN();  // the machine hands the thread over: the kept state, if the page wants it now

// A program the page asked for starts once the machine has booted (or now:
// booted, on a machine resumed from a state).
void RunWHEN(bool booted = false);

// The page's history setting, at once: what was kept is let go, and a
// machine in its run starts its history again where it stands.
void KeepHISTORY(unsigned seconds);
