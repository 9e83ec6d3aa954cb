// The display as a PNG file, cursor hidden: the headless dumps and the
// window's screenshot key both write it.
#pragma once

#include <string>

// What the screen shows now, written whole as WriteREPLACING writes (a new
// or regular file alone); false with the reason in why.
bool WriteDisplayPNG(const std::string& path, std::string& why);
