// Wraps a raw binary into a Zavik-128 program file: the 16-byte signature,
// a 16-byte header (name, load address, length, two attribute bytes, two
// reserved) and the data. The machine's loaders write the data into RAM page 0
// and refuse anything that would reach F000h, so this tool refuses it too.
//
//   zavpack NAME ADDRESS INPUT OUTPUT [BYTE28 [BYTE29]]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/zavfile.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) return Fail("expected 4 to 6 arguments");
  PackHEADER header;
  std::string why;
  if (!PackFIELDS(argv[1], argv[2], argc > 5 ? argv[5] : "00", argc > 6 ? argv[6] : "00", header, why))
    return Fail(why);

  std::ifstream in(argv[3], std::ios::binary);
  if (!in) return Fail("cannot read \"" + std::string(argv[3]) + "\"");
  const std::string data{std::istreambuf_iterator<char>(in), {}};
  if (data.empty()) return Fail("\"" + std::string(argv[3]) + "\" is empty");
  std::string file;
  if (!PackDATA(header, data, file, why)) return Fail(why);

  std::ofstream out(argv[4], std::ios::binary);
  if (!out.write(file.data(), static_cast<std::streamsize>(file.size())).flush()) {
    std::fprintf(stderr, "zavpack: cannot write \"%s\"\n", argv[4]);
    return 1;
  }
  return 0;
}
