// The monitor ROM through the real binary: boot, line editing, the dump,
// modify and go commands, the ROM-disk list, and its error messages.
#include <cstdio>
#include <fstream>

#include "firmware_screen.h"

namespace {

// A dump row as the monitor prints it: address, eight bytes, their characters.
std::string DumpROW(unsigned address, const std::string& bytes) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", address);
  std::string row = text, shown;
  for (unsigned char byte : bytes) {
    std::snprintf(text, sizeof text, " %02X", byte);
    row += text;
    shown += byte >= 0x20 && byte < 0x7F ? char(byte) : '.';
  }
  row += " " + shown;
  return row.erase(row.find_last_not_of(' ') + 1);
}

// Where the last prompt is; every command's output lies between two of them.
int LastPROMPT(const std::vector<std::string>& rows) {
  for (int row = 24; row >= 0; --row)
    if (rows[row].rfind(">", 0) == 0) return row;
  return -1;
}

// The banner ends at row 1; typed commands follow from row 2.
constexpr const char* BOOT = "wait 2000\n";

}  // namespace

using MonitorTest = FirmwareTEST;

TEST_F(MonitorTest, BootsToBannerAndPrompt) {
  ASSERT_EQ(Run(std::string(BOOT) + "shot boot.png\n"), 0) << ReadFILE("err.txt");
  const std::vector<std::string> rows = Screen("boot.png");
  EXPECT_EQ(rows[0], "Zavik-128 monitor");
  EXPECT_EQ(rows[1], "H for help");
  EXPECT_EQ(rows[2], "> _");
  for (int row = 3; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  ExpectGOLDEN("boot.png", "boot.png");
}

TEST_F(MonitorTest, DumpOfF800ShowsTheRomsFirstBytes) {
  ASSERT_EQ(Run(std::string(BOOT) + "type d f800\\n\nwait 500\nshot dump.png\n"), 0);
  const std::string rom = ReadPATH(dir / "monitor2.rom");
  const std::vector<std::string> rows = Screen("dump.png");
  EXPECT_EQ(rows[2], "> d f800");
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rows[3 + i], DumpROW(0xF800 + i * 8, rom.substr(size_t(i) * 8, 8))) << i;
  EXPECT_EQ(rows[19], "> _");
}

TEST_F(MonitorTest, DumpWithoutAddressGoesOn) {
  ASSERT_EQ(Run(std::string(BOOT) + "type d ff80\\n\nwait 500\ntype d\\n\nwait 500\nshot dump.png\n"), 0);
  const std::string rom = ReadPATH(dir / "monitor2.rom");
  const std::vector<std::string> rows = Screen("dump.png");
  // The second dump scrolls the first up to end on row 6 with the ROM's
  // last bytes, and goes on from 0000h in RAM, all zero.
  EXPECT_EQ(rows[6], DumpROW(0xFFF8, rom.substr(0x7F8, 8)));
  ASSERT_EQ(rows[7], "> d");
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rows[8 + i], DumpROW(0x0000 + i * 8, std::string(8, '\0'))) << i;
  EXPECT_EQ(rows[24], "> _");
}

TEST_F(MonitorTest, ModifyStoresBytesFromTheLineAndAskingByAddress) {
  ASSERT_EQ(Run(std::string(BOOT) +
                "type m 2000 41 42 7f\\n\nwait 200\n"
                "type m 2003\\n\nwait 200\n"
                "type 43 0\\n\nwait 200\n"
                "type \\n\nwait 200\n"
                "type d 2000\\n\nwait 500\nshot modify.png\n"),
            0);
  const std::vector<std::string> rows = Screen("modify.png");
  const int dump = LastPROMPT(rows) - 16;
  ASSERT_GE(dump, 5);
  EXPECT_EQ(rows[dump - 4], "> m 2003");
  EXPECT_EQ(rows[dump - 3], "2003 00 43 0");
  EXPECT_EQ(rows[dump - 2], "2005 00");
  EXPECT_EQ(rows[dump - 1], "> d 2000");
  EXPECT_EQ(rows[dump], DumpROW(0x2000, std::string("AB\x7F" "C\0\0\0\0", 8)));
}

