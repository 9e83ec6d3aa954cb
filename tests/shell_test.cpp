// The command line and start-up, through the real binary.
#include "tests/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// None of these runs takes more than a moment; one that waits on a FIFO
// would hang.
RunRESULT RunEMU(const fs::path& dir, std::vector<std::string> args) {
  // The list comes in by value, so this insertion changes only the copy; callers that loop over
  // tables of const argument lists can pass them as they are.
  args.insert(args.begin(), "--headless");
  return RunPROGRAM(dir, ZAV_EMU_BINARY, args, "/dev/null", 60);
}

// Compared byte for byte: the short options must print exactly this and nothing else, while --help
// must print it first and may go on. A changed tab or line break here fails both tests.
const char* const HelpPAGE =
    "*** Zavik-128.2 hardware simulator v1.2 ***\n"
    "Usage:\n\n"
    "zavemu.exe [/key:romname] [/switch] [filename]\n\n"
    "key:\tm:filename.rom - start with external ROM-monitor\n"
    "\td:filename.rom - start with external ROM-disk\n\n"
    "switch: ? - show this page (or 'h')\n"
    "\te - EGA video mode\n"
    "\tv - VGA video mode\n"
    "\ts - SVGA video mode\n"
    "\tz - Z80 instructions support\n\n"
    "filename - RAM copy (filename.ram)\n";

class ShellTest : public TempDirTest {
 protected:
  // Gives a file of the asked size filled with zero bytes; size 0 makes an empty file that still
  // exists and opens.
  void Write(const std::string& name, size_t size) const { WriteFILE(name, std::string(size, '\0')); }
  // A copy of the program in a directory of its own, with no images beside it.
  std::string LoneCOPY() const {
    // Default images are also looked for beside the program, so the built binary would find the
    // firmware there. Running from bin, which holds nothing else, lets a test see a default image
    // go missing.
    const fs::path copy = dir / "bin" / "zavemu";
    fs::create_directories(copy.parent_path());
    // copy_file carries the permission bits over, so the copy can be executed.
    fs::copy_file(ZAV_EMU_BINARY, copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }
};

}  // namespace

