// The window's rewind key on SDL's offscreen drivers: Alt+Shift+F11 held takes the
// running machine back through its history until F11 goes up, and neither
// F11 nor its release reaches the machine.
#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cpu/cpu.h"
#include "debug/run.h"
#include "frontend/history.h"
#include "frontend/pace.h"
#include "frontend/sdl/sdl.h"
#include "frontend/session.h"
#include "memory/memory.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "tests/sdl_events.h"
#include "tests/support.h"

namespace {

class SdlRewindTest : public BareMachineTest {
 protected:
  void SetUp() override {
    BareMachineTest::SetUp();
    SetENV("SDL_VIDEODRIVER", "dummy");
    SetENV("SDL_AUDIODRIVER", "dummy");
    KeptSTART(0);
    SdlOPTIONS options;
    options.scale = 1;
    SdlSTART(options);
    SetDisplayMODE(MODE_GRAPHICS);
  }
  void TearDown() override {
    SdlSTOP();
    BareMachineTest::TearDown();
  }
};

}  // namespace

TEST_F(SdlRewindTest, AltF11HeldGoesBackUntilF11IsReleased) {
  // INX H; MOV M,L; JMP 0100h: the machine writes on all the time.
  Poke(0x0100, {0x23, 0x75, 0xC3, 0x00, 0x01});
  reg_PC = 0x0100;
  HistorySTART(60);
  HistoryENTER();
  RunREQUEST request;
  request.steps = 20000000;
  ASSERT_EQ(RunMACHINE(request), StopWHY::STEPS);
  const uint64_t before_ms = SessionMachineMS();
  ASSERT_GT(before_ms, 1000u);

  for (SDL_Event event : {KeyEVENT(SDL_SCANCODE_LALT, true, KMOD_LALT), KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LALT | KMOD_LSHIFT),
                          KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LALT | KMOD_LSHIFT)})
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  // F11 goes up while the machine is going back.
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event up = KeyEVENT(SDL_SCANCODE_F11, false, KMOD_LALT | KMOD_LSHIFT);
    SDL_PushEvent(&up);
  });
  ::testing::internal::CaptureStderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the window looks at most once a millisecond
  HostPOLL();
  release.join();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("zavemu: went back ", 0), 0u) << said;
  EXPECT_LT(SessionMachineMS(), before_ms);
  EXPECT_FALSE(HistoryBEHIND()) << "what came after is dropped";
  EXPECT_EQ(HistoryPRESENT(), InstrTOTAL());
  EXPECT_NE(KbdSCAN() & 0x7F, SCAN_F11) << "the machine never saw F11";
  request = {};
  request.steps = 1000;
  EXPECT_EQ(RunMACHINE(request), StopWHY::STEPS) << "and runs on from there";
}
