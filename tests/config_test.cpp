// The settings file: read before the command line, which wins; a line that
// is no setting said with the file and its number, and skipped; a scripted
// run reads none. And the one list of the window's keys, in --help and in
// the README.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/sdl/sdl.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

class ConfigTest : public TempDirTest {
 protected:
  fs::path Settings() const { return dir / "config" / "zavemu" / "zavemu.conf"; }

  void WriteSETTINGS(const std::string& text) const {
    fs::create_directories(Settings().parent_path());
    std::ofstream(Settings(), std::ios::binary) << text;
  }

  // A window session on the dummy driver, stopped by the debugger at once:
  // its register line names the processor model.
  RunRESULT RunWINDOW(std::vector<std::string> args) {
    SetENV("SDL_VIDEODRIVER", "dummy");
    SetENV("SDL_AUDIODRIVER", "dummy");
    for (const char* image : {"monitor2.rom", "rom_disk.rom"})
      fs::copy_file(fs::path(ZAV_BUILD_DIR) / image, dir / image, fs::copy_options::skip_existing);
    WriteFILE("commands.txt", "r\nq\n");
    args.push_back("--debug");
    return RunPROGRAM(dir, ZAV_EMU_BINARY, args, (dir / "commands.txt").string());
  }
};

}  // namespace

TEST_F(ConfigTest, LinesAreReadWithTheirNumbersAndTheBadOnesSaid) {
  WriteSETTINGS("# my settings\r\n\nscale = 2\n  --cpu=8080  \r\nfullscreen\nvolume =\n = 3\nfull screen = yes\n");
  std::vector<ConfigLINE> lines;
  std::vector<std::string> problems;
  ConfigREAD(Settings().string(), lines, problems);
  ASSERT_EQ(lines.size(), 4u);
  const struct {
    int number;
    const char* name;
    const char* value;
    bool has_value;
  } expected[] = {{3, "scale", "2", true}, {4, "cpu", "8080", true}, {5, "fullscreen", "", false}, {6, "volume", "", true}};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].number, expected[i].number);
    EXPECT_EQ(lines[i].name, expected[i].name);
    EXPECT_EQ(lines[i].value, expected[i].value);
    EXPECT_EQ(lines[i].has_value, expected[i].has_value);
  }
  const std::string where = Settings().string();
  EXPECT_EQ(problems, (std::vector<std::string>{
                          where + ":7: a line without a setting's name; the line is skipped",
                          where + ":8: \"full screen\" is no setting's name (write name = value); the line is skipped",
                      }));
}

TEST_F(ConfigTest, AFileThatIsNotThereHoldsNothingAndADirectoryCannotBeRead) {
  std::vector<ConfigLINE> lines;
  std::vector<std::string> problems;
  ConfigREAD(Settings().string(), lines, problems);
  EXPECT_TRUE(lines.empty() && problems.empty());
  fs::create_directories(Settings());
  ConfigREAD(Settings().string(), lines, problems);
  EXPECT_EQ(problems, std::vector<std::string>{Settings().string() + ": cannot be read, so none of its settings is taken"});
}

TEST_F(ConfigTest, TheFileIsFoundByTheXdgRulesAndTheSwitchesReadBothWays) {
  EXPECT_EQ(ConfigPATH(), Settings().string());
  SetENV("XDG_CONFIG_HOME", "relative/dir");  // not absolute: as if not set
  SetENV("HOME", "/home/someone");
  EXPECT_EQ(ConfigPATH(), "/home/someone/.config/zavemu/zavemu.conf");
  SetENV("XDG_CONFIG_HOME", nullptr);
  SetENV("HOME", "");
  EXPECT_EQ(ConfigPATH(), "");
  for (const char* yes : {"yes", "On", "TRUE", "1"}) {
    bool on = false;
    EXPECT_TRUE(ConfigSWITCH(yes, on) && on) << yes;
  }
  for (const char* no : {"no", "OFF", "false", "0"}) {
    bool on = true;
    EXPECT_TRUE(ConfigSWITCH(no, on) && !on) << no;
  }
  bool on = false;
  EXPECT_FALSE(ConfigSWITCH("maybe", on));
}

TEST_F(ConfigTest, TheWindowTakesTheSettingsAndTheCommandLineWins) {
  WriteSETTINGS("cpu = 8080\nscale = 99\ncolour = red\nscript = x.txt\nfullscreen = maybe\nresume = no\n");
  RunRESULT run = RunWINDOW({});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("cpu=8080"), std::string::npos) << run.out;
  const std::string where = Settings().string();
  const std::vector<std::string> said = SplitLINES(run.err);
  ASSERT_GE(said.size(), 4u) << run.err;
  EXPECT_EQ(said[0], "zavemu: " + where + ":2: --scale takes a whole number from 1 to 16, not \"99\"; the line is skipped");
  EXPECT_EQ(said[1], "zavemu: " + where + ":3: \"colour\" is not a setting; the line is skipped");
  EXPECT_EQ(said[2], "zavemu: " + where + ":4: \"script\" is not a setting: it belongs on the command line; the line is skipped");
  EXPECT_EQ(said[3], "zavemu: " + where + ":5: fullscreen takes yes or no, not \"maybe\"; the line is skipped");
  EXPECT_TRUE(fs::exists(dir / "state" / "zavemu")) << "the window's end saved the machine";

  run = RunWINDOW({"--cpu", "zavik"});
  EXPECT_NE(run.out.find("cpu=zavik"), std::string::npos) << run.out;

  // A scripted run reads no settings: it runs the same everywhere.
  WriteFILE("s.txt", "wait 10\n");
  run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--script", "s.txt", "--debug"}, (dir / "commands.txt").string());
  EXPECT_NE(run.out.find("cpu=zavik"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(ConfigTest, AutosaveOffKeepsTheSessionsEndFromSaving) {
  WriteSETTINGS("autosave = off\n");
  const RunRESULT run = RunWINDOW({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(dir / "state"));
}

// --help and the README list the same keys, each once.
TEST_F(ConfigTest, HelpAndReadmeListEveryHostKey) {
  const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--help"});
  const std::string readme = ReadPATH(fs::path(ZAV_TEST_DATA).parent_path().parent_path() / "README.md");
  ASSERT_FALSE(readme.empty());
  const size_t keys = run.out.find("\nKeys of the window");
  ASSERT_NE(keys, std::string::npos) << run.out;
  for (const HostKeyLINE& line : SdlKeyLINES()) {
    SCOPED_TRACE(line.keys);
    EXPECT_NE(run.out.find(std::string("\n  ") + line.keys + "  ", keys), std::string::npos);
    EXPECT_NE(readme.find(std::string("\n| ") + line.keys + " | "), std::string::npos);
  }
  for (const char* option : {"--resume", "--autosave on|off", "--volume 0-100"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}
