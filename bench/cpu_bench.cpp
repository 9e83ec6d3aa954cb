// Emulated instructions per second of the interpreter, through zavcpm's own
// loop: the CP/M exerciser 8080EXM (2.9 billion instructions, most of them
// in its ALU group) and the shorter CPUTEST, on the machine's flag rules,
// and 8080EXM once more on the chip's. Console output is thrown away.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "tools/zavcpm/cpm.h"

namespace {

std::vector<uint8_t> LoadPROGRAM(const std::string& name) {
  std::ifstream in(std::string(ZAV_CPU_TESTS "/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns the seconds the runs took.
template <uint64_t (*Run)(std::FILE*)>
double RunPROGRAM(benchmark::State& state, const char* name, CpuMODEL model = CpuMODEL::ZAVIK) {
  ModelCPU = model;
  const std::vector<uint8_t> program = LoadPROGRAM(name);
  if (program.empty()) {
    state.SkipWithError(("cannot read " ZAV_CPU_TESTS "/" + std::string(name) +
                         ": configure with -DZAV_CPU_TESTS=DIR (README, \"Processor test programs\")").c_str());
    return 0;
  }
  std::FILE* const sink = std::fopen("/dev/null", "w");
  uint64_t executed = 0;
  double seconds = 0;
  for (auto _ : state) {
    CpmSTART(program);
    const auto start = std::chrono::steady_clock::now();
    executed += Run(sink);
    const std::chrono::duration<double> run = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(run.count());
    seconds += run.count();
  }
  std::fclose(sink);
  const double count = static_cast<double>(executed);
  state.counters["instr/s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
  state.counters["ns_per_instr"] = seconds * 1e9 / count;
  return seconds;
}

void Exerciser8080(benchmark::State& state) { RunPROGRAM<CpmRUN>(state, "8080EXM.COM"); }
void Cputest(benchmark::State& state) { RunPROGRAM<CpmRUN>(state, "CPUTEST.COM"); }
void Exerciser8080Chip(benchmark::State& state) { RunPROGRAM<CpmRUN>(state, "8080EXM.COM", CpuMODEL::I8080); }

// The kept-time loop flat out, as in warp: what counting the clock costs,
// and the emulated clock the host could keep (MHz).
void Exerciser8080Kept(benchmark::State& state) {
  const double seconds = RunPROGRAM<CpmRunTIMED>(state, "8080EXM.COM");
  if (seconds > 0) state.counters["MHz"] = double(CpuCYCLES) / 1e6 / seconds;
}

}  // namespace

BENCHMARK(Exerciser8080)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(Exerciser8080Chip)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(Exerciser8080Kept)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(Cputest)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
