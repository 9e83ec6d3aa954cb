// The host models the machine and console rely on: the PC keyboard, the
// text screen with its line input, and the scripted back end.
#include "tests/support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"

namespace fs = std::filesystem;

// Checks how the host stands in for a PC: scan codes become BIOS key codes in a queue, an 80 by 25
// screen takes teletype output and echoed line input, and scripts press keys on a virtual clock.
// The state is global, so a test starts with KbdRESET or HeadlessSTART where it depends on a known
// one. Keys go in through KeyDOWN, KeyQUEUE or a script and come out through KeyTAKE, getch or
// bioskey.
TEST(KeyboardModel, BiosCodesDependOnModifiers) {
  struct Case {
    uint8_t scan, shift;
    uint16_t code;
  };
  // The low byte is the character, 0 when there is none: 1Eh gives 1E61h plain, 1E41h with Shift,
  // 1E01h with Ctrl and 1E00h with Alt. The high byte is the scan code, except where a modifier
  // moves a function or paging key, as 3Bh to 54h with Shift. A result of 0 means the key has no
  // code.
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
  // The code is fixed at the press, so it is still a capital A after Shift went up.
  EXPECT_EQ(KeyTAKE(), 0x1E41);  // Shift alone queues nothing
  EXPECT_FALSE(KeyPENDING());

  // Codes 1000h to 100Eh survive in order: a full queue refuses the new key and keeps the old
  // ones.
  for (int i = 0; i < 20; ++i) KeyQUEUE(static_cast<uint16_t>(0x1000 + i));
  int held = 0;
  for (; KeyPENDING(); ++held) EXPECT_EQ(KeyTAKE(), 0x1000 + held);
  EXPECT_EQ(held, 15);  // a PC's ring keeps one slot free

  KeyQUEUE(0x1E61);
  KbdDISCARD();
  EXPECT_FALSE(KeyPENDING());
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
  // Half of 2000h is still owed and 1E61h is queued, so two places must be emptied.
  KbdDISCARD();
  KeyQUEUE(0x3062);
  EXPECT_EQ(getch(), 'b');
}

TEST(TextScreen, TeletypeOutput) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  gotoxy(80, 1);
  ConOUT("ab");  // wraps to the next row
  EXPECT_EQ(TextROW(1).substr(79), "a");
  EXPECT_EQ(TextROW(2)[0], 'b');
  gotoxy(5, 3);
  ConOUT("x\ny\tz\a");
  EXPECT_EQ(TextROW(3).substr(4, 1), "x");
  // The newline also returned to column 1, and the tab went from index 1 to index 8.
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

TEST(TextScreen, HexReadEchoesEditsAndKeepsTheRestOfTheLine) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  struct Case {
    const char* typed;
    bool read;
    unsigned long value;
  };
  // The number is hex with or without 0x, and backspace edits the line before it is parsed, so 12,
  // backspace, 3 reads as 13h. Nine digits do not fit 32 bits and give FFFFFFFFh.
  const Case cases[] = {
      {"\n  \n 1a2B\n", true, 0x1A2B},   {"0x100\n", true, 0x100},     {"0xg\n", true, 0},
      {"12\b3\n", true, 0x13},            {"zz\n", false, 0},           {"123456789\n", true, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    ConDISCARD();
    ScriptTYPE(c.typed);
    unsigned long value = 0;
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ConSCANHEX(value), c.read);
    if (c.read) {
      EXPECT_EQ(value, c.value);
    }
  }
  // What follows the number stays for the next read until discarded.
  ConDISCARD();
  ScriptTYPE("10 20\n");
  unsigned long first = 0, second = 0;
  EXPECT_TRUE(ConSCANHEX(first));
  EXPECT_TRUE(ConSCANHEX(second));
  EXPECT_EQ(first, 0x10u);
  EXPECT_EQ(second, 0x20u);
}

TEST(TextScreen, LineInputEchoesOnTheScreen) {
  HeadlessSTART(ScriptEND::FAIL);
  SetDisplayMODE(MODE_TEXT);
  ScriptTYPE("xyz\bw 1F\n");
  unsigned long value = 0;
  EXPECT_FALSE(ConSCANHEX(value));  // "xyw" is no number
  EXPECT_EQ(TextROW(1).substr(0, 7), "xyw 1F ");
  EXPECT_EQ(CursorROW, 2);
}

namespace {

class ScriptTest : public TempDirTest {
 protected:
  // Returns the error text, or an empty string when the script was accepted.
  std::string Load(const std::string& text) {
    WriteFILE("s.txt", text);
    HeadlessSTART(ScriptEND::QUIT);
    std::string error;
    return ScriptLOAD((dir / "s.txt").string(), error) ? "" : error;
  }
};

}  // namespace

TEST_F(ScriptTest, RejectsBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait\n", ":1: wait takes milliseconds"},
      {"# ok\n\nwait 10x\n", ":3: wait takes milliseconds"},
      {"press Hyper\n", ":1: unknown key \"Hyper\""},
      {"key F13\n", ":1: unknown key"},
      {"type a\\q\n", ":1: bad escape"},
      {"shot\n", ":1: shot needs a file name"},
      {"jump 5\n", ":1: unknown step \"jump\""},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    EXPECT_NE(Load(script).find(message), std::string::npos) << Load(script);
  }
  EXPECT_EQ(Load("# comment\n  wait 5\r\nkey F10\nkey a\nkey 0x1e\ntype A b\\n\ntext t.txt\n"), "");
}

TEST_F(ScriptTest, KeysArriveOnTheVirtualClock) {
  ASSERT_EQ(Load("wait 100\nkey A\nwait 1000\n"), "");
  EXPECT_EQ(bioskey(), 0x1E61);  // the key wait jumps to the press
  EXPECT_EQ(VirtualMS(), 100u);
  EXPECT_EQ(KbdSCAN(), 0x1E);
  delay(30);
  // The key step lets go by itself within 30 ms, with no release in the script.
  EXPECT_EQ(KbdSCAN(), 0x9E);
  EXPECT_FALSE(HostQUIT());
  delay(2000);
  EXPECT_TRUE(HostQUIT());  // the script is over
  // Past the end in QUIT mode a read gives Esc instead of waiting.
  EXPECT_EQ(bioskey(), 0x011B);
}

TEST_F(ScriptTest, FailsClearlyWhenAKeyNeverComes) {
  // The exit happens in a child process, so status 3 and the message on stderr can be checked
  // without ending the run.
  EXPECT_EXIT(
      {
        HeadlessSTART(ScriptEND::FAIL);
        bioskey();
      },
      ::testing::ExitedWithCode(3), "waits for a key that the script does not give");
}
