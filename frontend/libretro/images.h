// The firmware this build assembled (firmware/), carried inside the core
// for a system directory that holds no images of its own: generated from
// monitor2.rom and rom_disk.rom into images.cpp by embed.cmake.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t BuiltMONITOR[];
extern const size_t BuiltMonitorSIZE;
extern const uint8_t BuiltDISK[];
extern const size_t BuiltDiskSIZE;
