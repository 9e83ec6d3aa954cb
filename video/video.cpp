// Drawing the visible 320x200 window of the machine's screen into the host
// frame. A column of the screen is one 256-byte block, so an address's high
// byte (from the base) is the column and its low byte the line.
#include "video/video.h"

#include <array>
#include <bit>
#include <cstring>

#include "memory/memory.h"
#include "platform/platform.h"

namespace {

struct InkPAPER {
  uint8_t ink, paper;
};

// Modes 6 and 7 colour each byte from the colour plane; the others are grey on black.
inline InkPAPER ColoursAT(uint16_t a) {
  if (ModeSCR < 6) return {7, 0};
  const uint8_t k = BufPAGE1[a];
  return {static_cast<uint8_t>(k & 0x0F), static_cast<uint8_t>(k >> 4)};
}

// Each pixel byte spread to eight bytes of FFh (ink) or 00h (paper), bit 7
// first in memory: a byte's eight pixels are then one masked 64-bit store.
constexpr std::array<uint64_t, 256> SpreadBITS() {
  std::array<uint64_t, 256> table{};
  for (int pixels = 0; pixels < 256; ++pixels)
    for (int i = 0; i < 8; ++i)
      if (pixels & (0x80 >> i)) table[size_t(pixels)] |= uint64_t{0xFF} << (8 * i);
  return table;
}
constexpr std::array<uint64_t, 256> Spread = SpreadBITS();
static_assert(std::endian::native == std::endian::little, "the spread table puts the first pixel in the lowest byte");

inline void DrawPIXELS(uint8_t* out, uint8_t pixels, InkPAPER colours) {
  constexpr uint64_t EVERY_BYTE = 0x0101010101010101;
  const uint64_t ink = colours.ink * EVERY_BYTE, paper = colours.paper * EVERY_BYTE;
  const uint64_t mask = Spread[pixels];
  const uint64_t eight = (ink & mask) | (paper & ~mask);
  std::memcpy(out, &eight, sizeof eight);
}

}  // namespace

void SetVideoMode(int mode) { SetDisplayMODE(mode); }

void Refresh() {
  PendingREDRAW = nullptr;
  const uint16_t base = ScreenBASE();
  uint8_t* out = FrameBUF;
  for (int y = 0; y < FRAME_H; ++y) {
    for (int column = 0; column < FRAME_W / 8; ++column) {
      const uint16_t a = static_cast<uint16_t>(base + column * 256 + y);
      DrawPIXELS(out, BufPAGE0[a], ColoursAT(a));
      out += 8;
    }
  }
}

void RedrawLATER() { PendingREDRAW = Refresh; }

// The pending full redraw will draw this byte too. Checked here, out of
// line, so that the store path the processor inlines stays as small as it was.
void DrawBYTE(uint16_t a) {
  if (PendingREDRAW) return;
  const int x = ((a >> 8) & 0x3F) * 8;
  const int y = a & 0xFF;
  DrawPIXELS(FrameBUF + y * FRAME_W + x, BufPAGE0[a], ColoursAT(a));
}
