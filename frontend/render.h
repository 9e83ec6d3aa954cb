// Turns the current display (text screen or graphics frame) into RGB pixels
// through the VGA default palette; shared by the window and the PNG dumps.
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
