// Pasted text: each key held until the program has read it, its release
// until the program has read that too, so that nothing is lost however
// busy the program is; the host's own keys go first; a paste can be cut
// off; and text arrives at the monitor's prompt exactly, at full speed and
// at a kept clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "firmware_screen.h"
#include "frontend/session.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "tests/quiet_session.h"
#include "tests/support.h"

namespace {

class PasteTest : public QuietSessionTest {};

// The program reads the rows of the columns selected by port A's cleared bits.
void ReadCOLUMNS(uint8_t selected) {
  Poke(0xF400, {static_cast<uint8_t>(~selected)});
  (void)Peek(0xF401);
}

std::string Seen() {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%s", KbdSCAN(), KbdSHIFT() ? "+shift" : "");
  return text;
}

}  // namespace

TEST_F(PasteTest, EachKeyAndEachReleaseWaitsForTheProgramToReadItsColumn) {
  ASSERT_EQ(SessionPASTE("aB\nb").typed, 4u);
  // a, B and b are in column 4 of the key matrix, Enter in column 1.
  const struct {
    uint8_t read;  // the columns the program reads before the poll
    const char* seen;
  } polls[] = {
      {0x00, "1E"},  // a goes down at once
      {0x00, "1E"}, {0x01, "1E"}, {0x10, "9E"},  // up once column 4 was read
      {0x00, "9E"}, {0x10, "30+shift"},          // B and its Shift once the program saw a up
      {0xEF, "30+shift"}, {0x10, "B0+shift"},
      {0x10, "1C"},  // the Shift up, and Enter down
      {0x02, "9C"}, {0x02, "30"}, {0x10, "B0"}, {0xFF, "B0"},
  };
  for (const auto& poll : polls) {
    if (poll.read) ReadCOLUMNS(poll.read);
    HostPOLL();
    EXPECT_EQ(Seen(), poll.seen) << "after reading columns " << int(poll.read);
  }
  EXPECT_EQ(SessionPasteLEFT(), 0u);
}

// The console reads the keyboard's queue: a key wait takes one event of a
// paste, and a delay's end, which takes all the host gave, none.
TEST_F(PasteTest, TheConsoleTakesAPastedEventAtEachKeyWait) {
  SessionPASTE("xy");
  delay(10);
  EXPECT_FALSE(KeyPENDING());
  std::vector<uint16_t> typed;
  for (int wait = 0; wait < 4; ++wait) {
    HostWAIT();
    while (KeyPENDING()) typed.push_back(KeyTAKE());
  }
  EXPECT_EQ(typed, (std::vector<uint16_t>{0x2D78, 0x1579}));
  EXPECT_EQ(KbdSCAN(), 0x95);
}

TEST_F(PasteTest, WhatIsTypedSkippedAndLeftOut) {
  const struct {
    std::string text;
    size_t typed, skipped, left_out;
  } cases[] = {
      {"", 0, 0, 0},
      {"\r\n\n\r", 3, 0, 0},  // CR LF, LF and CR: three Enters
      {"\t~ ", 3, 0, 0},
      {"\xC3\xA9\xE2\x82\xAC\x1B\x7F\x01", 0, 5, 0},  // é, €, Esc, DEL, ^A
      {std::string(PASTE_MOST + 3, 'q') + "\x01", PASTE_MOST, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 8));
    const PasteCOUNT count = SessionPASTE(c.text);
    EXPECT_EQ(count.typed, c.typed);
    EXPECT_EQ(count.skipped, c.skipped);
    EXPECT_EQ(count.left_out, c.left_out);
    EXPECT_EQ(SessionPasteLEFT(), c.typed);
    EXPECT_EQ(SessionPasteDROP(), c.typed);
  }
}

// What is dropped is what the machine has not seen go down; a key it has
// is let go, so that none stays held.
TEST_F(PasteTest, DroppingThePasteLetsGoOfTheKeyThatIsDown) {
  SessionPASTE("AbC");
  HostPOLL();
  EXPECT_EQ(Seen(), "1E+shift");
  EXPECT_EQ(SessionPasteDROP(), 2u);
  for (int poll = 0; poll < 3; ++poll) {
    ReadCOLUMNS(0xFF);
    HostPOLL();
  }
  EXPECT_EQ(Seen(), "AA") << "a up, then the Shift it was typed with";
  EXPECT_EQ(SessionPasteLEFT(), 0u);
}

namespace {

class PasteMonitorTest : public FirmwareTEST {};

// The monitor draws a dump, lists its commands and scrolls meanwhile: long
// stretches in which it reads no key.
const char* const PASTED = "D 300\\nH\\nM 300 5A 61 76\\nD 300\\nx1 ~!@#$%^&*()_+{}|:\"<>?`-=[]\\\\;',./";

}  // namespace

TEST_F(PasteMonitorTest, TextArrivesAtThePromptExactly) {
  for (const char* speed : {"", "2"}) {
    SCOPED_TRACE(speed);
    std::vector<std::string> args;
    if (*speed) args = {"--speed", speed};
    ASSERT_EQ(Run(std::string("wait 2000\npaste ") + PASTED + "\nwait 30000\nshot pasted.png\n", args), 0);
    const std::vector<std::string> rows = Screen("pasted.png");
    EXPECT_EQ(rows[0], "> H");
    EXPECT_EQ(rows[5], "R name          run from ROM disk");
    EXPECT_EQ(rows[6], "> M 300 5A 61 76");
    EXPECT_EQ(rows[7], "> D 300");
    EXPECT_EQ(rows[8], "0300 5A 61 76 00 00 00 00 00 Zav.....");
    EXPECT_EQ(rows[23], "0378 00 00 00 00 00 00 00 00 ........");
    EXPECT_EQ(rows[24], "> x1 ~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./_");
  }
}
