// The host's entry point: takes the long options that only this host has
// (window, headless runs), chooses the back end and hands the rest of the
// command line to the machine, whose own options stay single letters.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "cpu/cpu.h"
#include "debug/debugger.h"
#include "debug/trace.h"
#include "frontend/config.h"
#include "debug/reverse.h"
#include "frontend/headless/headless.h"
#include "frontend/history.h"
#include "frontend/host.h"
#include "frontend/keytape.h"
#include "frontend/numbers.h"
#include "frontend/pace.h"
#include "frontend/sdl/sdl.h"
#include "frontend/session.h"
#include "frontend/slots.h"
#include "frontend/soundfile.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/wholefile.h"
#include "shell/shell.h"
#include "state/state.h"

namespace {

// A long option: its name, what its value is called (nullptr when it takes
// none), a line for --help, and what taking it does; false with a message
// in error refuses the value.
struct LongOPTION {
  const char* name;
  const char* value;
  const char* help;
  bool (*take)(HostOPTIONS& host, const std::string& value, std::string& error);
};

bool TakeHELP(HostOPTIONS& host, const std::string&, std::string&) { return host.help = true; }
bool TakeHEADLESS(HostOPTIONS& host, const std::string&, std::string&) { return host.headless = true; }
bool TakeFULLSCREEN(HostOPTIONS& host, const std::string&, std::string&) { return host.window.fullscreen = true; }

bool TakeSCRIPT(HostOPTIONS& host, const std::string& value, std::string&) {
  host.script = value;
  return host.headless = true;
}

bool TakeRUN(HostOPTIONS& host, const std::string& value, std::string&) {
  host.run = value;
  return true;
}

// The state to start from is also the one the window's host keys save and restore.
bool TakeSTATE(HostOPTIONS& host, const std::string& value, std::string&) {
  host.state = value;
  host.window.state = value;
  return true;
}

bool TakeRECORD(HostOPTIONS& host, const std::string& value, std::string&) {
  host.record = value;
  return true;
}

bool TakeSCALE(HostOPTIONS& host, const std::string& value, std::string& error) {
  unsigned long long scale = 0;
  if (!WholeNUMBER(value, scale) || scale < 1 || scale > 16) {
    error = "--scale takes a whole number from 1 to 16, not \"" + value + "\"";
    return false;
  }
  host.window.scale = static_cast<int>(scale);
  return true;
}

bool TakeDEBUG(HostOPTIONS& host, const std::string&, std::string&) { return host.debug.prompt = true; }

bool TakeTRACE(HostOPTIONS& host, const std::string& value, std::string&) {
  host.debug.trace = value;
  return true;
}

bool TakeTraceCOUNT(HostOPTIONS& host, const std::string& value, std::string& error) {
  unsigned long long count = 0;
  if (!WholeNUMBER(value, count) || count == 0 || count > 1000000000000000ULL) {
    error = "--trace-count takes a whole number of instructions from 1, not \"" + value + "\"";
    return false;
  }
  host.debug.trace_count = count;
  return true;
}

bool TakeTraceLIMIT(HostOPTIONS& host, const std::string& value, std::string& error) {
  if (ParseSIZE(value, host.debug.trace_limit)) return true;
  error = "--trace-limit takes a size in bytes, or with K, M, G or T behind it (10M), not \"" + value + "\"";
  return false;
}

bool TakeSYMBOLS(HostOPTIONS& host, const std::string& value, std::string&) {
  host.debug.symbols.push_back(value);
  return true;
}

bool TakeSYNTAX(HostOPTIONS& host, const std::string& value, std::string& error) {
  if (value == "z80" || value == "intel") return host.debug.z80 = value == "z80", true;
  error = "--syntax takes intel or z80, not \"" + value + "\"";
  return false;
}

bool TakeCPU(HostOPTIONS& host, const std::string& value, std::string& error) {
  if (ModelNAMED(value.c_str(), host.cpu)) return true;
  error = std::string("--cpu takes ") + MODEL_CHOICES + ", not \"" + value + "\"";
  return false;
}

bool TakeSPEED(HostOPTIONS& host, const std::string& value, std::string& error) {
  double mhz = 0;
  if (!DecimalNUMBER(value, mhz) || mhz < 0.1 || mhz > 100) {
    error = "--speed takes a clock in MHz from 0.1 to 100, not \"" + value + "\"";
    return false;
  }
  host.speed_hz = static_cast<uint32_t>(std::llround(mhz * 1e6));
  return true;
}

bool TakeAUDIO(HostOPTIONS& host, const std::string& value, std::string&) {
  host.audio = value;
  return true;
}

bool TakeRESUME(HostOPTIONS& host, const std::string&, std::string&) { return host.resume = true; }

bool TakeAUTOSAVE(HostOPTIONS& host, const std::string& value, std::string& error) {
  bool on = false;
  if (!ConfigSWITCH(value, on)) {
    error = "--autosave takes on or off, not \"" + value + "\"";
    return false;
  }
  host.autosave = on;
  return true;
}

bool TakeVOLUME(HostOPTIONS& host, const std::string& value, std::string& error) {
  char* end = nullptr;
  const long volume = std::strtol(value.c_str(), &end, 10);
  if (*end || volume < 0 || volume > 100) {
    error = "--volume takes a whole number from 0 to 100, not \"" + value + "\"";
    return false;
  }
  host.window.volume = static_cast<int>(volume);
  return true;
}

bool TakeHISTORY(HostOPTIONS& host, const std::string& value, std::string& error) {
  char* end = nullptr;
  const unsigned long seconds = std::strtoul(value.c_str(), &end, 10);
  if (*end || value[0] == '-' || seconds > HISTORY_MOST_S) {
    error = "--history takes whole seconds from 0 to " + std::to_string(HISTORY_MOST_S) + ", not \"" + value + "\"";
    return false;
  }
  host.history_s = static_cast<unsigned>(seconds);
  return true;
}

constexpr LongOPTION LongOPTIONS[] = {
    {"--headless", nullptr, "run without a window, on a virtual clock", TakeHEADLESS},
    {"--script", "FILE", "key script for a headless run (implies --headless)", TakeSCRIPT},
    {"--scale", "N", "window zoom, 1-16 (default: the largest that fits)", TakeSCALE},
    {"--fullscreen", nullptr, "start in full screen", TakeFULLSCREEN},
    {"--debug", nullptr, "stop before the first instruction at a debugger prompt on the terminal", TakeDEBUG},
    {"--trace", "FILE", "write every instruction run to FILE, with the registers", TakeTRACE},
    {"--trace-count", "N", "end the trace after N instructions", TakeTraceCOUNT},
    {"--trace-limit", "SIZE", "end a trace without a count at this size (default 1G)", TakeTraceLIMIT},
    {"--symbols", "FILE", "the debugger's symbols for addresses (pasmo's symbol file and others)", TakeSYMBOLS},
    {"--syntax", "z80|intel", "the debugger's listings and trace in Z80 or Intel mnemonics", TakeSYNTAX},
    {"--cpu", "MODEL", "flag rules: zavik (default) or 8080 (as on an 8080 chip)", TakeCPU},
    {"--speed", "MHZ", "run the CPU at this clock, 0.1-100 (2 is a typical 8080)", TakeSPEED},
    {"--audio", "FILE.wav", "record the speaker as 16-bit mono WAV", TakeAUDIO},
    {"--run", "FILE", "load a .ZAV program file after start-up and run it", TakeRUN},
    {"--state", "FILE", "go on from a saved machine state; Shift+F11/F12 save and restore it", TakeSTATE},
    {"--record", "FILE", "write the window session's keys as a key script for --headless", TakeRECORD},
    {"--resume", nullptr, "go on from the automatic save of the last session with these ROM images", TakeRESUME},
    {"--autosave", "on|off", "save the machine for --resume as the session ends (the window's default: on)",
     TakeAUTOSAVE},
    {"--volume", "0-100", "the window's sound, of its full level (default 100); --audio records it all",
     TakeVOLUME},
    {"--history", "SECONDS", "keep the machine's last SECONDS to go back in (default 60, 0 none); hold Alt+Shift+F11 to rewind",
     TakeHISTORY},
    {"--help", nullptr, "this page", TakeHELP},
};

const LongOPTION* FindOPTION(const char* arg, const char*& inline_value) {
  for (const LongOPTION& option : LongOPTIONS) {
    const size_t length = std::strlen(option.name);
    if (std::strncmp(arg, option.name, length) != 0) continue;
    if (arg[length] == '\0') return inline_value = nullptr, &option;
    if (arg[length] == '=' && option.value) return inline_value = arg + length + 1, &option;
  }
  return nullptr;
}

// "--" and a letter: one of ours, never one of the machine's own, which are
// a single letter after "/" or "-".
bool LongNAME(const char* arg) { return arg[0] == '-' && arg[1] == '-' && std::isalpha(static_cast<unsigned char>(arg[2])); }

// The option at argv[i], its value from "=VALUE" or the next argument.
bool TakeOPTION(const LongOPTION& option, const char* inline_value, int argc, char** argv, int& i,
                HostOPTIONS& host, std::string& error) {
  std::string value;
  if (option.value) {
    if (inline_value) value = inline_value;
    else if (i + 1 < argc) value = argv[++i];
    if (value.empty()) {
      error = std::string(option.name) + " needs a value: " + option.name + " " + option.value;
      return false;
    }
  }
  return option.take(host, value, error);
}

// The options that a settings file may hold: how the user likes the window
// and the machine. The others name this one run's files and ways.
constexpr const char* SETTINGS[] = {"scale", "fullscreen", "cpu", "speed", "volume", "resume", "autosave"};

void ShowHostHELP() {
  std::printf("\nOptions of this host:\n");
  for (const LongOPTION& option : LongOPTIONS) {
    const std::string usage = std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
    std::printf("  %-18s %s\n", usage.c_str(), option.help);
  }
  std::printf("\nKeys of the window:\n  %-20s %s\n", "F10",
              "stop the machine and open the monitor console (the machine's own key)");
  for (const HostKeyLINE& line : SdlKeyLINES()) std::printf("  %-20s %s\n", line.keys, line.what);
  std::string settings;
  for (size_t i = 0; i < std::size(SETTINGS); ++i)
    settings += std::string(i == 0 ? "" : i + 1 == std::size(SETTINGS) ? " and " : ", ") + SETTINGS[i];
  std::printf("\nFiles of this host:\n"
              "  ~/.config/zavemu/zavemu.conf, or zavemu/zavemu.conf in $XDG_CONFIG_HOME\n"
              "      the window's settings, read before the command line, which wins:\n"
              "      one name = value a line, named as the options\n"
              "      %s\n"
              "  ~/.local/state/zavemu/CRC/, or zavemu/CRC/ in $XDG_STATE_HOME\n"
              "      for each pair of ROM images (CRC: their CRC-32) the slots slot1.state\n"
              "      to slot9.state, each with a picture, and auto.state, the machine as\n"
              "      the last window session ended, for --resume\n",
              settings.c_str());
}

bool IsSETTING(const std::string& name) {
  for (const char* setting : SETTINGS)
    if (name == setting) return true;
  return false;
}

// One line of the settings file, as its option would take it.
bool TakeSETTING(HostOPTIONS& host, const ConfigLINE& line, std::string& error) {
  const char* inline_value = nullptr;
  const std::string name = "--" + line.name;
  const LongOPTION* option = FindOPTION(name.c_str(), inline_value);
  if (!option || inline_value || !IsSETTING(line.name)) {
    error = "\"" + line.name + "\" is not a setting" + (option ? ": it belongs on the command line" : "");
    return false;
  }
  bool on = true;
  if (!option->value && line.has_value && !ConfigSWITCH(line.value, on)) {
    error = line.name + " takes yes or no, not \"" + line.value + "\"";
    return false;
  }
  if (option->value && line.value.empty()) {
    error = line.name + " needs a value: " + line.name + " = " + option->value;
    return false;
  }
  return !on || option->take(host, line.value, error);
}

// The settings file's lines in order, each one that cannot be taken said
// with its place and skipped.
void TakeSETTINGS(HostOPTIONS& host) {
  const std::string path = ConfigPATH();
  if (path.empty()) return;
  std::vector<ConfigLINE> lines;
  std::vector<std::string> problems;
  ConfigREAD(path, lines, problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "zavemu: %s\n", problem.c_str());
  for (const ConfigLINE& line : lines) {
    std::string error;
    if (!TakeSETTING(host, line, error))
      std::fprintf(stderr, "zavemu: %s: %s; the line is skipped\n", ConfigWHERE(path, line.number).c_str(),
                   error.c_str());
  }
}

// A shot or text file the script asked for and the run could not write, a
// save, restore or drop step that failed, or sound or a trace lost to a
// write that failed.
constexpr int STATUS_STEP_FAILED = 3;

// The debugger and its symbols before the machine starts (its trace file
// is opened with the other outputs); 0, or 2 after a message.
int StartDEBUG(HostOPTIONS& host) {
  std::string error;
  if (host.debug.trace_count && host.debug.trace.empty()) error = "--trace-count needs --trace FILE";
  host.debug.window = !host.headless;
  if (error.empty() && DebugSTART(host.debug, error)) return 0;
  std::fprintf(stderr, "zavemu: %s\n", error.c_str());
  return 2;
}

// What a replay of the window's session must be told on its command line:
// the processor model and the kept clock, which the headless clock follows.
std::string ReplayOPTIONS(const HostOPTIONS& host) {
  std::string options;
  if (host.cpu != CpuMODEL::ZAVIK) options += std::string("--cpu ") + ModelNAME(host.cpu);
  if (host.speed_hz) {
    // Every digit of the clock in hertz, so the replay keeps the same one.
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%.6f", host.speed_hz / 1e6);
    std::string speed = mhz;
    speed.erase(speed.find_last_not_of('0') + 1);
    if (speed.back() == '.') speed.pop_back();
    options += (options.empty() ? "--speed " : " --speed ") + speed;
  }
  // A rewind goes back as far as the history reaches.
  if (host.history_s != HISTORY_DEFAULT_S)
    options += (options.empty() ? "--history " : " --history ") + std::to_string(host.history_s);
  return options;
}

// What the command line names to start from: read and checked before the
// display opens, put into the machine after the banner, the state first.
// A fault in an output ends the program with status 2, as a bad option does.
struct StartFILES {
  const HostOPTIONS* host = nullptr;
  std::string state, run;
  SavedMACHINE saved;
  ProgramFILE program;
  bool resume = false, autosave = false;
  std::string resumed;  // when the automatic save gone on from was made
  bool started = false;  // the machine got past its banner
  int status = 0;
};
StartFILES Start;

// The automatic save of these images, when there is one that can go on:
// otherwise the machine starts afresh, saying why, since a settings file
// may ask for --resume every time.
void CheckRESUME() {
  const std::string when = SlotWHEN(0);
  std::string error;
  if (when.empty()) {
    std::fprintf(stderr, "zavemu: --resume: no session with these ROM images was saved (in %s); starting afresh\n",
                 SlotFOLDER().c_str());
  } else if (!StateREAD(SlotPATH(0), Start.saved, error)) {
    std::fprintf(stderr, "zavemu: --resume: %s; starting afresh\n", error.c_str());
  } else {
    Start.resumed = when;
  }
}

// The files this run writes as it goes. Each is opened only once every
// input has been read and checked, and none may be a file the run reads
// (the images, the state, the program, the key script, the symbols) or
// another of them, under any of its names.
struct OutputFILE {
  std::string path;
  const char* what;  // as the messages name it
};

bool RefuseOUTPUT(const OutputFILE& output, const std::string& why) {
  std::fprintf(stderr, "zavemu: cannot write %s \"%s\": %s\n", output.what, output.path.c_str(), why.c_str());
  Start.status = STATUS_BAD_OPTION;
  return false;
}

bool OpenOUTPUTS() {
  const HostOPTIONS& host = *Start.host;
  // What the run has read (the images are kept as they are loaded) nothing it writes may replace.
  if (!host.script.empty()) KeepInputPATH(FromSTART(host.script), "the key script");
  if (!Start.run.empty()) KeepInputPATH(FromSTART(Start.run), "the program it starts");
  for (const std::string& symbols : host.debug.symbols) KeepInputPATH(FromSTART(symbols), "a symbol file");
  if (DebugACTIVE()) KeepInputPATH(ShippedFILE("monitor2.sym"), "the monitor's symbols");
  const OutputFILE outputs[] = {
      {host.debug.trace, "the trace"},
      {host.audio, "the sound file"},
      {host.headless ? "" : host.record, "the recording"},
  };
  // The state gone on from is no output's, though the run's own saves may
  // replace it.
  std::vector<std::pair<FilePLACE, std::string>> taken;
  FilePLACE place;
  const std::string state = Start.resumed.empty() ? Start.state : SlotPATH(0);
  if (!state.empty() && InputPLACE(FromSTART(state), place))
    taken.emplace_back(place, "it is a file this run reads (the state it starts from)");
  for (const OutputFILE& output : outputs) {
    if (output.path.empty()) continue;
    std::string why;
    if (!OutputPLACE(FromSTART(output.path), place, why)) return RefuseOUTPUT(output, why);
    for (const auto& [other, other_why] : taken)
      if (SamePLACE(place, other)) return RefuseOUTPUT(output, other_why);
    taken.emplace_back(place, std::string("it is a file this run writes (") + output.what + ")");
  }
  std::string error;
  bool opened = host.debug.trace.empty() || TraceOPEN(host.debug.trace, host.debug.trace_count, error);
  // A sound file counts in milliseconds of the host's clock at full speed.
  opened = opened && (host.audio.empty() || RecordOPEN(host.audio, KeptHZ ? KeptHZ : 1000, error));
  opened = opened && (host.headless || host.record.empty() || TapeSTART(host.record, ReplayOPTIONS(host), error));
  if (opened) return true;
  std::fprintf(stderr, "zavemu: %s\n", error.c_str());
  Start.status = STATUS_BAD_OPTION;
  return false;
}

bool CheckSTART() {
  std::string error;
  if (Start.resume) CheckRESUME();
  if (Start.resumed.empty() && !Start.state.empty() && !StateREAD(Start.state, Start.saved, error)) {
    std::fprintf(stderr, "zavemu: %s\n", error.c_str());
    return false;
  }
  if (!Start.run.empty()) CheckPROGRAM(Start.run, Start.program);
  if (Start.run.empty() || Start.program.fault == ProgramFAULT::NONE) return OpenOUTPUTS();
  // The loader's messages end with a bell, one of them without a line end.
  std::string message = ProgramMESSAGE(Start.program, Start.run);
  if (message.find('\n') == std::string::npos) message += '\n';
  std::fputs(message.c_str(), stderr);
  return false;
}

void GoSTART() {
  if (!Start.resumed.empty() || !Start.state.empty()) StatePUT(Start.saved);
  if (!Start.run.empty()) StartPROGRAM(Start.program);
  if (!Start.resumed.empty()) SessionTELL("going on from the session saved " + Start.resumed);
  Start.started = true;
}

// A session closed before its banner was over has nothing to keep, and
// must not push the last one's save aside.
void EndMACHINE() {
  if (Start.autosave && Start.started) SessionDO(HostACTION::AUTOSAVE, "");
}

// Each run of the machine, the first and every one after the console,
// starts its history where it stands.
void ExecuteKEPT() {
  HistoryENTER();
  if (DebugACTIVE()) DebugEXECUTE();
  else CPU_execute();
  HistoryLEAVE();
}

// --resume goes on from the automatic save; --state then names only the
// file of Shift+F11 and Shift+F12.
int StartMACHINE(const HostOPTIONS& host, std::vector<char*>& machine_args) {
  Start.host = &host;
  Start.state = host.state;
  Start.run = host.run;
  Start.resume = host.resume;
  Start.autosave = host.autosave < 0 ? !host.headless : host.autosave == 1;
  Start.status = 0;
  KeptSTART(host.speed_hz);
  HistorySTART(host.history_s);
  ReverseUSE(HistoryLINK());
  const int status = ZavikMAIN(static_cast<int>(machine_args.size()) - 1, machine_args.data(),
                               {.check = CheckSTART, .go = GoSTART, .execute = ExecuteKEPT, .end = EndMACHINE});
  return Start.status ? Start.status : status;
}

// Under the debugger the key script's end does not end the machine: the
// commands on standard input do.
int RunHEADLESS(const HostOPTIONS& host, std::vector<char*>& machine_args) {
  if (!host.record.empty()) {
    std::fprintf(stderr, "zavemu: --record records a window session, not a headless run\n");
    return STATUS_BAD_OPTION;
  }
  HeadlessSTART(host.debug.prompt ? ScriptEND::RUN_ON : ScriptEND::QUIT);
  std::string error;
  if (!host.script.empty() && !ScriptLOAD(host.script, error)) {
    std::fprintf(stderr, "zavemu: %s\n", error.c_str());
    return STATUS_BAD_OPTION;
  }
  const int status = StartMACHINE(host, machine_args);
  SessionEND();
  return HeadlessFAILED() ? STATUS_STEP_FAILED : status;
}

int RunWINDOW(const HostOPTIONS& host, std::vector<char*>& machine_args) {
  SdlSTART(host.window);
  const int status = StartMACHINE(host, machine_args);
  SessionEND();
  SdlSTOP();
  TapeSTOP();
  return status;
}

}  // namespace

