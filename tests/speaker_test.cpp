// The speaker's sound made from timed tone changes: the pitch of a program
// that switches the speaker at a steady rate, the square wave of one tone,
// no seams between the pieces it is made in, and the holds and jumps that
// keep a device fed while emulated time stands still or runs ahead, as a
// device's fills see them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/speaker.h"
#include "tests/support.h"

namespace {

constexpr uint64_t STATES = 2000000;  // a 2 MHz clock
constexpr int RATE = SPEAKER_RATE;
constexpr int HALF_PERIOD = RATE / 40;  // samples in each half of the 20 Hz wave

std::vector<int16_t> RenderTO(SpeakerWAVE& wave, uint64_t tick) {
  std::vector<int16_t> out(WaveREADY(wave, tick));
  WaveRENDER(wave, out.data(), out.size());
  return out;
}

// The speaker switched on (20 Hz, restarted each time) and off every `every`
// states for `seconds`.
void PULSES(SpeakerWAVE& wave, uint64_t every, double seconds) {
  for (uint64_t t = 0; t < seconds * STATES; t += 2 * every) {
    WaveCHANGE(wave, t, 20);
    WaveCHANGE(wave, t + every, 0);
  }
}


double Mean(const std::vector<int16_t>& wave, size_t from) {
  double sum = 0;
  for (size_t i = from; i < wave.size(); ++i) sum += wave[i];
  return sum / double(wave.size() - from);
}

}  // namespace

TEST(SpeakerTest, PulsesAtASteadyRateGiveThatPitchWithoutDc) {
  for (uint64_t every : {1521u, 997u, 2500u, 160u}) {
    SCOPED_TRACE(every);
    SpeakerWAVE wave;
    WaveSTART(wave, STATES);
    PULSES(wave, every, 3);
    const std::vector<int16_t> out = RenderTO(wave, 3 * STATES);
    ASSERT_EQ(out.size(), 3u * SPEAKER_RATE);
    const double expected = double(STATES) / double(2 * every);
    EXPECT_NEAR(RisingHZ(out, SPEAKER_RATE / 2, RATE), expected, expected * 0.001);
    EXPECT_LT(std::fabs(Mean(out, SPEAKER_RATE)), SPEAKER_LEVEL / 100.0) << "the high-pass leaves no DC";
  }
}

TEST(SpeakerTest, PiecesOfAnySizeJoinWithoutSeams) {
  SpeakerWAVE whole, pieces;
  WaveSTART(whole, STATES);
  WaveSTART(pieces, STATES);
  PULSES(whole, 1234, 1);
  PULSES(pieces, 1234, 1);
  const std::vector<int16_t> expected = RenderTO(whole, STATES);
  std::vector<int16_t> joined;
  const uint64_t steps[] = {1, 41, 42, 2000, 7, 999, 48000};
  for (uint64_t tick = 0, i = 0; tick < STATES; tick += steps[i++ % std::size(steps)]) {
    const std::vector<int16_t> piece = RenderTO(pieces, tick);
    joined.insert(joined.end(), piece.begin(), piece.end());
  }
  const std::vector<int16_t> rest = RenderTO(pieces, STATES);
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined, expected);
}

TEST(SpeakerTest, EachStartBeginsTheHighHalfAndAStopFadesToSilence) {
  SpeakerWAVE wave;
  WaveSTART(wave, SPEAKER_RATE);  // one tick a sample
  WaveCHANGE(wave, 0, 20);
  WaveCHANGE(wave, 3 * HALF_PERIOD + 100, 20);  // again, 100 samples into a low half: high from there
  WaveCHANGE(wave, 6 * HALF_PERIOD, 0);
  const std::vector<int16_t> out = RenderTO(wave, SPEAKER_RATE);
  constexpr int again = 3 * HALF_PERIOD + 100;
  for (int i = 0; i < 6 * HALF_PERIOD; ++i) {
    const int half = i < again ? i / HALF_PERIOD : (i - again) / HALF_PERIOD;
    ASSERT_EQ(out[i] > 0, half % 2 == 0) << "sample " << i;
  }
  EXPECT_EQ(out[0], SPEAKER_LEVEL);
  for (int i = 6 * HALF_PERIOD + 1; i < RATE; ++i)
    ASSERT_LE(std::abs(out[i]), std::abs(out[i - 1])) << "the stop fades without ringing, sample " << i;
  for (int i = 6 * HALF_PERIOD + RATE / 2; i < RATE; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(SpeakerTest, AnEdgeInsideASampleCountsByItsShare) {
  SpeakerWAVE wave;
  WaveSTART(wave, 4 * SPEAKER_RATE);  // four ticks a sample
  WaveCHANGE(wave, 2, 20);
  const std::vector<int16_t> out = RenderTO(wave, 8);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], SPEAKER_LEVEL / 2);
  EXPECT_NEAR(out[1], SPEAKER_LEVEL, 5);
}

TEST(SpeakerTest, AHoldKeepsTheToneAndDelaysWhatComesLater) {
  SpeakerWAVE held, later;
  WaveSTART(held, SPEAKER_RATE);
  WaveSTART(later, SPEAKER_RATE);
  WaveCHANGE(held, 0, 20);
  WaveCHANGE(held, 14400, 0);
  WaveCHANGE(later, 0, 20);
  WaveCHANGE(later, 15400, 0);
  std::vector<int16_t> out = RenderTO(held, 4800);
  WaveHOLD(held, 1000);
  std::vector<int16_t> rest(SPEAKER_RATE - out.size());
  WaveRENDER(held, rest.data(), rest.size());
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, RenderTO(later, SPEAKER_RATE));
}

