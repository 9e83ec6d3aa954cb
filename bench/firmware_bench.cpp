// The bundled firmware through the machine's own loop on the headless back
// end: the monitor ROM idling at its prompt (code in ROM, its stack in the
// common RAM, the keyboard read through its ports), and a headless run of
// the whole machine as `zavemu --headless` makes it (the banner, a memory
// dump typed at the prompt, then the colour demo from the ROM disk). The
// instructions are counted by the virtual clock: one poll, that is 16,384
// instructions, to the millisecond, after the banner's wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "frontend/session.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

constexpr uint64_t INSTRUCTIONS_PER_MS = POLL_MASK + 1;
constexpr unsigned IDLE_MS = 30000;   // 491 million instructions at the prompt
constexpr unsigned BANNER_MS = 1500;  // the machine shows its banner before it runs

const std::string MONITOR = ZAV_BUILD_DIR "/monitor2.rom";
const std::string DISK = ZAV_BUILD_DIR "/rom_disk.rom";

void ReportRATE(benchmark::State& state, uint64_t executed, double seconds) {
  const double count = static_cast<double>(executed);
  state.counters["instr/s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
  state.counters["ns_per_instr"] = seconds * 1e9 / count;
}

// From reset until the script's end, the prompt waiting for a key.
void MonitorIdle(benchmark::State& state) {
  uint64_t executed = 0;
  double seconds = 0;
  for (auto _ : state) {
    HeadlessSTART(ScriptEND::QUIT);
    ScriptWAIT(IDLE_MS);
    if (LoadIMAGES(MONITOR.c_str(), DISK.c_str()) != 0) {
      state.SkipWithError("cannot load the firmware images from " ZAV_BUILD_DIR);
      return;
    }
    CPU_reset();
    const auto start = std::chrono::steady_clock::now();
    CPU_execute();
    const std::chrono::duration<double> run = std::chrono::steady_clock::now() - start;
    FreeMEMORY();
    state.SetIterationTime(run.count());
    seconds += run.count();
    executed += SessionMS() * INSTRUCTIONS_PER_MS;
  }
  ReportRATE(state, executed, seconds);
}

void FirmwareHeadless(benchmark::State& state) {
  std::string name = "zavemu", monitor = "/m:" + MONITOR, disk = "/d:" + DISK;
  char* argv[] = {name.data(), monitor.data(), disk.data(), nullptr};
  uint64_t executed = 0;
  double seconds = 0;
  for (auto _ : state) {
    HeadlessSTART(ScriptEND::QUIT);
    ScriptWAIT(2000);
    ScriptTYPE("D 0\n");
    ScriptWAIT(500);
    ScriptTYPE("R COLOURS\n");
    ScriptWAIT(10000);
    const auto start = std::chrono::steady_clock::now();
    if (ZavikMAIN(3, argv) != 0) {
      state.SkipWithError("the machine did not start");
      return;
    }
    const std::chrono::duration<double> run = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(run.count());
    seconds += run.count();
    executed += (SessionMS() - BANNER_MS) * INSTRUCTIONS_PER_MS;
  }
  ReportRATE(state, executed, seconds);
}

}  // namespace

BENCHMARK(MonitorIdle)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(FirmwareHeadless)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
