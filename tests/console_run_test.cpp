// A whole session through the real binary: load a program file from the
// console, go to it with the viewer, and see it draw on the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/firmware_screen.h"

using namespace std::string_literals;

namespace {

class ConsoleRunTest : public TempDirTest {
 protected:
  int RunEMU(const std::string& script) const {
    WriteFILE("session.txt", script);
    return RunPROGRAM(dir, ZAV_EMU_BINARY,
                      {"--headless", "--script", "session.txt", "/m:mon.rom", "/d:disk.rom"})
        .status;
  }
  std::vector<std::string> Lines(const std::string& name) const { return SplitLINES(ReadFILE(name)); }
};

// LXI H,C000h; MVI M,FFh; INX H; MVI M,81h; JMP $ -- two lines of column 0.
const std::string Program = "\x21\x00\xC0\x36\xFF\x23\x36\x81\xC3\x08\x01"s;

}  // namespace

TEST_F(ConsoleRunTest, LoadedProgramRunsFromTheViewerAndDraws) {
  WriteFILE("mon.rom", "\xC3\x00\xF8"s);  // JMP F800h: the monitor just loops
  WriteFILE("disk.rom", "\xFF");
  WriteFILE("prog.zav", "Zavik-128 file\r\nPROGDEMO"s + "\x00\x01\x0B\x00\x00\x00\x00\x00"s + Program);
  // After F10 the shell waits for its release in 100 ms steps, and drops
  // what was typed meanwhile: each F10 is followed by a pause.
  const int status = RunEMU(
      "wait 2000\n"
      "key F10\n"
      "wait 300\n"
      "key F5\n"
      "wait 50\n"
      "text picker.txt\n"
      "wait 50\n"
      "key Down\n"
      "key Enter\n"
      "wait 50\n"
      "text loaded.txt\n"
      "wait 50\n"
      "key Space\n"
      "wait 500\n"
      "key F10\n"
      "wait 300\n"
      "key F3\n"
      "key F2\n"
      "type 100\\n\n"
      "wait 50\n"
      "text viewer.txt\n"
      "wait 50\n"
      "key F7\n"
      "type 100\\n\n"
      "wait 500\n"
      "shot frame.png\n"
      "wait 50\n");
  ASSERT_EQ(status, 0) << ReadFILE("err.txt");
  EXPECT_EQ(ReadFILE("err.txt"), "");

  const std::vector<std::string> picker = Lines("picker.txt");
  ASSERT_GE(picker.size(), 4u);
  // A path over 80 characters is cut to its last 77.
  const std::string path = std::filesystem::canonical(dir).string();
  const std::string heading = "The directory of \"" +
                              (path.size() > 80 ? "..." + path.substr(path.size() - 77) : path) + "\":";
  std::string rows12 = picker[0];
  rows12.resize(80, ' ');
  EXPECT_EQ((rows12 + picker[1]).substr(0, heading.size()), heading);
  EXPECT_EQ(picker[2], "    ..");
  EXPECT_EQ(picker[3], "    prog.zav");

  const std::vector<std::string> loaded = Lines("loaded.txt");
  ASSERT_EQ(loaded.size(), 25u);
  EXPECT_EQ(loaded[22], "Loading file: PROGDEMO 0100h 11/000Bh  (0)");
  EXPECT_EQ(loaded[24], "Ok! Press any key");

  const std::vector<std::string> viewer = Lines("viewer.txt");
  ASSERT_EQ(viewer.size(), 25u);
  EXPECT_EQ(viewer[4].substr(0, 19), "Page[0]  Addr=0100h");
  EXPECT_EQ(viewer[7], "   0100: 21 00 C0 36 FF 23 36 81 C3 08 01 00 00 00 00 00  !..6.#6.........");

  FrameRGB frame;
  ASSERT_TRUE(ReadFRAME(dir / "frame.png", frame));
  // Line 0 of column 0 all ink, line 1 ink at both ends; nothing else lit.
  const std::string line0 = "11111111", line1 = "10000001";
  int lit = 0, neither = 0;
  std::string drawn[2];
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* p = &frame.rgb[size_t(y * 320 + x) * 3];
      const bool on = p[0] == 0xAA && p[1] == 0xAA && p[2] == 0xAA;
      neither += !on && (p[0] | p[1] | p[2]) != 0;
      lit += on;
      if (y < 2 && x < 8) drawn[y] += on ? '1' : '0';
    }
  }
  EXPECT_EQ(drawn[0], line0);
  EXPECT_EQ(drawn[1], line1);
  EXPECT_EQ(neither, 0);
  EXPECT_EQ(lit, 10);
}
