// The speaker's waveform, generated as the audio device would pull it.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/sdl/audio.h"

namespace {

// These tests drive the speaker with AudioTONE and AudioBELL and judge only the samples that
// AudioFILL then writes. The generator keeps its place in the wave between calls, so each Pull
// moves time on and the next one carries on from there. Order therefore matters: the fixture
// silences the tone and pulls a whole second before each test.
constexpr int RATE = 48000;

std::vector<int16_t> Pull(int samples) {
  std::vector<int16_t> out(samples);
  AudioFILL(out.data(), samples, RATE);
  return out;
}

// Every test starts from silence with no bell left ringing.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioTONE(0);
    // A second outlasts the half second a bell may take, so one left by an earlier test has run
    // out.
    Pull(RATE);
  }
};

// A wave that begins high has no rise to count for its first period, hence the tolerance of 1
// where this is compared with a frequency.
int RisingEDGES(const std::vector<int16_t>& wave) {
  int edges = 0;
  for (size_t i = 1; i < wave.size(); ++i) edges += wave[i - 1] <= 0 && wave[i] > 0;
  return edges;
}

}  // namespace

TEST_F(SdlAudioTest, ToneIsASquareWaveAtTheRequestedFrequency) {
  for (unsigned hz : {55u, 440u, 1000u, 3000u, 12000u}) {
    SCOPED_TRACE(hz);
    AudioTONE(hz);
    const std::vector<int16_t> wave = Pull(RATE);
    EXPECT_NEAR(RisingEDGES(wave), int(hz), 1);
    int high = 0;
    for (int16_t s : wave) {
      ASSERT_TRUE(s == wave[0] || s == -wave[0]) << "a square wave has two levels";
      high += s > 0;
    }
    // Without this, an all-zero wave would pass the two-level check above.
    EXPECT_GT(wave[0], 0);
    EXPECT_NEAR(high, RATE / 2, RATE / 100);
  }
}

TEST_F(SdlAudioTest, EachToneRestartsAtTheStartOfTheHighHalf) {
  AudioTONE(1000);  // 48 samples a period: 24 high, 24 low
  // Stops 6 samples into the low half, so carrying on would differ from restarting.
  const std::vector<int16_t> first = Pull(30);
  ASSERT_LT(first.back(), 0);
  AudioTONE(1000);
  const std::vector<int16_t> again = Pull(48);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(again[i] > 0, i < 24) << "sample " << i;
}

TEST_F(SdlAudioTest, ZeroSilences) {
  AudioTONE(2000);
  Pull(100);
  AudioTONE(0);
  for (int16_t s : Pull(RATE / 10)) {
    ASSERT_EQ(s, 0);
  }
}

TEST_F(SdlAudioTest, BellIsAShortBeepOverSilence) {
  AudioBELL();
  const std::vector<int16_t> wave = Pull(RATE);
  size_t last_sound = 0;
  for (size_t i = 0; i < wave.size(); ++i)
    if (wave[i] != 0) last_sound = i;
  EXPECT_NE(wave[0], 0);
  EXPECT_GT(last_sound, size_t(RATE / 20)) << "audible for at least 50 ms";
  EXPECT_LT(last_sound, size_t(RATE / 2)) << "over within half a second";
  EXPECT_GT(RisingEDGES(wave), 20);
}

TEST_F(SdlAudioTest, BellLeavesTheToneRunningInStep) {
  AudioTONE(1000);
  Pull(30);
  AudioBELL();
  const std::vector<int16_t> wave = Pull(RATE);
  const int16_t level = wave.back() > 0 ? wave.back() : int16_t(-wave.back());
  bool bell_heard = false;
  for (int i = 0; i < RATE; ++i) {
    // Sample 0 is position 30 of the period, so low; at i = 18 the position wraps to 0 and the
    // tone goes high.
    const int16_t tone = (30 + i) % 48 < 24 ? level : int16_t(-level);
    if (wave[i] != tone) bell_heard = true;
    // The bell may alter the first half second; after it the tone must match as if never
    // interrupted.
    if (i >= RATE / 2) {
      ASSERT_EQ(wave[i], tone) << "sample " << i;
    }
  }
  EXPECT_TRUE(bell_heard);
}
