#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A first-order high-pass at 5 Hz: well below the 20 Hz tone, and quick
// enough that the DC of a program's on-off pattern is gone within a tenth
// of a second.
constexpr double HIGH_PASS_HZ = 5.0;
const double HighPassPOLE = std::exp(-2 * std::numbers::pi * HIGH_PASS_HZ / SPEAKER_RATE);
// Below this the filter's tail is inaudible; flushed to zero before it
// decays into slow subnormal numbers.
constexpr double SILENT_TAIL = 1e-9;

uint64_t HeardAT(const SpeakerWAVE& wave, uint64_t tick) { return tick * SPEAKER_RATE + wave.offset; }

// The square wave, +1 for the first half of each period and -1 for the
// second, integrated from its start to x.
uint64_t RampTO(uint64_t x, uint64_t period) {
  const uint64_t r = x % period;
  return r < period / 2 ? r : period - r;
}

// The wave's area over [a, b), in which nothing changes.
double ToneAREA(const SpeakerWAVE& wave, uint64_t a, uint64_t b) {
  if (wave.hz == 0) return 0;
  const uint64_t period = std::max<uint64_t>(2, wave.rate * SPEAKER_RATE / wave.hz);
  return double(RampTO(b - wave.since, period)) - double(RampTO(a - wave.since, period));
}

void HearCHANGE(SpeakerWAVE& wave, uint64_t at) {
  wave.hz = wave.changes.front().hz;
  if (wave.hz != 0) wave.since = at;
  wave.changes.pop_front();
}

// The wave's mean over the next sample, -1 to 1, with the changes that fall in it.
double NextLEVEL(SpeakerWAVE& wave) {
  const uint64_t end = wave.at + wave.rate;
  uint64_t from = wave.at;
  double area = 0;
  while (!wave.changes.empty() && HeardAT(wave, wave.changes.front().tick) < end) {
    const uint64_t heard = std::max(HeardAT(wave, wave.changes.front().tick), from);
    area += ToneAREA(wave, from, heard);
    from = heard;
    HearCHANGE(wave, heard);
  }
  area += ToneAREA(wave, from, end);
  wave.at = end;
  return area / double(wave.rate);
}

int16_t HighPASS(SpeakerWAVE& wave, double level) {
  double out = level - wave.last_in + HighPassPOLE * wave.last_out;
  if (std::fabs(out) < SILENT_TAIL) out = 0;
  wave.last_in = level;
  wave.last_out = out;
  return static_cast<int16_t>(std::lround(std::clamp(out * SPEAKER_LEVEL, -32767.0, 32767.0)));
}

}  // namespace

void WaveSTART(SpeakerWAVE& wave, uint64_t rate) {
  wave = SpeakerWAVE{};
  wave.rate = std::max<uint64_t>(1, rate);
}

// Changes are heard in order; one stamped before the last is taken with it.
void WaveCHANGE(SpeakerWAVE& wave, uint64_t tick, unsigned hz) {
  if (!wave.changes.empty()) tick = std::max(tick, wave.changes.back().tick);
  wave.changes.push_back({tick, hz});
}

size_t WaveREADY(const SpeakerWAVE& wave, uint64_t tick) {
  const uint64_t heard = HeardAT(wave, tick);
  return heard > wave.at ? static_cast<size_t>((heard - wave.at) / wave.rate) : 0;
}

void WaveRENDER(SpeakerWAVE& wave, int16_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = HighPASS(wave, NextLEVEL(wave));
}

void WaveHOLD(SpeakerWAVE& wave, size_t n) { wave.offset += n * wave.rate; }

void WaveREBASE(SpeakerWAVE& wave, uint64_t tick, size_t lead) {
  while (!wave.changes.empty() && wave.changes.front().tick <= tick) HearCHANGE(wave, wave.at);
  wave.offset = wave.at + lead * wave.rate - tick * SPEAKER_RATE;
}

// Short of samples, the wave holds and lays the cushion again; far ahead
// (the device stalled, or the machine ran in warp), it skips to the cushion.
void KeptFILL(KeptSOUND& sound, int16_t* out, size_t samples) {
  const size_t ready = WaveREADY(sound.wave, sound.horizon);
  if (ready < samples) {
    if (sound.horizon != sound.last_fill) ++sound.underruns;
    WaveHOLD(sound.wave, samples - ready + KEPT_CUSHION);
  } else if (ready > samples + 2 * KEPT_CUSHION) {
    WaveREBASE(sound.wave, sound.horizon, samples + KEPT_CUSHION);
  }
  sound.last_fill = sound.horizon;
  WaveRENDER(sound.wave, out, samples);
}

// Between two fills the samples ready run from the cushion to a buffer
// more; outside that, with a margin, the clocks drift.
int KeptLEAN(const KeptSOUND& sound, size_t buffer) {
  const size_t ready = WaveREADY(sound.wave, sound.horizon);
  if (ready > KEPT_CUSHION * 3 / 2 + buffer) return 1;
  if (ready < KEPT_CUSHION / 2) return -1;
  return 0;
}
