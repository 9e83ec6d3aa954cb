// The scripted back end: its script format and its virtual clock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "frontend/session.h"
#include "frontend/headless/headless.h"
#include "frontend/keynames.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "tests/support.h"

namespace {

class ScriptTest : public PowerOnTest {
 protected:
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
      {"wait +5\n", ":1: wait takes milliseconds from 0 to 86400000 (a day), not \"+5\""},
      {"rewind 86400001\n", ":1: rewind takes milliseconds from 0 to 86400000 (a day), not \"86400001\""},
      {"rewind 18446744073709551616\n", ":1: rewind takes milliseconds"},
      {"press Hyper\n", ":1: unknown key \"Hyper\""},
      {"key F13\n", ":1: unknown key"},
      {"type a\\q\n", ":1: bad escape"},
      {"shot\n", ":1: shot needs a file name"},
      {"save\n", ":1: save needs a file name"},
      {"restore  \n", ":1: restore needs a file name"},
      {"drop\n", ":1: drop needs a file name"},
      {"shift\n", ":1: shift takes the shift-state bits"},
      {"shift 0x10\n", ":1: shift takes the shift-state bits 0x00-0x0F, not \"0x10\""},
      {"shift 2x\n", ":1: shift takes the shift-state bits"},
      {"jump 5\n", ":1: unknown step \"jump\""},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    EXPECT_NE(Load(script).find(message), std::string::npos) << Load(script);
  }
  EXPECT_EQ(Load("# comment\n  wait 5\r\nkey F10\nkey a\nkey 0x1e\ntype A b\\n\ntext t.txt\n"), "");
  EXPECT_EQ(Load("wait 86400000\nrewind 0\n"), "");
  EXPECT_EQ(Load("shift 0x0F\nshift 0\nsave a b.state\nrestore /x/y.state\ndrop P.ZAV\n"), "");
}

// A NUL byte would cut a number or a file name short where the C library
// reads it (`wait 5<NUL>garbage` waited 5 ms), and the message with it.
TEST_F(ScriptTest, ALineWithANulByteIsRefused) {
  for (const std::string& line : {std::string("wait 5\0garbage", 14), std::string("shot a\0b.png", 12),
                                 std::string("\0", 1), std::string("# a comment\0", 12)}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Load("wait 1\n" + line + "\n"), (dir / "s.txt").string() + ":2: the line holds a NUL byte");
  }
}

TEST_F(ScriptTest, KeysArriveOnTheVirtualClock) {
  ASSERT_EQ(Load("wait 100\nkey A\nwait 1000\n"), "");
  EXPECT_EQ(bioskey(), 0x1E61);  // the key wait jumps to the press
  EXPECT_EQ(SessionMS(), 100u);
  EXPECT_EQ(KbdSCAN(), 0x1E);
  delay(30);
  EXPECT_EQ(KbdSCAN(), 0x9E);
  EXPECT_FALSE(HostQUIT());
  delay(2000);
  EXPECT_TRUE(HostQUIT());  // the script is over
  EXPECT_EQ(bioskey(), 0x011B);
}

TEST_F(ScriptTest, FailsClearlyWhenAKeyNeverComes) {
  EXPECT_EXIT(
      {
        HeadlessSTART(ScriptEND::FAIL);
        bioskey();
      },
      ::testing::ExitedWithCode(3), "waits for a key that the script does not give");
}

// The file picker moves the current directory; a script's dumps named
// relative to it still land where the run started, absolute ones where named.
TEST_F(ScriptTest, RelativeDumpsLandWhereTheRunStarted) {
  std::filesystem::create_directory(dir / "elsewhere");
  std::filesystem::create_directory(dir / "named");
  std::filesystem::current_path(dir);
  const std::string absolute = (dir / "named" / "abs.txt").string();
  ASSERT_EQ(Load("wait 10\ntext here.txt\nshot shot.png\ntext " + absolute + "\n"), "");
  SetDisplayMODE(MODE_TEXT);
  std::filesystem::current_path(dir / "elsewhere");
  delay(20);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "here.txt"));
  EXPECT_EQ(ReadFILE("shot.png").substr(1, 3), "PNG");
  EXPECT_TRUE(std::filesystem::is_regular_file(absolute));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}

