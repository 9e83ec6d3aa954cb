// The main menu and register display, read cell by cell from the text screen.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "cpu/cpu.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "tests/support.h"

namespace {

using MenuTest = ConsoleTest;

}  // namespace

TEST_F(MenuTest, ShowsTitleMenuLineAndMachineState) {
  // The registers get values that differ from one another, so that two swapped fields would show.
  LastPAGE = 1;
  ScrPAGE = 0;
  ModeSCR = 6;
  reg_PC = 0x0100;
  reg_SP = 0xFFFE;
  // 46h is 40h + 04h + 02h: Z and P are set, and 02h has no field on the screen.
  reg_F = 0x46;
  reg_A = 0x12, reg_B = 0x34, reg_C = 0x56, reg_D = 0x78;
  reg_E = 0x9A, reg_H = 0xBC, reg_L = 0xDE;
  ScriptKEY(SCAN_ENTER);
  EXPECT_EQ(MainMENU(), 0);

  EXPECT_EQ(Trimmed(1), std::string(23, ' ') + "*** Zavik-128.2 main menu ***");
  EXPECT_EQ(Trimmed(2), "");
  EXPECT_EQ(Trimmed(3),
            "[F1]-Help  [F2]-Save  [F3]-View  [F4]-Edit  [F5]-Load  [F6]-Save  [F9]-continue");
  EXPECT_EQ(Trimmed(4), "");
  EXPECT_EQ(Trimmed(5), "");
  EXPECT_EQ(Trimmed(6), "RAM-page[1], Screen[0], VideoMode[6]");
  EXPECT_EQ(Trimmed(7), "");
  EXPECT_EQ(Trimmed(8), "[PC]=0100h, [SP]=FFFEh,  Flags: S=0  Z=1  AC=0  P=1  C=0");
  EXPECT_EQ(Trimmed(9),
            "[A]=12h  [F]=46h  [B]=34h  [C]=56h  [D]=78h  [E]=9Ah  [H]=BCh  [L]=DEh");
  EXPECT_EQ(Trimmed(10), "");
}

TEST_F(MenuTest, EachFlagBitHasItsOwnField) {
  struct Case {
    uint8_t flags;
    const char* shown;
  };
  // The single bits 80h, 40h, 10h, 04h and 01h each light one field. 2Ah holds the three remaining
  // bits and must light none.
  const Case cases[] = {
      {0x80, "S=1  Z=0  AC=0  P=0  C=0"}, {0x40, "S=0  Z=1  AC=0  P=0  C=0"},
      {0x10, "S=0  Z=0  AC=1  P=0  C=0"}, {0x04, "S=0  Z=0  AC=0  P=1  C=0"},
      {0x01, "S=0  Z=0  AC=0  P=0  C=1"}, {0x2A, "S=0  Z=0  AC=0  P=0  C=0"},
      {0xFF, "S=1  Z=1  AC=1  P=1  C=1"},
  };
  for (const Case& c : cases) {
    SetDisplayMODE(MODE_TEXT);
    reg_F = c.flags;
    PrintPSW();
    SCOPED_TRACE(c.shown);
    // The flags are searched for within the row, because PC and SP stand before them.
    EXPECT_NE(TextROW(4).find(std::string("Flags: ") + c.shown), std::string::npos) << TextROW(4);
  }
}

TEST_F(MenuTest, KeysThatResumeEndOrAreReadPast) {
  struct Case {
    const char* name;
    std::vector<uint16_t> ignored;  // BIOS codes read past
    uint16_t final_key;
    int result;
  };
  // Shift+F1, a letter, F10, a cursor key and Ctrl+Enter are not in the menu's table.
  const std::vector<uint16_t> noise = {0x5400, 0x1E61, 0x4400, 0x4800, 0x1C0A};
  // F3 and F5 are absent because they lead to the viewer and the file picker, which need further
  // keys; the tests below cover them. Only Esc returns 27, and the other keys here return 0.
  const Case cases[] = {
      {"Esc ends", noise, KEY_ESC, 27},  {"Enter", noise, KEY_ENTER, 0},
      {"F1", {}, KEY_F1, 0},            {"F2", {}, KEY_F2, 0},
      {"F4", {}, KEY_F4, 0},            {"F6", {}, KEY_F6, 0},
      {"F7", {}, KEY_F7, 0},            {"F8", {}, KEY_F8, 0},
      {"F9", noise, KEY_F9, 0},
  };
  for (const Case& c : cases) {
    SetDisplayMODE(MODE_TEXT);
    for (uint16_t code : c.ignored) KeyQUEUE(code);
    KeyQUEUE(c.final_key);
    KeyQUEUE(0x3920);  // a key after the deciding one stays queued
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MainMENU(), c.result);
    ASSERT_TRUE(KeyPENDING());
    EXPECT_EQ(KeyTAKE(), 0x3920);
    // Exactly one key may be left. A second would mean that the menu stopped before it had read
    // past the ignored codes.
    EXPECT_FALSE(KeyPENDING());
  }
}

TEST_F(MenuTest, ViewerReturnResumesEmulation) {
  KeyQUEUE(KEY_F3);
  KeyQUEUE(KEY_ESC);  // Esc leaves the viewer, not the program
  // Esc pressed in the menu itself would give 27, so 0 shows that the viewer used it up and the
  // menu then returned as it does for F9.
  EXPECT_EQ(MainMENU(), 0);
  EXPECT_FALSE(KeyPENDING());
}

TEST_F(MenuTest, CancelledLoadWaitsForOneMoreKey) {
  // A cancelled pick is handled like a refused file: F5 and Esc end the load, the menu's wait
  // takes 1E61h, and 3920h must still be queued when it returns 0.
  KeyQUEUE(KEY_F5);
  KeyQUEUE(KEY_ESC);  // Esc in the file picker
  KeyQUEUE(0x1E61);  // the extra key the menu waits for
  KeyQUEUE(0x3920);
  EXPECT_EQ(MainMENU(), 0);
  ASSERT_TRUE(KeyPENDING());
  EXPECT_EQ(KeyTAKE(), 0x3920);
}
