#include "frontend/screenshot.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "frontend/render.h"
#include "platform/wholefile.h"

namespace {

void AppendBYTES(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void NoFLUSH(png_structp) {}

// The image as a PNG file's bytes; false when libpng fails.
bool EncodePNG(const RgbIMAGE& image, std::vector<uint8_t>& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_set_write_fn(png, &bytes, AppendBYTES, NoFLUSH);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint32_t rgb = image.pixels[static_cast<size_t>(y) * image.width + x];
        row[x * 3] = static_cast<uint8_t>(rgb >> 16);
        row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(rgb);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

bool WriteDisplayPNG(const std::string& path, std::string& why) {
  RgbIMAGE image;
  RenderDISPLAY(image, false);
  std::vector<uint8_t> bytes;
  if (!EncodePNG(image, bytes)) {
    why = "the PNG encoder failed";
    return false;
  }
  return WriteREPLACING(path, bytes.data(), bytes.size(), why);
}
