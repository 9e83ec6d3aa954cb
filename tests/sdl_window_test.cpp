// The window back end on SDL's offscreen drivers: host events folded into
// the keyboard model, the hot keys kept from the machine, and the picture
// placed in the window.
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/hostlink.h"
#include "frontend/session.h"
#include "frontend/pace.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "frontend/keytape.h"
#include "frontend/sdl/sdl.h"
#include "tests/sdl_events.h"
#include "tests/support.h"

namespace {

// SDL's drivers that need no display and no sound card.
class SdlDriverTest : public PowerOnTest {
 protected:
  void SetUp() override {
    PowerOnTest::SetUp();
    SetENV("SDL_VIDEODRIVER", "dummy");
    SetENV("SDL_AUDIODRIVER", "dummy");
  }
};
using SdlLazyWindowTest = SdlDriverTest;
using SdlScaleTest = SdlDriverTest;
using SdlAudioFailureTest = SdlDriverTest;
using SdlKeptTitleTest = SdlDriverTest;

class SdlWindowTest : public SdlDriverTest {
 protected:
  void SetUp() override {
    SdlDriverTest::SetUp();
    std::error_code gone;  // an earlier test in this process may have removed our directory
    home = std::filesystem::current_path(gone);
    std::filesystem::current_path(dir);
    SdlOPTIONS options;
    options.scale = 1;
    SdlSTART(options);
    SetDisplayMODE(MODE_TEXT);
  }
  void TearDown() override {
    SdlSTOP();
    std::filesystem::current_path(home.empty() ? std::filesystem::temp_directory_path() : home);
    TempDirTest::TearDown();
  }
  std::filesystem::path home;
};

// Queues the events as one batch, as the host delivers them, and hands them
// all to the machine: a key wait takes them in, a delay hands over the rest.
void Deliver(std::initializer_list<SDL_Event> events) {
  for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  HostWAIT();
  delay(0);
}

// Empties the BIOS queue as it reads, so a second call gives only what came since. Each word holds
// the scan code above the character: 0x1071 is code 0x10 with 0x71, a small q.
std::vector<uint16_t> Queued() {
  std::vector<uint16_t> codes;
  while (KeyPENDING()) codes.push_back(KeyTAKE());
  return codes;
}

// SDL numbers windows from 1, so trying the low ids finds the window without a handle from the
// back end. Null when none is open.
SDL_Window* TheWINDOW() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

// Ask again after each change of size: SDL makes a new surface then, and a pointer kept from
// before is no longer valid.
SDL_Surface* WindowSURFACE() {
  SDL_Window* window = TheWINDOW();
  return window ? SDL_GetWindowSurface(window) : nullptr;
}

std::string WindowTITLE() { return TheWINDOW() ? SDL_GetWindowTitle(TheWINDOW()) : ""; }

// Gives a pixel as 0xRRGGBB whatever the surface's format, so tests can compare with plain colour
// numbers. Rows are pitch bytes apart, which may be more than width times pixel size. There is no
// bounds check: x and y must lie inside the surface.
uint32_t PixelAT(SDL_Surface* surface, int x, int y) {
  const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

}  // namespace

TEST_F(SdlWindowTest, NothingReadsAsDownUntilTheFirstKey) {
  // The state at rest is a release, the break code of Enter, so a program that reads the port
  // before a key was pressed sees no key held.
  EXPECT_EQ(KbdSCAN(), SCAN_ENTER | SCAN_BREAK);
  EXPECT_EQ(KbdSHIFT(), 0);
}

// A host repeat queues the character again but leaves the scan code alone. The release sets the
// break bit, 0x10 | 0x80 = 0x90, and queues nothing, hence two words for three events.
TEST_F(SdlWindowTest, PressRepeatAndReleaseReachTheKeyboard) {
  Deliver({KeyEVENT(SDL_SCANCODE_Q, true)});
  EXPECT_EQ(KbdSCAN(), 0x10);
  Deliver({KeyEVENT(SDL_SCANCODE_Q, true, KMOD_NONE, true)});
  EXPECT_EQ(KbdSCAN(), 0x10);
  Deliver({KeyEVENT(SDL_SCANCODE_Q, false)});
  EXPECT_EQ(KbdSCAN(), 0x90);
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x1071, 0x1071}));
}

