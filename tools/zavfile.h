// Program files and ROM-disk images as the tools build them, in memory, so
// that the command-line tools only read and write files around them.
#pragma once

#include <string>

struct PackHEADER {
  std::string name;  // 1-8 characters, codes 20h-7Fh
  long address = 0;
  long byte28 = 0, byte29 = 0;
};

// The header fields from their command-line texts (hexadecimal with an
// optional 0x prefix or h suffix); false with why set when one is malformed.
bool PackFIELDS(const std::string& name, const std::string& address, const std::string& byte28,
                const std::string& byte29, PackHEADER& header, std::string& why);

// The program file for data under header; false with why set when the data
// would reach F000h, which the machine's loaders refuse.
bool PackDATA(const PackHEADER& header, const std::string& data, std::string& file, std::string& why);

// What a program file contributes to a ROM disk: its 32-byte header and the
// data it declares. False with why set when the file is no program file the
// machine would load.
bool DiskRECORD(const std::string& file, std::string& record, std::string& why);

// A ROM-disk image is built from the records one after another from address
// 0, then filled with FFh to its 65,536 bytes. At least one FFh must follow
// the last record, since the chain ends at the first position without the
// signature: AddRECORD is false with why set when the record does not fit.
bool AddRECORD(std::string& disk, const std::string& record, std::string& why);
void FinishDISK(std::string& disk);

constexpr size_t ROM_DISK_SIZE = 65536;
