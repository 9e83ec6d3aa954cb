// Starting from files named on the command line: --run loads a program file
// after start-up and runs it, --state goes on from a saved machine; a bad
// file of either kind ends the program before any window opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "firmware_screen.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "shell/shell.h"
#include "state/state.h"

namespace {

// Lights column 0 of the screen (C000h-C0C7h), then loops where it is.
const std::string LightPROGRAM("\x21\x00\xC0\x36\xFF\x2C\x7D\xFE\xC8\xC2\x03\x02\xC3\x0C\x02", 15);

class StartFilesTest : public FirmwareTEST {
 protected:
  // Without --headless and with no display to open: a window would fail
  // with its own message, so the loader's shows none was tried.
  RunRESULT RunWINDOWLESS(const std::vector<std::string>& args) {
    SetENV("DISPLAY", nullptr);
    SetENV("WAYLAND_DISPLAY", nullptr);
    SetENV("SDL_VIDEODRIVER", nullptr);
    return RunPROGRAM(dir, ZAV_EMU_BINARY, args);
  }

  bool Lit(const FrameRGB& frame, int x0, int x1, int y) const {
    for (int x = x0; x < x1; ++x)
      if (!frame.Lit(x, y)) return false;
    return true;
  }

  bool Dark(const FrameRGB& frame, int x0, int x1, int y) const {
    for (int x = x0; x < x1; ++x)
      if (frame.Lit(x, y)) return false;
    return true;
  }

  // A state of the machine on our firmware, made in this process: RAM page
  // 2 selected, a loop at 0000h there, and a pattern in screen column 5.
  void MakeSTATE(const std::string& name) const {
    MachineRESET();
    ASSERT_EQ(LoadIMAGES((dir / "monitor2.rom").c_str(), (dir / "rom_disk.rom").c_str()), 0);
    HeadlessSTART(ScriptEND::QUIT);
    CPU_reset();
    LastPAGE = 2;
    reg_PC = 0x0000;
    std::memcpy(BufPAGE2, "\xC3\x00\x00", 3);  // JMP 0000h
    std::memset(BufPAGE0 + 0xC500, 0xAA, 200);
    std::string error;
    ASSERT_TRUE(StateSAVE((dir / name).string(), error)) << error;
    FreeMEMORY();
  }
};

}  // namespace

