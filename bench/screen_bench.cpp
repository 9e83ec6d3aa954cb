// A program that writes the video-mode register in a tight loop, STA F800h;
// JMP back, through the machine's own loop on the headless back end: every
// other instruction is a register write that calls for a full redraw.
#include <benchmark/benchmark.h>

#include <chrono>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "frontend/session.h"
#include "platform/platform.h"
#include "video/video.h"

namespace {

constexpr uint8_t MODE_LOOP[] = {0x32, 0x00, 0xF8, 0xC3, 0x00, 0x10};  // 1000h: STA F800h; JMP 1000h
constexpr uint64_t INSTRUCTIONS_PER_POLL = POLL_MASK + 1;

// state.range(0) virtual milliseconds: one keyboard poll each.
void ModeWriteLoop(benchmark::State& state) {
  if (AllocMEMORY() != 0) {
    state.SkipWithError("cannot allocate the machine");
    return;
  }
  const unsigned virtual_ms = static_cast<unsigned>(state.range(0));
  uint64_t executed = 0;
  double seconds = 0;
  for (auto _ : state) {
    CPU_reset();
    SetDisplayMODE(MODE_GRAPHICS);
    for (size_t i = 0; i < sizeof MODE_LOOP; ++i) BufPAGE0[0x1000 + i] = MODE_LOOP[i];
    reg_PC = 0x1000;
    HeadlessSTART(ScriptEND::QUIT);
    ScriptWAIT(virtual_ms);
    const auto start = std::chrono::steady_clock::now();
    CPU_execute();
    const std::chrono::duration<double> run = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(run.count());
    seconds += run.count();
    executed += SessionMS() * INSTRUCTIONS_PER_POLL;
  }
  FreeMEMORY();
  const double count = static_cast<double>(executed);
  state.counters["instr/s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
  state.counters["ns_per_instr"] = seconds * 1e9 / count;
}

}  // namespace

BENCHMARK(ModeWriteLoop)->Arg(20)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

namespace {

// One full redraw of the 320x200 window in colour mode, from patterned planes.
void FullRedraw(benchmark::State& state) {
  if (AllocMEMORY() != 0) {
    state.SkipWithError("cannot allocate the machine");
    return;
  }
  for (uint32_t a = 0; a < RAM_PAGE_SIZE; ++a) {
    BufPAGE0[a] = static_cast<uint8_t>(a * 7 + (a >> 8));
    BufPAGE1[a] = static_cast<uint8_t>(a * 13 + 5);
  }
  ModeSCR = 6;
  for (auto _ : state) {
    Refresh();
    benchmark::DoNotOptimize(FrameBUF[FRAME_W * FRAME_H - 1]);
  }
  FreeMEMORY();
}

}  // namespace

BENCHMARK(FullRedraw)->Unit(benchmark::kMicrosecond);
