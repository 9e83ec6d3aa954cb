// Kept time on the host's side: slices paced against the host clock without
// catch-up bursts, the speed shown in the title, and the tone handed between
// emulated-time sound and the host-time tone when warp goes on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hostlink.h"
#include "frontend/session.h"
#include "frontend/headless/headless.h"
#include "frontend/pace.h"
#include "platform/platform.h"
#include "tests/support.h"

namespace {

constexpr int64_t MS = 1000000;  // host nanoseconds
constexpr uint64_t SLICE = 2000;  // states in a millisecond at 2 MHz
constexpr int64_t T0 = 5000 * MS;

class KeptTimeTest : public PowerOnTest {
 protected:
  void SetUp() override {
    PowerOnTest::SetUp();
    HeadlessSTART(ScriptEND::QUIT);
    KeptSTART(2000000);
  }
};

std::vector<std::string> Calls;
void NoteTONE(unsigned hz) { Calls.push_back("tone " + std::to_string(hz)); }
void NoteEDGE(unsigned hz, uint64_t cycle) {
  Calls.push_back("edge " + std::to_string(hz) + " at " + std::to_string(cycle));
}

}  // namespace

TEST_F(KeptTimeTest, EachSliceWaitsForTheHostClock) {
  EXPECT_EQ(PaceWAIT(0, T0), 0);  // the clock starts here
  EXPECT_EQ(PaceWAIT(SLICE, T0 + MS / 10), MS * 9 / 10);
  EXPECT_EQ(PaceWAIT(2 * SLICE, T0 + 2 * MS), 0);
  EXPECT_EQ(PaceWAIT(2 * SLICE + 1, T0 + 2 * MS), 500) << "one state at 2 MHz is 500 ns";
}

TEST_F(KeptTimeTest, AHostFarBehindStartsAgainFromNowWithoutABurst) {
  PaceWAIT(0, T0);
  // A few milliseconds late are made up...
  EXPECT_EQ(PaceWAIT(SLICE, T0 + 6 * MS), 0);
  EXPECT_EQ(PaceWAIT(2 * SLICE, T0 + 6 * MS), 0);
  EXPECT_EQ(PaceWAIT(7 * SLICE, T0 + 6 * MS), MS);
  // ...but after a stop the next slices are paced from the present.
  EXPECT_EQ(PaceWAIT(8 * SLICE, T0 + 900 * MS), 0);
  EXPECT_EQ(PaceWAIT(9 * SLICE, T0 + 900 * MS), MS);
}

TEST_F(KeptTimeTest, LeaningStretchesOrShortensASliceByAThousandth) {
  PaceWAIT(0, T0);
  PaceLEAN(1);
  EXPECT_EQ(PaceWAIT(SLICE, T0), MS + 1000);
  PaceLEAN(-1);
  PaceLEAN(-1);
  EXPECT_EQ(PaceWAIT(2 * SLICE, T0), 2 * MS - 1000);
}

TEST_F(KeptTimeTest, ACountThatJumpsFarAheadStartsTheClockAgain) {
  PaceWAIT(0, T0);
  EXPECT_EQ(PaceWAIT(1000 * SLICE, T0 + MS), 0) << "no wait of a second for a count moved on";
  EXPECT_EQ(PaceWAIT(1001 * SLICE, T0 + MS), MS);
}

TEST_F(KeptTimeTest, TheClockStaysExactOverHoursAtTheFastestSpeed) {
  KeptSTART(100000000);
  PaceWAIT(0, T0);
  const uint64_t ten_hours = 100000000ull * 36000;
  for (uint64_t cycle = 0; cycle < ten_hours; cycle += ten_hours / 1000)
    ASSERT_EQ(PaceWAIT(cycle, T0 + int64_t(cycle) * 10), 0);
  EXPECT_EQ(PaceWAIT(ten_hours + 3, T0 + int64_t(ten_hours) * 10), 30);
}

TEST_F(KeptTimeTest, TheSpeedShownIsMeasuredOverASecond) {
  EXPECT_EQ(PaceTEXT(), "2.00 MHz");  // what was asked for, until measured
  EXPECT_FALSE(PaceMEASURE(0, T0));
  for (int ms = 1; ms < 1000; ++ms) ASSERT_FALSE(PaceMEASURE(ms * 1990, T0 + ms * MS));
  EXPECT_TRUE(PaceMEASURE(1990000, T0 + 1000 * MS));
  EXPECT_EQ(PaceTEXT(), "1.99 MHz");

  SetWARP(true, 1990000, T0 + 1000 * MS);
  EXPECT_EQ(PaceTEXT(), "full speed");
  EXPECT_EQ(PaceWAIT(1990000 + 100 * SLICE, T0 + 1000 * MS), 0) << "warp never waits";
  PaceMEASURE(1990000, T0 + 1000 * MS);
  for (int ms = 1; ms <= 1000; ++ms) PaceMEASURE(1990000 + ms * 190 * SLICE, T0 + (1000 + ms) * MS);
  EXPECT_EQ(PaceTEXT(), "full speed, 190×");
}

TEST_F(KeptTimeTest, AStopIsLeftOutOfTheMeasuredSpeed) {
  PaceMEASURE(0, T0);
  PaceMEASURE(SLICE, T0 + MS);
  // Five seconds in the console, then a second of running at speed.
  for (int ms = 0; ms <= 1000; ++ms) PaceMEASURE((2 + ms) * SLICE, T0 + (5000 + ms) * MS);
  EXPECT_EQ(PaceTEXT(), "2.00 MHz");
}

// The session hands the tone over where the machine stands, at the last slice.
TEST_F(KeptTimeTest, WarpHandsASoundingToneBetweenTheTwoSounds) {
  Calls.clear();
  BackEND backend = SessionBACKEND();
  backend.tone = NoteTONE;
  backend.edge = NoteEDGE;
  SessionSTART(backend);
  SpeakerAT(20, 100);
  HostSLICE(150);
  SessionDO(HostACTION::WARP, "");
  SpeakerAT(0, 300);
  SpeakerAT(20, 400);
  HostSLICE(450);
  SessionDO(HostACTION::WARP, "");
  SpeakerAT(0, 600);
  HostSLICE(650);
  SessionDO(HostACTION::WARP, "");  // silent: nothing to hand over
  const std::vector<std::string> expected = {"edge 20 at 100", "edge 0 at 150", "tone 20", "tone 0", "tone 20",
                                             "edge 20 at 450", "tone 0",        "edge 0 at 600"};
  EXPECT_EQ(Calls, expected);
  EXPECT_TRUE(KeptWARP());
}

TEST(KeptTimeOffTest, WithoutAClockThereIsNoWarp) {
  KeptSTART(0);
  SetWARP(true, 0, T0);
  EXPECT_FALSE(KeptWARP());
  EXPECT_EQ(PaceTEXT(), "");
}
