// The monitor image this build assembled from firmware/monitor.asm, every
// byte of it, generated at build time (firmware/embed.cmake): an image that
// equals it is our monitor, whose entry points the firmware's README lists.
#pragma once

#include <cstdint>

#include "memory/memory.h"

extern const uint8_t OurMonitorIMAGE[ROM_SIZE];