TEST_F(MonitorTest, HelpAndErrorsReturnToThePrompt) {
  ASSERT_EQ(Run(std::string(BOOT) +
                "type h\\n\nwait 200\n"
                "type x\\n\nwait 200\n"
                "type d 12g4\\n\nwait 200\n"
                "type g\\n\nwait 200\n"
                "type r nothing\\n\nwait 200\n"
                "type r colour\\n\nwait 200\n"
                "type m 2000 12 345\\n\nwait 200\n"
                "shot errors.png\n"),
            0);
  const std::vector<std::string> rows = Screen("errors.png");
  const std::vector<std::string> expected = {
      "H for help",
      "> h",
      "D [addr]        dump",
      "M addr [bytes]  modify",
      "G addr          go",
      "L               list ROM disk",
      "R name          run from ROM disk",
      "> x",
      "What?",
      "> d 12g4",
      "What?",
      "> g",
      "What?",
      "> r nothing",
      "No such program",
      "> r colour",
      "No such program",
      "> m 2000 12 345",
      "What?",
      "> _",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[1 + i], expected[i]) << i;
}

TEST_F(MonitorTest, BackspaceEditsTheLineAndShiftTypesCapitals) {
  // "D F8xy" with xy rubbed out, then "00": the dump of F800h. Letters are
  // shown as typed but taken in capitals.
  ASSERT_EQ(Run(std::string(BOOT) +
                "type D F8xy\nkey Backspace\nkey Backspace\ntype 00\\n\nwait 500\n"
                "type m 1000 \nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype G\nwait 100\n"
                "shot edit.png\n"),
            0);
  const std::string rom = ReadPATH(dir / "monitor2.rom");
  const std::vector<std::string> rows = Screen("edit.png");
  EXPECT_EQ(rows[2], "> D F800");
  EXPECT_EQ(rows[3], DumpROW(0xF800, rom.substr(0, 8)));
  // Backspace stops at the prompt.
  EXPECT_EQ(rows[19], "> G_");
}

// A program that returns comes back to the prompt with what it drew still
// there: the prompt on a line of its own below it, in the monitor's video
// mode.
TEST_F(MonitorTest, AReturnFromGoKeepsTheScreenAndPromptsBelowIt) {
  struct Case {
    const char* what;
    const char* bytes;              // at 3000h
    std::vector<std::string> rows;  // the screen from the top, after the return
  };
  const Case cases[] = {
      // CALL prints "HI"; RET
      {"prints without a line end",
       "cd 09 f8 48 49 00 c9",
       {"Zavik-128 monitor", "H for help", "> m 3000 cd 09 f8 48 49 00 c9", "> g 3000", "HI", "> _"}},
      {"prints a line",
       "cd 09 f8 48 49 0d 00 c9",
       {"Zavik-128 monitor", "H for help", "> m 3000 cd 09 f8 48 49 0d 00 c9", "> g 3000", "HI", "> _"}},
      // LXI H,C000h; MVI M,FFh; RET: a bar over the banner's first glyph row
      {"draws",
       "21 00 c0 36 ff c9",
       {"?avik-128 monitor", "H for help", "> m 3000 21 00 c0 36 ff c9", "> g 3000", "> _"}},
      // MVI A,6; OUT F8h; RET: the colour mode, whose plane is all black
      {"switches to colour",
       "3e 06 d3 f8 c9",
       {"Zavik-128 monitor", "H for help", "> m 3000 3e 06 d3 f8 c9", "> g 3000", "> _"}},
      // LXI H,1234h; SHLD F000h; RET: a cursor far off the screen goes to
      // the bottom row, and the screen scrolls up one row for the prompt
      {"overwrites the cursor",
       "21 34 12 22 00 f0 c9",
       {"H for help", "> m 3000 21 34 12 22 00 f0 c9", "> g 3000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(std::string(BOOT) + "type m 3000 " + c.bytes + "\\n\nwait 200\ntype g 3000\\n\nwait 300\n" +
                  "shot returned.png\n"),
              0);
    FrameRGB frame;
    ASSERT_TRUE(ReadFRAME(dir / "returned.png", frame));
    const std::vector<std::string> rows = ScreenROWS(frame);
    std::vector<std::string> screen = c.rows;
    screen.resize(25);
    if (c.rows.back() != "> _") screen[24] = "> _";
    for (size_t i = 0; i < screen.size(); ++i) EXPECT_EQ(rows[i], screen[i]) << i;
  }
}

