// The command line on any argument vector: the host's long options, then
// the machine's own. Whatever the arguments, parsing ends with a status and
// a message or with options in range, the machine sees every other argument
// in order, and the image names point into the arguments that gave them.
//
// Input: the arguments, each ended by a NUL; an empty input is a command
// line without even the program's name.
#include <cstring>
#include <string>
#include <vector>

#include "frontend/host.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz.h"

namespace {

constexpr size_t MAX_ARGS = 64;

// The host's options as the table names them, alone or with "=VALUE".
bool HostOPTION(const char* arg) {
  for (const char* name : {"--headless", "--fullscreen", "--debug", "--help", "--resume"})
    if (std::strcmp(arg, name) == 0) return true;
  for (const char* name : {"--script", "--scale", "--cpu", "--trace", "--trace-count", "--trace-limit", "--symbols",
                           "--syntax", "--speed", "--audio", "--run", "--state", "--record", "--autosave",
                           "--volume"}) {
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=')) return true;
  }
  return false;
}

// The name is the rest of an m: or d: argument after its colon.
bool NamedBY(const char* name, const std::vector<char*>& args, char key, const char* fallback) {
  if (name == fallback) return true;
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    const char* arg = args[i];
    if (name == arg + 3 && (arg[0] == '/' || arg[0] == '-') && (arg[1] | 0x20) == key && arg[2] == ':') return true;
  }
  return false;
}

void CheckMACHINE(std::vector<char*>& args) {
  const char* const monitor_default = "monitor2.rom";
  const char* const disk_default = "rom_disk.rom";
  const char* monitor = monitor_default;
  const char* disk = disk_default;
  if (ParseARGS(static_cast<int>(args.size()) - 1, args.data(), monitor, disk) == Parsed::HELP) return;
  Require(NamedBY(monitor, args, 'm', monitor_default), "the monitor's name comes from an m: argument");
  Require(NamedBY(disk, args, 'd', disk_default), "the disk's name comes from a d: argument");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzINPUT in{data, size};
  std::vector<std::string> words;
  while (in.left > 0 && words.size() < MAX_ARGS) words.push_back(in.Field());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  HostOPTIONS host;
  std::vector<char*> machine;
  std::string error;
  const int status = ParseHOST(argc, argv.data(), host, machine, error);
  if (status != 0) {
    Require(status == STATUS_BAD_OPTION && !error.empty(), "a refusal has its status and a message");
    return 0;
  }
  Require(host.window.scale >= 0 && host.window.scale <= 16, "the scale within 1 to 16, or 0 for the default");
  Require(host.script.empty() || host.headless, "a script implies a headless run");
  Require(host.cpu == CpuMODEL::ZAVIK || host.cpu == CpuMODEL::I8080, "one of the two processor models");
  Require(host.debug.trace_limit > 0, "a trace's size limit of a byte or more");
  Require(host.speed_hz == 0 || (host.speed_hz >= 100000 && host.speed_hz <= 100000000),
          "a kept clock from 0.1 to 100 MHz, or none");
  Require(host.window.volume >= 0 && host.window.volume <= 100, "a volume from 0 to 100");
  Require(host.autosave >= -1 && host.autosave <= 1, "the automatic save on, off or as the back end has it");
  Require(host.state.empty() || host.window.state == host.state,
          "the state started from is the one the window's keys use");
  Require(machine.size() >= 2 && machine.front() == argv[0] && machine.back() == nullptr,
          "the machine's arguments start with the program's name and end with a null pointer");
  size_t next = 1;
  for (size_t i = 1; i + 1 < machine.size(); ++i) {
    while (next < words.size() && argv[next] != machine[i]) ++next;
    Require(next < words.size(), "every machine argument is one of the command line's, in order");
    Require(!HostOPTION(machine[i]), "no host option reaches the machine");
    ++next;
  }
  CheckMACHINE(machine);
  return 0;
}
