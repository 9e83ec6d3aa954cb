// The program-file loader on real files, picked with the file picker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "cpu/cpu.h"
#include "platform/hostlink.h"
#include "frontend/session.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "support.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Keys the console does not name: any key closes the loader's messages.
enum : int { KEY_SPACE = 0x3920, KEY_A = 0x1E61 };

// Counts the entries of /proc/self/fd. The iterator's own descriptor is among them, so the number
// means something only when compared with another call: equal counts before and after a load show
// that no descriptor was left open.
int OpenFILES() {
  return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

bool PageCLEAR(const uint8_t* page) {
  return std::all_of(page, page + RAM_PAGE_SIZE, [](uint8_t b) { return b == 0; });
}

class LoaderTest : public ConsoleTest {
 protected:
  // A directory holding only this file, made current: the file is entry 1.
  void PlaceFILE(const std::string& name, const std::string& bytes) {
    // Each call makes a new directory, numbered 1, 2 and so on. A loop can then reuse a name such
    // as x.zav while the picker still lists only the latest file, which Down and Enter select.
    const fs::path sub = dir / std::to_string(++places);
    fs::create_directory(sub);
    fs::current_path(sub);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file.
    std::ofstream(sub / name, std::ios::binary) << bytes;
  }
  int places = 0;
};

// The file disappears or changes kind after the picker has listed it and
// before it is opened: the first key wait replaces it and then picks it.
fs::path Vanishing;
void RemoveFILE(const fs::path& path) { fs::remove(path); }
// The host's wait hook takes no arguments, so the path, the way of replacing the file and the
// count of waits are passed to it through these globals. A test must set all three before each
// load.
void (*VanishHOW)(const fs::path& path) = RemoveFILE;
int VanishWAITS = 0;
void VanishAndPICK() {
  // The first wait belongs to the picker. A second one means the loader stopped for a key after
  // failing to open the file, so it is recorded as a failure and the session is asked to quit,
  // with no further key queued.
  if (VanishWAITS++ > 0) {
    ADD_FAILURE() << "the loader waited for a key after the vanished file";
    RequestQUIT();
    return;
  }
  VanishHOW(Vanishing);
  KeyQUEUE(KEY_DOWN);
  KeyQUEUE(KEY_ENTER);
}

}  // namespace

