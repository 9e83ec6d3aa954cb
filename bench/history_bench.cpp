// What the machine's history costs and how fast it goes back. The machine
// runs on the headless back end through its own CPU_execute, as
// `zavemu --headless` runs it, with the history kept (60 s) or not:
//   - HistoryCost: host time of the run, at full speed and in kept time at
//     2 MHz (flat out, as headless runs are: what each emulated second
//     costs the host), on three workloads: the monitor ROM at its prompt,
//     which writes little; a drawing program that rewrites 10 KB of every
//     RAM page, the screen's planes among them, in every pass of 102,400
//     instructions, switching pages, video modes and screens as it goes; and noise,
//     a 16-bit shift register's bytes written over the whole of every RAM
//     page in turn, which no packing shrinks (the worst case: every page of
//     every state is new);
//   - HistoryHeld: the bytes the history holds after 60 s of the machine's
//     time on each, and the process's resident memory that grew meanwhile;
//   - HistoryBack: a 60 s history at 2 MHz of the drawing program (the
//     rewrites read the keyboard, so each key in it changes the picture),
//     then rs 1, rs 100000, and rc with a watchpoint that no instruction
//     hits, so that rc runs through the whole history.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "cpu/cpu.h"
#include "debug/commands.h"
#include "debug/reverse.h"
#include "frontend/headless/headless.h"
#include "frontend/history.h"
#include "frontend/pace.h"
#include "frontend/session.h"
#include "memory/memory.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "platform/tone.h"
#include "shell/shell.h"

namespace {

const std::string MONITOR = ZAV_BUILD_DIR "/monitor2.rom";
const std::string DISK = ZAV_BUILD_DIR "/rom_disk.rom";
constexpr unsigned SECONDS = 60;

// The drawing program of tests/history_test.cpp.
const uint8_t DrawLOAD[] = {
    0x31, 0xF0, 0xF3, 0x21, 0x00, 0xC0, 0x3E, 0xEF, 0x32, 0x00, 0xF4, 0x3A, 0x01, 0xF4, 0xAD, 0x80,
    0x77, 0x23, 0x7C, 0xFE, 0xE8, 0xC2, 0x06, 0x01, 0x04, 0x78, 0xE6, 0x03, 0x32, 0x00, 0xF9, 0x78,
    0x0F, 0xE6, 0x07, 0x32, 0x00, 0xF8, 0x78, 0x0F, 0x0F, 0x0F, 0xE6, 0x03, 0x32, 0x00, 0xFA, 0x78,
    0xE6, 0x01, 0xCA, 0x39, 0x01, 0xFB, 0xC3, 0x3A, 0x01, 0xF3, 0x21, 0x00, 0xC0, 0xC3, 0x06, 0x01,
};

// Over 0200h-EFFFh of each RAM page in turn, the low byte of a Galois
// shift register on DE (taps B400h: a period of 65,535).
const uint8_t NoiseLOAD[] = {
    0x31, 0xF0, 0xF3,  // 0100 LXI SP,F3F0h
    0x11, 0xE1, 0xAC,  // 0103 LXI D,ACE1h
    0x21, 0x00, 0x02,  // 0106 LXI H,0200h
    0xB7,              // 0109 ORA A
    0x7A, 0x1F, 0x57,  // 010A MOV A,D; RAR; MOV D,A
    0x7B, 0x1F, 0x5F,  // 010D MOV A,E; RAR; MOV E,A
    0xD2, 0x17, 0x01,  // 0110 JNC 0117h
    0x7A, 0xEE, 0xB4,  // 0113 MOV A,D; XRI B4h
    0x57,              // 0116 MOV D,A
    0x73,              // 0117 MOV M,E
    0x23, 0x7C,        // 0118 INX H; MOV A,H
    0xFE, 0xF0,        // 011A CPI F0h
    0xC2, 0x09, 0x01,  // 011C JNZ 0109h
    0x04, 0x78,        // 011F INR B; MOV A,B
    0xE6, 0x03,        // 0121 ANI 03h
    0x32, 0x00, 0xF9,  // 0123 STA F900h
    0x21, 0x00, 0x02,  // 0126 LXI H,0200h
    0xC3, 0x09, 0x01,  // 0129 JMP 0109h
};

enum Workload : int64_t { MONITOR_IDLE, DRAWING, NOISE };

// The machine from its start with the firmware, the workload in place, the
// script's end after `ms` of its own time, keys pressed along the way. The
// run ends there as the script's end ends it, or with F10 held, which
// leaves the machine to a debugger.
bool Start(benchmark::State& state, Workload workload, uint32_t hz, unsigned ms, unsigned history, bool f10 = false) {
  HeadlessSTART(f10 ? ScriptEND::RUN_ON : ScriptEND::QUIT);
  KeptSTART(hz);
  if (LoadIMAGES(MONITOR.c_str(), DISK.c_str()) != 0) {
    state.SkipWithError("cannot load the firmware images from " ZAV_BUILD_DIR);
    return false;
  }
  SetDisplayMODE(MODE_GRAPHICS);
  CPU_reset();
  ToneRESET();
  PollCOUNT = 1;
  SetInstrTOTAL(0);
  CpuCYCLES = 0;
  if (workload != MONITOR_IDLE) {
    const uint8_t* load = workload == DRAWING ? DrawLOAD : NoiseLOAD;
    const size_t size = workload == DRAWING ? sizeof DrawLOAD : sizeof NoiseLOAD;
    for (uint8_t* page : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3}) std::memcpy(page + 0x0100, load, size);
    reg_PC = 0x0100;
  }
  unsigned at = 0;
  for (unsigned t = 500; t + 500 < ms; t += 1000) {
    ScriptWAIT(t - at);
    ScriptKEY(static_cast<uint8_t>(0x1E + (t / 1000) % 4));
    at = t + 60;
  }
  ScriptWAIT(ms - at);
  if (f10) ScriptPRESS(SCAN_F10);
  HistorySTART(history);
  HistoryENTER();
  return true;
}

