// Wraps a raw binary into a Zavik-128 program file: the 16-byte signature,
// a 16-byte header (name, load address, length, two attribute bytes, two
// reserved) and the data. The machine's loaders write the data into RAM page 0
// and refuse anything that would reach F000h, so this tool refuses it too.
//
//   zavpack NAME ADDRESS INPUT OUTPUT [BYTE28 [BYTE29]]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/programfile.h"

namespace {

const char* const Usage =
    "usage: zavpack NAME ADDRESS INPUT OUTPUT [BYTE28 [BYTE29]]\n"
    "  NAME     1 to 8 characters, codes 20h-7Fh (padded with blanks)\n"
    "  ADDRESS  load address in hexadecimal (F800, F800h or 0xF800)\n"
    "  INPUT    the raw program bytes, 1 or more\n"
    "  OUTPUT   the program file to write (.ZAV)\n"
    "  BYTE28   attribute byte, hexadecimal, default 00 (bit 7 shows as *)\n"
    "  BYTE29   attribute byte, hexadecimal, default 00 (bits 1-0 show as 0-3)\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "zavpack: %s\n%s", why.c_str(), Usage);
  return 2;
}

// Hexadecimal with an optional 0x prefix or h suffix; -1 when malformed or above max.
long ParseHEX(std::string text, long max) {
  if (text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0)) text.erase(0, 2);
  else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) return Fail("expected 4 to 6 arguments");
  const std::string name = argv[1];
  if (!ValidNAME(name)) return Fail("the name must be 1 to 8 characters with codes 20h-7Fh");
  const long address = ParseHEX(argv[2], 0xFFFF);
  if (address < 0) return Fail("bad load address \"" + std::string(argv[2]) + "\"");
  const long byte28 = argc > 5 ? ParseHEX(argv[5], 0xFF) : 0;
  const long byte29 = argc > 6 ? ParseHEX(argv[6], 0xFF) : 0;
  if (byte28 < 0 || byte29 < 0) return Fail("attribute bytes are two hexadecimal digits");

  std::ifstream in(argv[3], std::ios::binary);
  if (!in) return Fail("cannot read \"" + std::string(argv[3]) + "\"");
  const std::vector<char> data{std::istreambuf_iterator<char>(in), {}};
  if (data.empty()) return Fail("\"" + std::string(argv[3]) + "\" is empty");
  const long length = static_cast<long>(data.size());
  if (address + length >= long{PROGRAM_RAM_END}) {
    char why[96];
    std::snprintf(why, sizeof why, "%ld bytes at %04lXh reach F000h; a program must end by EFFEh",
                  length, address);
    return Fail(why);
  }

  std::string file(signature, SIGNATURE_SIZE);
  file += name + std::string(PROGRAM_NAME_SIZE - name.size(), ' ');
  for (long word : {address, length}) {
    file += static_cast<char>(word & 0xFF);
    file += static_cast<char>(word >> 8);
  }
  file += static_cast<char>(byte28);
  file += static_cast<char>(byte29);
  file += std::string(2, '\0');
  file.append(data.begin(), data.end());

  std::ofstream out(argv[4], std::ios::binary);
  if (!out.write(file.data(), static_cast<std::streamsize>(file.size())).flush()) {
    std::fprintf(stderr, "zavpack: cannot write \"%s\"\n", argv[4]);
    return 1;
  }
  return 0;
}
