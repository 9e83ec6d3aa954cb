// The files a run writes as it goes (--trace, --audio, --record) and its
// dumps: every input is read and checked first, an output that is an input
// or another output under any of its names is refused with nothing
// created, and a target that is no regular file is refused at once, a
// FIFO without a reader included.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "firmware_screen.h"

namespace fs = std::filesystem;

namespace {

class OutputsTest : public FirmwareTEST {
 protected:
  // Without a display, so that a window run ends where its checks do.
  RunRESULT RunEMU(std::vector<std::string> args, int limit_s = 60) {
    SetENV("DISPLAY", nullptr);
    SetENV("WAYLAND_DISPLAY", nullptr);
    SetENV("SDL_VIDEODRIVER", nullptr);
    return RunPROGRAM(dir, ZAV_EMU_BINARY, args, "/dev/null", limit_s);
  }

  // Every name in the directory, links not followed, with its bytes or
  // where it points.
  std::map<std::string, std::string> Listing() const {
    std::map<std::string, std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string name = fs::relative(entry.path(), dir).string();
      if (name == "out.txt" || name == "err.txt") continue;
      if (entry.is_symlink()) names[name] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file()) names[name] = ReadPATH(entry.path());
      else names[name] = "(other)";
    }
    return names;
  }
};

}  // namespace

// The probe's --trace x.state --state x.state destroyed the state; an
// output onto monitor2.rom ran the machine on an all-FFh ROM with status 0;
// --audio onto the script replaced the script. Each output is refused,
// under a second name too, and nothing in the directory changes.
TEST_F(OutputsTest, AnOutputThatIsAnInputOrAnotherOutputIsRefusedWithNothingWritten) {
  WriteFILE("save.txt", "wait 10\nsave x.state\n");
  ASSERT_EQ(RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--script", "save.txt"}).status, 0);
  WriteFILE("s.txt", "wait 10\n");
  WriteFILE("p.zav", ZavFILE("P       ", 0x0200, 1, 0, 0, "\xC9"));
  WriteFILE("p.sym", "start EQU 0200H\n");
  WriteFILE("kept.txt", "kept");
  fs::create_symlink("x.state", dir / "state-link");
  fs::create_hard_link(dir / "x.state", dir / "state-hard");
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink(".", dir / "here");
  const std::string rom = "it is a file this run reads (a ROM image)";
  const std::string state = "it is a file this run reads (the state it starts from)";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--headless", "--trace", "x.state", "--state", "x.state"}, "the trace \"x.state\": " + state},
      {{"--headless", "--audio", "state-link", "--state", "x.state"}, "the sound file \"state-link\": " + state},
      {{"--headless", "--trace", "state-hard", "--state", "x.state"}, "the trace \"state-hard\": " + state},
      {{"--record", "x.state", "--state", "state-link"}, "the recording \"x.state\": " + state},
      {{"--headless", "--audio", "monitor2.rom"}, "the sound file \"monitor2.rom\": " + rom},
      {{"--headless", "--trace", "here/rom_disk.rom"}, "the trace \"here/rom_disk.rom\": " + rom},
      {{"--record", "monitor2.rom"}, "the recording \"monitor2.rom\": " + rom},
      {{"--headless", "--audio", "s.txt", "--script", "s.txt"},
       "the sound file \"s.txt\": it is a file this run reads (the key script)"},
      {{"--headless", "--trace", "p.zav", "--run", "p.zav"},
       "the trace \"p.zav\": it is a file this run reads (the program it starts)"},
      {{"--headless", "--trace", "p.sym", "--symbols", "p.sym"},
       "the trace \"p.sym\": it is a file this run reads (a symbol file)"},
      {{"--headless", "--trace", "new.txt", "--audio", "new.txt"},
       "the sound file \"new.txt\": it is a file this run writes (the trace)"},
      {{"--headless", "--trace", "new.txt", "--audio", "sub/../new.txt"},
       "the sound file \"sub/../new.txt\": it is a file this run writes (the trace)"},
      {{"--headless", "--trace", "new.txt", "--audio", "here/new.txt"},
       "the sound file \"here/new.txt\": it is a file this run writes (the trace)"},
      {{"--headless", "--trace", "kept.txt", "--audio", "here/kept.txt"},
       "the sound file \"here/kept.txt\": it is a file this run writes (the trace)"},
      {{"--audio", "new.wav", "--record", "new.wav"},
       "the recording \"new.wav\": it is a file this run writes (the sound file)"},
  };
  const std::map<std::string, std::string> before = Listing();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const RunRESULT run = RunEMU(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zavemu: cannot write " + c.err + "\n");
    EXPECT_TRUE(Listing() == before) << "nothing created, nothing changed";
  }
}