TEST_F(StartFilesTest, RunRefusesWhatTheLoaderRefusesBeforeAnyWindow) {
  struct Case {
    const char* what;
    std::string bytes;  // the file, or nothing for a missing one
    std::string err;
  };
  const Case cases[] = {
      {"missing", "", "Cannot open file: \"p.zav\"\n\a"},
      {"32 bytes", ZavFILE("PROGRAM1", 0x0200, 0, 0, 0, ""), "No Zavik-128 file: \"p.zav\"\n\a"},
      {"another signature", "Zavik-128 file\n" + ZavFILE("PROGRAM1", 0x0200, 1, 0, 0, "x").substr(16),
       "No Zavik-128 file: \"p.zav\"\n\a"},
      {"name byte 1Fh", ZavFILE("PROG\x1F" "RAM", 0x0200, 1, 0, 0, "x"), "Header error in file: \"p.zav\"\n\a"},
      {"E000h + 1000h", ZavFILE("PROGRAM1", 0xE000, 0x1000, 0, 0, "x"), "Incorrect file BaseAddr or Long!\a\n"},
      // The console loads nothing and goes on; a start would run whatever lies there.
      {"length 0", ZavFILE("PROGRAM1", 0x0200, 0, 0, 0, "x"), "Incorrect file BaseAddr or Long!\a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "p.zav");
    if (!c.bytes.empty()) WriteFILE("p.zav", c.bytes);
    for (bool headless : {false, true}) {
      std::vector<std::string> args = {"--run", "p.zav"};
      if (headless) args.insert(args.begin(), "--headless");
      const RunRESULT run = RunWINDOWLESS(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
    }
  }
  std::filesystem::create_directory(dir / "adir");
  const RunRESULT run = RunWINDOWLESS({"--run", "adir"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open file: \"adir\"\n\a");
  // The images come first, as at every start-up.
  const RunRESULT images = RunWINDOWLESS({"/m:none.rom", "--run", "adir"});
  EXPECT_EQ(images.err, "\nCan't open file: \"none.rom\"\n\a");
}

// The banner first, then the monitor's own start-up up to its prompt, then
// the program.
TEST_F(StartFilesTest, RunStartsTheProgramAtItsLoadAddressOnceTheMonitorIsUp) {
  WriteFILE("LIGHT.ZAV", ZavFILE("LIGHT   ", 0x0200, uint8_t(LightPROGRAM.size()), 0, 0, LightPROGRAM));
  ASSERT_EQ(Run("wait 1490\nshot banner.png\nwait 500\nshot ran.png\n", {"--run", "LIGHT.ZAV"}), 0);
  FrameRGB banner, ran;
  ASSERT_TRUE(ReadFRAME(dir / "banner.png", banner));
  ASSERT_TRUE(ReadFRAME(dir / "ran.png", ran));
  EXPECT_EQ(ScreenROWS(banner)[0], "\"Zavik-128\" simulator v1.2");
  EXPECT_TRUE(Dark(banner, 0, 8, 150)) << "nothing ran during the banner";
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(Lit(ran, 0, 8, y)) << y;
  EXPECT_TRUE(Dark(ran, 8, 320, 150));
  const std::vector<std::string> rows = ScreenROWS(ran);
  EXPECT_EQ(rows[0].substr(1), "avik-128 monitor") << "the monitor cleared the screen and greeted";
  EXPECT_EQ(rows[1].substr(1), " for help");
}

// A state restores everything, RAM page 2 selected included; --run then
// starts its program on top of it in RAM page 0.
TEST_F(StartFilesTest, StateGoesOnFromTheSavedMachineAndRunComesAfterIt) {
  MakeSTATE("m.state");
  WriteFILE("LIGHT.ZAV", ZavFILE("LIGHT   ", 0x0200, uint8_t(LightPROGRAM.size()), 0, 0, LightPROGRAM));
  ASSERT_EQ(Run("wait 2000\nshot state.png\n", {"--state", "m.state"}), 0);
  FrameRGB state;
  ASSERT_TRUE(ReadFRAME(dir / "state.png", state));
  EXPECT_EQ(ScreenROWS(state)[0], "     ?") << "the banner gave way to the saved machine's screen";
  EXPECT_TRUE(Dark(state, 0, 8, 150)) << "the loop in page 2 runs, not the monitor";
  EXPECT_TRUE(Lit(state, 40, 41, 150) && Dark(state, 41, 42, 150)) << "column 5 holds AAh";

  ASSERT_EQ(Run("wait 2000\nshot both.png\n", {"--state", "m.state", "--run", "LIGHT.ZAV"}), 0);
  FrameRGB both;
  ASSERT_TRUE(ReadFRAME(dir / "both.png", both));
  EXPECT_TRUE(Lit(both, 0, 8, 150)) << "the program ran in RAM page 0";
  EXPECT_TRUE(Lit(both, 40, 41, 150) && Dark(both, 41, 42, 150));
}

TEST_F(StartFilesTest, BadStatesAndRecordingsEndTheProgramAtOnce) {
  MakeSTATE("m.state");
  std::string good = ReadFILE("m.state");
  WriteFILE("short.state", good.substr(0, good.size() - 1));
  std::filesystem::copy_file(dir / "rom_disk.rom", dir / "other.rom");
  std::fstream(dir / "other.rom", std::ios::in | std::ios::out | std::ios::binary).put('\x01');
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--state", "none.state"}, 1, "zavemu: cannot read the state \"none.state\": No such file or directory\n"},
      {{"--state", "short.state"}, 1, "zavemu: \"short.state\" is truncated\n"},
      {{"--state", "m.state", "/d:other.rom"}, 1,
       "zavemu: \"m.state\" was saved with other ROM images: the ROM disk differs\n"},
      {{"--headless", "--record", "r.txt"}, 2, "zavemu: --record records a window session, not a headless run\n"},
      {{"--record", "no-dir/r.txt"}, 2,
       "zavemu: cannot write the recording \"no-dir/r.txt\": No such file or directory\n"},
      {{"--state"}, 2, "zavemu: --state needs a value: --state FILE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunRESULT run = RunWINDOWLESS(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}