// A quick typist's Shift, letter, release, release all arrive in one batch:
// the letter must still be read with Shift down.
TEST_F(SdlWindowTest, ModifiersAreTakenAsTheyWereAtEachKey) {
  Deliver({KeyEVENT(SDL_SCANCODE_RSHIFT, true, KMOD_RSHIFT), KeyEVENT(SDL_SCANCODE_A, true, KMOD_RSHIFT)});
  EXPECT_EQ(KbdSHIFT(), SHIFT_RIGHT);
  Deliver({KeyEVENT(SDL_SCANCODE_A, false, KMOD_RSHIFT), KeyEVENT(SDL_SCANCODE_RSHIFT, false),
           KeyEVENT(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), KeyEVENT(SDL_SCANCODE_C, true, KMOD_LCTRL),
           KeyEVENT(SDL_SCANCODE_C, false, KMOD_LCTRL), KeyEVENT(SDL_SCANCODE_LCTRL, false),
           KeyEVENT(SDL_SCANCODE_A, true), KeyEVENT(SDL_SCANCODE_A, false)});
  EXPECT_EQ(KbdSHIFT(), 0);
  // The queue was not read between the batches, so it holds all three letters: code 0x1E with 0x41
  // for A, 0x2E with 3 for Ctrl+C, and 0x1E with 0x61 for the plain a. Taking the modifiers at the
  // end of the batch would lose the Ctrl.
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x1E41, 0x2E03, 0x1E61}));
}

TEST_F(SdlWindowTest, GreyCursorKeysReadAsTheKeypad) {
  Deliver({KeyEVENT(SDL_SCANCODE_UP, true), KeyEVENT(SDL_SCANCODE_UP, false), KeyEVENT(SDL_SCANCODE_KP_8, true)});
  EXPECT_EQ(KbdSCAN(), SCAN_UP);
  // A zero low byte means a key without a character. The grey key and its keypad twin queue the
  // same word, so the machine cannot tell them apart.
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x4800, 0x4800}));
}

// Pause sends its whole sequence on press, ending in a break code, and nothing on release.
TEST_F(SdlWindowTest, PauseLeavesABreakCode) {
  Deliver({KeyEVENT(SDL_SCANCODE_A, true)});
  Deliver({KeyEVENT(SDL_SCANCODE_PAUSE, true)});
  EXPECT_EQ(KbdSCAN(), 0xC5);
  // B comes between the press and the release of Pause. Its make code must survive the release,
  // which shows that the release sends nothing.
  Deliver({KeyEVENT(SDL_SCANCODE_B, true), KeyEVENT(SDL_SCANCODE_PAUSE, false)});
  EXPECT_EQ(KbdSCAN(), 0x30);
}

TEST_F(SdlWindowTest, HotKeysNeverReachTheMachine) {
  // F1 leaves a known scan code behind; a hot key that slipped through, by press or release, would
  // overwrite it.
  Deliver({KeyEVENT(SDL_SCANCODE_F1, true)});
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, false),
           KeyEVENT(SDL_SCANCODE_F11, true), KeyEVENT(SDL_SCANCODE_F11, false)});
  EXPECT_EQ(KbdSCAN(), SCAN_F1);
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x3B00}));
}

TEST_F(SdlWindowTest, F12WritesAScreenshotHere) {
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, true, KMOD_NONE, true)});
  // A release and a new press count as a second shot. It comes moments after the first, so the two
  // names must differ even then, or one file would replace the other.
  Deliver({KeyEVENT(SDL_SCANCODE_F12, false), KeyEVENT(SDL_SCANCODE_F12, true)});
  std::vector<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) shots.push_back(entry.path().filename());
  ASSERT_EQ(shots.size(), 2u) << "one file per press, none for the repeat";
  for (const std::string& name : shots) {
    EXPECT_EQ(name.rfind("zavemu-", 0), 0u) << name;
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips
    // one character.
    EXPECT_EQ(ReadFILE(name).substr(1, 3), "PNG") << name;
  }
}