// Outputs are opened once the inputs are read: an input that is refused
// ends the run before any output is created.
TEST_F(OutputsTest, AFaultyInputEndsTheRunBeforeAnyOutputIsMade) {
  WriteFILE("bad.zav", "not a program");
  WriteFILE("bad.state", "not a state");
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{"--run", "bad.zav"}, {"--state", "bad.state"}, {"/m:none.rom"}}) {
    SCOPED_TRACE(input[0]);
    std::vector<std::string> args = {"--headless", "--trace", "t.txt", "--audio", "a.wav"};
    args.insert(args.end(), input.begin(), input.end());
    const RunRESULT run = RunEMU(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_FALSE(fs::exists(dir / "t.txt"));
    EXPECT_FALSE(fs::exists(dir / "a.wav"));
  }
}

// The probe's outputs onto a FIFO that nobody reads waited forever with no
// word. Each is refused at once, as is every other target that is not a
// regular file or a new name; the run ends with a message and not with 0.
TEST_F(OutputsTest, AnOutputThatIsNoRegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", dir / "fifo-link");
  fs::create_symlink("missing", dir / "dangling");
  fs::create_directory(dir / "adir");
  WriteFILE("ro.txt", "kept");
  fs::permissions(dir / "ro.txt", fs::perms::owner_read);
  const struct {
    const char* name;
    const char* why;
  } targets[] = {
      {"fifo", "it is not a regular file"},        {"fifo-link", "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},   {"dangling", "it is a link to nothing"},
      {"adir", "it is a directory"},               {"ro.txt", "it is read-only"},
  };
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    const std::string name = target.name;
    WriteFILE("dump.txt", "wait 10\nshot " + name + "\n");
    WriteFILE("text.txt", "wait 10\ntext " + name + "\n");
    WriteFILE("t.txt", "t " + name + "\nq\n");
    const struct {
      std::vector<std::string> args;
      int status;
      std::string err;
    } outputs[] = {
        {{"--headless", "--trace", name}, 2, "zavemu: cannot write the trace \"" + name + "\": " + target.why + "\n"},
        {{"--headless", "--audio", name}, 2, "zavemu: cannot write the sound file \"" + name + "\": " + target.why + "\n"},
        {{"--record", name}, 2, "zavemu: cannot write the recording \"" + name + "\": " + target.why + "\n"},
        {{"--headless", "--script", "dump.txt"}, 3, "zavemu: cannot write " + name + ": " + target.why + "\n"},
        {{"--headless", "--script", "text.txt"}, 3, "zavemu: cannot write " + name + ": " + target.why + "\n"},
    };
    for (const auto& output : outputs) {
      SCOPED_TRACE(output.args[1]);
      const RunRESULT run = RunEMU(output.args, 20);
      EXPECT_EQ(run.status, output.status);
      EXPECT_EQ(run.err, output.err);
    }
    // The debugger's t answers at its prompt and the session goes on.
    const RunRESULT debug = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--headless", "--debug"}, (dir / "t.txt").string(), 20);
    EXPECT_EQ(debug.status, 0);
    EXPECT_NE(debug.out.find("zav> t " + name + "\ncannot write the trace \"" + name + "\": " + target.why + "\nzav> q"),
              std::string::npos)
        << debug.out;
  }
  EXPECT_EQ(ReadFILE("ro.txt"), "kept");
}
