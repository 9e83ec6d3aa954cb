// The browser back end: the display on the page's canvas, keys from its
// keyboard events, the speaker through Web Audio, and time from animation
// frames, the machine running in slices between them.
#pragma once

void WebSTART();  // becomes the back end

// The clock the headless back end would show at this point of the run: one
// millisecond per keyboard poll, a delay's length, one for each wait for a
// key. The keys the page logs with it replay exactly as a headless script.
extern "C" double WebCLOCK();

// Key events of the page folded into the keyboard model, each logged with
// the clock. At a poll, at most one press, so that each lasts at least one
// poll: the page hands keys over a frame at a time, and the machine sees
// only the last scan code.
void FoldPOLL();
void FoldONE();   // one event, whatever its key
void FoldALL();   // every event, while the machine does not run

// Real speed or full speed, chosen by the page.
void PaceSTART();     // from now on, in whichever mode the page asks for
bool PaceSLICED();    // at a poll: true when the machine's slice is over
bool PaceSLICED(double emulated_ms);  // the same after that much emulated time
bool PaceCAUGHTUP();  // after a frame: true when the next slice may start