int ParseHOST(int argc, char** argv, HostOPTIONS& host, std::vector<char*>& machine_args, std::string& error) {
  machine_args.assign({argv[0]});
  for (int i = 1; i < argc; ++i) {
    const char* inline_value = nullptr;
    const LongOPTION* option = FindOPTION(argv[i], inline_value);
    if (!option && LongNAME(argv[i])) {
      error = std::string("unknown option ") + argv[i] + " (zavemu --help lists the options)";
      return STATUS_BAD_OPTION;
    }
    if (!option) {
      machine_args.push_back(argv[i]);
      continue;
    }
    if (!TakeOPTION(*option, inline_value, argc, argv, i, host, error)) return STATUS_BAD_OPTION;
  }
  machine_args.push_back(nullptr);
  return 0;
}

int main(int argc, char** argv) {
  HostOPTIONS host;
  std::vector<char*> machine_args;
  std::string error;
  if (const int status = ParseHOST(argc, argv, host, machine_args, error)) {
    std::fprintf(stderr, "zavemu: %s\n", error.c_str());
    return status;
  }
  if (host.help) {
    ShowHELP();
    ShowHostHELP();
    return 0;
  }
  // A window session takes the settings first and the command line over
  // them; a scripted run the command line alone, so that it runs the same
  // everywhere. The command line was taken once already, without a fault.
  if (!host.headless) {
    host = HostOPTIONS{};
    TakeSETTINGS(host);
    ParseHOST(argc, argv, host, machine_args, error);
  }
  ModelCPU = host.cpu;
  if (const int status = StartDEBUG(host)) return status;
  const int status = host.headless ? RunHEADLESS(host, machine_args) : RunWINDOW(host, machine_args);
  DebugEND();
  if (status == 0 && (RecordFAILED() || TraceFAILED())) return STATUS_STEP_FAILED;
  return status;
}
