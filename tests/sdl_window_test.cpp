// The window back end on SDL's offscreen drivers: host events folded into
// the keyboard model, the hot keys kept from the machine, and the picture
// placed in the window.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "platform/backend.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"
#include "support.h"

namespace {

class SdlWindowTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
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

SDL_Event KeyEVENT(SDL_Scancode key, bool down, uint16_t mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  event.key.keysym.mod = mod;
  return event;
}

// Queues the events as one batch, as the host delivers them between two polls, and folds them in.
void Deliver(std::initializer_list<SDL_Event> events) {
  for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  Backend().wait();
}

std::vector<uint16_t> Queued() {
  std::vector<uint16_t> codes;
  while (KeyPENDING()) codes.push_back(KeyTAKE());
  return codes;
}

SDL_Surface* WindowSURFACE() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowSurface(window);
  return nullptr;
}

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
  EXPECT_EQ(KbdSCAN(), SCAN_ENTER | SCAN_BREAK);
  EXPECT_EQ(KbdSHIFT(), 0);
}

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
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x1E41, 0x2E03, 0x1E61}));
}

TEST_F(SdlWindowTest, GreyCursorKeysReadAsTheKeypad) {
  Deliver({KeyEVENT(SDL_SCANCODE_UP, true), KeyEVENT(SDL_SCANCODE_UP, false), KeyEVENT(SDL_SCANCODE_KP_8, true)});
  EXPECT_EQ(KbdSCAN(), SCAN_UP);
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x4800, 0x4800}));
}

// Pause sends its whole sequence on press, ending in a break code, and nothing on release.
TEST_F(SdlWindowTest, PauseLeavesABreakCode) {
  Deliver({KeyEVENT(SDL_SCANCODE_A, true)});
  Deliver({KeyEVENT(SDL_SCANCODE_PAUSE, true)});
  EXPECT_EQ(KbdSCAN(), 0xC5);
  Deliver({KeyEVENT(SDL_SCANCODE_B, true), KeyEVENT(SDL_SCANCODE_PAUSE, false)});
  EXPECT_EQ(KbdSCAN(), 0x30);
}

TEST_F(SdlWindowTest, HotKeysNeverReachTheMachine) {
  Deliver({KeyEVENT(SDL_SCANCODE_F1, true)});
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, false),
           KeyEVENT(SDL_SCANCODE_F11, true), KeyEVENT(SDL_SCANCODE_F11, false)});
  EXPECT_EQ(KbdSCAN(), SCAN_F1);
  EXPECT_EQ(Queued(), (std::vector<uint16_t>{0x3B00}));
}

TEST_F(SdlWindowTest, F12WritesAScreenshotHere) {
  Deliver({KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, true, KMOD_NONE, true)});
  Deliver({KeyEVENT(SDL_SCANCODE_F12, false), KeyEVENT(SDL_SCANCODE_F12, true)});
  std::vector<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) shots.push_back(entry.path().filename());
  ASSERT_EQ(shots.size(), 2u) << "one file per press, none for the repeat";
  for (const std::string& name : shots) {
    EXPECT_EQ(name.rfind("zavemu-", 0), 0u) << name;
    EXPECT_EQ(ReadFILE(name).substr(1, 3), "PNG") << name;
  }
}

// The file picker moves the current directory; screenshots stay where the emulator started.
TEST_F(SdlWindowTest, F12WritesWhereTheEmulatorStarted) {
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
  Backend().present();
  SDL_Surface* surface = WindowSURFACE();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 640);
  ASSERT_EQ(surface->h, 480);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
    EXPECT_EQ(PixelAT(surface, x, y), 0xFFFFFFu) << x << "," << y;

  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) SDL_SetWindowSize(window, 1000, 480);
  SDL_Event nudge{};
  nudge.type = SDL_USEREVENT;
  Deliver({nudge});
  Backend().present();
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
  Backend().present();
  Poke(0xF800, {0x00});
  Backend().present();
  SDL_Surface* surface = WindowSURFACE();
  ASSERT_NE(surface, nullptr);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}})
    EXPECT_EQ(PixelAT(surface, x, y), 0xAAAAAAu) << x << "," << y;
  FreeMEMORY();
}

TEST_F(SdlWindowTest, SleepFoldsEventsAndEndsWhenTheWindowCloses) {
  SDL_Event key = KeyEVENT(SDL_SCANCODE_A, true);
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  uint64_t start = SDL_GetTicks64();
  Backend().sleep(40);
  EXPECT_GE(SDL_GetTicks64() - start, 40u);
  EXPECT_EQ(KbdSCAN(), 0x1E);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  start = SDL_GetTicks64();
  Backend().sleep(10000);
  EXPECT_TRUE(HostQUIT());
  EXPECT_LT(SDL_GetTicks64() - start, 1000u);
}

namespace {

// The window's pixels at four moments, a little over a blink's half period apart.
std::vector<std::vector<uint32_t>> WatchWINDOW() {
  std::vector<std::vector<uint32_t>> looks;
  for (int i = 0; i < 4; ++i) {
    Backend().sleep(120);
    SDL_Surface* surface = WindowSURFACE();
    std::vector<uint32_t> look;
    for (int y = 0; y < surface->h; y += 2)
      for (int x = 0; x < surface->w; x += 2) look.push_back(PixelAT(surface, x, y));
    looks.push_back(look);
  }
  return looks;
}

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

TEST(SdlLazyWindowTest, NoWindowUntilTheFirstDisplaySwitch) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlSTART(SdlOPTIONS{});
  Backend().pump();
  Backend().present();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the help page and start-up failures need no window";
  SetDisplayMODE(MODE_GRAPHICS);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_NE(WindowSURFACE(), nullptr);
  SdlSTOP();
}
