// The memory viewer, read cell by cell from the text screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "cpu/cpu.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "support.h"

namespace {

// Function keys have consecutive scan codes, so each of these is SCAN_F1 plus its distance from
// F1.
enum : uint8_t { SCAN_F2 = SCAN_F1 + 1, SCAN_F3 = SCAN_F1 + 2, SCAN_F7 = SCAN_F1 + 6, SCAN_F9 = SCAN_F1 + 8 };

// Gives each test known memory contents, so a dump read from the wrong page or region shows the
// wrong bytes. The fill runs after the base SetUp, so these patterns are what the tests start
// from.
class ViewerTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Each page, the common RAM and the ROM tell themselves apart.
    for (uint8_t page = 0; page < 4; ++page) std::memset(PageTABLE[page], 0x10 + page, RAM_PAGE_SIZE);
    // Seven is odd, so 256 bytes in a row hold 256 different values and a shifted dump line cannot
    // match by chance.
    for (uint32_t i = 0; i < UCRAM_SIZE; ++i) BufUCRAM[i] = uint8_t(i * 7);
    // Mixing in the high byte makes the 256-byte blocks differ: offset 0000h holds 5Ah, while
    // offset 0100h holds 5Bh.
    for (uint32_t i = 0; i < ROM_SIZE; ++i) BufROM[i] = uint8_t(i ^ (i >> 8) ^ 0x5A);
  }
};


// A dump line as it must look: address, sixteen values, the characters.
std::string DumpLINE(uint16_t line, const uint8_t* bytes) {
  // Eighty columns and the terminator. The line itself takes 74: 9 for the address part, 48 for
  // the values, 1 blank and 16 characters.
  char text[81];
  int n = std::snprintf(text, sizeof text, "   %.4X: ", line);
  for (int i = 0; i < 16; ++i) n += std::snprintf(text + n, sizeof text - size_t(n), "%.2X ", bytes[i]);
  n += std::snprintf(text + n, sizeof text - size_t(n), " ");
  // A blank (20h) shows as a dot, but 7Fh shows as itself. These characters are stored without
  // snprintf, so the terminator has to be added by hand afterwards.
  for (int i = 0; i < 16; ++i) text[n++] = bytes[i] > 0x20 && bytes[i] < 0x80 ? char(bytes[i]) : '.';
  text[n] = 0;
  std::string row = text;
  // Padding to the full width makes the comparison with a screen row also catch stray characters
  // to the right of the dump.
  row.resize(80, ' ');
  return row;
}

// The bytes of one dump line as the memory map places them.
std::vector<uint8_t> MapBYTES(uint8_t page, uint16_t line) {
  std::vector<uint8_t> bytes;
  // The counter is wider than an address because the line at FFF0h ends at 10000h; a 16-bit
  // counter would wrap to 0 and never reach that end.
  for (uint32_t a = line; a < uint32_t(line) + 16; ++a) {
    if (a < 0xF000) bytes.push_back(PageTABLE[page][a]);
    else if (a < 0xF400) bytes.push_back(BufUCRAM[a - 0xF000]);
    else if (a < 0xF800) bytes.push_back(0x00);  // only the empty block is used below
    else bytes.push_back(BufROM[a - 0xF800]);
  }
  return bytes;
}

// Checks the sixteen dump lines on rows 8 to 23. The base must have a zero low byte, as the viewer
// starts its dump on a 256-byte boundary.
void ExpectDUMP(uint8_t page, uint16_t base) {
  for (int line = 0; line < 16; ++line) {
    const uint16_t at = uint16_t(base + line * 16);
    SCOPED_TRACE(at);
    EXPECT_EQ(TextROW(8 + line), DumpLINE(at, MapBYTES(page, at).data()));
  }
}

// Builds row 5 as the viewer shows it outside a prompt. The address appears in full, low byte
// included, though the dump below starts at its 256-byte boundary.
std::string Row5(unsigned page, unsigned addr) {
  char text[32];
  std::snprintf(text, sizeof text, "Page[%u]  Addr=%.4Xh", page, addr);
  return text;
}

}  // namespace

