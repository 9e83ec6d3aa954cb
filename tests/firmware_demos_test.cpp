// The sample programs through the real binary: run from the ROM disk by the
// monitor, and loaded from their .ZAV files by the console and started there.
#include <cstdio>
#include <fstream>

#include "firmware_screen.h"

namespace {

// The scripts type straight after this wait, so it has to outlast the boot up to the prompt.
constexpr const char* BOOT = "wait 2000\n";

}  // namespace

using DemoTest = FirmwareTEST;

TEST_F(DemoTest, ColourDemoDrawsFromTheColourPlaneAndAKeyReturns) {
  // In these strings "\\n" reaches the script as a backslash and n, the Enter of the typed text,
  // while "\n" ends a script command.
  ASSERT_EQ(Run(std::string(BOOT) +
                "type r colours\\n\nwait 500\nshot colours.png\n"
                "key Space\nwait 300\nshot back.png\n"),
            0)
      << ReadFILE("err.txt");
  EXPECT_EQ(Screen("colours.png")[0], "Colour demo - press a key");
  // Screen() counts any non-black pixel as ink, so the text check passes in any colour; only this
  // pixel comparison catches a wrong one.
  ExpectGOLDEN("colours.png", "colours.png");

  // Back in the monitor, monochrome again: ink is light grey.
  FrameRGB back;
  // A failed read leaves the frame without pixels, and ScreenROWS would index past its end, so the
  // test must stop here.
  ASSERT_TRUE(ReadFRAME(dir / "back.png", back));
  const std::vector<std::string> rows = ScreenROWS(back);
  EXPECT_EQ(rows[0], "Zavik-128 monitor");
  // The cursor right after the prompt also shows that the Space which ended the demo was not typed
  // into the monitor's line.
  EXPECT_EQ(rows[2], "> _");
  // The index in a failure message counts bytes, three to a pixel: 960 is pixel 320, the first of
  // the second line.
  for (size_t i = 0; i < back.rgb.size(); ++i) EXPECT_TRUE(back.rgb[i] == 0x00 || back.rgb[i] == 0xAA) << i;
}

TEST_F(DemoTest, KeyboardTesterShowsTheCellOfAKeyInEachColumn) {
  struct Case {
    const char* key;
    int column, row;
  };
  // One key for each of the columns 0 to 7.
  const Case cases[] = {
      {"F1", 0, 3}, {"Backspace", 1, 3}, {"5", 2, 5}, {"/", 3, 7},
      {"A", 4, 1},  {"L", 5, 4},         {"W", 6, 7}, {"Space", 7, 7},
  };
  std::string script = std::string(BOOT) + "type r keytest\\n\nwait 300\n";
  // Press and release are separate so that the shot falls while the key is down; the wait after
  // the release keeps it out of the next shot.
  for (size_t i = 0; i < std::size(cases); ++i)
    script += std::string("press ") + cases[i].key + "\nwait 100\nshot key" + std::to_string(i) +
              ".png\nrelease " + cases[i].key + "\nwait 100\n";
  script += "shot none.png\nkey Esc\nwait 300\nshot quit.png\n";
  ASSERT_EQ(Run(script), 0) << ReadFILE("err.txt");

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::vector<std::string> rows = Screen("key" + std::to_string(i) + ".png");
    EXPECT_EQ(rows[0], "Keyboard test - Esc quits");
    EXPECT_EQ(rows[5], "Key: column " + std::to_string(c.column) + " row " + std::to_string(c.row)) << c.key;
    // Port C reads FF with no modifier down, so none of these keys may clear a bit there.
    EXPECT_EQ(rows[6], "Port C: FF") << c.key;
    EXPECT_EQ(rows[8], "      column");
    EXPECT_EQ(rows[9], "      01234567");
    for (int row = 0; row < 8; ++row) {
      std::string map = "row " + std::to_string(row) + " ........";
      // "row 3 " takes six characters, so column 0 is at index 6: F1 gives "row 3 #.......".
      // Comparing whole rows also proves that no other cell is marked.
      if (row == c.row) map[6 + c.column] = '#';
      EXPECT_EQ(rows[10 + row], map) << c.key;
    }
  }
  const std::vector<std::string> none = Screen("none.png");
  EXPECT_EQ(none[5], "Key: none");
  for (int row = 0; row < 8; ++row) EXPECT_EQ(none[10 + row], "row " + std::to_string(row) + " ........");
  EXPECT_EQ(Screen("quit.png")[0], "Zavik-128 monitor");
}