// The file picker moves the current directory; screenshots stay where the emulator started.
TEST_F(SdlWindowTest, F12WritesWhereTheEmulatorStarted) {
  // The new directory exists only to become the current one after start-up; it must stay empty
  // while the shot appears in its parent.
  std::filesystem::create_directory(dir / "picked");
  std::filesystem::current_path(dir / "picked");
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, false)});
  EXPECT_TRUE(std::filesystem::is_empty(dir / "picked"));
  size_t shots = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    shots += entry.path().filename().string().rfind("zavemu-", 0) == 0;
  EXPECT_EQ(shots, 1u);
}

TEST_F(SdlWindowTest, ClosingTheWindowEndsTheMachine) {
  EXPECT_FALSE(HostQUIT());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Deliver({quit});
  EXPECT_TRUE(HostQUIT());
}

// Both modes fill the largest 4:3 area of the window, black bars beside it.
TEST_F(SdlWindowTest, PictureKeepsFourByThreeInAnyWindow) {
  SetDisplayMODE(MODE_GRAPHICS);
  std::memset(FrameBUF, 15, sizeof FrameBUF);
  SessionBACKEND().present();
  SDL_Surface* surface = WindowSURFACE();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 640);
  ASSERT_EQ(surface->h, 480);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
    EXPECT_EQ(PixelAT(surface, x, y), 0xFFFFFFu) << x << "," << y;

  SDL_SetWindowSize(TheWINDOW(), 1000, 480);
  SDL_Event nudge{};
  nudge.type = SDL_USEREVENT;
  Deliver({nudge});
  SessionBACKEND().present();
  surface = WindowSURFACE();
  ASSERT_EQ(surface->w, 1000);
  const struct {
    int x, y;
    uint32_t rgb;
  } wide[] = {{0, 240, 0}, {178, 240, 0}, {182, 0, 0xFFFFFF}, {500, 479, 0xFFFFFF},
              {817, 240, 0xFFFFFF}, {821, 240, 0}, {999, 0, 0}};
  for (const auto& p : wide) EXPECT_EQ(PixelAT(surface, p.x, p.y), p.rgb) << p.x << "," << p.y;
}

// A mode write only marks the frame stale; the window's present makes the redraw.
TEST_F(SdlWindowTest, TheWindowShowsTheRedrawAModeWritePutOff) {
  ASSERT_EQ(AllocMEMORY(), 0);
  std::memset(BufPAGE0 + 0xC000, 0xFF, 0x3000);
  SetDisplayMODE(MODE_GRAPHICS);
  SessionBACKEND().present();
  Poke(0xF800, {0x00});
  SessionBACKEND().present();
  SDL_Surface* surface = WindowSURFACE();
  ASSERT_NE(surface, nullptr);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}})
    EXPECT_EQ(PixelAT(surface, x, y), 0xAAAAAAu) << x << "," << y;
  FreeMEMORY();
}

// Keys a PC keyboard never had (F13 and up, media and language keys, a
// code beyond SDL's table) reach neither the key matrix nor the BIOS queue.
TEST_F(SdlWindowTest, KeysAPcKeyboardLacksAreIgnored) {
  // F1 is pressed first to leave a known scan code, and its queued word is thrown away so that the
  // queue starts empty.
  Deliver({KeyEVENT(SDL_SCANCODE_F1, true)});
  (void)Queued();
  // The last two rows probe the ends of SDL's table: its highest index, and a number 100 past its
  // size, which must not be used as an index.
  const SDL_Scancode strangers[] = {
      SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_F24, SDL_SCANCODE_MUTE,
      SDL_SCANCODE_AUDIOPLAY, SDL_SCANCODE_POWER, SDL_SCANCODE_LANG1, SDL_SCANCODE_INTERNATIONAL1,
      SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_MODE, SDL_SCANCODE_SLEEP,
      static_cast<SDL_Scancode>(SDL_NUM_SCANCODES - 1), static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 100),
  };
  for (SDL_Scancode key : strangers) {
    // The number is shown instead of a name, since SDL has no name for a code outside its table.
    SCOPED_TRACE(int(key));
    Deliver({KeyEVENT(key, true, KMOD_LSHIFT), KeyEVENT(key, true, KMOD_LSHIFT, true), KeyEVENT(key, false)});
    EXPECT_EQ(KbdSCAN(), SCAN_F1);
    EXPECT_EQ(KbdSHIFT(), 0);
    EXPECT_EQ(Queued(), std::vector<uint16_t>{});
  }
}

