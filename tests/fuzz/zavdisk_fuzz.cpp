// The ROM-disk builder on any program files. Every file it takes adds its
// header and declared data, the records lie one after another from address
// 0, and at least one FFh follows the last, so the chain the monitor walks
// ends there.
//
// Input: files, each a 16-bit length (low byte first) and that many bytes.
#include <string>
#include <vector>

#include "console/programfile.h"
#include "tests/fuzz/fuzz.h"
#include "tools/zavfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzINPUT in{data, size};
  std::string disk;
  std::vector<std::string> added;
  while (in.left > 0) {
    const std::string file = in.Bytes(in.Word());
    std::string record, why;
    if (!DiskRECORD(file, record, why)) {
      Require(!why.empty(), "a refused file has a reason");
      continue;
    }
    Require(record.size() >= PROGRAM_HEADER_SIZE,
            "a record holds at least its header");
    Require(file.compare(0, record.size(), record) == 0, "a record is the front of its file");
    const size_t before = disk.size();
    if (!AddRECORD(disk, record, why)) {
      Require(!why.empty() && before + record.size() >= ROM_DISK_SIZE && disk.size() == before,
              "only a record that leaves no FFh after it is refused, and it adds nothing");
      break;
    }
    added.push_back(record);
  }
  FinishDISK(disk);
  Require(disk.size() == ROM_DISK_SIZE, "the image is 65,536 bytes");
  size_t at = 0;
  for (const std::string& record : added) {
    Require(disk.compare(at, record.size(), record) == 0, "the records one after another");
    at += record.size();
  }
  Require(at < ROM_DISK_SIZE && disk.find_first_not_of('\xFF', at) == std::string::npos,
          "FFh after the last record, to the end");
  return 0;
}
