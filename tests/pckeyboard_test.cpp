// The PC keyboard model: BIOS codes, the controller's last byte, the shift
// bits, the queue and getch's split of extended keys.
#include <gtest/gtest.h>

#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"

TEST(KeyboardModel, BiosCodesDependOnModifiers) {
  struct Case {
    uint8_t scan, shift;
    uint16_t code;
  };
  const Case cases[] = {
      {0x01, 0, 0x011B},           {0x1C, 0, 0x1C0D},          {0x1C, SHIFT_CTRL, 0x1C0A},
      {0x3B, 0, 0x3B00},           {0x3B, SHIFT_LEFT, 0x5400}, {0x3B, SHIFT_RIGHT, 0x5400},
      {0x3B, SHIFT_CTRL, 0x5E00},  {0x3B, SHIFT_ALT, 0x6800},  {0x43, 0, 0x4300},
      {0x44, 0, 0x4400},           {0x1E, 0, 0x1E61},          {0x1E, SHIFT_LEFT, 0x1E41},
      {0x1E, SHIFT_CTRL, 0x1E01},  {0x1E, SHIFT_ALT, 0x1E00},  {0x02, SHIFT_LEFT, 0x0221},
      {0x48, 0, 0x4800},           {0x51, 0, 0x5100},          {0x49, SHIFT_CTRL, 0x8400},
      {0x2A, 0, 0},                {0x1D, 0, 0},               {0x3A, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BiosCODE(c.scan, c.shift), c.code) << std::hex << int(c.scan);
}

TEST(KeyboardModel, LastByteShiftBitsAndQueue) {
  KbdRESET();
  EXPECT_TRUE(KbdSCAN() & SCAN_BREAK);  // nothing is down at start
  KeyDOWN(SCAN_LSHIFT);
  KeyDOWN(0x1E);
  EXPECT_EQ(KbdSCAN(), 0x1E);
  EXPECT_EQ(KbdSHIFT(), SHIFT_LEFT);
  KeyUP(0x1E);
  EXPECT_EQ(KbdSCAN(), 0x9E);
  KeyUP(SCAN_LSHIFT);
  EXPECT_EQ(KbdSHIFT(), 0);
  ASSERT_TRUE(KeyPENDING());
  EXPECT_EQ(KeyTAKE(), 0x1E41);  // Shift alone queues nothing
  EXPECT_FALSE(KeyPENDING());

  for (int i = 0; i < 20; ++i) KeyQUEUE(static_cast<uint16_t>(0x1000 + i));
  int held = 0;
  for (; KeyPENDING(); ++held) EXPECT_EQ(KeyTAKE(), 0x1000 + held);
  EXPECT_EQ(held, 15);  // a PC's ring keeps one slot free

  KeyQUEUE(0x1E61);
  KbdDISCARD();
  EXPECT_FALSE(KeyPENDING());
}

TEST(KeyboardModel, CharactersAreTypedOnTheMainKeys) {
  struct Case {
    char c;
    uint8_t scan;
    bool shifted;
  };
  const Case cases[] = {{'a', 0x1E, false}, {'A', 0x1E, true}, {'*', 0x09, true}, {'+', 0x0D, true},
                        {'-', 0x0C, false}, {'7', 0x08, false}, {'.', 0x34, false}, {'\n', SCAN_ENTER, false}};
  for (const Case& c : cases) {
    uint8_t scan = 0;
    bool shifted = false;
    ASSERT_TRUE(CharKEY(c.c, scan, shifted)) << c.c;
    EXPECT_EQ(scan, c.scan) << c.c;
    EXPECT_EQ(shifted, c.shifted) << c.c;
  }
}

TEST(KeyboardModel, GetchSplitsExtendedKeys) {
  HeadlessSTART(ScriptEND::FAIL);
  KeyQUEUE(0x4800);  // Up
  KeyQUEUE(0x1E61);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x48);
  EXPECT_EQ(getch(), 'a');
  // A discard drops the pending half too: Alt+D must not come back as a space.
  KeyQUEUE(0x2000);
  KeyQUEUE(0x1E61);
  EXPECT_EQ(getch(), 0);
  KbdDISCARD();
  KeyQUEUE(0x3062);
  EXPECT_EQ(getch(), 'b');
}