// However small the window manager makes the window, it is drawn into, and
// at a usable size again it shows the whole picture.
TEST_F(SdlWindowTest, ATinyWindowIsDrawnWithoutHarm) {
  SetDisplayMODE(MODE_GRAPHICS);
  std::memset(FrameBUF, 15, sizeof FrameBUF);
  SDL_Window* window = TheWINDOW();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowMinimumSize(window, 1, 1);
  SDL_Event nudge{};
  nudge.type = SDL_USEREVENT;
  for (auto [w, h] : {std::pair{1, 1}, {1, 300}, {300, 1}, {3, 2}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    SDL_SetWindowSize(window, w, h);
    Deliver({nudge});
    SessionBACKEND().present();
    ASSERT_NE(WindowSURFACE(), nullptr);
    EXPECT_EQ(WindowSURFACE()->w, w);
  }
  SDL_MinimizeWindow(window);
  Deliver({nudge});
  SessionBACKEND().present();
  SDL_RestoreWindow(window);
  SDL_SetWindowSize(window, 640, 480);
  Deliver({nudge});
  SessionBACKEND().present();
  EXPECT_EQ(PixelAT(WindowSURFACE(), 320, 240), 0xFFFFFFu);
  EXPECT_EQ(PixelAT(WindowSURFACE(), 639, 479), 0xFFFFFFu);
}

namespace {

// SDL reports an id that is not open as stopped, so trying ids in turn is harmless. Zero is never
// a valid device id and stands for none.
SDL_AudioDeviceID PlayingDEVICE() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  return 0;
}

// SDL uses the number in two ways: for a removal it is the id of an open device, for an arrival it
// is an index into the list of devices. That is why the arrivals below pass 0, the first in the
// list.
SDL_Event AudioDeviceEVENT(Uint32 type, Uint32 which, bool capture = false) {
  SDL_Event event{};
  event.type = type;
  event.adevice.type = type;
  event.adevice.which = which;
  event.adevice.iscapture = capture;
  return event;
}

}  // namespace

// Unplugged or its sound server gone, the device is let go; the machine
// runs on silent, and the next output device that appears takes its place.
TEST_F(SdlWindowTest, LosingTheAudioDeviceLeavesTheMachineRunning) {
  const SDL_AudioDeviceID device = PlayingDEVICE();
  ASSERT_NE(device, 0u) << "the dummy driver opens a device with the window";
  Deliver({AudioDeviceEVENT(SDL_AUDIODEVICEREMOVED, device + 1), AudioDeviceEVENT(SDL_AUDIODEVICEREMOVED, device, true)});
  EXPECT_EQ(PlayingDEVICE(), device) << "another device's loss, or a microphone's, changes nothing";

  Deliver({AudioDeviceEVENT(SDL_AUDIODEVICEREMOVED, device)});
  EXPECT_EQ(PlayingDEVICE(), 0u);
  sound(440);
  HostBELL();
  delay(30);
  nosound();
  EXPECT_FALSE(HostQUIT());

  Deliver({AudioDeviceEVENT(SDL_AUDIODEVICEADDED, 0, true)});
  EXPECT_EQ(PlayingDEVICE(), 0u) << "a microphone is no speaker";
  Deliver({AudioDeviceEVENT(SDL_AUDIODEVICEADDED, 0)});
  EXPECT_NE(PlayingDEVICE(), 0u);
}

