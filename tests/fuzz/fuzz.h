// Shared by the fuzz targets: reading a generated input piece by piece, a
// check whose failure libFuzzer reports as a finding, and the machine at
// power-on for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "shell/shell.h"

// Past the end every read gives 0, so any input, even an empty one, is a case.
struct FuzzINPUT {
  const uint8_t* data;
  size_t left;

  uint8_t Byte() {
    if (left == 0) return 0;
    --left;
    return *data++;
  }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  std::string Bytes(size_t count) {
    if (count > left) count = left;
    std::string bytes(reinterpret_cast<const char*>(data), count);
    data += count;
    left -= count;
    return bytes;
  }
  std::string Rest() { return Bytes(left); }
  // Up to the next NUL, which is taken too.
  std::string Field() {
    std::string field;
    for (uint8_t c; left > 0 && (c = Byte()) != 0;) field += static_cast<char>(c);
    return field;
  }
};

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Every input starts from the same machine, whatever the one before left:
// the buffers are allocated once, and everything else is put back by
// MachineRESET (no back end: a target starts the one it needs).
inline void FuzzMACHINE() {
  static const bool allocated = AllocMEMORY() == 0;
  Require(allocated, "the machine's buffers");
  MachineRESET();
}
