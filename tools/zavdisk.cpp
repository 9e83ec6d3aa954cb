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
#include <string>
#include <vector>

#include "console/programfile.h"

namespace {

constexpr size_t DISK_SIZE = 65536;

const char* const Usage = "usage: zavdisk OUTPUT PROGRAM.ZAV...\n";

unsigned Word(const std::string& file, size_t at) {
  return static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8;
}

// The record this program file contributes, or an empty string with why set.
std::string Record(const std::string& path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return why = "cannot read it", "";
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  if (file.size() <= PROGRAM_HEADER_SIZE || file.compare(0, SIGNATURE_SIZE, signature) != 0)
    return why = "not a Zavik-128 program file", "";
  for (size_t i = PROGRAM_NAME_AT; i < PROGRAM_NAME_AT + PROGRAM_NAME_SIZE; ++i)
    if (!ProgramNAMECHAR(static_cast<unsigned char>(file[i]))) return why = "a name byte lies outside 20h-7Fh", "";
  const unsigned address = Word(file, PROGRAM_ADDRESS_AT), length = Word(file, PROGRAM_LENGTH_AT);
  if (address + length >= PROGRAM_RAM_END) return why = "its data would reach F000h", "";
  if (file.size() < PROGRAM_HEADER_SIZE + length) return why = "it is shorter than its header says", "";
  return file.substr(0, PROGRAM_HEADER_SIZE + length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::string disk;
  for (int i = 2; i < argc; ++i) {
    std::string why;
    const std::string record = Record(argv[i], why);
    if (record.empty()) {
      std::fprintf(stderr, "zavdisk: \"%s\": %s\n", argv[i], why.c_str());
      return 2;
    }
    disk += record;
    if (disk.size() >= DISK_SIZE) {
      std::fprintf(stderr,
                   "zavdisk: \"%s\" does not fit: the records need %zu bytes and one FFh after "
                   "them, the disk holds %zu\n",
                   argv[i], disk.size(), DISK_SIZE);
      return 2;
    }
  }
  disk.resize(DISK_SIZE, '\xFF');
  std::ofstream out(argv[1], std::ios::binary);
  if (!out.write(disk.data(), static_cast<std::streamsize>(disk.size())).flush()) {
    std::fprintf(stderr, "zavdisk: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
