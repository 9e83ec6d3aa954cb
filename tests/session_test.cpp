// The session between the host and the machine: host input handed over so
// that nothing pressed is lost, F10 seen however short the tap, and the
// console's own keys kept from the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/pace.h"
#include "frontend/session.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "tests/quiet_session.h"
#include "tests/support.h"

namespace {

// A back end whose host input was all queued before the machine looked.
class SessionTest : public QuietSessionTest {};

std::string Hex(uint8_t scan) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", scan);
  return text;
}

}  // namespace

// The machine sees only the last scan code: each press gets a poll of its
// own, a key pressed again after its release one more, modifiers go with
// the press they come before.
TEST_F(SessionTest, EachPressReachesTheMachineAtAPollOfItsOwn) {
  const std::pair<bool, uint8_t> typed[] = {{true, 0x1E},  {false, 0x1E}, {true, 0x1E}, {false, 0x1E},
                                            {true, SCAN_LSHIFT}, {true, 0x30}, {false, 0x30},
                                            {false, SCAN_LSHIFT}};
  for (const auto& [down, scan] : typed) SessionKEY(down, scan);
  std::vector<std::string> seen;
  for (int poll = 0; poll < 6; ++poll) {
    HostPOLL();
    seen.push_back(Hex(KbdSCAN()) + (KbdSHIFT() ? "+shift" : ""));
  }
  const std::vector<std::string> expected = {"1E", "9E", "1E", "30+shift", "AA", "AA"};
  EXPECT_EQ(seen, expected);
}

// In the console every key wait takes one key, and a delay all that came.
TEST_F(SessionTest, TheConsoleTakesOneKeyAtEachWaitAndADelayTakesAll) {
  for (uint8_t scan : {0x1E, 0x30, 0x2E}) {
    SessionKEY(true, scan);
    SessionKEY(false, scan);
  }
  HostWAIT();
  EXPECT_EQ(KbdSCAN(), 0x1E);
  HostWAIT();
  EXPECT_EQ(KbdSCAN(), 0x9E);
  delay(10);
  EXPECT_EQ(KbdSCAN(), 0xAE);
  std::vector<uint16_t> queued;
  while (KeyPENDING()) queued.push_back(KeyTAKE());
  EXPECT_EQ(queued, (std::vector<uint16_t>{0x1E61, 0x3062, 0x2E63}));
}

// A host's speed control changes the kept clock between slices: the session
// clock counts on from where it stood, neither standing still until the new
// clock's count catches up nor jumping ahead, so keys still come at the next
// slice; warp stays as it was.
TEST_F(SessionTest, AKeptClockChangedMidwayCountsOnFromWhereTheSessionStands) {
  KeptSTART(2000000);
  HostSLICE(200000);  // 100 ms at 2 MHz
  ASSERT_EQ(SessionMS(), 100u);
  const struct {
    uint32_t hz;
    uint8_t scan;
  } changes[] = {{8000000, 0x1E}, {1000000, 0x30}};
  uint64_t cycle = 200000;
  for (const auto& change : changes) {
    const uint64_t before = SessionMS();
    SessionCLOCK(change.hz);
    EXPECT_EQ(SessionMS(), before);
    SessionKEY(true, change.scan);
    cycle += change.hz / 1000;  // one more millisecond at the new clock
    HostSLICE(cycle);
    EXPECT_EQ(SessionMS(), before + 1) << change.hz;
    EXPECT_EQ(KbdSCAN(), change.scan) << change.hz;
  }
  SetWARP(true, cycle, HostNS());
  SessionCLOCK(3000000);
  EXPECT_TRUE(KeptWARP());
  EXPECT_EQ(KeptHZ, 3000000u);
  KeptSTART(0);
}

// A press of F10 that comes and goes between two polls still opens the
// console at the next one, at full speed and in kept time, slow or fast.
TEST(SessionRunTest, AnF10TapBetweenTwoPollsOpensTheConsole) {
  struct Case {
    const char* speed;  // empty: full speed
    unsigned hold_ms;
  };
  const Case cases[] = {{"", 0}, {"0.1", 7}, {"0.1", 1100}, {"2", 7}, {"2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speed) + ", held " + std::to_string(c.hold_ms) + " ms");
    const auto dir = std::filesystem::temp_directory_path() / ("zav-f10-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "tap.txt") << "wait 2000\npress F10\nwait " << c.hold_ms
                                   << "\nrelease F10\nwait 3000\ntext console.txt\n";
    std::vector<std::string> args = {"--headless", "--script", "tap.txt"};
    if (*c.speed) args.insert(args.end(), {"--speed", c.speed});
    const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = SplitLINES(ReadPATH(dir / "console.txt"));
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].find("main menu"), std::string::npos);
    std::filesystem::remove_all(dir);
  }
}

// The key that leaves the console (Enter, F1, F9...) is still down when it
// has done so: the machine resumes once it is released, and never sees it.
TEST(SessionRunTest, TheKeyThatLeavesTheConsoleIsNotTheMachines) {
  const auto dir = std::filesystem::temp_directory_path() / ("zav-resume-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* key : {"Enter", "F1", "F9"}) {
    SCOPED_TRACE(key);
    std::ofstream(dir / "resume.txt") << "wait 2000\nshot before.png\nkey F10\nwait 300\npress " << key
                                      << "\nwait 600\nrelease " << key << "\nwait 500\nshot after.png\n";
    const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--script", "resume.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string before = ReadPATH(dir / "before.png");
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before == ReadPATH(dir / "after.png")) << "the monitor saw the key";
  }
  std::filesystem::remove_all(dir);
}
