// The host's own files that a user names: a state save and the debugger's
// save write through one helper, which replaces a regular file or makes a
// new one and refuses everything else; a key script and the debugger's load
// read through one, with a cap on the size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "cpu/cpu.h"
#include "debug/commands.h"
#include "debug/trace.h"
#include "frontend/headless/headless.h"
#include "frontend/keytape.h"
#include "frontend/screenshot.h"
#include "frontend/soundfile.h"
#include "memory/memory.h"
#include "platform/wholefile.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

// A machine on images of its own in the test's directory, which the run
// then reads: no save may replace them.
class HostFilesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFILE("monitor2.rom", std::string(2048, '\x76'));
    WriteFILE("rom_disk.rom", std::string(100, '\x55'));
    ASSERT_EQ(LoadIMAGES(Path("monitor2.rom").c_str(), Path("rom_disk.rom").c_str()), 0);
    HeadlessSTART(ScriptEND::QUIT);
    CPU_reset();
    BufPAGE0[0] = 0x12, BufPAGE0[1] = 0x34;
  }
  void TearDown() override {
    FreeMEMORY();
    TempDirTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // What the directory holds, links not followed: each name with its kind
  // and, for a regular file, its bytes and permissions, for a link, where it
  // points.
  std::map<std::string, std::string> Listing() const {
    std::map<std::string, std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::file_status status = entry.symlink_status();
      std::string& shown = names[fs::relative(entry.path(), dir).string()];
      shown = std::to_string(int(status.type())) + " " + std::to_string(int(status.permissions())) + " ";
      if (fs::is_symlink(status)) shown += fs::read_symlink(entry.path()).string();
      else if (fs::is_regular_file(status)) shown += ReadPATH(entry.path());
    }
    return names;
  }

  // The debugger's answer to one line, as it says it without a prompt.
  std::string Debugger(const std::string& line) const {
    RunREQUEST request;
    ::testing::internal::CaptureStderr();
    CommandLINE(line, request);
    return ::testing::internal::GetCapturedStderr();
  }
};

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A unix-domain socket bound at path, left in place when the test's process ends.
bool MakeSOCKET(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return bound;
}

}  // namespace

