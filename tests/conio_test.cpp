// The text console: teletype output on the 80x25 screen and its line input.
#include <gtest/gtest.h>

#include <string>

#include "frontend/headless/headless.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "platform/textscreen.h"
#include "tests/support.h"

namespace {

using TextScreen = PowerOnTest;

}  // namespace

TEST_F(TextScreen, TeletypeOutput) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  gotoxy(80, 1);
  ConOUT("ab");  // wraps to the next row
  EXPECT_EQ(TextROW(1).substr(79), "a");
  EXPECT_EQ(TextROW(2)[0], 'b');
  gotoxy(5, 3);
  ConOUT("x\ny\tz\a");
  EXPECT_EQ(TextROW(3).substr(4, 1), "x");
  EXPECT_EQ(TextROW(4).substr(0, 10), "y       z ");
  EXPECT_EQ(BellCOUNT(), 1u);  // the bell prints nothing
  textattr(ATTR_INVERSE);
  gotoxy(1, 25);
  cprintf("last\n");
  EXPECT_EQ(TextROW(24).substr(0, 4), "last");  // scrolled up by one
  EXPECT_EQ(TextSCREEN[23][0].attr, ATTR_INVERSE);
  EXPECT_EQ(TextROW(25), std::string(80, ' '));
  EXPECT_EQ(CursorROW, 25);
  EXPECT_EQ(CursorCOL, 1);
}

// One line answers one read: an empty line holds no number.
TEST_F(TextScreen, HexReadEchoesEditsAndKeepsTheRestOfTheLine) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  struct Case {
    const char* typed;
    bool read;
    unsigned long value;
  };
  const Case cases[] = {
      {"   1a2B\n", true, 0x1A2B},        {"0x100\n", true, 0x100},     {"0xg\n", true, 0},
      {"12\b3\n", true, 0x13},            {"zz\n", false, 0},           {"123456789\n", true, 0xFFFFFFFF},
      {"\n", false, 0},                    {"   \n", false, 0},          {"1\b\n", false, 0},
  };
  for (const Case& c : cases) {
    ConDISCARD();
    ScriptTYPE(c.typed);
    unsigned long value = 0;
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ConSCANHEX(value) == 0, c.read);
    if (c.read) {
      EXPECT_EQ(value, c.value);
    }
  }
  // What follows the number stays for the next read until discarded.
  ConDISCARD();
  ScriptTYPE("10 20\n");
  unsigned long first = 0, second = 0;
  EXPECT_EQ(ConSCANHEX(first), 0);
  EXPECT_EQ(ConSCANHEX(second), 0);
  EXPECT_EQ(first, 0x10u);
  EXPECT_EQ(second, 0x20u);
}

TEST_F(TextScreen, LineInputEchoesOnTheScreen) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  ConDISCARD();
  ScriptTYPE("xyz\bw 1F\n");
  unsigned long value = 0;
  EXPECT_EQ(ConSCANHEX(value), -1);  // "xyw" is no number
  EXPECT_EQ(TextROW(1).substr(0, 7), "xyw 1F ");
  EXPECT_EQ(CursorROW, 2);
}

TEST_F(TextScreen, EscEndsTheReadAndDropsTheLine) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  for (const char* before : {"", "12", " 3", "7\b", "0x"}) {
    SCOPED_TRACE(before);
    ConDISCARD();
    ScriptTYPE(before);
    ScriptKEY(SCAN_ESC);
    ScriptTYPE("34\n");
    unsigned long value = 0x99;
    EXPECT_EQ(ConSCANHEX(value), 27);
    EXPECT_EQ(value, 0x99u);
    // Nothing of the dropped line is left for the next read.
    EXPECT_EQ(ConSCANHEX(value), 0);
    EXPECT_EQ(value, 0x34u);
  }
}
