// What the page's script gives the machine (library.js forwards each to the
// page object of page.js).
#pragma once

#include <cstdint>

extern "C" {
// Host input, in the order the page received it: a key (scan | KEY_DOWN),
// a host action (PAGE_ACTION + PageACTION), the host's modifiers
// (PAGE_SHIFT + the shift-state bits), or -1 for none. An action's
// file, if it has one, is copied into path (at most size bytes, ended by 0).
int PageInputPEEK();
void PageInputPATH(char* path, int size);
void PageInputTAKE();

void PagePRESENT(const uint8_t* rgba, int width, int height);  // the display as shown
void PageSHOT(const uint8_t* rgba, int width, int height);     // the display for a screenshot
void PageTONE(unsigned hz);  // restart the square wave; 0 silences
void PageBELL();
void PageSTATUS(const char* text);  // the speed, as measured
void PageNOTICE(const char* text);  // what a host action did

// How the page wants the machine started: the clock in hertz, 1 for warp,
// the processor model (0 the machine's own, 1 an 8080's). A state to go on
// from and a program to run are copied into path; 0 when there is none.
double PageClockHZ();
int PageFullSPEED();
int PageCpuMODEL();
int PageHistorySECONDS();  // of the machine's time, kept to go back in; 0 none
int PageStartSTATE(char* path, int size);
int PageStartRUN(char* path, int size);

// The page wants the machine kept now: true, with the file in path.
int PageKEEP(char* path, int size);
void PageKEPT(int done);

void PageSTARTED(int resumed);  // the machine is running, past its start-up: 1 from the kept state
void PageACTED(int action, int done, const char* path);  // a state saved or restored, a file run
void PageSTOPPED(int status);  // the run ended: 0 by Esc or a reset, starting again

// Both return to the machine later, through Asyncify: the next animation
// frame, or the next host input (at most ms later).
void PageNextFRAME();
void PageWaitINPUT(double ms);
}

enum { KEY_DOWN = 0x100, PAGE_ACTION = 0x1000, PAGE_SHIFT = 0x2000 };

// The page's host actions, after PAGE_ACTION; page.js numbers them the same.
enum PageACTION { PAGE_SAVE, PAGE_RESTORE, PAGE_RUN, PAGE_WARP, PAGE_CLOCK, PAGE_RESET, PAGE_REWIND, PAGE_HISTORY };
