/*
 * Turns header fields and raw data into program files, and program files into the records of a ROM
 * disk. PackFIELDS checks the texts and fills the header that PackDATA lays out before the data.
 * DiskRECORD cuts a file down to a record, AddRECORD appends it, and FinishDISK comes last,
 * because a padded image has no room for more.
 */
#include "tools/zavfile.h"

#include <cstdio>
#include <cstdlib>

#include "console/programfile.h"

namespace {

// Hexadecimal with an optional 0x prefix or h suffix; -1 when malformed or above max.
long ParseHEX(std::string text, long max) {
  // Only one of the two forms is stripped, so "0xF800h" keeps its h and is rejected below.
  if (text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0)) text.erase(0, 2);
  else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
  // Checked before strtol, which would accept a sign or leading blanks and stop quietly at a bad
  // character.
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return -1;
  const long value = std::strtol(text.c_str(), nullptr, 16);
  return value <= max ? value : -1;
}

bool ValidNAME(const std::string& name) {
  if (name.empty() || name.size() > PROGRAM_NAME_SIZE) return false;
  for (unsigned char c : name)
    if (!ProgramNAMECHAR(c)) return false;
  return true;
}

// Low byte first: 34h 12h gives 1234h. The casts keep bytes from 80h up from turning negative; the
// caller ensures at + 1 is inside the file.
unsigned Word(const std::string& file, size_t at) {
  return static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8;
}

}  // namespace

bool PackFIELDS(const std::string& name, const std::string& address, const std::string& byte28,
                const std::string& byte29, PackHEADER& header, std::string& why) {
  if (!ValidNAME(name)) return why = "the name must be 1 to 8 characters with codes 20h-7Fh", false;
  header.name = name;
  header.address = ParseHEX(address, 0xFFFF);
  if (header.address < 0) return why = "bad load address \"" + address + "\"", false;
  header.byte28 = ParseHEX(byte28, 0xFF);
  header.byte29 = ParseHEX(byte29, 0xFF);
  if (header.byte28 < 0 || header.byte29 < 0) return why = "attribute bytes are two hexadecimal digits", false;
  return true;
}

bool PackDATA(const PackHEADER& header, const std::string& data, std::string& file, std::string& why) {
  const long length = static_cast<long>(data.size());
  // The sum is one past the last byte: at E000h, FFFh bytes pass and 1000h are refused.
  if (header.address + length >= long{PROGRAM_RAM_END}) {
    char text[96];
    std::snprintf(text, sizeof text, "%ld bytes at %04lXh reach F000h; a program must end by EFFEh", length,
                  header.address);
    return why = text, false;
  }
  file.assign(signature, SIGNATURE_SIZE);
  // The padding count would wrap for a longer name, so header must have passed PackFIELDS.
  file += header.name + std::string(PROGRAM_NAME_SIZE - header.name.size(), ' ');
  for (long word : {header.address, length}) {
    file += static_cast<char>(word & 0xFF);
    file += static_cast<char>(word >> 8);
  }
  file += static_cast<char>(header.byte28);
  file += static_cast<char>(header.byte29);
  file += std::string(2, '\0');
  file += data;
  return true;
}

bool DiskRECORD(const std::string& file, std::string& record, std::string& why) {
  // The size test also keeps the fixed-offset header reads below inside the file.
  if (file.size() <= PROGRAM_HEADER_SIZE || file.compare(0, SIGNATURE_SIZE, signature) != 0)
    return why = "not a Zavik-128 program file", false;
  for (size_t i = PROGRAM_NAME_AT; i < PROGRAM_NAME_AT + PROGRAM_NAME_SIZE; ++i)
    if (!ProgramNAMECHAR(static_cast<unsigned char>(file[i]))) return why = "a name byte lies outside 20h-7Fh", false;
  const unsigned address = Word(file, PROGRAM_ADDRESS_AT), length = Word(file, PROGRAM_LENGTH_AT);
  if (address + length >= PROGRAM_RAM_END) return why = "its data would reach F000h", false;
  if (file.size() < PROGRAM_HEADER_SIZE + length) return why = "it is shorter than its header says", false;
  // Bytes beyond the declared length are dropped: length 0100h in a 400-byte file gives a 288-byte
  // record.
  record = file.substr(0, PROGRAM_HEADER_SIZE + length);
  return true;
}

bool AddRECORD(std::string& disk, const std::string& record, std::string& why) {
  const size_t need = disk.size() + record.size();
  // A total of 65,535 fits, 65,536 does not; on refusal disk is unchanged.
  if (need >= ROM_DISK_SIZE) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "does not fit: the records need %zu bytes and one FFh after them, the disk holds %zu", need,
                  ROM_DISK_SIZE);
    return why = text, false;
  }
  disk += record;
  return true;
}

void FinishDISK(std::string& disk) { disk.resize(ROM_DISK_SIZE, '\xFF'); }