// Editors save a byte-order mark or leave blanks at a line's end; neither
// changes a step, and a space that matters is written \s.
TEST_F(ScriptTest, AcceptsAByteOrderMarkAndTrailingBlanks) {
  const std::string shot = (dir / "x.png").string();
  ASSERT_EQ(Load("\xEF\xBB\xBFkey F1  \nkey Enter \t\r\n  type a\\s \t\nwait 10 \nshot " + shot + "   \n"), "");
  EXPECT_EQ(bioskey(), 0x3B00);
  EXPECT_EQ(bioskey(), 0x1C0D);
  EXPECT_EQ(bioskey(), 0x1E61);
  EXPECT_EQ(bioskey(), 0x3920);
  delay(1000);
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_FALSE(HeadlessFAILED());
  EXPECT_NE(Load("wait 5\n\xEF\xBB\xBFwait 5\n").find(":2: unknown step"), std::string::npos)
      << "a mark is only taken at the start of the file";
}

TEST_F(ScriptTest, ADirectoryIsNoScript) {
  HeadlessSTART(ScriptEND::QUIT);
  std::string error;
  EXPECT_FALSE(ScriptLOAD(dir.string(), error));
  EXPECT_EQ(error, "cannot read the script \"" + dir.string() + "\": it is a directory");
}

// A FIFO is one way to feed a script: it is read to its end.
TEST_F(ScriptTest, AFifoIsReadToItsEnd) {
  const std::string fifo = (dir / "feed").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const std::string text = "key F2\nkey F3\n";
    EXPECT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
    ::close(fd);
  });
  HeadlessSTART(ScriptEND::QUIT);
  std::string error;
  EXPECT_TRUE(ScriptLOAD(fifo, error)) << error;
  writer.join();
  EXPECT_EQ(bioskey(), 0x3C00);
  EXPECT_EQ(bioskey(), 0x3D00);
}

// A screen the machine never wrote is blank, as a PC's is.
TEST_F(ScriptTest, TextDumpOfUnwrittenRowsHoldsNoNul) {
  const std::string path = (dir / "t.txt").string();
  std::string why;
  ASSERT_TRUE(WriteTextDUMP(path, why)) << why;
  EXPECT_EQ(ReadPATH(path), std::string(25, '\n'));
}

// The recorder writes keys by these names, so every key must read back as itself.
TEST(KeyNameTest, EveryScanCodeReadsBackAsItself) {
  for (unsigned scan = 1; scan < 0x80; ++scan) {
    const std::string name = KeyNAME(uint8_t(scan));
    uint8_t back = 0;
    EXPECT_TRUE(KeyFROM(name, back)) << name;
    EXPECT_EQ(back, scan) << name;
  }
  const std::pair<uint8_t, const char*> names[] = {
      {0x1E, "a"}, {0x0C, "-"}, {0x4A, "0x4A"}, {0x37, "0x37"}, {0x09, "8"}, {0x1C, "Enter"},
      {0x3B, "F1"}, {0x44, "F10"}, {0x2B, "\\"}, {0x1D, "Ctrl"}, {0x45, "0x45"}, {0x39, "Space"},
  };
  for (const auto& [scan, name] : names) EXPECT_EQ(KeyNAME(scan), name);
}

// The shift step sets the bits the host reports, whatever keys came before.
TEST_F(ScriptTest, ShiftStepSetsTheBitsOnTheClock) {
  ASSERT_EQ(Load("press LShift\nwait 10\nshift 0x04\npress a\n"), "");
  delay(5);
  EXPECT_EQ(KbdSHIFT(), SHIFT_LEFT);
  delay(10);
  EXPECT_EQ(KbdSHIFT(), SHIFT_CTRL);
  ASSERT_TRUE(KeyPENDING());
  EXPECT_EQ(KeyTAKE(), 0x1E01);  // Ctrl+A
  EXPECT_FALSE(KeyPENDING());
}
