// What the page's script gives the machine (library.js forwards each to the
// page object of page.js).
#pragma once

#include <cstdint>

extern "C" {
// Keys, in the order the page received them: scan | KEY_DOWN, or -1 for none.
int PageKeyPEEK();
void PageKeyTAKE();

void PagePRESENT(const uint8_t* rgba, int width, int height);  // the display as shown
void PageSHOT(const uint8_t* rgba, int width, int height);     // the display for a screenshot
void PageTONE(unsigned hz);  // restart the square wave; 0 silences
void PageBELL();
int PageFullSPEED();         // the page's speed control: 1 for full speed
void PageSTOPPED(int status);

// Both return to the machine later, through Asyncify: the next animation
// frame, or the next key (at most ms later).
void PageNextFRAME();
void PageWaitKEY(double ms);
}

enum { KEY_DOWN = 0x100 };