// Nothing is written and nothing is replaced: the target, and all beside it,
// stay as they were, with the reason in the message. The probe's `save
// /dev/null` is the character device here, made in the test's directory
// (as root; skipped otherwise).
TEST_F(HostFilesTest, SavesRefuseWhatIsNotARegularFileOrANewName) {
  const std::string long_name(256, 'n');
  struct Case {
    const char* what;
    std::function<bool(const fs::path&)> make;  // false: this host cannot make it
    const char* why;
    std::string name = "target";
  };
  const Case cases[] = {
      {"a directory", [](const fs::path& d) { return fs::create_directory(d / "target"); },
       "it is a directory"},
      {"a FIFO", [](const fs::path& d) { return mkfifo((d / "target").c_str(), 0666) == 0; },
       "it is not a regular file"},
      {"a socket", [](const fs::path& d) { return MakeSOCKET((d / "target").string()); }, "it is not a regular file"},
      {"a character device",
       [](const fs::path& d) { return mknod((d / "target").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       "it is not a regular file"},
      {"a link to a FIFO",
       [](const fs::path& d) {
         fs::create_symlink("pipe", d / "target");
         return mkfifo((d / "pipe").c_str(), 0666) == 0;
       },
       "it is not a regular file"},
      {"a link to a directory",
       [](const fs::path& d) {
         fs::create_directory_symlink(d, d / "target");
         return true;
       },
       "it is a directory"},
      {"a link to nothing",
       [](const fs::path& d) {
         fs::create_symlink("missing", d / "target");
         return true;
       },
       "it is a link to nothing"},
      {"a read-only file",
       [](const fs::path& d) {
         Put(d / "target", "old");
         fs::permissions(d / "target", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return true;
       },
       "it is read-only"},
      {"a link to a read-only file",
       [](const fs::path& d) {
         Put(d / "kept", "old");
         fs::permissions(d / "kept", fs::perms::owner_read);
         fs::create_symlink("kept", d / "target");
         return true;
       },
       "it is read-only"},
      {"the monitor ROM", [](const fs::path&) { return true; }, "it is a file this run reads (a ROM image)",
       "monitor2.rom"},
      {"a link to the ROM disk",
       [](const fs::path& d) {
         fs::create_symlink("rom_disk.rom", d / "target");
         return true;
       },
       "it is a file this run reads (a ROM image)"},
      {"a second name of the ROM disk",
       [](const fs::path& d) {
         fs::create_hard_link(d / "rom_disk.rom", d / "target");
         return true;
       },
       "it is a file this run reads (a ROM image)"},
      {"in a directory that is not there", [](const fs::path&) { return true; }, "No such file or directory",
       "nowhere/target"},
      {"a name too long", [](const fs::path&) { return true; }, "File name too long", long_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "target");
    fs::remove_all(dir / "pipe");
    fs::remove_all(dir / "kept");
    if (!c.make(dir)) {
      ASSERT_TRUE(std::string(c.what) == "a character device") << "could not make it";
      continue;  // a node needs root
    }
    const std::map<std::string, std::string> before = Listing();
    const std::string path = Path(c.name);
    std::string error;
    EXPECT_FALSE(StateSAVE(path, error));
    EXPECT_EQ(error, "cannot write the state \"" + path + "\": " + c.why);
    EXPECT_EQ(Debugger("save " + path + " 0-1"), "zavemu: cannot write \"" + path + "\": " + c.why + "; nothing saved\n");
    // The files written as the run goes, and the dumps, refuse the same at
    // once: a FIFO without a reader waits for none.
    EXPECT_FALSE(TraceOPEN(path, 0, error));
    EXPECT_EQ(error, "cannot write the trace \"" + path + "\": " + c.why);
    EXPECT_FALSE(RecordOPEN(path, 1000, error));
    EXPECT_EQ(error, "cannot write the sound file \"" + path + "\": " + c.why);
    EXPECT_FALSE(TapeSTART(path, "", error));
    EXPECT_EQ(error, "cannot write the recording \"" + path + "\": " + c.why);
    std::string why;
    EXPECT_FALSE(WriteDisplayPNG(path, why));
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(WriteTextDUMP(path, why));
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(Listing() == before);
  }
}

// A file the run writes as it goes is, while open, no other writer's: not
// a save's, not another output's. Closed, it is a file like any other.
TEST_F(HostFilesTest, AnOpenOutputIsNoOtherWritersUntilItCloses) {
  const std::string trace = Path("trace.txt"), sound = Path("sound.wav");
  std::string error;
  ASSERT_TRUE(TraceOPEN(trace, 0, error)) << error;
  ASSERT_TRUE(RecordOPEN(sound, 1000, error)) << error;
  EXPECT_FALSE(StateSAVE(trace, error));
  EXPECT_EQ(error, "cannot write the state \"" + trace + "\": it is a file this run writes (the trace)");
  EXPECT_FALSE(TapeSTART(sound, "", error));
  EXPECT_EQ(error, "cannot write the recording \"" + sound + "\": it is a file this run writes (the sound file)");
  std::string why;
  EXPECT_FALSE(WriteDisplayPNG(sound, why));
  EXPECT_EQ(why, "it is a file this run writes (the sound file)");
  // A trace started again in the same file replaces the one before.
  EXPECT_TRUE(TraceOPEN(trace, 0, error)) << error;
  TraceRESET();
  RecordRESET();
  EXPECT_TRUE(StateSAVE(trace, error)) << error;
  EXPECT_TRUE(WriteDisplayPNG(sound, why)) << why;
}

// A regular file is replaced whole and keeps its permissions; a link is
// written through to its file and stays a link; a name as long as the file
// system takes is written, new or old, with nothing left beside it.
TEST_F(HostFilesTest, SavesReplaceARegularFileOrMakeANewOne) {
  const mode_t mask = umask(0);
  umask(mask);
  const std::string longest(255, 'n');
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string name;  // the name saved to
    std::string written;  // the name that takes the bytes
    fs::perms perms;
  };
  const fs::perms created = fs::perms(0666 & ~mask);
  const Case cases[] = {
      {"a new name", [](const fs::path&) {}, "target", "target", created},
      {"a file", [](const fs::path& d) {
         Put(d / "target", "old");
         fs::permissions(d / "target", fs::perms::owner_read | fs::perms::owner_write);
       },
       "target", "target", fs::perms::owner_read | fs::perms::owner_write},
      {"a link to a file", [](const fs::path& d) {
         Put(d / "kept", "old");
         fs::create_symlink("kept", d / "target");
       },
       "target", "kept", created},
      {"a new name of 255 bytes", [](const fs::path&) {}, longest, longest, created},
      {"a file of 255 bytes", [&](const fs::path& d) { Put(d / longest, "old"); }, longest, longest, created},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "monitor2.rom" && entry.path().filename() != "rom_disk.rom")
        fs::remove_all(entry.path());
    c.make(dir);
    std::map<std::string, std::string> expected = Listing();
    const std::string path = Path(c.name);
    std::string error;
    ASSERT_TRUE(StateSAVE(path, error)) << error;
    EXPECT_TRUE(StateRESTORE(path, error)) << error;
    EXPECT_EQ(fs::status(dir / c.written).permissions(), c.perms);
    expected.erase(c.written);
    std::map<std::string, std::string> after = Listing();
    after.erase(c.written);
    EXPECT_TRUE(after == expected) << "the link stays; nothing is left beside";

    EXPECT_EQ(Debugger("save " + path + " 0-1"), "zavemu: saved 2 bytes to " + path + "\n");
    EXPECT_EQ(ReadFILE(c.written), "\x12\x34");
    EXPECT_EQ(fs::status(dir / c.written).permissions(), c.perms);

    // A file written as the run goes is emptied in place, through the link.
    ASSERT_TRUE(TapeSTART(path, "", error)) << error;
    TapeSTOP();
    EXPECT_EQ(ReadFILE(c.written).rfind("# A zavemu session", 0), 0u);
    EXPECT_EQ(fs::status(dir / c.written).permissions(), c.perms);
    after = Listing();
    after.erase(c.written);
    EXPECT_TRUE(after == expected);
  }
}

// The same file saved twice, under its name and through a link: the last
// save holds, and the link is still a link to it.
TEST_F(HostFilesTest, TheSameFileSavedUnderTwoNamesHoldsTheLastSave) {
  fs::create_symlink("a.bin", dir / "b.bin");
  EXPECT_EQ(Debugger("save " + Path("a.bin") + " 0-0"), "zavemu: saved 1 byte to " + Path("a.bin") + "\n");
  EXPECT_EQ(Debugger("save " + Path("b.bin") + " 0-1"), "zavemu: saved 2 bytes to " + Path("b.bin") + "\n");
  EXPECT_EQ(ReadFILE("a.bin"), "\x12\x34");
  EXPECT_EQ(fs::read_symlink(dir / "b.bin"), "a.bin");
}

// A script is read to its end, a FIFO included, up to 16 MiB; the probe's
// `--script /dev/zero` ran out of memory instead. The debugger's load and
// its symbol files are regular files alone, at most 64 KiB and 16 MiB, and
// never wait on a FIFO.
TEST_F(HostFilesTest, ReadsRefuseEndlessStreamsAndNonFiles) {
  std::string error;
  EXPECT_FALSE(ScriptLOAD("/dev/zero", error));
  EXPECT_EQ(error, "cannot read the script \"/dev/zero\": it is longer than 16 MiB");

  // A writer that never stops; the reader's refusal ends it.
  ASSERT_EQ(mkfifo(Path("endless").c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = ::open(Path("endless").c_str(), O_WRONLY);
    const std::string lines(4096, '\n');
    while (fd >= 0 && ::write(fd, lines.data(), lines.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  });
  EXPECT_FALSE(ScriptLOAD(Path("endless"), error));
  EXPECT_EQ(error, "cannot read the script \"" + Path("endless") + "\": it is longer than 16 MiB");
  writer.join();

  WriteFILE("big.bin", std::string(0x10001, 'x'));
  WriteFILE("whole.bin", std::string(0x10000, '\x00'));
  WriteFILE("big.sym", std::string((size_t{16} << 20) + 1, '\n'));
  fs::create_directory(dir / "adir");
  const std::pair<std::string, std::string> reads[] = {
      {"load big.bin 0", "cannot read \"big.bin\": it is longer than 64 KiB"},
      {"load endless 0", "cannot read \"endless\": it is not a regular file"},
      {"load adir 0", "cannot read \"adir\": it is a directory"},
      {"load missing 0", "cannot read \"missing\": No such file or directory"},
      {"load whole.bin 0", "loaded 65536 bytes at 0:0000"},
      {"sym endless", "cannot read \"endless\": it is not a regular file"},
      {"sym big.sym", "cannot read \"big.sym\": it is longer than 16 MiB"},
  };
  fs::current_path(dir);
  HeadlessSTART(ScriptEND::QUIT);  // relative names from here
  for (const auto& [line, answer] : reads) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Debugger(line), "zavemu: " + answer + "\n");
  }
}
