/*
 * Draws the machine's display as RGB, text cell by cell or graphics pixel by pixel. DisplayFRESH
 * renders into display.image and compares it with display.shown. Once the image is presented,
 * DisplaySHOWN must follow, or later comparisons run against an older picture.
 */
#include "frontend/render.h"

#include <utility>

#include "platform/font.h"
#include "platform/platform.h"
#include "platform/textscreen.h"

namespace {

constexpr int CELL_W = 8, CELL_H = 16;

void RenderCELL(RgbIMAGE& image, int col, int row, bool cursor_here) {
  const TextCELL& cell = TextSCREEN[row][col];
  // Attribute 1Eh gives ink 14 on paper 1; bit 7 takes no part.
  uint32_t ink = VgaPALETTE[cell.attr & 0x0F], paper = VgaPALETTE[(cell.attr >> 4) & 0x07];
  for (int y = 0; y < CELL_H; ++y) {
    uint8_t bits = Font8x16[cell.ch][y];
    if (cursor_here && y >= CELL_H - 2) bits = 0xFF;
    uint32_t* out = &image.pixels[(row * CELL_H + y) * image.width + col * CELL_W];
    for (int x = 0; x < CELL_W; ++x) out[x] = (bits & (0x80 >> x)) ? ink : paper;
  }
}

}  // namespace

void RenderDISPLAY(RgbIMAGE& image, bool cursor_on) {
  if (DisplayMODE() == MODE_TEXT) {
    image.width = TEXT_COLS * CELL_W;
    image.height = TEXT_ROWS * CELL_H;
    image.pixels.resize(size_t(image.width) * image.height);
    for (int row = 0; row < TEXT_ROWS; ++row)
      for (int col = 0; col < TEXT_COLS; ++col)
        RenderCELL(image, col, row, cursor_on && row == CursorROW - 1 && col == CursorCOL - 1);
    return;
  }
  SettleFRAME();
  image.width = FRAME_W;
  image.height = FRAME_H;
  image.pixels.resize(size_t(FRAME_W) * FRAME_H);
  for (int i = 0; i < FRAME_W * FRAME_H; ++i) image.pixels[i] = VgaPALETTE[FrameBUF[i] & 0x0F];
}

// BLINK_MS is 228, so the cursor is on for 0-227 ms and off for 228-455.
bool CursorON(uint64_t now_ms) { return DisplayMODE() == MODE_TEXT && now_ms / BLINK_MS % 2 == 0; }

bool DisplayFRESH(ShownDISPLAY& display, uint64_t now_ms) {
  RenderDISPLAY(display.image, CursorON(now_ms));
  // Heights need no test: at equal widths another height means another pixel count, so the vectors
  // differ.
  return display.stale || display.image.width != display.shown.width || display.image.pixels != display.shown.pixels;
}

void DisplaySHOWN(ShownDISPLAY& display) {
  std::swap(display.image, display.shown);
  display.stale = false;
}
