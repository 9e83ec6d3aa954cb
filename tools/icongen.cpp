// Draws the desktop icon from its pixel map in the machine's own colours:
// the 16 of the VGA default palette that the screen is shown with.
//
//   icongen MAP.txt SCALE OUT.png
//
// The map is square, one character a pixel: a hex digit is that palette
// index, '.' is transparent; lines starting with '#' are comments. Each
// pixel becomes SCALE×SCALE, so every size keeps the pixel art's edges.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/render.h"

namespace {

constexpr int TRANSPARENT = -1, NOT_A_PIXEL = -2;

using PixelMAP = std::vector<std::vector<int>>;  // rows of palette indices or TRANSPARENT

int PixelINDEX(char c) {
  if (c == '.') return TRANSPARENT;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return NOT_A_PIXEL;
}

// The map, or an empty one after a message naming what is wrong with it.
PixelMAP ReadMAP(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "icongen: cannot read %s\n", path);
    return {};
  }
  PixelMAP map;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::vector<int> row;
    for (char c : line) {
      const int index = PixelINDEX(c);
      if (index == NOT_A_PIXEL) {
        std::fprintf(stderr, "icongen: %s:%d: '%c' is neither a hex digit nor '.'\n", path, number, c);
        return {};
      }
      row.push_back(index);
    }
    if (!map.empty() && row.size() != map[0].size()) {
      std::fprintf(stderr, "icongen: %s:%d: %zu pixels where the first row has %zu\n", path, number, row.size(),
                   map[0].size());
      return {};
    }
    map.push_back(row);
  }
  if (map.empty() || map.size() != map[0].size()) {
    std::fprintf(stderr, "icongen: %s: an icon is square, not %zu rows of %zu\n", path, map.size(),
                 map.empty() ? size_t{0} : map[0].size());
    return {};
  }
  return map;
}

bool WritePNG(const PixelMAP& map, int scale, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int side = static_cast<int>(map.size()) * scale;
  std::vector<uint8_t> row(static_cast<size_t>(side) * 4);
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int index = map[y / scale][x / scale];
        const uint32_t rgb = index == TRANSPARENT ? 0 : VgaPALETTE[index];
        uint8_t* pixel = &row[static_cast<size_t>(x) * 4];
        pixel[0] = static_cast<uint8_t>(rgb >> 16);
        pixel[1] = static_cast<uint8_t>(rgb >> 8);
        pixel[2] = static_cast<uint8_t>(rgb);
        pixel[3] = index == TRANSPARENT ? 0 : 0xFF;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icongen MAP.txt SCALE OUT.png\n");
    return 2;
  }
  const int scale = std::atoi(argv[2]);
  if (scale < 1 || scale > 64) {
    std::fprintf(stderr, "icongen: the scale is 1-64, not %s\n", argv[2]);
    return 2;
  }
  const PixelMAP map = ReadMAP(argv[1]);
  if (map.empty()) return 1;
  if (!WritePNG(map, scale, argv[3])) {
    std::fprintf(stderr, "icongen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
