/*
 * Draws text into the graphics frame, one byte a pixel, and switches display modes. FramePUT
 * settles a pending redraw before it draws at a cell cursor counted from 0, and scrolls by one
 * glyph row at the bottom. SetDisplayMODE readies the frame or the text screen before it tells the
 * host.
 */
#include <cstring>

#include "platform/vgaframe.h"

#include "platform/font.h"
#include "platform/platform.h"
#include "platform/textscreen.h"

uint8_t FrameBUF[FRAME_W * FRAME_H];
void (*PendingREDRAW)() = nullptr;

namespace {

int CurrentMODE = 0;

// Text on the graphics frame: a 40x25 grid of 8x8 glyphs, as the PC's BIOS
// writes it in 320x200 mode.
constexpr int FRAME_COLS = FRAME_W / 8, FRAME_ROWS = FRAME_H / 8;
constexpr uint8_t FRAME_INK = 15;
int FrameCOL = 0, FrameROW = 0;

void FrameSCROLL() {
  std::memmove(FrameBUF, FrameBUF + FRAME_W * 8, FRAME_W * (FRAME_H - 8));
  std::memset(FrameBUF + FRAME_W * (FRAME_H - 8), 0, FRAME_W * 8);
}

void FrameNEWLINE() {
  FrameCOL = 0;
  if (++FrameROW == FRAME_ROWS) {
    FrameSCROLL();
    FrameROW = FRAME_ROWS - 1;
  }
}

void FrameGLYPH(uint8_t c) {
  for (int y = 0; y < 8; ++y) {
    uint8_t bits = Font8x8[c][y];
    uint8_t* row = FrameBUF + (FrameROW * 8 + y) * FRAME_W + FrameCOL * 8;
    // Bit 7 is the leftmost pixel. Clear bits write 0, so a glyph also wipes what its cell held.
    for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? FRAME_INK : 0;
  }
}

}  // namespace

void SettleFRAME() {
  if (PendingREDRAW) PendingREDRAW();
}

void FramePUT(char c) {
  SettleFRAME();
  switch (c) {
    case '\n': FrameNEWLINE(); return;
    case '\r': FrameCOL = 0; return;
    case '\a': HostBELL(); return;
    case '\b': if (FrameCOL > 0) --FrameCOL; return;
    default: break;
  }
  FrameGLYPH(uint8_t(c));
  if (++FrameCOL == FRAME_COLS) FrameNEWLINE();
}

void FrameHOME() { FrameCOL = FrameROW = 0; }

void SetDisplayMODE(int mode) {
  CurrentMODE = mode;
  if (mode == MODE_GRAPHICS) {
    // Dropped without being run, so that the next SettleFRAME cannot call it over the cleared
    // frame.
    PendingREDRAW = nullptr;
    std::memset(FrameBUF, 0, sizeof FrameBUF);
    FrameHOME();
  } else {
    TextCLEAR();
    TextATTR = ATTR_NORMAL;
  }
  HostMODE(mode);
}

int DisplayMODE() { return CurrentMODE; }

// Unlike SetDisplayMODE, this leaves the text screen alone and does not call HostMODE.
void DisplayRESET() {
  CurrentMODE = 0;
  PendingREDRAW = nullptr;
  std::memset(FrameBUF, 0, sizeof FrameBUF);
  FrameHOME();
}