TEST_F(LoaderTest, RefusedFilesLeaveMemoryAloneWithTheirMessage) {
  // A valid file from which several cases are cut or altered. The signature fills its first 16
  // bytes and ends in CR LF; the lone line feed case puts 15 bytes in their place, which also
  // moves the rest of the header down by one.
  const std::string good = ZavFILE("PROGRAM1", 0x0100, 4, 0, 0, "\x01\x02\x03\x04");
  struct Case {
    const char* what;
    std::string bytes;
    bool vanish;
    // Only the end of standard output is compared, while the error stream must match whole.
    std::string out_tail, err;      // the standard streams
    std::vector<std::string> rows;  // rows 23, 24 and 25 on the text screen
  };
  const std::string no_file = "No Zavik-128 file: \"x.zav\"\n\a";
  const std::string header_error = "Header error in file: \"x.zav\"\n\a";
  const std::string too_big = "Incorrect file BaseAddr or Long!\a";
  // A name is printed up to its first refused byte, so AB, 1Fh leaves "AB" on the row and the
  // error follows it directly. The string literals are split there because a hex escape would
  // swallow the letters C to F after it. The last three cases add base and length: F000h, 11000h
  // and 10000h are all refused. In 16 bits the last two would wrap to 1000h and 0 and seem to fit.
  const Case cases[] = {
      {"vanished", good, true, "\n", "Cannot open file: \"x.zav\"\n\a",
       {"", "Cannot open file: \"x.zav\"", ""}},
      {"32 bytes", good.substr(0, 32), false, "\n", no_file, {"", "No Zavik-128 file: \"x.zav\"", ""}},
      {"10 bytes", good.substr(0, 10), false, "\n", no_file, {"", "No Zavik-128 file: \"x.zav\"", ""}},
      {"lone line feed", "Zavik-128 file\n" + good.substr(16), false, "\n", no_file,
       {"", "No Zavik-128 file: \"x.zav\"", ""}},
      {"case differs", "zavik-128 file\r\n" + good.substr(16), false, "\n", no_file,
       {"", "No Zavik-128 file: \"x.zav\"", ""}},
      {"name byte 1Fh", ZavFILE("AB\x1F" "CDEFG", 0x0100, 4, 0, 0, "abcd"), false, "Loading file: AB",
       header_error, {"", "Loading file: ABHeader error in file: \"x.zav\"", ""}},
      {"name byte 80h", ZavFILE("\x80" "BCDEFGH", 0x0100, 4, 0, 0, "abcd"), false, "Loading file: ",
       header_error, {"", "Loading file: Header error in file: \"x.zav\"", ""}},
      {"E000h + 1000h", ZavFILE("BIGBIG01", 0xE000, 0x1000, 0, 0, "abcd"), false,
       "Loading file: BIGBIG01 E000h 4096/1000h  (0)\n\n" + too_big, "",
       {"Loading file: BIGBIG01 E000h 4096/1000h  (0)", "", "Incorrect file BaseAddr or Long!"}},
      {"8000h + 9000h", ZavFILE("BIGBIG02", 0x8000, 0x9000, 0x80, 0x01, "abcd"), false,
       "Loading file: BIGBIG02 8000h 36864/9000h* (1)\n\n" + too_big, "",
       {"Loading file: BIGBIG02 8000h 36864/9000h* (1)", "", "Incorrect file BaseAddr or Long!"}},
      {"FFFFh + 1", ZavFILE("BIGBIG03", 0xFFFF, 1, 0, 0, "abcd"), false,
       "Loading file: BIGBIG03 FFFFh 1/0001h  (0)\n\n" + too_big, "",
       {"Loading file: BIGBIG03 FFFFh 1/0001h  (0)", "", "Incorrect file BaseAddr or Long!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool on_screen : {false, true}) {
      SetDisplayMODE(on_screen ? MODE_TEXT : 0);  // 0: the process's own streams
      PlaceFILE("x.zav", c.bytes);
      if (c.vanish) {
        Vanishing = fs::current_path() / "x.zav";
        VanishHOW = RemoveFILE;
        VanishWAITS = 0;
        // Only the wait hook of the current host is replaced. No key is queued here, so the picker
        // has to wait, and that wait is what swaps the file.
        HostLINK host = CurrentHOST();
        host.wait = VanishAndPICK;
        UseHOST(host);
      } else {
        KeyQUEUE(KEY_DOWN);
        KeyQUEUE(KEY_ENTER);
      }
      // Marker values that a refused load must leave as they are; they are compared again below.
      LastPAGE = 3;
      reg_PC = 0x7777;
      // Counted before the captures begin and again after both have ended, because a capture holds
      // descriptors of its own.
      const int files = OpenFILES();
      if (!on_screen) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
      }
      EXPECT_EQ(LoadFILE(), -1);
      if (!on_screen) {
        // Both captures are ended before anything is checked, so that a failure message reaches
        // the real output and is not swallowed.
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.err);
        // Without this check a shorter output would make the subtraction below wrap round, and
        // substr would throw.
        ASSERT_GE(out.size(), c.out_tail.size());
        EXPECT_EQ(out.substr(out.size() - c.out_tail.size()), c.out_tail);
      } else {
        EXPECT_EQ(Trimmed(23), c.rows[0]);
        EXPECT_EQ(Trimmed(24), c.rows[1]);
        EXPECT_EQ(Trimmed(25), c.rows[2]);
      }
      EXPECT_EQ(OpenFILES(), files);
      EXPECT_TRUE(PageCLEAR(BufPAGE0));
      EXPECT_EQ(LastPAGE, 3);
      EXPECT_EQ(reg_PC, 0x7777);
      // Down and Enter were used up by the picker, and the refusal left nothing in the queue.
      EXPECT_FALSE(KeyPENDING());
      HeadlessSTART(ScriptEND::FAIL);
    }
  }
}

