// Turns the current display (text screen or graphics frame) into RGB pixels
// through the VGA default palette; shared by the window, the page and the
// PNG dumps.
#pragma once

#include <cstdint>
#include <vector>

// 0xRRGGBB; the desktop icon is drawn in it too (tools/icongen).
inline constexpr uint32_t VgaPALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct RgbIMAGE {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

void RenderDISPLAY(RgbIMAGE& image, bool cursor_on);

// A VGA card turns the cursor on or off every 16 of its 70 frames a second.
inline constexpr uint64_t BLINK_MS = 16 * 1000 / 70;
bool CursorON(uint64_t now_ms);  // in text mode, at the host's time now_ms

// The display as a window or a page shows it, drawn again only when it
// changed, so an idle console costs nothing. stale: it must be drawn again
// even if unchanged (the window was resized or covered).
struct ShownDISPLAY {
  RgbIMAGE image, shown;
  bool stale = true;
};
// Renders the display into display.image: true when it must be shown.
bool DisplayFRESH(ShownDISPLAY& display, uint64_t now_ms);
void DisplaySHOWN(ShownDISPLAY& display);  // display.image was shown