// F12 says where the screenshot went, or that it could not be written, in
// the window's title as well as on standard error.
TEST_F(SdlWindowTest, F12ReportsTheScreenshotInTheTitle) {
  SDL_Window* window = TheWINDOW();
  ASSERT_NE(window, nullptr);
  const std::string saved = "Zavik-128 - screenshot saved as ";
  ::testing::internal::CaptureStderr();
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, false)});
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string title = SDL_GetWindowTitle(window);
  // An assertion and not an expectation, because the path is cut out of the title by the length of
  // this prefix.
  ASSERT_EQ(title.rfind(saved, 0), 0u) << title;
  const std::filesystem::path shot = title.substr(saved.size());
  EXPECT_EQ(shot.parent_path(), dir);
  EXPECT_EQ(shot.filename().string().rfind("zavemu-", 0), 0u) << shot;
  EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
  EXPECT_EQ(err, "zavemu: screenshot saved as " + shot.string() + "\n");

  std::filesystem::remove_all(dir);  // the directory is gone: nothing can be written there
  ::testing::internal::CaptureStderr();
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, false)});
  err = ::testing::internal::GetCapturedStderr();
  title = SDL_GetWindowTitle(window);
  // Only the beginning is compared, as the rest of the file name differs from shot to shot.
  const std::string cannot = "cannot write the screenshot " + dir.string() + "/zavemu-";
  EXPECT_EQ(title.rfind("Zavik-128 - " + cannot, 0), 0u) << title;
  EXPECT_EQ(err.rfind("zavemu: " + cannot, 0), 0u) << err;
}

TEST_F(SdlWindowTest, SleepFoldsEventsAndEndsWhenTheWindowCloses) {
  SDL_Event key = KeyEVENT(SDL_SCANCODE_A, true);
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  uint64_t start = SDL_GetTicks64();
  delay(40);
  EXPECT_GE(SDL_GetTicks64() - start, 40u);
  EXPECT_EQ(KbdSCAN(), 0x1E);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  start = SDL_GetTicks64();
  delay(10000);
  EXPECT_TRUE(HostQUIT());
  EXPECT_LT(SDL_GetTicks64() - start, 1000u);
}

namespace {

// The window's pixels at four moments, a little over a blink's half period apart.
std::vector<std::vector<uint32_t>> WatchWINDOW() {
  std::vector<std::vector<uint32_t>> looks;
  for (int i = 0; i < 4; ++i) {
    delay(120);
    SDL_Surface* surface = WindowSURFACE();
    std::vector<uint32_t> look;
    for (int y = 0; y < surface->h; y += 2)
      for (int x = 0; x < surface->w; x += 2) look.push_back(PixelAT(surface, x, y));
    looks.push_back(look);
  }
  return looks;
}

// Comparing with the first look is enough, since looks that all equal it equal each other.
bool AllSAME(const std::vector<std::vector<uint32_t>>& looks) {
  for (const auto& look : looks)
    if (look != looks[0]) return false;
  return true;
}

}  // namespace

TEST_F(SdlWindowTest, TextCursorBlinksAndTheFrameHasNone) {
  EXPECT_FALSE(AllSAME(WatchWINDOW())) << "the text screen's cursor should blink";
  SetDisplayMODE(MODE_GRAPHICS);
  EXPECT_TRUE(AllSAME(WatchWINDOW())) << "the graphics frame has no cursor";
}

TEST_F(SdlLazyWindowTest, NoWindowUntilTheFirstDisplaySwitch) {
  SdlSTART(SdlOPTIONS{});
  SessionBACKEND().pump();
  SessionBACKEND().present();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the help page and start-up failures need no window";
  SetDisplayMODE(MODE_GRAPHICS);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_NE(WindowSURFACE(), nullptr);
  SdlSTOP();
}

// Scale 16 would open a window of 10,240x7,680 (about 1 GB of pixels).
TEST_F(SdlScaleTest, AScaleTooLargeForTheDisplayIsCutToTheLargestThatFits) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0);
  const int fits = std::max(1, std::min(display.w / 640, display.h / 480));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  for (int scale : {fits, fits + 1, 16}) {
    SCOPED_TRACE(scale);
    SdlOPTIONS options;
    options.scale = scale;
    SdlSTART(options);
    ::testing::internal::CaptureStderr();
    SetDisplayMODE(MODE_TEXT);
    const std::string err = ::testing::internal::GetCapturedStderr();
    int w = 0, h = 0;
    SDL_GetWindowSize(TheWINDOW(), &w, &h);
    EXPECT_EQ(w, 640 * fits);
    EXPECT_EQ(h, 480 * fits);
    EXPECT_EQ(err, scale == fits ? ""
                                 : "zavemu: --scale " + std::to_string(scale) + " does not fit the " +
                                       std::to_string(display.w) + "x" + std::to_string(display.h) +
                                       " display: using " + std::to_string(fits) + "\n");
    SdlSTOP();
  }
}

