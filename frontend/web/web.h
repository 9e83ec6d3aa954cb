// The browser back end: the display on the page's canvas, keys from its
// keyboard events, the speaker through Web Audio, and time from animation
// frames, the machine running in slices between them.
#pragma once

void WebSTART();  // becomes the session's back end

// The session's clock, which the page's key script is timed in.
extern "C" double WebCLOCK();

// The machine's share of the browser's frames: real speed or full speed,
// chosen by the page.
void FrameSTART();             // from now on, in whichever mode the page asks for
bool FrameSPENT(double emulated_ms);  // the machine ran that much: true when its share of the frame is used up
bool FrameDUE();               // after a frame: true when the machine may run again
