// The machine's 384x256 bit-mapped screen drawn into the host's 320x200
// frame: pixels in RAM page 0, colours at the same addresses in page 1.
// Only columns 0-39 and lines 0-199 of the screen are visible.
#pragma once

#include <cstdint>

#include "memory/sysregs.h"

void SetVideoMode(int mode);  // 13h graphics or 03h text, each cleared
void Refresh();               // redraw the whole visible window
void RedrawLATER();           // the same, made when the frame is next looked at
void DrawBYTE(uint16_t a);    // redraw the eight pixels of one visible byte, unless a full redraw is pending

inline uint16_t ScreenBASE() { return static_cast<uint16_t>((3 - ScrPAGE) << 14); }

// After a store into page 0 or 1: a write outside the visible window costs
// only this range test.
inline void ScreenWRITE(uint16_t a) {
  const uint16_t offset = static_cast<uint16_t>(a - ScreenBASE());
  if (offset < 40 * 256 && (offset & 0xFF) < 200) DrawBYTE(a);
}
