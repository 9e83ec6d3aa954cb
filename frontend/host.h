// The host's own long options (window, headless runs, debugger), taken off the
// command line before the machine sees the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "debug/debugger.h"
#include "frontend/sdl/sdl.h"

inline constexpr unsigned HISTORY_DEFAULT_S = 60, HISTORY_MOST_S = 3600;

struct HostOPTIONS {
  bool headless = false;
  bool help = false;
  std::string script;
  std::string audio;      // --audio: the WAV file to record the speaker in
  uint32_t speed_hz = 0;  // --speed: the kept clock; 0 as fast as the host allows
  SdlOPTIONS window;
  DebugOPTIONS debug;
  CpuMODEL cpu = CpuMODEL::ZAVIK;
  std::string state, run, record;  // --state, --run, --record
  bool resume = false;             // --resume: go on from the automatic save
  int autosave = -1;               // --autosave: 1 on, 0 off, -1 as the back end has it (on in the window)
  unsigned history_s = HISTORY_DEFAULT_S;  // --history: seconds of the machine's time kept to go back in; 0 none
};

enum { STATUS_BAD_OPTION = 2 };

// Splits the command line: long options into host, everything else, the
// machine's own options and unknown ones alike, into machine_args (argv[0]
// first, a null pointer last). Returns 0 to go on, or STATUS_BAD_OPTION
// with the message in error.
int ParseHOST(int argc, char** argv, HostOPTIONS& host, std::vector<char*>& machine_args, std::string& error);