TEST_F(ViewerTest, ScreenShowsTitleKeysStateAndDump) {
  // Puts every byte value on the screen once, so both edges of the printable range are seen.
  for (int i = 0; i < 256; ++i) BufPAGE0[0x1200 + i] = uint8_t(i);
  // An address off the boundary tells the two uses apart: row 5 must show 1234h while the dump
  // starts at 1200h.
  ViewADDR = 0x1234;
  // LastPAGE and reg_PC get values that differ from the viewed page and address, so the checks at
  // the end would notice if drawing the dump disturbed them.
  LastPAGE = 2;
  reg_PC = 0xABCD;
  // Keys are queued before the call because MenuVIEW returns only after a key that leaves it.
  KeyQUEUE(KEY_ESC);
  EXPECT_EQ(MenuVIEW(), 27);

  EXPECT_EQ(Trimmed(1), std::string(27, ' ') + "*** View ***");
  EXPECT_EQ(Trimmed(2),
            "[F1]-new page, [F2]-new addr, [F3]-radix, [F4]-edit, [F7]-goto, [F9]-continue");
  EXPECT_EQ(Trimmed(3),
            "[Up]-previous dump, [Down]-next dump, [Left]-previous page, [Right]-next page");
  EXPECT_EQ(Trimmed(4), "");
  EXPECT_EQ(Trimmed(5), "Page[0]  Addr=1234h");
  EXPECT_EQ(Trimmed(6), "");
  EXPECT_EQ(Trimmed(7),
            "   Addr:  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F  0123456789ABCDEF");
  EXPECT_EQ(Trimmed(8),
            "   1200: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................");
  EXPECT_EQ(Trimmed(10),
            "   1220: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F  .!\"#$%&'()*+,-./");
  EXPECT_EQ(Trimmed(15),
            "   1270: 70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F  pqrstuvwxyz{|}~\x7F");
  EXPECT_EQ(Trimmed(16),
            "   1280: 80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F  ................");
  EXPECT_EQ(Trimmed(23),
            "   12F0: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ................");
  ExpectDUMP(0, 0x1200);
  EXPECT_EQ(Trimmed(24), "");
  EXPECT_EQ(Trimmed(25), "");
  for (int row = 1; row <= TEXT_ROWS; ++row)
    for (int col = 1; col <= TEXT_COLS; ++col) EXPECT_EQ(TextSCREEN[row - 1][col - 1].attr, ATTR_NORMAL);
  EXPECT_EQ(LastPAGE, 2);
  EXPECT_EQ(reg_PC, 0xABCD);
  EXPECT_EQ(ViewADDR, 0x1234);
}