TEST_F(SdlWindowTest, CtrlF11WarpsToFullSpeedAndBack) {
  KeptSTART(2000000);
  const SDL_Event ctrl_f11[] = {KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LCTRL),
                                KeyEVENT(SDL_SCANCODE_F11, false, KMOD_LCTRL)};
  // Press and release go in together, and the warp is still on afterwards: only the press may
  // switch it, or the release would switch it straight back.
  Deliver({ctrl_f11[0], ctrl_f11[1]});
  EXPECT_TRUE(KeptWARP());
  EXPECT_EQ(WindowTITLE(), "Zavik-128 - full speed");
  Deliver({ctrl_f11[0], ctrl_f11[1]});
  EXPECT_FALSE(KeptWARP());
  EXPECT_EQ(WindowTITLE(), "Zavik-128 - 2.00 MHz");
  EXPECT_EQ(Queued(), std::vector<uint16_t>{}) << "the machine sees neither press";
}

TEST_F(SdlWindowTest, CtrlF11WithoutAKeptSpeedOnlySaysSo) {
  // SetUp left the kept speed at zero, so there is nothing to return to; the title names the
  // option that would set one.
  Deliver({KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LCTRL)});
  EXPECT_FALSE(KeptWARP());
  EXPECT_NE(WindowTITLE().find("--speed"), std::string::npos) << WindowTITLE();
}

TEST_F(SdlWindowTest, ASliceWaitsForTheHostClockAndTakesEvents) {
  KeptSTART(2000000);
  const uint64_t start = SDL_GetTicks64();
  HostSLICE(0);  // the clock starts here
  SDL_Event key = KeyEVENT(SDL_SCANCODE_A, true);
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  HostSLICE(40000);  // 20 ms on: due then, or started again if the host fell behind
  EXPECT_GE(SDL_GetTicks64() - start, 19u);
  EXPECT_EQ(KbdSCAN(), 0x1E);
}

