// Glyphs for the 256 PC character codes, generated at build time from a
// Debian console font (see tools/fontgen.cpp). One byte per glyph row, bit 7 leftmost.
#pragma once

#include <cstdint>

extern const uint8_t Font8x16[256][16];
extern const uint8_t Font8x8[256][8];