TEST_F(ViewerTest, KeysStepAddressAndPageAndWrap) {
  struct Case {
    const char* what;
    uint8_t page;
    uint16_t addr;
    std::vector<uint16_t> keys;
    uint8_t to_page;
    uint16_t to_addr;
  };
  // Up and Down move by 100h modulo 10000h and keep the low byte: FF34h + 100h gives 0034h. Pages
  // wrap modulo 4, so Right from 3 gives 0 and Left from 0 gives 3.
  const Case cases[] = {
      {"Up wraps", 0, 0x0034, {KEY_UP}, 0, 0xFF34},
      {"Down wraps", 0, 0xFF34, {KEY_DOWN}, 0, 0x0034},
      {"Up twice", 1, 0x0150, {KEY_UP, KEY_UP}, 1, 0xFF50},
      {"Down", 2, 0x1234, {KEY_DOWN}, 2, 0x1334},
      {"Right wraps", 3, 0x0100, {KEY_RIGHT}, 0, 0x0100},
      {"F1 wraps", 3, 0x0100, {KEY_F1}, 0, 0x0100},
      {"Left wraps", 0, 0x0100, {KEY_LEFT}, 3, 0x0100},
      {"Left", 1, 0x0100, {KEY_LEFT}, 0, 0x0100},
      {"Right twice", 1, 0x0100, {KEY_RIGHT, KEY_F1}, 3, 0x0100},
      {"F3, F4 and others redraw", 2, 0x0100, {KEY_F3, KEY_F4, 0x5400, 0x1E61, 0x4400}, 2, 0x0100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewPAGE = c.page;
    ViewADDR = c.addr;
    // The case's keys go in first and Esc last, so the screen checked below is the one drawn after
    // the final step.
    for (uint16_t key : c.keys) KeyQUEUE(key);
    KeyQUEUE(KEY_ESC);
    EXPECT_EQ(MenuVIEW(), 27);
    EXPECT_EQ(ViewPAGE, c.to_page);
    EXPECT_EQ(ViewADDR, c.to_addr);
    EXPECT_EQ(Trimmed(5), Row5(c.to_page, c.to_addr));
    ExpectDUMP(c.to_page, c.to_addr & 0xFF00);
  }
}

// Each of the two passes moves one page and 100h further without resetting the view, so page 2 and
// 0200h at the end show that both exits kept it.
TEST_F(ViewerTest, EnterAndF9LeaveWithZeroAndKeepTheViewForNextTime) {
  for (uint16_t key : {KEY_ENTER, KEY_F9}) {
    KeyQUEUE(KEY_DOWN);
    KeyQUEUE(KEY_RIGHT);
    KeyQUEUE(key);
    EXPECT_EQ(MenuVIEW(), 0);
  }
  KeyQUEUE(KEY_ESC);
  EXPECT_EQ(MenuVIEW(), 27);
  EXPECT_EQ(Trimmed(5), "Page[2]  Addr=0200h");
}

TEST_F(ViewerTest, DumpFollowsTheMemoryMapWhateverThePage) {
  // The blocks lie on both sides of the borders in the map: EF00h is the last of paged RAM, F000h
  // the first of common RAM and F800h the first of ROM. The blocks at F400h and F500h hold devices
  // and have their own test.
  for (uint16_t addr : {0x0000, 0x7F00, 0xEF00, 0xF000, 0xF300, 0xF600, 0xF700, 0xF800, 0xFF00}) {
    for (uint8_t page = 0; page < 4; ++page) {
      SCOPED_TRACE(addr);
      SCOPED_TRACE(page);
      // 3 - page never equals page, so a dump that left its own page in LastPAGE would fail the
      // check below.
      LastPAGE = uint8_t(3 - page);
      reg_PC = 0x4321;
      PrintDUMP(page, uint16_t(addr + 0x9A));  // the low byte is dropped
      ExpectDUMP(page, addr);
      EXPECT_EQ(LastPAGE, 3 - page);
      EXPECT_EQ(reg_PC, 0x4321);
      EXPECT_EQ(LastByte, MapBYTES(page, uint16_t(addr + 0xF0))[15]);  // the last byte read
    }
  }
  // The last line of the top block ends at FFFFh.
  EXPECT_EQ(TextROW(23).substr(3, 4), "FFF0");
}

TEST_F(ViewerTest, DeviceAddressesShowWhatAReadSeesAndLatchNothing) {
  portF4_A = 0xEF;  // column 4, where A sits on row 1
  portF4_CFG = 0x82;
  KeyDOWN(0x1E);  // A held down
  KbdSETSHIFT(SHIFT_LEFT);
  KbdDISCARD();
  portF5_B = 0x34;
  portF5_C = 0x12;
  portF5_CFG = 0x90;
  // Port C holds the high byte and port B the low byte of the disk address: 12h and 34h select
  // 1234h, so C9h must appear as the first byte at F500h.
  BufDISK[0x1234] = 0xC9;
  for (uint16_t addr : {0xF400, 0xF500}) {
    SCOPED_TRACE(addr);
    ViewADDR = addr;
    KeyQUEUE(KEY_ESC);
    EXPECT_EQ(MenuVIEW(), 27);
    // The four registers repeat through the whole block, so each line shows this group four times.
    // The 54 columns compared are 6 for the label and 4 × 12 for the values.
    const std::string ports = addr == 0xF400 ? "EF FD DF 82 " : "C9 34 12 90 ";
    for (int line = 0; line < 16; ++line) {
      char label[8];
      std::snprintf(label, sizeof label, "%.4X: ", addr + line * 16);
      EXPECT_EQ(TextROW(8 + line).substr(3, 54), label + ports + ports + ports + ports);
    }
  }
  // Showing the device addresses must leave the port registers as they were set.
  EXPECT_EQ(portF4_A, 0xEF);
  EXPECT_EQ(portF4_CFG, 0x82);
  EXPECT_EQ(portF5_B, 0x34);
  EXPECT_EQ(portF5_C, 0x12);
  EXPECT_EQ(portF5_CFG, 0x90);
}

TEST_F(ViewerTest, F2ReadsANewAddress) {
  struct Case {
    const char* typed;
    uint16_t addr;
    bool bell;
  };
  // Hex digits are read up to the first other character, after optional blanks and 0x. A value
  // must fit 16 bits: FFFFh is taken, 10000h is refused. In "zz 12" the later 12 is not searched
  // for.
  const Case cases[] = {
      {"100\n", 0x0100, false},
      {"   0x100\n", 0x0100, false},  // leading blanks are skipped
      {"0X1aB rest\n", 0x01AB, false},
      {"ffff\n", 0xFFFF, false},
      {"zz 12\n", 0x1234, false},  // no number: the address stays
      {"\n", 0x1234, false},       // nor on an empty line
      {"10000\n", 0x1234, true},   // too wide: it stays, with the bell
      {"123456789\n", 0x1234, true},
      {"0x0100 and a line long enough to run on into the row below the address\n", 0x0100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ViewADDR = 0x1234;
    const std::string shot = (dir / "typing.txt").string();
    ScriptKEY(SCAN_F2);
    // The screen is captured between the F2 key and the typing, so the file shows the prompt
    // before any character is echoed.
    ScriptTEXT(shot);
    ScriptTYPE(c.typed);
    ScriptKEY(SCAN_ESC);
    // The counter runs on across cases, so the difference is what this case rang.
    const unsigned bells = BellCOUNT();
    EXPECT_EQ(MenuVIEW(), 27);
    EXPECT_EQ(ViewADDR, c.addr);
    EXPECT_EQ(BellCOUNT() - bells, c.bell ? 1u : 0u);
    EXPECT_EQ(Trimmed(5), Row5(0, c.addr));  // the typed line is gone
    EXPECT_EQ(Trimmed(6), "");
    ExpectDUMP(0, c.addr & 0xFF00);
    // While typing, the old address was blanked out.
    std::ifstream in(shot);
    std::string row;
    // Row 5 of the screen is the fifth line of the file; the four before it are read and
    // overwritten.
    for (int i = 0; i < 5; ++i) std::getline(in, row);
    EXPECT_EQ(row, "Page[0]  Addr=");
  }
}

// The first read takes 10 and leaves 20 unread on its line. If that remainder survived, the second
// F2 would give 0020h instead of 0030h.
TEST_F(ViewerTest, EachReadDiscardsWhatThePreviousLineLeft) {
  ScriptKEY(SCAN_F2);
  ScriptTYPE("10 20\n");
  ScriptKEY(SCAN_F2);
  ScriptTYPE("30\n");
  ScriptKEY(SCAN_ESC);
  EXPECT_EQ(MenuVIEW(), 27);
  EXPECT_EQ(ViewADDR, 0x0030);
}

TEST_F(ViewerTest, F7SetsTheProgramCounterAndLeaves) {
  struct Case {
    const char* typed;
    uint16_t pc;
    const char* row5;  // the typed line echoes from column 21
  };
  // No Esc is scripted after these lines, because an accepted address leaves the viewer by itself
  // with 0. The view address moves along with the program counter.
  const Case cases[] = {
      {"100\n", 0x0100, "Page[0]  Goto addr: 100"},
      {" 0x0F800\n", 0xF800, "Page[0]  Goto addr:  0x0F800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ViewADDR = 0x1234;
    reg_PC = 0x5555;
    const std::string shot = (dir / "typing.txt").string();
    ScriptKEY(SCAN_F7);
    ScriptTEXT(shot);
    ScriptTYPE(c.typed);
    EXPECT_EQ(MenuVIEW(), 0);
    EXPECT_EQ(reg_PC, c.pc);
    EXPECT_EQ(ViewADDR, c.pc);
    EXPECT_EQ(Trimmed(5), c.row5);
    std::ifstream in(shot);
    std::string row;
    for (int i = 0; i < 5; ++i) std::getline(in, row);
    EXPECT_EQ(row, "Page[0]  Goto addr:");
  }
}

// Esc, or a line that gives no address, leaves the prompt with nothing
// changed: the viewer shows again as it was and waits for its keys.
TEST_F(ViewerTest, PromptsWithoutAnAddressChangeNothing) {
  struct Case {
    const char* what;
    uint8_t prompt;
    const char* typed;  // before the key that ends the prompt
    uint8_t end;
    bool bell;
  };
  // Long enough to run past the end of row 5, so the checks below also show that the rows under
  // the prompt are restored. The table keeps pointers into this string, so it must outlive the
  // table.
  const std::string long_line(127, 'q');
  const Case cases[] = {
      {"F7 no number", SCAN_F7, "g", SCAN_ENTER, false},
      {"F7 empty line", SCAN_F7, "", SCAN_ENTER, false},
      {"F7 too wide", SCAN_F7, "1FFFF", SCAN_ENTER, true},
      {"F7 Esc at once", SCAN_F7, "", SCAN_ESC, false},
      {"F7 Esc after a number", SCAN_F7, "100", SCAN_ESC, false},
      {"F7 Esc after a long line", SCAN_F7, long_line.c_str(), SCAN_ESC, false},
      {"F2 Esc after a number", SCAN_F2, "100", SCAN_ESC, false},
      {"F2 Esc after a long line", SCAN_F2, long_line.c_str(), SCAN_ESC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewADDR = 0x1234;
    ViewPAGE = 1;
    reg_PC = 0x5555;
    ScriptKEY(c.prompt);
    ScriptTYPE(c.typed);
    ScriptKEY(c.end);
    // Down turns 1234h into 1334h, which proves that the prompt ended and the viewer went on from
    // the unchanged address.
    ScriptKEY(SCAN_DOWN);  // the viewer's own keys work again
    ScriptKEY(SCAN_ESC);
    const unsigned bells = BellCOUNT();
    EXPECT_EQ(MenuVIEW(), 27);
    EXPECT_EQ(reg_PC, 0x5555);
    EXPECT_EQ(ViewPAGE, 1);
    EXPECT_EQ(ViewADDR, 0x1334);
    EXPECT_EQ(BellCOUNT() - bells, c.bell ? 1u : 0u);
    EXPECT_EQ(Trimmed(4), "");
    EXPECT_EQ(Trimmed(5), Row5(1, 0x1334));
    EXPECT_EQ(Trimmed(6), "");
    EXPECT_EQ(Trimmed(7), "   Addr:  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F  0123456789ABCDEF");
    ExpectDUMP(1, 0x1300);
  }
}

// Function and cursor keys type nothing into a prompt.
TEST_F(ViewerTest, PromptsIgnoreFunctionAndCursorKeys) {
  reg_PC = 0x5555;
  ScriptKEY(SCAN_F7);
  ScriptTYPE("1");
  // The casts give the list a single element type, which the loop needs to deduce it. The keys
  // fall between "1" and "00", so the result is 0100h only if they neither add a character nor end
  // the line.
  for (uint8_t scan : {uint8_t(SCAN_F9), uint8_t(SCAN_UP), uint8_t(SCAN_F1), uint8_t(SCAN_F3), uint8_t(SCAN_F10)})
    ScriptKEY(scan);
  ScriptTYPE("00\n");
  EXPECT_EQ(MenuVIEW(), 0);
  EXPECT_EQ(reg_PC, 0x0100);
  EXPECT_EQ(Trimmed(5), "Page[0]  Goto addr: 100");
}

// F3 opens the viewer from the main menu, and the 0 returned after F7 passes through MainMENU to
// its caller.
TEST_F(ViewerTest, GotoFromTheMainMenuResumesAtTheTypedAddress) {
  reg_PC = 0xF800;
  ScriptKEY(SCAN_F3);
  ScriptKEY(SCAN_F7);
  ScriptTYPE("100\n");
  EXPECT_EQ(MainMENU(), 0);
  EXPECT_EQ(reg_PC, 0x0100);
  // The next visit opens where the last one went.
  KeyQUEUE(KEY_ESC);
  EXPECT_EQ(MenuVIEW(), 27);
  EXPECT_EQ(Trimmed(5), "Page[0]  Addr=0100h");
}

TEST_F(ViewerTest, ClosingTheWindowWhileTypingEndsTheRead) {
  // With QUIT the window closes once the script runs out. The typed text has no newline, so the
  // prompt is still open at that moment.
  HeadlessSTART(ScriptEND::QUIT);
  ViewADDR = 0x1234;
  reg_PC = 0x5555;
  ScriptKEY(SCAN_F7);
  ScriptTYPE("100");
  EXPECT_EQ(MenuVIEW(), 27);  // the closed window answers every key wait with Esc
  EXPECT_EQ(reg_PC, 0x5555);  // and the half-typed line is dropped
  EXPECT_EQ(ViewADDR, 0x1234);

  // The first run used up its script and closed the window, so the F2 prompt needs a fresh start.
  HeadlessSTART(ScriptEND::QUIT);
  ScriptKEY(SCAN_F2);
  ScriptTYPE("100");
  EXPECT_EQ(MenuVIEW(), 27);
  EXPECT_EQ(ViewADDR, 0x1234);
}
