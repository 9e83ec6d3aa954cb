// The program-file loader. A program file is the signature, a 16-byte
// header and the data:
//   0  16  signature "Zavik-128 file\r\n"
//  16   8  name, characters 20h-7Fh
//  24   2  load address, low byte first
//  26   2  length, low byte first
//  28   1  bit 7 shown as '*'
//  29   1  bits 1-0 shown as a number
//  30   2  reserved
//  32      data, written from the load address on into RAM page 0
// The data goes through the processor's own bus write, so each byte has the
// effect of a store by a program, screen update included.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/console.h"
#include "cpu/cpu.h"
#include "platform/platform.h"

namespace {

const uint8_t signature[16] = {'Z', 'a', 'v', 'i', 'k', '-', '1', '2',
                               '8', ' ', 'f', 'i', 'l', 'e', '\r', '\n'};

constexpr long DATA_OFFSET = 32;
constexpr unsigned RAM_END = 0xF000;  // common RAM, ports and ROM lie above

// One key, an extended key's second half included, so that nothing of it
// is left for the next read.
void WaitKEY() {
  if (getch() == 0) getch();
}

int ReadWORD(FILE* file) {
  const int low = std::fgetc(file) & 0xFF;
  return low | (std::fgetc(file) & 0xFF) << 8;
}

// A directory opens as a stream on this host; it is no file to load.
FILE* OpenFILE(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return nullptr;
  return std::fopen(name.c_str(), "rb");
}

bool SignatureOK(FILE* file) {
  for (uint8_t expected : signature)
    if (std::fgetc(file) != expected) return false;
  return true;
}

// Each name character is shown as soon as it is read, so a bad one is
// reported after those before it.
bool NameOK(FILE* file) {
  for (int i = 0; i < 8; ++i) {
    const int c = std::fgetc(file);
    if (c < 0x20 || c > 0x7F) return false;
    ConOUT("%c", c);
  }
  return true;
}

// A read past the end of the file gives EOF, whose low byte FFh is stored.
void CopyDATA(FILE* file, uint16_t address, unsigned length) {
  const uint8_t kept_page = LastPAGE;
  const uint16_t kept_pc = reg_PC;
  LastPAGE = 0;
  reg_PC = address;
  for (unsigned i = 0; i < length; ++i) {
    LastByte = uint8_t(std::fgetc(file));
    PutBYTE();
  }
  reg_PC = kept_pc;
  LastPAGE = kept_page;
}

int Refuse(FILE* file) {
  std::fclose(file);
  return -1;
}

int LoadNAMED(const std::string& name) {
  FILE* file = OpenFILE(name);
  if (!file) {
    ConERR("Cannot open file: \"%s\"\n\a", name.c_str());
    return -1;
  }
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(name, error);
  if (error || size <= uintmax_t(DATA_OFFSET) || !SignatureOK(file)) {
    ConERR("No Zavik-128 file: \"%s\"\n\a", name.c_str());
    return Refuse(file);
  }
  ConOUT("Loading file: ");
  if (!NameOK(file)) {
    ConERR("Header error in file: \"%s\"\n\a", name.c_str());
    return Refuse(file);
  }
  const unsigned address = unsigned(ReadWORD(file));
  ConOUT(" %.4Xh", address);
  const unsigned length = unsigned(ReadWORD(file));
  const int flags = std::fgetc(file), kind = std::fgetc(file);
  ConOUT(" %u/%.4Xh%c (%u)\n\n", length, length, flags & 0x80 ? '*' : ' ',
         unsigned(kind & 0x03));
  if (length == 0) {
    std::fclose(file);
    return 0;
  }
  if (address + length >= RAM_END) {
    ConOUT("Incorrect file BaseAddr or Long!\a");
    return Refuse(file);
  }
  std::fseek(file, DATA_OFFSET, SEEK_SET);
  CopyDATA(file, uint16_t(address), length);
  std::fclose(file);
  ConOUT("Ok! Press any key");
  WaitKEY();
  return 0;
}

}  // namespace

int LoadFILE() {
  std::string name;
  if (GetFileNAME("ZAV", name) != 0) return 27;
  gotoxy(1, 24);
  ConOUT("\n");
  return LoadNAMED(name);
}