TEST_F(MonitorTest, AReturnFromRunKeepsTheScreenAndPromptsBelowIt) {
  const std::string hello = ZavFILE("HELLO   ", 0x3000, 7, 0, 0, "\xCD\x09\xF8HI\0\xC9");
  WriteFILE("hello.rom", hello + std::string(0x10000 - hello.size(), '\xFF'));
  ASSERT_EQ(Run(std::string(BOOT) + "type r hello\\n\nwait 300\ntype r hello\\n\nwait 300\nshot run.png\n",
                {"/d:hello.rom"}),
            0);
  const std::vector<std::string> rows = Screen("run.png");
  const std::vector<std::string> expected = {"Zavik-128 monitor", "H for help", "> r hello", "HI", "> r hello", "HI",
                                             "> _"};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << i;
}

TEST_F(MonitorTest, AProgramThatLoopsRunsOn) {
  // JMP to itself after drawing a bar: the monitor never sees it again.
  ASSERT_EQ(Run(std::string(BOOT) +
                "type m 3010 21 00 c0 36 ff c3 10 30\\n\nwait 200\n"
                "type g 3010\\n\nwait 200\nshot looping.png\n"),
            0);
  FrameRGB looping;
  ASSERT_TRUE(ReadFRAME(dir / "looping.png", looping));
  for (int x = 0; x < 8; ++x) EXPECT_TRUE(looping.Lit(x, 0)) << x;
  const std::vector<std::string> rows = ScreenROWS(looping);
  EXPECT_EQ(rows[3], "> g 3010");
  EXPECT_EQ(rows[4], "");
}

TEST_F(MonitorTest, ListShowsEveryProgramOnTheRomDisk) {
  ASSERT_EQ(Run(std::string(BOOT) + "type l\\n\nwait 300\nshot list.png\n"), 0);
  const std::vector<std::string> rows = Screen("list.png");
  EXPECT_EQ(rows[2], "> l");
  int row = 3;
  for (const char* name : {"COLOURS.ZAV", "KEYTEST.ZAV", "SPEAKER.ZAV"}) {
    const std::string file = ReadPATH(dir / name);
    ASSERT_GT(file.size(), 32u);
    char fields[16];
    std::snprintf(fields, sizeof fields, " %02X%02X %02X%02X", uint8_t(file[25]), uint8_t(file[24]),
                  uint8_t(file[27]), uint8_t(file[26]));
    EXPECT_EQ(rows[row++], file.substr(16, 8) + fields) << name;
  }
  EXPECT_EQ(rows[row], "> _");
}

TEST_F(MonitorTest, ListStopsAtTheFirstPositionWithoutASignature) {
  // A disk whose first record's signature is damaged lists nothing.
  std::string disk = ReadPATH(dir / "rom_disk.rom");
  disk[15] = '\r';
  WriteFILE("broken.rom", disk);
  ASSERT_EQ(Run(std::string(BOOT) + "type l\\n\nwait 300\ntype r colours\\n\nwait 300\nshot list.png\n",
                {"/d:broken.rom"}),
            0);
  const std::vector<std::string> rows = Screen("list.png");
  EXPECT_EQ(rows[2], "> l");
  EXPECT_EQ(rows[3], "> r colours");
  EXPECT_EQ(rows[4], "No such program");
}

TEST_F(MonitorTest, AKeyDownBeforeTheLastIsUpCountsAndAHeldKeyCountsOnce) {
  // "d" alone, then f down with d still held, d up, 8 down with f still
  // held: "df8". A key held down for a second is still one key.
  ASSERT_EQ(Run(std::string(BOOT) +
                "press D\nwait 50\npress F\nwait 50\nrelease D\nwait 50\npress 8\nwait 50\n"
                "release F\nrelease 8\nwait 50\npress 0\nwait 1000\nrelease 0\nwait 50\n"
                "shot keys.png\n"),
            0);
  EXPECT_EQ(Screen("keys.png")[2], "> df80_");
}
