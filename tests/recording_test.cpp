// Sound in emulated time, as --audio records it from a headless run at
// --speed 2: the pitch of a program that switches EI and DI at a steady
// rate, one second of the 20 Hz tone between an EI and a DI, a length that
// matches the emulated time, and the same file from the same run.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support.h"

using namespace std::string_literals;

namespace {

constexpr int RATE = 48000;

// EI, 1,500 states, a 10-state JMP, DI, 1,500 states, JMP back: 1,521
// states from each switch to the next.
const std::string PULSES =
    "\xFB"              // F800 EI
    "\x06\x64"          // F801 MVI B,100
    "\x05"              // F803 DCR B
    "\xC2\x03\xF8"      // F804 JNZ F803
    "\xC3\x0A\xF8"      // F807 JMP F80A
    "\xF3"              // F80A DI
    "\x06\x64"          // F80B MVI B,100
    "\x05"              // F80D DCR B
    "\xC2\x0D\xF8"      // F80E JNZ F80D
    "\xC3\x00\xF8"s;    // F811 JMP F800
constexpr double PULSES_HZ = 2000000.0 / (2 * 1521);

// EI, 1,999,990 states of delay, DI, then JMP $: the DI ends 1,999,994
// states after the EI.
const std::string ONE_SECOND =
    "\xFB"              // F800 EI
    "\x11\x35\x82"      // F801 LXI D,33333
    "\x1B"              // F804 DCX D           5
    "\xE3\xE3"          // F805 XTHL; XTHL     36
    "\x7A\xB3"          // F807 MOV A,D; ORA E  9
    "\xC2\x04\xF8"      // F809 JNZ F804       10
    "\xF3"              // F80C DI
    "\xC3\x0D\xF8"s;    // F80D JMP $

class RecordingTest : public TempDirTest {
 protected:
  // Boots the program as the monitor ROM for `ms` of the script's clock
  // (the first 1,500 ms are the banner) and reads the recording back.
  std::vector<int16_t> Record(const std::string& rom, unsigned ms, const std::string& wav = "out.wav") {
    WriteFILE("prog.rom", rom);
    WriteFILE("disk.rom", "");
    WriteFILE("s.txt", "wait " + std::to_string(ms) + "\n");
    const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY,
                                     {"--headless", "--speed", "2", "--audio", wav, "--script", "s.txt",
                                      "/m:prog.rom", "/d:disk.rom"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ReadWAV(dir / wav);
  }

  static std::vector<int16_t> ReadWAV(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
      ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
      return {};
    }
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, RATE);
    std::vector<int16_t> samples(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
  }
};


}  // namespace

TEST_F(RecordingTest, SteadySwitchingIsHeardAtItsPitchForTheEmulatedTime) {
  const std::vector<int16_t> wave = Record(PULSES, 1500 + 3000);
  EXPECT_EQ(wave.size(), 3u * RATE) << "three emulated seconds";
  EXPECT_NEAR(RisingHZ(wave, RATE / 4, RATE), PULSES_HZ, PULSES_HZ * 0.005);
}

TEST_F(RecordingTest, OneSecondBetweenEiAndDiIsOneSecondOfTheToneThenSilence) {
  const std::vector<int16_t> wave = Record(ONE_SECOND, 1500 + 2000);
  ASSERT_EQ(wave.size(), 2u * RATE);
  // The wave starts at EI's end, 4 states in (0.1 samples), high half first.
  const int half = RATE / 40;
  for (int i = 0; i < RATE - 2; ++i) {
    if (i % half < 2 || i % half > half - 2) continue;  // the edges themselves
    ASSERT_EQ(wave[i] > 0, (i / half) % 2 == 0) << "sample " << i;
    ASSERT_NE(wave[i], 0) << "sample " << i;
  }
  EXPECT_NEAR(RisingHZ({wave.begin(), wave.begin() + RATE}, 0, RATE), 20, 0.02);
  for (int i = RATE + 1; i < RATE + RATE / 2; ++i) {
    ASSERT_LE(std::abs(wave[i]), std::abs(wave[i - 1])) << "fading from DI on, sample " << i;
  }
  for (size_t i = RATE + RATE / 2; i < wave.size(); ++i) {
    ASSERT_EQ(wave[i], 0) << "silence from half a second after DI, sample " << i;
  }
}

TEST_F(RecordingTest, TheSameRunGivesTheSameFile) {
  Record(PULSES, 2500, "a.wav");
  Record(PULSES, 2500, "b.wav");
  const std::string a = ReadFILE("a.wav");
  EXPECT_EQ(a.size(), 44u + 2 * RATE) << "one emulated second of 16-bit samples";
  EXPECT_EQ(a, ReadFILE("b.wav"));
}

TEST_F(RecordingTest, AtFullSpeedTheRecordingFollowsTheScriptsClock) {
  WriteFILE("prog.rom", "\xFB\xC3\x01\xF8"s);  // EI; JMP $
  WriteFILE("disk.rom", "");
  WriteFILE("s.txt", "wait 2500\n");
  const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY,
                                   {"--headless", "--audio", "full.wav", "--script", "s.txt", "/m:prog.rom",
                                    "/d:disk.rom"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> wave = ReadWAV(dir / "full.wav");
  ASSERT_EQ(wave.size(), RATE * 5u / 2) << "the script's 2.5 s";
  // Silent through the banner; the EI comes with the first instruction, at 1,500 ms.
  for (int i = 0; i < RATE * 3 / 2; ++i) ASSERT_EQ(wave[i], 0) << i;
  EXPECT_GT(wave[RATE * 3 / 2 + 1], 0);
  EXPECT_NEAR(RisingHZ(wave, RATE * 3 / 2, RATE), 20, 0.05);
}