TEST_F(SdlWindowTest, ALostSoundDeviceIsReportedOnceAndTheMachineGoesOn) {
  ::testing::internal::CaptureStderr();
  // The device's id is not known here, so each small id is reported lost, and twice in a batch.
  // Whichever one matches, a single line may come out of all 32 events.
  for (Uint32 id = 0; id < 16; ++id) {
    SDL_Event lost{};
    lost.type = SDL_AUDIODEVICEREMOVED;
    lost.adevice.which = id;
    Deliver({lost, lost});
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zavemu: the sound device went away; the machine runs on in silence\n");
  EXPECT_FALSE(HostQUIT());
}

TEST_F(SdlAudioFailureTest, NoSoundIsOneLineAndNoLibraryNoise) {
  // A driver that cannot be had, then whatever this host really has.
  for (const char* driver : {"no-such-driver", "alsa"}) {
    SCOPED_TRACE(driver);
    SetENV("SDL_AUDIODRIVER", driver);
    ::testing::internal::CaptureStderr();
    SdlSTART(SdlOPTIONS{});
    SetDisplayMODE(MODE_TEXT);
    SdlSTOP();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (err.empty() && driver[0] == 'a') continue;  // this host has a sound card
    EXPECT_EQ(err.rfind("zavemu: no sound (", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_NE(err.find("; the machine runs on in silence"), std::string::npos) << err;
  }
}

TEST_F(SdlKeptTitleTest, TheTitleShowsTheKeptSpeedFromTheStart) {
  KeptSTART(3579545);
  SdlSTART(SdlOPTIONS{});
  SetDisplayMODE(MODE_GRAPHICS);
  EXPECT_EQ(WindowTITLE().rfind("Zavik-128 - 3.58 MHz - F10: console", 0), 0u) << WindowTITLE();
  SdlSTOP();
}

namespace {

// The window with the machine's memory, for the host actions that change it.
class SdlMachineTest : public SdlWindowTest {
 protected:
  void SetUp() override {
    // The memory comes before the window and goes after it, so the window is not drawn or closed
    // on memory that is already gone.
    ASSERT_EQ(AllocMEMORY(), 0);
    SdlWindowTest::SetUp();
  }
  void TearDown() override {
    SdlWindowTest::TearDown();
    FreeMEMORY();
  }
};

SDL_Event DropEVENT(const std::string& path) {
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  // The receiver of a drop event owns the name and releases it with SDL_free, so the copy must
  // come from SDL's own allocator.
  event.drop.file = SDL_strdup(path.c_str());
  return event;
}

// Stores 5Ah at F000h, then loops where it is.
const std::string MarkerPROGRAM("\x3E\x5A\x32\x00\xF0\xC3\x25\x02", 8);

}  // namespace

TEST_F(SdlMachineTest, ADroppedProgramIsLoadedAndStarted) {
  WriteFILE("MARK.ZAV", ZavFILE("MARKER  ", 0x0220, 8, 0, 0, MarkerPROGRAM));
  // Page and program counter are set to values the program does not want, so finding 0 and 0x0220
  // later proves that the drop set them.
  LastPAGE = 2;
  reg_PC = 0x1234;
  ::testing::internal::CaptureStderr();
  Deliver({DropEVENT((dir / "MARK.ZAV").string())});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zavemu: started MARK.ZAV\n");
  EXPECT_NE(WindowTITLE().find("started MARK.ZAV"), std::string::npos) << WindowTITLE();
  EXPECT_EQ(std::string(BufPAGE0 + 0x0220, BufPAGE0 + 0x0228), MarkerPROGRAM);
  EXPECT_EQ(reg_PC, 0x0220);
  EXPECT_EQ(LastPAGE, 0);
  KeyDOWN(SCAN_F10);  // the machine stops at its first poll
  CPU_execute();
  // The store to F000h lands in BufUCRAM and not in page 0, so this also shows that the program
  // ran with the machine's usual memory layout.
  EXPECT_EQ(BufUCRAM[0], 0x5A);
  // The load takes 2 bytes and the store 3, which puts the jump at 0x0220 + 5 = 0x0225. It jumps
  // to itself, so the counter stays there however long the machine ran.
  EXPECT_EQ(reg_PC, 0x0225);
}

TEST_F(SdlMachineTest, ARefusedDropLeavesTheMachineAsItWas) {
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"short.zav", "Zavik-128 file\r\n", "No Zavik-128 file: \"PATH\""},
      {"notes.txt", std::string(100, 'x'), "No Zavik-128 file: \"PATH\""},
      {"bad-name.zav", ZavFILE("A\x01" "CDEFGH", 0x0100, 1, 0, 0, "x"), "Header error in file: \"PATH\""},
      {"too-long.zav", ZavFILE("TOOLONG ", 0xE000, 0x1000, 0, 0, "x"), "Incorrect file BaseAddr or Long!"},
      {"empty.zav", ZavFILE("EMPTY   ", 0x0100, 0, 0, 0, "x"), "Incorrect file BaseAddr or Long!"},
      {"missing.zav", "", "Cannot open file: \"PATH\""},
      {"pipe.zav", "", "Cannot open file: \"PATH\""},  // opening it would wait for a writer
  };
  ASSERT_EQ(mkfifo((dir / "pipe.zav").c_str(), 0600), 0);
  BufPAGE0[0x0100] = 0x77;
  LastPAGE = 3;
  reg_PC = 0x4321;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    if (!c.bytes.empty()) WriteFILE(c.name, c.bytes);
    std::string message = c.message;
    if (const size_t at = message.find("PATH"); at != std::string::npos) message.replace(at, 4, path);
    ::testing::internal::CaptureStderr();
    Deliver({DropEVENT(path)});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zavemu: " + message + "\n");
    EXPECT_NE(WindowTITLE().find(message), std::string::npos) << WindowTITLE();
    EXPECT_EQ(BufPAGE0[0x0100], 0x77);
    EXPECT_EQ(LastPAGE, 3);
    EXPECT_EQ(reg_PC, 0x4321);
  }
}

