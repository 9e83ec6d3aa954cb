// The display as a PNG file, cursor hidden: the headless dumps and the
// window's screenshot key both write it.
#pragma once

#include <string>

#include "frontend/render.h"

// Each is written whole as WriteREPLACING writes (a new or regular file
// alone); false with the reason in why.
bool WriteDisplayPNG(const std::string& path, std::string& why);  // what the screen shows now
bool WriteImagePNG(const std::string& path, const RgbIMAGE& image, std::string& why);
bool EncodePNG(const RgbIMAGE& image, std::string& png_bytes);  // the PNG file's bytes
// A new screenshot's name after the time, in the directory the emulator
// started in: zavemu-YYYYMMDD-HHMMSS, then tail, numbered where one exists.
std::string ShotNAME(const std::string& tail = "");

// The image at width x height, each pixel the mean of the area of the
// image it covers, its pixels taken as squares of one colour: a whole
// multiple copies pixels, so edges stay sharp, and any other ratio mixes
// only at the pixels' borders. Slots' thumbnails and the window's 4:3
// picture are made so.
RgbIMAGE ResizedIMAGE(const RgbIMAGE& image, int width, int height);

// What the window shows at a whole scale: 640x480 times scale, the display
// stretched to a VGA monitor's 4:3.
inline constexpr int ASPECT_W = 640, ASPECT_H = 480;
bool WriteAspectPNG(const std::string& path, int scale, std::string& why);