TEST(SpeakerTest, ARebaseHearsWhatIsDueAtOnceAndTheRestAfterTheLead) {
  SpeakerWAVE wave;
  WaveSTART(wave, SPEAKER_RATE);
  WaveCHANGE(wave, 100, 20);
  WaveREBASE(wave, 1000, 10);
  WaveCHANGE(wave, 1005, 0);
  EXPECT_EQ(WaveREADY(wave, 1000), 10u);
  const std::vector<int16_t> out = RenderTO(wave, 1100);
  ASSERT_EQ(out.size(), 110u);
  EXPECT_EQ(out[0], SPEAKER_LEVEL);
  EXPECT_GT(out[14], SPEAKER_LEVEL * 99 / 100);
  EXPECT_LT(out[15], out[14] / 2) << "the stop, 15 samples on";
}

namespace {

// Kept time at one state a sample, so ticks and samples are the same count.
KeptSOUND KeptAT48K() {
  KeptSOUND sound;
  WaveSTART(sound.wave, RATE);
  return sound;
}

std::vector<int16_t> Fill(KeptSOUND& sound, size_t samples = 512) {
  std::vector<int16_t> out(samples);
  KeptFILL(sound, out.data(), samples);
  return out;
}

}  // namespace

TEST(KeptSoundTest, TheDeviceTrailsARunningMachineByTheCushionWithoutUnderruns) {
  KeptSOUND sound = KeptAT48K();
  Fill(sound);  // before the machine runs: the cushion is laid
  WaveCHANGE(sound.wave, 1000, 20);
  // Slices of 48 states (a millisecond) between fills of 512 samples.
  std::vector<int16_t> heard;
  for (uint64_t tick = 0; tick < RATE; tick += 48) {
    sound.horizon = tick;
    if (tick % 512 < 48) {
      const std::vector<int16_t> out = Fill(sound);
      heard.insert(heard.end(), out.begin(), out.end());
    }
  }
  EXPECT_EQ(sound.underruns, 0u);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  // The change at 1,000 is heard after the first fill and the cushion.
  EXPECT_EQ(first, 1000 + KEPT_CUSHION);
  EXPECT_EQ(heard[first], SPEAKER_LEVEL);
}

TEST(KeptSoundTest, AStoppedMachineLeavesTheToneSoundingUntilItsNextChange) {
  KeptSOUND sound = KeptAT48K();
  WaveCHANGE(sound.wave, 0, 20);
  sound.horizon = 600;
  Fill(sound);
  // The machine stands (the console): fill after fill the wave goes on.
  std::vector<int16_t> held;
  for (int i = 0; i < 20; ++i) {
    const std::vector<int16_t> out = Fill(sound);
    held.insert(held.end(), out.begin(), out.end());
  }
  EXPECT_EQ(sound.underruns, 0u) << "a stop is no underrun";
  int flips = 0;
  for (size_t i = 1; i < held.size(); ++i) {
    ASSERT_NE(held[i], 0) << i;
    flips += (held[i] > 0) != (held[i - 1] > 0);
  }
  EXPECT_EQ(flips, int(held.size()) / (RATE / 40)) << "still the 20 Hz wave";
  // Back at work, its stop is heard after the cushion.
  WaveCHANGE(sound.wave, 700, 0);
  sound.horizon = 1300;
  const std::vector<int16_t> out = Fill(sound);
  EXPECT_NE(out[0], 0);
  EXPECT_LT(std::abs(out.back()), SPEAKER_LEVEL / 2);
}

TEST(KeptSoundTest, AMachineThatComesLateCountsAnUnderrunAndTheToneGoesOn) {
  KeptSOUND sound = KeptAT48K();
  WaveCHANGE(sound.wave, 0, 20);
  Fill(sound);
  sound.horizon = 512;
  Fill(sound);
  sound.horizon = 600;  // running, but slower: the cushion takes it once...
  Fill(sound);
  EXPECT_EQ(sound.underruns, 0u);
  sound.horizon = 650;  // ...not twice
  const std::vector<int16_t> late = Fill(sound);
  EXPECT_EQ(sound.underruns, 1u);
  for (int16_t s : late) ASSERT_NE(s, 0);
}

TEST(KeptSoundTest, AHorizonFarAheadIsSkippedToTheCushion) {
  KeptSOUND sound = KeptAT48K();
  Fill(sound);
  WaveCHANGE(sound.wave, 5000, 20);  // long past by the time it is heard: taken at once
  WaveCHANGE(sound.wave, 10 * RATE + 10, 0);
  sound.horizon = 10 * RATE;  // ten seconds in warp
  const std::vector<int16_t> out = Fill(sound);
  EXPECT_EQ(out[0], SPEAKER_LEVEL);
  EXPECT_EQ(WaveREADY(sound.wave, sound.horizon), KEPT_CUSHION);
}

TEST(KeptSoundTest, TheMachineLeansWhereTheDevicesClockDrifts) {
  KeptSOUND sound = KeptAT48K();
  Fill(sound, 480);  // the cushion laid: 720 samples ready
  EXPECT_EQ(KeptLEAN(sound, 480), 0);
  sound.horizon = 480;  // a device buffer on: still as it should be
  EXPECT_EQ(KeptLEAN(sound, 480), 0);
  sound.horizon = 900;  // the device is late: slow the machine a little
  EXPECT_EQ(KeptLEAN(sound, 480), 1);
  for (int i = 0; i < 3; ++i) Fill(sound, 480);  // the device is early: speed up a little
  EXPECT_EQ(KeptLEAN(sound, 480), -1);
}