// Shift+F11 saves the machine, Shift+F12 brings it back; neither key, nor
// its release, reaches the machine, and the title says what was done.
TEST_F(SdlMachineTest, ShiftF11SavesAndShiftF12Restores) {
  SdlSTOP();
  SdlOPTIONS options;
  options.scale = 1;
  options.state = (dir / "quick.state").string();
  SdlSTART(options);
  SetDisplayMODE(MODE_GRAPHICS);
  BufPAGE2[0x3000] = 0x11;
  reg_B = 0x22;
  ::testing::internal::CaptureStderr();
  Deliver({KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_F11, false, KMOD_LSHIFT)});
  EXPECT_NE(WindowTITLE().find("machine state saved"), std::string::npos) << WindowTITLE();
  BufPAGE2[0x3000] = 0x99;
  reg_B = 0x88;
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_F12, false, KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_LSHIFT, false)});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(WindowTITLE().find("machine state restored"), std::string::npos) << WindowTITLE();
  EXPECT_EQ(BufPAGE2[0x3000], 0x11);
  EXPECT_EQ(reg_B, 0x22);
  EXPECT_EQ(KbdSCAN(), SCAN_LSHIFT | SCAN_BREAK) << "the machine saw only Shift";
  EXPECT_EQ(said, "zavemu: machine state saved to " + options.state + "\nzavemu: machine state restored from " +
                      options.state + "\n");

  // A file that is not a state: the machine goes on as it was.
  WriteFILE("quick.state", "not a state");
  ::testing::internal::CaptureStderr();
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_F12, false, KMOD_LSHIFT)});
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("is not a machine state"), std::string::npos);
  EXPECT_EQ(reg_B, 0x22);
  EXPECT_NE(WindowTITLE().find("is not a machine state"), std::string::npos) << WindowTITLE();
}

// What the window hands the machine, written down and replayed headless,
// leaves the keyboard the same: the keys queued, the last scan code and the
// shift bits, also where the host's modifiers disagree with the keys seen.
TEST_F(SdlMachineTest, ARecordingReplaysToTheSameKeyboard) {
  std::string error;
  ASSERT_TRUE(TapeSTART((dir / "rec.txt").string(), "--cpu 8080", error)) << error;
  WriteFILE("MARK.ZAV", ZavFILE("MARKER  ", 0x0220, 8, 0, 0, MarkerPROGRAM));
  reg_PC = 0x1234;  // a machine past its reset, which a drop starts at once
  // Shift went down while another window had the focus; Ctrl is held as the window gets it back.
  Deliver({KeyEVENT(SDL_SCANCODE_A, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_A, false, KMOD_LSHIFT)});
  Deliver({KeyEVENT(SDL_SCANCODE_RSHIFT, true, KMOD_RSHIFT | KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_KP_MINUS, true, KMOD_RSHIFT | KMOD_LSHIFT)});
  Deliver({KeyEVENT(SDL_SCANCODE_MINUS, true), KeyEVENT(SDL_SCANCODE_RSHIFT, false)});
  Deliver({KeyEVENT(SDL_SCANCODE_PAUSE, true), KeyEVENT(SDL_SCANCODE_PAUSE, false, KMOD_CTRL)});
  Deliver({DropEVENT((dir / "MARK.ZAV").string())});
  delay(20);
  Deliver({KeyEVENT(SDL_SCANCODE_9, true, KMOD_LCTRL)});
  TapeSTOP();
  const std::vector<uint16_t> queued = Queued();
  const uint8_t scan = KbdSCAN(), shift = KbdSHIFT();
  ASSERT_EQ(queued.size(), 3u);

  const std::string script = ReadFILE("rec.txt");
  EXPECT_NE(script.find("zavemu --headless --cpu 8080 --script FILE\n"), std::string::npos) << script;
  EXPECT_NE(script.find("shift 0x02\npress a\n"), std::string::npos) << script;
  EXPECT_NE(script.find("press 0x4A\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\ndrop " + (dir / "MARK.ZAV").string() + "\n"), std::string::npos) << script;
  std::memset(BufPAGE0, 0, RAM_PAGE_SIZE);

  HeadlessSTART(ScriptEND::QUIT);
  ASSERT_TRUE(ScriptLOAD((dir / "rec.txt").string(), error)) << error;
  delay(60000);
  EXPECT_EQ(Queued(), queued);
  EXPECT_EQ(KbdSCAN(), scan);
  EXPECT_EQ(KbdSHIFT(), shift);
  EXPECT_EQ(std::string(BufPAGE0 + 0x0220, BufPAGE0 + 0x0228), MarkerPROGRAM);
}
