// zavpack's work on any header texts and data. A file it packs is one the
// ROM-disk builder takes whole, with the header fields as given; a refusal
// gives a reason.
//
// Input: the name, address, byte 28 and byte 29 texts, each ended by a NUL,
// then the data.
#include <string>

#include "console/programfile.h"
#include "tests/fuzz/fuzz.h"
#include "tools/zavfile.h"

namespace {

unsigned WordAT(const std::string& file, size_t at) {
  return static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzINPUT in{data, size};
  const std::string name = in.Field(), address = in.Field(), byte28 = in.Field(), byte29 = in.Field();
  const std::string bytes = in.Rest();
  PackHEADER header;
  std::string why;
  if (!PackFIELDS(name, address, byte28, byte29, header, why)) {
    Require(!why.empty(), "a refused field has a reason");
    return 0;
  }
  Require(header.address >= 0 && header.address <= 0xFFFF, "the address is 16 bits");
  Require(header.byte28 >= 0 && header.byte28 <= 0xFF && header.byte29 >= 0 && header.byte29 <= 0xFF,
          "the attributes are bytes");
  std::string file;
  if (!PackDATA(header, bytes, file, why)) {
    Require(!why.empty() && header.address + static_cast<long>(bytes.size()) >= long{PROGRAM_RAM_END},
            "only data reaching F000h is refused");
    return 0;
  }
  Require(file.size() == PROGRAM_HEADER_SIZE + bytes.size(), "header and data, nothing else");
  Require(file.compare(PROGRAM_NAME_AT, name.size(), name) == 0, "the name as given");
  Require(WordAT(file, PROGRAM_ADDRESS_AT) == static_cast<unsigned>(header.address), "the load address");
  Require(WordAT(file, PROGRAM_LENGTH_AT) == bytes.size(), "the length");
  Require(file.compare(PROGRAM_HEADER_SIZE, std::string::npos, bytes) == 0, "the data");
  if (bytes.empty()) return 0;  // the tool refuses empty input before packing
  std::string record;
  Require(DiskRECORD(file, record, why) && record == file, "the disk builder takes the packed file whole");
  return 0;
}
