// What the machine needs of its host: a PC-style keyboard, a text console,
// a 320x200 indexed frame, a speaker, time, and the streams. The core uses
// only these operations; a front end (window, headless script or page, in
// frontend/) feeds the models below with host events and shows them.
#pragma once

#include <cstdint>
#include <string>

// ---- Keyboard, raw: what the PC keyboard controller and BIOS data area hold.
uint8_t KbdSCAN();    // last set-1 byte: make code on press/repeat, make|80h on release
uint8_t KbdSHIFT();   // bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt
void KbdDISCARD();    // drop every queued keystroke

// ---- Keyboard, buffered.
int bioskey();  // waits; scan code * 256 + character
int getch();    // waits; one key without echo, an extended key gives 0 then its scan code

// ---- Text console (80x25, positions from 1).
enum { ATTR_NORMAL = 0x07, ATTR_INVERSE = 0x70 };
void clrscr();
void gotoxy(int col, int row);
void textattr(int attr);
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int ConOUT(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // standard output
int ConERR(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // standard error
void ConDISCARD();             // throw away unread line input
// One hexadecimal number (an optional 0x, upper- or lower-case digits) from
// the console's line input, a line with echo read when the last is used up.
// Blanks before it are skipped, the line's end is not: 0 with the number in
// value, -1 when the line holds no number there (what is left stays until
// the next discard), 27 when Esc ended the line and dropped it.
int ConSCANHEX(unsigned long& value);

// ---- Display.
enum { MODE_TEXT = 0x03, MODE_GRAPHICS = 0x13 };
enum { FRAME_W = 320, FRAME_H = 200 };
extern uint8_t FrameBUF[FRAME_W * FRAME_H];  // palette indices 0-15
void SetDisplayMODE(int mode);               // switch and clear
int DisplayMODE();                           // 0 before the first switch

// A full redraw the machine has put off: a program may rewrite the video
// mode millions of times a second, and only the last redraw before anyone
// looks at the frame matters. Whatever reads the frame or draws on it calls
// SettleFRAME first; a switch to graphics clears the frame and drops it.
extern void (*PendingREDRAW)();  // nullptr while the frame is up to date
void SettleFRAME();

// ---- Speaker and time.
void sound(unsigned hz);
void nosound();
unsigned SpeakerHZ();  // the tone sounding now, 0 when silent
void delay(unsigned ms);

// ---- Kept time: the processor at a clock of its own instead of flat out.
extern uint32_t KeptHZ;  // the processor's clock; 0: as fast as the host allows
void SpeakerAT(unsigned hz, uint64_t cycle);  // sound(hz), or nosound() for 0, at that emulated state count

// ---- The host, crossed only between runs of the loop and in the console's waits.
void HostPOLL();                  // at the keyboard poll: take host events; present the display now and then
void HostSLICE(uint64_t cycle);   // kept time: emulated time reached cycle; the host folds in events and catches up
void HostWAIT();                  // the console waits for a key
void HostMODE(int mode);          // the display switched
void HostBELL();
void HostIDLE();                  // the machine stands: host events in, the display out
bool HostQUIT();   // the user closed the window or the script ended
bool HostSTOP();   // the user asked to stop the machine into the debugger
void ClearSTOP();