TEST_F(DemoTest, KeyboardTesterShowsTheModifiersOfPortC) {
  struct Case {
    std::vector<const char*> keys;
    const char* shown;
  };
  // A modifier pulls its bit low: Shift 20h, Ctrl 40h, Alt 80h. Shift with Alt leaves FFh - 20h -
  // 80h = 5Fh, and both Shift keys share one bit.
  const Case cases[] = {
      {{"LShift"}, "Port C: DF Shift"},
      {{"RShift"}, "Port C: DF Shift"},
      {{"Ctrl"}, "Port C: BF Ctrl"},
      {{"Alt"}, "Port C: 7F Alt"},
      {{"LShift", "Alt"}, "Port C: 5F Shift Alt"},
      {{"RShift", "Ctrl", "Alt"}, "Port C: 1F Shift Ctrl Alt"},
  };
  std::string script = std::string(BOOT) + "type r keytest\\n\nwait 300\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    // All keys of a case go down before the one shot, so combinations are seen held together.
    for (const char* key : cases[i].keys) script += std::string("press ") + key + "\n";
    script += "wait 100\nshot mod" + std::to_string(i) + ".png\n";
    for (const char* key : cases[i].keys) script += std::string("release ") + key + "\n";
    script += "wait 100\n";
  }
  // A modifier held before a key is seen together with it.
  script += "press LShift\npress Q\nwait 100\nshot shiftq.png\nrelease Q\nrelease LShift\nwait 100\n";
  script += "shot none.png\n";
  ASSERT_EQ(Run(script), 0) << ReadFILE("err.txt");

  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::vector<std::string> rows = Screen("mod" + std::to_string(i) + ".png");
    // Modifiers show up in port C alone, never as a key of the matrix.
    EXPECT_EQ(rows[5], "Key: none") << i;
    EXPECT_EQ(rows[6], cases[i].shown) << i;
  }
  const std::vector<std::string> rows = Screen("shiftq.png");
  EXPECT_EQ(rows[5], "Key: column 6 row 1");
  EXPECT_EQ(rows[6], "Port C: DF Shift");
  // Taken after the last release: a modifier that stuck would keep its bit low here.
  EXPECT_EQ(Screen("none.png")[6], "Port C: FF");
}

TEST_F(DemoTest, SpeakerDemoFollowsTheSpaceKey) {
  // This checks only what the demo prints; A is pressed to show that the tone answers to Space and
  // not to just any key.
  ASSERT_EQ(Run(std::string(BOOT) +
                "type r speaker\\n\nwait 300\nshot idle.png\n"
                "press Space\nwait 100\nshot on.png\nrelease Space\nwait 100\nshot off.png\n"
                "press A\nwait 100\nshot other.png\nrelease A\nwait 100\n"
                "key Esc\nwait 300\nshot quit.png\n"),
            0)
      << ReadFILE("err.txt");
  EXPECT_EQ(Screen("idle.png")[0], "Speaker demo - Esc quits");
  EXPECT_EQ(Screen("idle.png")[5], "Tone: off");
  EXPECT_EQ(Screen("on.png")[5], "Tone: on");
  EXPECT_EQ(Screen("off.png")[5], "Tone: off");
  EXPECT_EQ(Screen("other.png")[5], "Tone: off");
  EXPECT_EQ(Screen("quit.png")[0], "Zavik-128 monitor");
}

TEST_F(DemoTest, ConsoleLoadsASampleFileAndTheViewerStartsIt) {
  // F10, F5, K picks KEYTEST.ZAV, Enter loads it, Esc resumes; F10, F3,
  // F7 0100 starts it. After F10 the shell drops keys until it is released.
  // The key that closes the loader's message is still down when the machine
  // resumes: Esc is one that the monitor's line editor ignores.
  ASSERT_EQ(Run(std::string(BOOT) +
                "key F10\nwait 300\nkey F5\nwait 50\nkey K\nkey Enter\nwait 50\ntext loaded.txt\n"
                "key Esc\nwait 300\n"
                "key F10\nwait 300\nkey F3\nwait 50\nkey F7\ntype 100\\n\nwait 500\nshot started.png\n"
                "press A\nwait 100\nshot key.png\nrelease A\nwait 100\n"),
            0)
      << ReadFILE("err.txt");
  const std::vector<std::string> lines = SplitLINES(ReadFILE("loaded.txt"));
  ASSERT_EQ(lines.size(), 25u);
  const std::string file = ReadFILE("KEYTEST.ZAV");
  // The length is stored low byte first: 34h 12h gives 1234h. Without the casts a byte from 80h up
  // could be negative as a char and set all the higher bits.
  const unsigned length = uint8_t(file[26]) | uint8_t(file[27]) << 8;
  char header[64];
  // The length appears twice, in decimal and in hex: 1234h would read "4660/1234h".
  std::snprintf(header, sizeof header, "Loading file: KEYTEST  0100h %u/%04Xh  (0)", length, length);
  EXPECT_EQ(lines[22], header);
  EXPECT_EQ(lines[24], "Ok! Press any key");

  EXPECT_EQ(Screen("started.png")[0], "Keyboard test - Esc quits");
  // The same cell as for A in the ROM-disk run, so the loaded copy is really running and reading
  // keys, not just showing its title.
  EXPECT_EQ(Screen("key.png")[5], "Key: column 4 row 1");
}
