// zavcpm: runs a CP/M .COM program on the emulator's processor and bus.
//   zavcpm [--stats] [--cpu zavik|8080] PROGRAM.COM
// Console output goes to standard output; the exit status is 0 when the
// program ends by jumping to 0000h. --stats reports the instructions executed
// and the time taken on standard error. --cpu 8080 runs with the flags of an
// Intel 8080 chip instead of the machine's own.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "tools/zavcpm/cpm.h"

namespace {

enum { EXIT_RUN_FAILED = 1, EXIT_USAGE = 2 };

int Usage(const char* complaint) {
  std::fprintf(stderr, "zavcpm: %s\nusage: zavcpm [--stats] [--cpu zavik|8080] PROGRAM.COM\n", complaint);
  return EXIT_USAGE;
}

// False with errno set when the file cannot be opened or read to its end.
bool ReadPROGRAM(const char* path, std::vector<uint8_t>& program) {
  std::FILE* const in = std::fopen(path, "rb");
  if (!in) return false;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) program.insert(program.end(), chunk, chunk + n);
  const bool read_whole = !std::ferror(in);
  std::fclose(in);
  return read_whole;
}

// The model named by --cpu's value, given as "--cpu=NAME" or as the next argument.
bool TakeMODEL(const std::string& arg, int argc, char** argv, int& i, std::string& complaint) {
  std::string name;
  if (arg != "--cpu") name = arg.substr(std::strlen("--cpu="));
  else if (i + 1 < argc) name = argv[++i];
  if (ModelNAMED(name.c_str(), ModelCPU)) return true;
  complaint = name.empty() ? std::string("--cpu needs a value: ") + MODEL_CHOICES
                           : std::string("--cpu takes ") + MODEL_CHOICES + ", not \"" + name + "\"";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool stats = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stats") {
      stats = true;
    } else if (arg == "--cpu" || arg.starts_with("--cpu=")) {
      std::string complaint;
      if (!TakeMODEL(arg, argc, argv, i, complaint)) return Usage(complaint.c_str());
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else if (path) {
      return Usage("more than one program given");
    } else {
      path = argv[i];
    }
  }
  if (!path) return Usage("no program given");

  std::vector<uint8_t> program;
  if (!ReadPROGRAM(path, program)) {
    std::fprintf(stderr, "zavcpm: cannot read %s: %s\n", path, std::strerror(errno));
    return EXIT_RUN_FAILED;
  }
  if (program.size() > CPM_MAX_PROGRAM) {
    std::fprintf(stderr, "zavcpm: %s is %zu bytes; at most %zu fit below %04Xh\n", path, program.size(),
                 CPM_MAX_PROGRAM, unsigned{CPM_TOP});
    return EXIT_RUN_FAILED;
  }
  if (!CpmSTART(program)) {
    std::fprintf(stderr, "zavcpm: not enough memory for the machine\n");
    return EXIT_RUN_FAILED;
  }

  const auto start = std::chrono::steady_clock::now();
  const uint64_t executed = CpmRUN(stdout);
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  if (stats) {
    std::fprintf(stderr, "instructions: %llu\nseconds: %.3f\n", static_cast<unsigned long long>(executed),
                 taken.count());
  }
  return 0;
}
