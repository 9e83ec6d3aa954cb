// Turns the current display (text screen or graphics frame) into RGB pixels
// through the VGA default palette; shared by the window and the PNG dumps.
#pragma once

#include <cstdint>
#include <vector>

extern const uint32_t VgaPALETTE[16];  // 0xRRGGBB

struct RgbIMAGE {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

void RenderDISPLAY(RgbIMAGE& image, bool cursor_on);
