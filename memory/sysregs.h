// The three system registers. They are write-only: F800h-FAFFh also hold the
// top of the monitor ROM, which answers every read there, so a program can
// set them but never read them back.
#pragma once

#include <cstdint>

extern uint8_t ModeSCR;   // video mode 0-7, written at F8xxh
extern uint8_t LastPAGE;  // RAM page seen at 0000h-EFFFh, written at F9xxh
extern uint8_t ScrPAGE;   // screen page, written at FAxxh: base C000h, 8000h, 4000h, 0000h

// A write to F800h-FAFFh with the data in LastByte. Only the low bits that
// the registers hold are kept; the video-mode and screen-page registers
// redraw the screen (when it is next looked at).
void WriteSYSREG(uint16_t a);
void SysRegsRESET();  // all three 0
