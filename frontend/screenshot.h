// The display as a PNG file, cursor hidden: the headless dumps and the
// window's screenshot key both write it.
#pragma once

#include <string>

bool WriteDisplayPNG(const std::string& path);  // what the screen shows now
