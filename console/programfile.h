// The program file (.ZAV), as the console's loader reads it and the tools
// write it:
//   0  16  signature "Zavik-128 file\r\n"
//  16   8  name, characters 20h-7Fh
//  24   2  load address, low byte first
//  26   2  length, low byte first
//  28   1  bit 7 shown as '*'
//  29   1  bits 1-0 shown as a number
//  30   2  reserved
//  32      data, written from the load address on into RAM page 0
#pragma once

#include <cstddef>

inline constexpr char signature[] = "Zavik-128 file\r\n";  // the file holds it without the terminator

enum : size_t {
  SIGNATURE_SIZE = sizeof signature - 1,
  PROGRAM_NAME_AT = 16,
  PROGRAM_NAME_SIZE = 8,
  PROGRAM_ADDRESS_AT = 24,
  PROGRAM_LENGTH_AT = 26,
  PROGRAM_HEADER_SIZE = 32,
};

// Data must end below the common RAM; the loader refuses address + length from here on.
constexpr unsigned PROGRAM_RAM_END = 0xF000;

constexpr bool ProgramNAMECHAR(unsigned c) { return c >= 0x20 && c <= 0x7F; }
