/*
 * Renders the display, optionally resizes it, encodes it as PNG in memory and only then hands the
 * bytes to WriteREPLACING, so an encoder failure never reaches the file. Resizing is exact integer
 * area averaging: SpansALONG works out the overlaps once per axis, and MeanOF combines one span of
 * each axis per target pixel. libpng reports errors by a long jump, which EncodePNG turns into a
 * false result.
 */
#include "frontend/screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

// The source pixels under one target pixel along an axis, and how much of
// each: in units where a source pixel is `to` long and a target pixel
// `from`, so that every length is whole.
struct AxisSPAN {
  int first = 0;
  std::vector<int> weights;
};

// The weights of each span add up to from. Going from 400 to 480, target pixel 1 covers 400 to 800
// and source pixels are 480 long: it takes 80 of source pixel 0 and 320 of pixel 1.
std::vector<AxisSPAN> SpansALONG(int from, int to) {
  std::vector<AxisSPAN> spans(static_cast<size_t>(to));
  for (int o = 0; o < to; ++o) {
    const long long lo = static_cast<long long>(o) * from, hi = lo + from;
    AxisSPAN& span = spans[static_cast<size_t>(o)];
    span.first = static_cast<int>(lo / to);
    for (long long i = span.first; i * to < hi; ++i)
      span.weights.push_back(static_cast<int>(std::min(hi, (i + 1) * to) - std::max(lo, i * to)));
  }
  return spans;
}

// whole must be the sum of all the weight products, the source's width times its height, and not
// zero as it is the divisor.
uint32_t MeanOF(const RgbIMAGE& image, const AxisSPAN& across, const AxisSPAN& down, uint64_t whole) {
  uint64_t sum[3] = {};
  for (size_t j = 0; j < down.weights.size(); ++j) {
    const uint32_t* row = &image.pixels[static_cast<size_t>(down.first + int(j)) * image.width + across.first];
    for (size_t i = 0; i < across.weights.size(); ++i) {
      const uint64_t w = uint64_t(down.weights[j]) * uint64_t(across.weights[i]);
      for (int c = 0; c < 3; ++c) sum[c] += w * ((row[i] >> (16 - 8 * c)) & 0xFF);
    }
  }
  uint32_t rgb = 0;
  // Adding half of whole rounds to nearest. A mean cannot exceed 255, so no channel spills into
  // its neighbour.
  for (int c = 0; c < 3; ++c) rgb = rgb << 8 | static_cast<uint32_t>((sum[c] + whole / 2) / whole);
  return rgb;
}

}  // namespace

std::string ShotNAME(const std::string& tail) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "zavemu-%Y%m%d-%H%M%S", &local);
  std::string name = FromSTART(std::string(stamp) + tail + ".png");
  // The first name has no number; a second shot in the same second gets -2, the next -3.
  for (int n = 2; std::filesystem::exists(name); ++n)
    name = FromSTART(std::string(stamp) + tail + "-" + std::to_string(n) + ".png");
  return name;
}

RgbIMAGE ResizedIMAGE(const RgbIMAGE& image, int width, int height) {
  RgbIMAGE out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  const std::vector<AxisSPAN> across = SpansALONG(image.width, width), down = SpansALONG(image.height, height);
  const uint64_t whole = uint64_t(image.width) * uint64_t(image.height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.pixels[static_cast<size_t>(y) * width + x] = MeanOF(image, across[size_t(x)], down[size_t(y)], whole);
  return out;
}

namespace {

void AppendBYTES(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void NoFLUSH(png_structp) {}

}  // namespace

bool EncodePNG(const RgbIMAGE& image, std::string& png_bytes) {
  png_bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Allocated before setjmp, so that a jump back from libpng does not skip the vector's
  // construction or destruction.
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  // An error in any libpng call below returns here with a nonzero value, making ok false; the
  // structures are still freed at the end.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_set_write_fn(png, &png_bytes, AppendBYTES, NoFLUSH);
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
      // One row buffer serves the whole image, since libpng is done with the caller's row when
      // this returns.
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool WriteImagePNG(const std::string& path, const RgbIMAGE& image, std::string& why) {
  std::string bytes;
  if (!EncodePNG(image, bytes)) {
    why = "the PNG encoder failed";
    return false;
  }
  return WriteREPLACING(path, bytes.data(), bytes.size(), why);
}

bool WriteDisplayPNG(const std::string& path, std::string& why) {
  RgbIMAGE image;
  RenderDISPLAY(image, false);
  return WriteImagePNG(path, image, why);
}

bool WriteAspectPNG(const std::string& path, int scale, std::string& why) {
  RgbIMAGE image;
  RenderDISPLAY(image, false);
  // Scale 2 gives 1280x960, whatever the display's own size.
  return WriteImagePNG(path, ResizedIMAGE(image, ASPECT_W * scale, ASPECT_H * scale), why);
}
