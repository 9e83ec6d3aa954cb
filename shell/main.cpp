// The host's entry point: takes the long options that only this host has
// (window, headless runs), chooses the back end and hands the rest of the
// command line to the machine, whose own options stay single letters.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/sdl/sdl.h"
#include "shell/shell.h"

namespace {

struct HostOPTIONS {
  bool headless = false;
  std::string script;
  SdlOPTIONS window;
};

// Takes "--scale=3" or "--scale 3"; the second form moves i on, so that main's loop skips the
// value. "--scale=" matches with an empty value. "--scaled", or "--scale" as the last argument,
// does not match, and main passes it on to the machine.
bool TakeVALUE(int argc, char** argv, int& i, const char* name, std::string& value) {
  const size_t length = std::strlen(name);
  if (std::strncmp(argv[i], name, length) != 0) return false;
  if (argv[i][length] == '=') {
    value = argv[i] + length + 1;
    return true;
  }
  if (argv[i][length] == '\0' && i + 1 < argc) {
    value = argv[++i];
    return true;
  }
  return false;
}

bool ParseSCALE(const std::string& text, int& scale) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // A character left at end refuses text such as "2x". strtol returns the limit of long on
  // overflow, which the range check refuses too. 0 is refused, so the largest fit comes only from
  // leaving the option out.
  if (text.empty() || *end || value < 1 || value > 16) return false;
  scale = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  HostOPTIONS host;
  std::vector<char*> machine_args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (std::strcmp(argv[i], "--headless") == 0) {
      host.headless = true;
    } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
      host.window.fullscreen = true;
    } else if (TakeVALUE(argc, argv, i, "--script", value)) {
      host.script = value;
      host.headless = true;
    } else if (TakeVALUE(argc, argv, i, "--scale", value)) {
      if (!ParseSCALE(value, host.window.scale)) {
        std::fprintf(stderr, "zavemu: --scale takes a whole number from 1 to 16, not \"%s\"\n",
                     value.c_str());
        return 2;
      }
    } else {
      machine_args.push_back(argv[i]);
    }
  }
  // Ends the list with a null as argv does; the count passed to ZavikMAIN leaves it out.
  machine_args.push_back(nullptr);

  // Window options are still checked in a headless run, but have no effect there.
  if (host.headless) {
    HeadlessSTART(ScriptEND::QUIT);
    std::string error;
    if (!host.script.empty() && !ScriptLOAD(host.script, error)) {
      std::fprintf(stderr, "zavemu: %s\n", error.c_str());
      return 2;
    }
    return ZavikMAIN(static_cast<int>(machine_args.size()) - 1, machine_args.data());
  }
  SdlSTART(host.window);
  const int status = ZavikMAIN(static_cast<int>(machine_args.size()) - 1, machine_args.data());
  SdlSTOP();
  return status;
}