TEST_F(ShellTest, HelpPageForRequestsAndRejectedOptions) {
  // Requests for help and rejected options end alike, with the page and status 0. In the list with
  // /q, neither a.rom nor b.rom has been written, yet no open error is expected: one bad option
  // among good ones wins before an image is opened.
  const std::vector<std::vector<std::string>> cases = {
      {"/?"}, {"-h"}, {"/H"}, {"/z"}, {"-Z80"}, {"/m"}, {"/mx:a.rom"}, {"/"},
      {"/m:a.rom", "/q", "/d:b.rom"}, {"/h", "/e"}, {"-"},
  };
  for (const auto& args : cases) {
    const RunRESULT run = RunEMU(dir, args);
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, HelpPAGE);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ShellTest, CannotOpenMessagesAndOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The one image here that opens. Where a case pairs it with a bad name, the message can only be
  // about the other image.
  Write("a.rom", 10);
  fs::create_directory(dir / "adir");
  // Neither a FIFO nor a device is an image: both are refused without waiting.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The name looks like an ordinary image, so the refusal has to come from what the link points
  // to.
  fs::create_symlink(dir / "fifo", dir / "fifo-link.rom");
  // Only the first failure is reported: with both images missing, the message names missing.rom
  // alone. In the long list -M:a.rom replaces /m:x.rom; were x.rom still in use, the message would
  // name it and not adir.
  const std::vector<Case> cases = {
      {{"/m:fifo", "/d:a.rom"}, "\nCan't open file: \"fifo\"\n\a"},
      {{"/m:a.rom", "/d:fifo-link.rom"}, "\nCan't open file: \"fifo-link.rom\"\n\a"},
      {{"/m:/dev/zero", "/d:a.rom"}, "\nCan't open file: \"/dev/zero\"\n\a"},
      {{"/m:a.rom", "/d:"}, "\nCan't open file: \"\"\n\a"},
      {{}, "\nCan't open file: \"monitor2.rom\"\n\a"},  // the monitor is opened first
      {{"/m:a.rom"}, "\nCan't open file: \"rom_disk.rom\"\n\a"},
      {{"/m:missing.rom", "/d:also-missing.rom"}, "\nCan't open file: \"missing.rom\"\n\a"},
      {{"/m:adir", "/d:a.rom"}, "\nCan't open file: \"adir\"\n\a"},
      {{"/e", "/V", "-s", "/ega", "game.ram", "/m:x.rom", "-M:a.rom", "/D:adir"},
       "\nCan't open file: \"adir\"\n\a"},
      {{"/m:b.rom", "/m:a.rom", "/d:"}, "\nCan't open file: \"\"\n\a"},  // the later m: wins
  };
  const std::string program = LoneCOPY();
  // Each case is copied because --headless is put into its arguments. RunEMU cannot serve here,
  // since it runs the built binary and not the lone copy.
  for (Case c : cases) {
    c.args.insert(c.args.begin(), "--headless");
    const RunRESULT run = RunPROGRAM(dir, program, c.args);
    SCOPED_TRACE(c.err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// The build puts our firmware beside the program: a default image missing
// here is taken from there. What is here comes first, and a named image is
// taken exactly as written.
TEST_F(ShellTest, DefaultImagesComeFromHereThenBesideTheProgram) {
  fs::create_directory(dir / "elsewhere");
  const RunRESULT beside = RunEMU(dir / "elsewhere", {});
  EXPECT_EQ(beside.status, 0);
  EXPECT_EQ(beside.err, "");

  struct Case {
    const char* here;  // a directory of that name here, which cannot be opened
    std::vector<std::string> args;
    std::string err;
  };
  // In the first two cases a directory holds the default name here, and that stops the search
  // instead of sending it on to the program's directory. In the last two the name equals the
  // default but was given explicitly, so the copy beside the program is not tried.
  const std::vector<Case> cases = {
      {"monitor2.rom", {}, "\nCan't open file: \"monitor2.rom\"\n\a"},
      {"rom_disk.rom", {}, "\nCan't open file: \"rom_disk.rom\"\n\a"},
      {nullptr, {"/m:monitor2.rom"}, "\nCan't open file: \"monitor2.rom\"\n\a"},
      {nullptr, {"-D:rom_disk.rom"}, "\nCan't open file: \"rom_disk.rom\"\n\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const fs::path here = dir / "case";
    // Clears what the last case left, or its directory would block a default image in the next
    // one. On the first pass there is nothing to remove, which is no error.
    fs::remove_all(here);
    fs::create_directory(here);
    if (c.here) fs::create_directory(here / c.here);
    const RunRESULT run = RunEMU(here, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

// An install puts the images in share/zavemu beside bin/: a default image
// comes from there when it is neither here nor beside the program. Each
// monitor here starts with an instruction of its own, which the debugger
// shows before running it.
TEST_F(ShellTest, DefaultImagesComeFromTheInstalledShareDirectoryLast) {
  const fs::path bin = dir / "tree" / "bin", share = dir / "tree" / "share" / "zavemu", here = dir / "here";
  for (const fs::path& folder : {bin, share, here}) fs::create_directories(folder);
  fs::copy_file(ZAV_EMU_BINARY, bin / "zavemu");
  std::ofstream(share / "rom_disk.rom");
  WriteFILE("quit.txt", "q\n");
  struct Case {
    fs::path folder;
    char opcode;
    const char* shown;
  };
  const Case cases[] = {
      {share, '\x04', "F800  04        INR B"},
      {bin, '\x3C', "F800  3C        INR A"},
      {here, '\x00', "F800  00        NOP"},
  };
  for (const Case& c : cases) {
    std::ofstream(c.folder / "monitor2.rom", std::ios::binary) << c.opcode;
    const RunRESULT run = RunPROGRAM(here, (bin / "zavemu").string(), {"--headless", "--debug"}, (dir / "quit.txt").string(), 60);
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
  }
  // No disk image anywhere: the name as the user would look for it.
  fs::remove(share / "rom_disk.rom");
  const RunRESULT run = RunPROGRAM(here, (bin / "zavemu").string(), {"--headless"}, "/dev/null", 60);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\nCan't open file: \"rom_disk.rom\"\n\a");
}

TEST_F(ShellTest, UnreadableImageIsReportedAsUnopenable) {
  Write("a.rom", 10);
  Write("locked.rom", 10);
  fs::permissions(dir / "locked.rom", fs::perms::none);
  // Root opens any file, but a process's own memory at address 0 opens and cannot be read.
  const std::string locked = ::geteuid() == 0 ? "/proc/self/mem" : "locked.rom";
  // The monitor image is good, so the failure belongs to the disk. An image that opens but cannot
  // be read gets the same message as one that does not open.
  const RunRESULT run = RunEMU(dir, {"/m:a.rom", "/d:" + locked});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\nCan't open file: \"" + locked + "\"\n\a");
}

TEST_F(ShellTest, StartsAndEndsWithTheScript) {
  Write("monitor2.rom", 100);
  Write("rom_disk.rom", 0);
  // No game.ram is written, and the run still ends with 0 and no message.
  const RunRESULT run = RunEMU(dir, {"game.ram", "/e"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(ShellTest, LongHelpAddsTheHostOptionsToThePage) {
  const RunRESULT run = RunPROGRAM(dir, ZAV_EMU_BINARY, {"--help"});
  EXPECT_EQ(run.status, 0);
  // This has to be an ASSERT: with output shorter than the page, the substr below would throw.
  ASSERT_EQ(run.out.compare(0, std::strlen(HelpPAGE), HelpPAGE), 0) << run.out;
  const std::string hosts = run.out.substr(std::strlen(HelpPAGE));
  for (const char* option :
       {"--headless", "--script FILE", "--scale N", "--fullscreen", "--cpu MODEL", "--speed MHZ", "--audio FILE.wav"})
    EXPECT_NE(hosts.find(option), std::string::npos) << option;
  EXPECT_EQ(run.err, "");
}

TEST_F(ShellTest, SpeedTakesAClockFromATenthTo100MHz) {
  for (const char* bad : {"0.09", "100.5", "0", "-2", "2MHz", "abc", "nan", "inf", "1e9", " ", "0x10", "1e1", "."}) {
    const RunRESULT run = RunEMU(dir, {"--speed", bad});
    SCOPED_TRACE(bad);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("zavemu: --speed takes a clock in MHz from 0.1 to 100, not \"") + bad + "\"\n");
  }
  Write("monitor2.rom", 100);
  Write("rom_disk.rom", 0);
  for (const char* good : {"0.1", "2", "3.579545", "100", "002.50"}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(RunEMU(dir, {"--speed", good}).status, 0);
  }
}

// Decimal digits only, as the help page writes them: the C library's
// conversions also took hexadecimal (--speed 0x10 ran at 16 MHz), an
// exponent, a sign and blanks before the number.
TEST_F(ShellTest, NumbersAreDecimalDigitsOnly) {
  const struct {
    const char* option;
    const char* message;
  } options[] = {
      {"--speed", "a clock in MHz from 0.1 to 100"},
      {"--scale", "a whole number from 1 to 16"},
      {"--trace-count", "a whole number of instructions from 1"},
      {"--trace-limit", "a size in bytes, or with K, M, G or T behind it (10M)"},
  };
  for (const auto& [option, message] : options) {
    for (const char* bad : {"0x10", "0X2", "1e1", "+2", " 2", "2 ", "\t3", "-0", "2,5", "1.5.0"}) {
      SCOPED_TRACE(std::string(option) + " " + bad);
      const RunRESULT run = RunEMU(dir, {"--trace", "t.txt", option, bad});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, std::string("zavemu: ") + option + " takes " + message + ", not \"" + bad + "\"\n");
    }
  }
}

TEST_F(ShellTest, AnUnwritableSoundFileIsRefusedBeforeTheMachineStarts) {
  const RunRESULT run = RunEMU(dir, {"--audio", (dir / "no" / "such.wav").string()});
  EXPECT_EQ(run.status, 2);
  // rfind from position 0 tests only the start of the text; the reason after the colon is left
  // open.
  EXPECT_EQ(run.err.rfind("zavemu: cannot write the sound file \"" + (dir / "no" / "such.wav").string() + "\": ", 0),
            0u)
      << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_F(ShellTest, LongOptionsRefuseMissingAndBadValues) {
  // A missing value and an empty one after the equals sign get the same message. Values must match
  // whole: 2x is no number, and 8080 with a trailing blank is no model.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--scale"}, "zavemu: --scale needs a value: --scale N\n"},
      {{"--scale="}, "zavemu: --scale needs a value: --scale N\n"},
      {{"--script"}, "zavemu: --script needs a value: --script FILE\n"},
      {{"--script="}, "zavemu: --script needs a value: --script FILE\n"},
      {{"--scale", "17"}, "zavemu: --scale takes a whole number from 1 to 16, not \"17\"\n"},
      {{"--scale=2x"}, "zavemu: --scale takes a whole number from 1 to 16, not \"2x\"\n"},
      {{"--cpu"}, "zavemu: --cpu needs a value: --cpu MODEL\n"},
      {{"--cpu="}, "zavemu: --cpu needs a value: --cpu MODEL\n"},
      {{"--cpu", "z80"}, "zavemu: --cpu takes zavik or 8080, not \"z80\"\n"},
      {{"--cpu=8080 "}, "zavemu: --cpu takes zavik or 8080, not \"8080 \"\n"},
      {{"--speed"}, "zavemu: --speed needs a value: --speed MHZ\n"},
      {{"--speed="}, "zavemu: --speed needs a value: --speed MHZ\n"},
      {{"--audio"}, "zavemu: --audio needs a value: --audio FILE.wav\n"},
  };
  for (const auto& [args, err] : cases) {
    const RunRESULT run = RunEMU(dir, args);
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, "");
  }
}

// The register display after the machine ran SUB A: AC is a half-borrow on
// the machine (none), the carry out of A + ~A + 1 on the chip (set).
TEST_F(ShellTest, CpuOptionChoosesTheFlagRules) {
  // The length is given because the code holds a zero byte, which would otherwise end the string
  // after C3. The jump address is stored low byte first, and JMP leaves the flags of SUB A
  // untouched.
  WriteFILE("mon.rom", std::string("\x97\xC3\x00\xF8", 4));  // SUB A; JMP F800h
  WriteFILE("disk.rom", "\xFF");
  WriteFILE("regs.txt", "wait 2000\nkey F10\nwait 300\ntext menu.txt\nkey Esc\n");
  // SUB A leaves zero, so zero (40h), parity (04h) and the fixed bit 02h make 46h; the half-carry
  // adds 10h for 56h. The first case shows that zavik is the default.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "[F]=46h"}, {{"--cpu", "zavik"}, "[F]=46h"}, {{"--cpu=8080"}, "[F]=56h"}};
  for (const auto& [cpu, flags] : cases) {
    std::vector<std::string> args = {"--script", "regs.txt", "/m:mon.rom", "/d:disk.rom"};
    args.insert(args.end(), cpu.begin(), cpu.end());
    SCOPED_TRACE(flags);
    const RunRESULT run = RunEMU(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFILE("menu.txt").find(flags), std::string::npos) << ReadFILE("menu.txt");
  }
}

// The message names the file in full, however long its name.
TEST_F(ShellTest, LongNamesComeOutWhole) {
  // Longer than Linux allows for a file name or a path, so the open must fail, and a message cut
  // to a fixed buffer would show.
  const std::string name(5000, 'n');
  const RunRESULT run = RunEMU(dir, {"/m:" + name});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "\nCan't open file: \"" + name + "\"\n\a");
}

TEST_F(ShellTest, AScriptThatIsADirectoryMissingOrEndlessEndsWithStatus2) {
  fs::create_directory(dir / "adir");
  const std::pair<const char*, const char*> cases[] = {
      {"adir", "it is a directory"},
      {"missing.txt", "No such file or directory"},
      {"/dev/zero", "it is longer than 16 MiB"},  // an endless stream ran the memory out
  };
  for (const auto& [script, why] : cases) {
    SCOPED_TRACE(script);
    const RunRESULT run = RunEMU(dir, {"--script", script});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zavemu: cannot read the script \"" + std::string(script) + "\": " + why + "\n");
  }
}

// A shot or text that cannot be written ends the run at once, and not with 0.
TEST_F(ShellTest, ADumpThatCannotBeWrittenFailsTheRun) {
  Write("monitor2.rom", 100);
  Write("rom_disk.rom", 0);
  for (const char* step : {"shot", "text"}) {
    SCOPED_TRACE(step);
    WriteFILE("s.txt", std::string("wait 10\n") + step + " no-such-dir/x\nwait 10\ntext after.txt\n");
    const RunRESULT run = RunEMU(dir, {"--script", "s.txt"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "zavemu: cannot write no-such-dir/x: No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir / "after.txt"));
  }
}

// A failure the run goes on after is still a failure: a file step that did
// not work, sound or a trace lost to a full disk, an option that is none of
// ours. Each says what went wrong and ends with a status other than 0.
TEST_F(ShellTest, FailuresTheRunGoesOnAfterEndItWithAStatus) {
  Write("monitor2.rom", 100);
  Write("rom_disk.rom", 0);
  fs::create_directory(dir / "a-directory");
  WriteFILE("s.txt", "wait 10\n");
  // A file may grow to 4 KiB; writes past that fail as on a full disk.
  const auto Filled = [](std::vector<std::string> args) {
    std::string command = "trap '' XFSZ; ulimit -f 8; exec \"$0\" --headless \"$@\"";
    args.insert(args.begin(), {"-c", command, ZAV_EMU_BINARY});
    return args;
  };
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  WriteFILE("save.txt", "wait 10\nsave a-directory\nwait 10\n");
  WriteFILE("restore.txt", "wait 10\nrestore no-such.state\nwait 10\n");
  WriteFILE("drop.txt", "wait 10\ndrop no-such.zav\nwait 10\n");
  WriteFILE("long.txt", "wait 4000\n");
  const Case cases[] = {
      {"a save step", ZAV_EMU_BINARY, {"--headless", "--script", "save.txt"}, 3, "a-directory"},
      {"a restore step", ZAV_EMU_BINARY, {"--headless", "--script", "restore.txt"}, 3, "no-such.state"},
      {"a drop step", ZAV_EMU_BINARY, {"--headless", "--script", "drop.txt"}, 3, "no-such.zav"},
      {"sound on a full disk", "bash", Filled({"--script", "long.txt", "--audio", "out.wav"}), 3, "out.wav"},
      {"a trace on a full disk", "bash", Filled({"--script", "s.txt", "--trace", "t.txt", "--trace-count", "100000"}),
       3, "t.txt"},
      {"an option of ours that is none", ZAV_EMU_BINARY, {"--headless", "--frobnicate"}, 2, "--frobnicate"},
      {"one with a value", ZAV_EMU_BINARY, {"--headless", "--colour=red"}, 2, "--colour=red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunRESULT run = RunPROGRAM(dir, c.program, c.args, "/dev/null", 60);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Usage:"), std::string::npos) << "no help page";
  }
  // The machine's own options keep their help page and its status 0.
  const RunRESULT machine = RunEMU(dir, {"/q"});
  EXPECT_EQ(machine.status, 0);
  EXPECT_EQ(machine.out, HelpPAGE);
}
