#include "frontend/pace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/platform.h"

namespace {

constexpr int64_t NS = 1000000000;
constexpr int64_t BEHIND_NS = 20 * NS / 1000;   // later than this is not made up
constexpr int64_t STOPPED_NS = 100 * NS / 1000;  // no slice for this long: the machine was stopped
// A slice is about a millisecond: one due much later than that means the
// count was moved (a machine state restored, say), and the clock starts again.
constexpr int64_t AHEAD_NS = 100 * NS / 1000;
constexpr int64_t LEAN_NS = NS / 1000 / 1000;  // a thousandth of a slice

bool Warp = false;

// Emulated time at AnchorCYCLE was due at host time AnchorNS.
bool Anchored = false;
int64_t AnchorNS = 0;
uint64_t AnchorCYCLE = 0;

bool Measuring = false;
int64_t MarkNS = 0, LastNS = 0;
uint64_t MarkCYCLE = 0;
std::string Text;

void Anchor(uint64_t cycle, int64_t now_ns) {
  Anchored = true;
  AnchorCYCLE = cycle;
  AnchorNS = now_ns;
}

// The anchor moves on by whole seconds, exactly, so the product stays small.
int64_t DueNS(uint64_t cycle) {
  const uint64_t seconds = (cycle - AnchorCYCLE) / KeptHZ;
  AnchorCYCLE += seconds * KeptHZ;
  AnchorNS += static_cast<int64_t>(seconds) * NS;
  return AnchorNS + static_cast<int64_t>((cycle - AnchorCYCLE) * NS / KeptHZ);
}

std::string Printed(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string ModeTEXT() { return Warp ? "full speed" : Printed("%.2f MHz", KeptHZ / 1e6); }

std::string SpeedTEXT(double hz) {
  if (!Warp) return Printed("%.2f MHz", hz / 1e6);
  const double times = hz / KeptHZ;
  return Printed(times < 10 ? "full speed, %.1f×" : "full speed, %.0f×", times);
}

void Mark(uint64_t cycle, int64_t now_ns) {
  Measuring = true;
  MarkCYCLE = cycle;
  MarkNS = now_ns;
}

}  // namespace

int64_t HostNS() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void KeptSTART(uint32_t hz) {
  KeptHZ = hz;
  Warp = false;
  Anchored = Measuring = false;
  Text = hz ? ModeTEXT() : "";
}

void KeptRESET() {
  KeptSTART(0);
  AnchorNS = MarkNS = LastNS = 0;
  AnchorCYCLE = MarkCYCLE = 0;
}

bool KeptWARP() { return Warp; }

void SetWARP(bool on, uint64_t cycle, int64_t now_ns) {
  if (on == Warp || KeptHZ == 0) return;
  Warp = on;
  Anchor(cycle, now_ns);
  Measuring = false;
  Text = ModeTEXT();
}

int64_t PaceWAIT(uint64_t cycle, int64_t now_ns) {
  if (Warp) return 0;
  if (!Anchored || cycle < AnchorCYCLE) Anchor(cycle, now_ns);
  const int64_t due = DueNS(cycle);
  if (now_ns - due > BEHIND_NS || due - now_ns > AHEAD_NS) {
    Anchor(cycle, now_ns);
    return 0;
  }
  return std::max<int64_t>(0, due - now_ns);
}

void PaceLEAN(int lean) { AnchorNS += lean * LEAN_NS; }

bool PaceMEASURE(uint64_t cycle, int64_t now_ns) {
  const bool stopped = now_ns - LastNS > STOPPED_NS;
  LastNS = now_ns;
  if (!Measuring || stopped || cycle < MarkCYCLE) {
    Mark(cycle, now_ns);
    return false;
  }
  if (now_ns - MarkNS < NS) return false;
  Text = SpeedTEXT(double(cycle - MarkCYCLE) * NS / double(now_ns - MarkNS));
  Mark(cycle, now_ns);
  return true;
}

const std::string& PaceTEXT() { return Text; }