// Opening a FIFO for reading would wait for a writer and freeze the
// window; nothing but a regular file is opened.
TEST_F(LoaderTest, AFileThatBecomesAFifoOrADeviceIsRefusedAtOnce) {
  const struct {
    const char* what;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // They return void, as the ASSERT macros require; a failed ASSERT leaves only the lambda, not
    // the test.
    void (*replace)(const fs::path& path);
  } cases[] = {
      {"FIFO", [](const fs::path& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       }},
      {"link to a FIFO", [](const fs::path& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo((path.string() + ".fifo").c_str(), 0600), 0);
         fs::create_symlink(path.string() + ".fifo", path);
       }},
      {"link to a device", [](const fs::path& path) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
       }},
  };
  ::alarm(60);  // a wait on the FIFO ends the test instead of hanging it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceFILE("x.zav", ZavFILE("PROGRAM1", 0x0100, 4, 0, 0, "\x01\x02\x03\x04"));
    Vanishing = fs::current_path() / "x.zav";
    VanishHOW = c.replace;
    VanishWAITS = 0;
    HostLINK host = CurrentHOST();
    host.wait = VanishAndPICK;
    UseHOST(host);
    const int files = OpenFILES();
    EXPECT_EQ(LoadFILE(), -1);
    EXPECT_EQ(Trimmed(24), "Cannot open file: \"x.zav\"");
    EXPECT_EQ(OpenFILES(), files);
    EXPECT_TRUE(PageCLEAR(BufPAGE0));
    HeadlessSTART(ScriptEND::FAIL);
  }
  ::alarm(0);
}

TEST_F(LoaderTest, LoadsIntoPageZeroAndShowsTheHeader) {
  std::string data(16, '\0');
  for (int i = 0; i < 16; ++i) data[size_t(i)] = char(0xA0 + i);
  // The declared length is 10h, so the sixteen bytes A0h to AFh are loaded and "trailing" is left
  // over. The name ends in 7Fh, ~ and !, which shows that 7Fh is still accepted where 80h is not.
  PlaceFILE("a-long-program-name.zav", ZavFILE("DEMO \x7F~!", 0x0100, 0x0010, 0x80, 0x06, data + "trailing"));
  // Page 2 is selected, yet the data must land in page 0 and the selection must stay.
  LastPAGE = 2;
  reg_PC = 0x4242;
  const int files = OpenFILES();
  for (uint16_t key : std::initializer_list<uint16_t>{KEY_DOWN, KEY_ENTER, KEY_F1, KEY_SPACE}) KeyQUEUE(key);
  EXPECT_EQ(LoadFILE(), 0);

  EXPECT_EQ(Trimmed(23), "Loading file: DEMO \x7F~! 0100h 16/0010h* (2)");
  EXPECT_EQ(Trimmed(24), "");
  EXPECT_EQ(Trimmed(25), "Ok! Press any key");
  EXPECT_EQ(CursorROW, 25);
  // The message has 17 characters and no line feed after it, so the cursor rests in column 18.
  EXPECT_EQ(CursorCOL, 18);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(BufPAGE0[0x0100 + i], 0xA0 + i);
  EXPECT_EQ(BufPAGE0[0x00FF], 0);
  EXPECT_EQ(BufPAGE0[0x0110], 0);  // bytes past the declared length are ignored
  EXPECT_TRUE(PageCLEAR(BufPAGE2));
  EXPECT_EQ(LastPAGE, 2);
  EXPECT_EQ(reg_PC, 0x4242);
  EXPECT_EQ(LastByte, 0xAF);
  EXPECT_EQ(OpenFILES(), files);
  // F1 answered "Press any key" whole: the next key read is the Space after it.
  EXPECT_EQ(getch(), ' ');
}

