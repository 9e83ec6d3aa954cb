// The speaker's sound as samples, made from the instants at which the tone
// starts and stops. A start begins the square wave at its high half (also
// when it already sounds), a stop silences it. Each sample is the wave's
// average over the sample's span, so an edge that falls between two samples
// is heard at its true instant: a program that switches the speaker at a
// steady rate gives that pitch exactly, whatever the rates. A gentle
// high-pass, as the coupling of a real speaker, takes out the DC, so sound
// that starts or stops while away from zero settles without a thump.
//
// Time is counted in ticks of a clock of `rate` ticks a second (emulated
// states in kept time, host milliseconds otherwise). Inside, one unit is
// 1 / (rate * SPEAKER_RATE) s, so ticks and samples are both whole numbers
// of units and nothing drifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

constexpr uint32_t SPEAKER_RATE = 48000;  // samples a second
constexpr int SPEAKER_LEVEL = 5000;       // the wave's height before the high-pass

struct ToneCHANGE {
  uint64_t tick;
  unsigned hz;  // 0 stops the tone
};

struct SpeakerWAVE {
  uint64_t rate = 1;
  uint64_t at = 0;                  // where the next sample starts, in units
  uint64_t offset = 0;              // a change at tick t is heard at t * SPEAKER_RATE + offset (mod 2^64)
  unsigned hz = 0;                  // the tone sounding, 0 for none
  uint64_t since = 0;               // where it started
  std::deque<ToneCHANGE> changes;   // not yet heard, in order
  double last_in = 0, last_out = 0; // the high-pass's memory
};

void WaveSTART(SpeakerWAVE& wave, uint64_t rate);  // silent; tick 0 is heard at the first sample
void WaveCHANGE(SpeakerWAVE& wave, uint64_t tick, unsigned hz);
size_t WaveREADY(const SpeakerWAVE& wave, uint64_t tick);  // samples that end by the time tick is heard
void WaveRENDER(SpeakerWAVE& wave, int16_t* out, size_t n);

// The clock stood still for n samples (the machine stopped, or came late):
// the wave goes on as it is, and every change not yet heard comes n samples later.
void WaveHOLD(SpeakerWAVE& wave, size_t n);
// From now on tick is heard `lead` samples after the next sample starts;
// changes whose time has then passed are heard at once.
void WaveREBASE(SpeakerWAVE& wave, uint64_t tick, size_t lead);

// The wave as a sound device takes it, trailing emulated time by a short
// cushion. When emulated time stands (the console, a stop) the sound goes on
// as it was; when the device falls far behind it skips ahead to the cushion.
struct KeptSOUND {
  SpeakerWAVE wave;
  uint64_t horizon = 0;    // emulated time published so far
  uint64_t last_fill = 0;  // the horizon at the last fill
  unsigned underruns = 0;  // fills that found the machine running but not far enough on
};
constexpr size_t KEPT_CUSHION = SPEAKER_RATE * 15 / 1000;  // samples: 15 ms
void KeptFILL(KeptSOUND& sound, int16_t* out, size_t samples);
// Which way the machine should lean (PaceLEAN) so that a device that takes
// `buffer` samples at a time keeps its cushion: +1 when it falls behind, -1
// when it is close to running dry, 0 in between.
int KeptLEAN(const KeptSOUND& sound, size_t buffer);
