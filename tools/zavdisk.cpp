// Builds a 65,536-byte ROM-disk image from program files. The image is a
// chain of records from address 0, each one program file cut to its 32-byte
// header and declared data; the next record starts right after. Unused space
// is FFh, as in an erased ROM, and the chain ends at the first position that
// does not hold the signature, so at least one FFh byte must follow the last
// record.
//
//   zavdisk OUTPUT PROGRAM.ZAV...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/zavfile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: zavdisk OUTPUT PROGRAM.ZAV...\n", stderr);
    return 2;
  }
  std::string disk;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    std::string record, why = "cannot read it";
    if (!in || !DiskRECORD(file, record, why)) {
      std::fprintf(stderr, "zavdisk: \"%s\": %s\n", argv[i], why.c_str());
      return 2;
    }
    if (!AddRECORD(disk, record, why)) {
      std::fprintf(stderr, "zavdisk: \"%s\" %s\n", argv[i], why.c_str());
      return 2;
    }
  }
  FinishDISK(disk);
  std::ofstream out(argv[1], std::ios::binary);
  if (!out.write(disk.data(), static_cast<std::streamsize>(disk.size())).flush()) {
    std::fprintf(stderr, "zavdisk: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