TEST_F(LoaderTest, HeaderFlagsShowOnlyTheirBits) {
  struct Case {
    uint8_t b28, b29;
    const char* tail;
  };
  // The star follows bit 7 of the first byte, and the number is the low two bits of the second:
  // 06h gives 2 and FDh gives 1. The values 7Fh and FDh set the other bits to show that they are
  // ignored.
  const Case cases[] = {{0x80, 0x06, "* (2)"}, {0x7F, 0xFD, "  (1)"}, {0xFF, 0x03, "* (3)"}, {0x00, 0x00, "  (0)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    SetDisplayMODE(MODE_TEXT);
    PlaceFILE("f.zav", ZavFILE("FLAGTEST", 0x0200, 1, c.b28, c.b29, "z"));
    for (uint16_t key : std::initializer_list<uint16_t>{KEY_DOWN, KEY_ENTER, KEY_A}) KeyQUEUE(key);
    EXPECT_EQ(LoadFILE(), 0);
    EXPECT_EQ(Trimmed(23), std::string("Loading file: FLAGTEST 0200h 1/0001h") + c.tail);
  }
}

TEST_F(LoaderTest, LengthZeroShowsTheHeaderAndReturnsAtOnce) {
  PlaceFILE("zero.zav", ZavFILE("ZERO0000", 0x0100, 0, 0, 0, "never written"));
  const int files = OpenFILES();
  KeyQUEUE(KEY_DOWN);
  KeyQUEUE(KEY_ENTER);
  EXPECT_EQ(LoadFILE(), 0);  // no key is awaited: the script would fail the run
  // A zero length is a success, but one without the "Ok!" message, and the bytes present in the
  // file are not copied.
  EXPECT_EQ(Trimmed(23), "Loading file: ZERO0000 0100h 0/0000h  (0)");
  EXPECT_EQ(Trimmed(25), "");
  EXPECT_TRUE(PageCLEAR(BufPAGE0));
  EXPECT_EQ(OpenFILES(), files);
}

TEST_F(LoaderTest, ShortFilesFillWithFFAndTheTopOfRamIsReachable) {
  struct Case {
    const char* what;
    unsigned addr, length, held;
  };
  // The second case ends at base plus length EFFFh, one below the F000h that the refusal test
  // expects to fail.
  const Case cases[] = {
      {"100 declared, 40 held", 0x2000, 100, 40},
      {"up to EFFEh", 0xE000, 0x0FFF, 0x0FFF},
      {"3 declared, 1 held", 0x3000, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(BufPAGE0, BufPAGE0 + RAM_PAGE_SIZE, 0);
    std::string data(c.held, '\0');
    // The bytes run 1, 4, 7 and so on. With 40 held the last is 39 * 3 + 1 = 118, and offsets 40
    // to 99 must then read FFh.
    for (unsigned i = 0; i < c.held; ++i) data[i] = char(i * 3 + 1);
    PlaceFILE("s.zav", ZavFILE("SHORTONE", c.addr, c.length, 0, 0, data));
    for (uint16_t key : std::initializer_list<uint16_t>{KEY_DOWN, KEY_ENTER, KEY_A}) KeyQUEUE(key);
    EXPECT_EQ(LoadFILE(), 0);
    for (unsigned i = 0; i < c.length; ++i) {
      const uint8_t expected = i < c.held ? uint8_t(i * 3 + 1) : 0xFF;
      ASSERT_EQ(BufPAGE0[c.addr + i], expected) << i;
    }
    // The bytes on either side must stay zero: for 2000h and length 100 these are 1FFFh and 2064h.
    EXPECT_EQ(BufPAGE0[c.addr - 1], 0);
    EXPECT_EQ(BufPAGE0[c.addr + c.length], 0);
  }
}

TEST_F(LoaderTest, ScreenAreaWritesReachTheFrame) {
  PlaceFILE("scr.zav", ZavFILE("SCREEN01", 0xC000, 2, 0, 0, "\xF0\x0F"));
  for (uint16_t key : std::initializer_list<uint16_t>{KEY_DOWN, KEY_ENTER, KEY_A}) KeyQUEUE(key);
  EXPECT_EQ(LoadFILE(), 0);
  // C000h is line 0 of column 0, C001h line 1: grey ink on black.
  const uint8_t line0[8] = {7, 7, 7, 7, 0, 0, 0, 0}, line1[8] = {0, 0, 0, 0, 7, 7, 7, 7};
  // Bit 7 is the leftmost pixel, so F0h gives four pixels of ink and then four of black, and 0Fh
  // the reverse.
  EXPECT_TRUE(std::equal(line0, line0 + 8, FrameBUF));
  EXPECT_TRUE(std::equal(line1, line1 + 8, FrameBUF + FRAME_W));
}

TEST_F(LoaderTest, MainMenuWaitsForOneMoreKeyOnlyAfterAFailure) {
  // Long enough not to be refused for its size, so the signature decides.
  PlaceFILE("bad.zav", "not a program file, but longer than thirty-two bytes");
  // The refused load returns without reading a key, so A goes to the menu's own wait and Space
  // must remain.
  for (uint16_t key : std::initializer_list<uint16_t>{KEY_F5, KEY_DOWN, KEY_ENTER, KEY_A, KEY_SPACE}) KeyQUEUE(key);
  EXPECT_EQ(MainMENU(), 0);
  ASSERT_TRUE(KeyPENDING());
  EXPECT_EQ(KeyTAKE(), KEY_SPACE);

  SetDisplayMODE(MODE_TEXT);
  PlaceFILE("good.zav", ZavFILE("GOODPROG", 0x0100, 1, 0, 0, "\x76"));
  // The same five keys, but now the loader's "Press any key" takes A. A further wait in the menu
  // would take Space as well.
  for (uint16_t key : std::initializer_list<uint16_t>{KEY_F5, KEY_DOWN, KEY_ENTER, KEY_A, KEY_SPACE}) KeyQUEUE(key);
  EXPECT_EQ(MainMENU(), 0);
  ASSERT_TRUE(KeyPENDING());
  EXPECT_EQ(KeyTAKE(), KEY_SPACE);
  EXPECT_EQ(BufPAGE0[0x0100], 0x76);
}

// The machine resumes after the loader: the key that closed its message
// must be up by then, or the program would find it held down.
TEST_F(LoaderTest, TheClosingKeyIsReleasedBeforeTheLoaderReturns) {
  for (uint8_t scan : {uint8_t(0x1E), uint8_t(SCAN_UP)}) {  // A, and an extended key
    SCOPED_TRACE(int(scan));
    // Starts the session anew for each key, since the times checked below count from zero.
    HeadlessSTART(ScriptEND::FAIL);
    SetDisplayMODE(MODE_TEXT);
    PlaceFILE("held.zav", ZavFILE("HELDKEY0", 0x0100, 1, 0, 0, "x"));
    KeyQUEUE(KEY_DOWN);
    KeyQUEUE(KEY_ENTER);
    // The key goes down at 10 ms and up at 510 ms. A loader that returned on the press would
    // finish well before 510.
    ScriptWAIT(10);
    ScriptPRESS(scan);
    ScriptWAIT(500);
    ScriptRELEASE(scan);
    EXPECT_EQ(LoadFILE(), 0);
    EXPECT_EQ(Trimmed(25), "Ok! Press any key");
    // The last keyboard byte must be the release: 1Eh with the break bit is 9Eh.
    EXPECT_EQ(KbdSCAN(), scan | SCAN_BREAK);
    EXPECT_GE(SessionMS(), 510u);
    EXPECT_LT(SessionMS(), 700u);
    EXPECT_FALSE(KeyPENDING());
  }
}