// The process's resident high-water mark, in bytes.
size_t PeakRSS() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Arguments: the workload, the clock (0 full speed, else Hz), seconds of the machine's time kept.
void HistoryCost(benchmark::State& state) {
  const auto workload = static_cast<Workload>(state.range(0));
  const auto hz = static_cast<uint32_t>(state.range(1));
  const auto history = static_cast<unsigned>(state.range(2));
  const unsigned ms = hz ? 60000 : 20000;
  uint64_t executed = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (!Start(state, workload, hz, ms, history)) return;
    const auto start = std::chrono::steady_clock::now();
    CPU_execute();
    const double run = Seconds(start);
    HistoryLEAVE();
    state.SetIterationTime(run);
    seconds += run;
    executed += InstrTOTAL();
    state.counters["states"] = double(HistoryHELD().states);
    FreeMEMORY();
  }
  state.counters["instr/s"] = benchmark::Counter(double(executed), benchmark::Counter::kIsRate);
  if (hz) state.counters["host_ms_per_s"] = seconds * 1000 / (double(state.iterations()) * ms / 1000);
}

void HistoryHeld(benchmark::State& state) {
  const auto workload = static_cast<Workload>(state.range(0));
  const auto hz = static_cast<uint32_t>(state.range(1));
  for (auto _ : state) {
    const size_t before = PeakRSS();
    if (!Start(state, workload, hz, SECONDS * 1000 + 2000, SECONDS)) return;
    CPU_execute();
    HistoryLEAVE();
    const HistorySIZE held = HistoryHELD();
    state.counters["MB_held"] = double(held.bytes) / (1 << 20);
    state.counters["MB_rss_grew"] = double(PeakRSS() - before) / (1 << 20);
    state.counters["states"] = double(held.states);
    state.counters["inputs"] = double(held.inputs);
    state.counters["instructions"] = double(InstrTOTAL() - HistoryFIRST());
    state.SetIterationTime(1);
    FreeMEMORY();
  }
}

// Each command as the debugger's prompt takes it, what it says thrown
// away; the time is the command's.
double Command(const char* line) {
  RunREQUEST request;
  std::fflush(stderr);
  const int kept = dup(STDERR_FILENO), null = open("/dev/null", O_WRONLY);
  dup2(null, STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  CommandLINE(line, request);
  const double took = Seconds(start);
  std::fflush(stderr);
  dup2(kept, STDERR_FILENO);
  close(kept);
  close(null);
  return took;
}

// Arguments: the command, the clock. The run ends with F10, as a debugger's
// run that the console interrupts; the machine comes back from it released
// and is then put one instruction before the last state kept, where going
// back one instruction replays the most: the second from the state before.
void HistoryBack(benchmark::State& state) {
  const char* const line = state.range(0) == 0 ? "rs 1" : state.range(0) == 1 ? "rs 100000" : "rc";
  const auto hz = static_cast<uint32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    if (!Start(state, DRAWING, hz, SECONDS * 1000 + 2000, SECONDS, true)) return;
    ReverseUSE(HistoryLINK());
    CPU_execute();
    CPU_leave();
    KeyUP(SCAN_F10);
    HistoryENTER();
    HistoryGO(HistorySTATE(InstrTOTAL() - 1) - 1);
    Command("w E900 w");  // no instruction writes there
    const uint64_t span = InstrTOTAL() - HistoryFIRST();
    state.ResumeTiming();
    state.SetIterationTime(Command(line));
    state.counters["history_instructions"] = double(span);
    state.counters["back"] = double(span - (InstrTOTAL() - HistoryFIRST()));
    state.counters["replayed"] = double(InstrTOTAL() - HistorySTATE(InstrTOTAL()));
    Command("del all");
    HistoryLEAVE();
    FreeMEMORY();
  }
}

}  // namespace

BENCHMARK(HistoryCost)
    ->ArgsProduct({{MONITOR_IDLE, DRAWING, NOISE}, {0, 2000000}, {0, SECONDS}})
    ->ArgNames({"workload", "hz", "history"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(HistoryHeld)
    ->ArgsProduct({{MONITOR_IDLE, DRAWING, NOISE}, {0, 2000000}})
    ->ArgNames({"workload", "hz"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(HistoryBack)
    ->ArgsProduct({{0, 1, 2}, {2000000, 0}})
    ->ArgNames({"rs1_rs100000_rc", "hz"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
