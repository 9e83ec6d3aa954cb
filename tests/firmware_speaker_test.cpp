// The speaker demo drives the real speaker: our firmware runs in-process on
// the headless back end, stopped with F10 at each point to look at the tone.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/tone.h"
#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/font.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "tests/support.h"
#include "video/video.h"

namespace {

using SpeakerDemoTest = PowerOnTest;

constexpr uint8_t SCAN_A = 0x1E;

// Runs until F10, pressed after the keys have been down for a while; F10
// goes up again before the next step.
void RunWITH(std::initializer_list<uint8_t> keys) {
  for (uint8_t key : keys) ScriptPRESS(key);
  ScriptWAIT(100);
  ScriptPRESS(SCAN_F10);
  CPU_execute();
  ScriptRELEASE(SCAN_F10);
  for (uint8_t key : keys) ScriptRELEASE(key);
}

}  // namespace

TEST_F(SpeakerDemoTest, EiSoundsWhileSpaceIsDownAndDiSilences) {
  ASSERT_EQ(LoadIMAGES(ZAV_BUILD_DIR "/monitor2.rom", ZAV_BUILD_DIR "/rom_disk.rom"), 0);
  HeadlessSTART(ScriptEND::FAIL);
  SetVideoMode(MODE_GRAPHICS);
  CPU_reset();
  ScriptWAIT(100);
  ScriptTYPE("r speaker\n");
  ScriptWAIT(300);

  // Each EI restarts the wave, so a held Space must start the tone once.
  struct Step {
    std::initializer_list<uint8_t> keys;
    unsigned hz, starts;
  };
  const Step steps[] = {
      {{}, 0, 0},
      {{SCAN_SPACE}, 20, 1},
      {{}, 0, 1},
      {{SCAN_SPACE}, 20, 2},
      {{SCAN_SPACE, SCAN_A}, 0, 2},  // A pressed last hides Space
      {{SCAN_LSHIFT}, 0, 2},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    RunWITH(steps[i].keys);
    ASSERT_FALSE(HostQUIT());
    EXPECT_EQ(SpeakerHZ(), steps[i].hz) << i;
    EXPECT_EQ(ToneSTARTS(), steps[i].starts) << i;
  }
  // Esc quits with the speaker silent, back to the monitor's banner: the
  // glyph of each letter in its cell of row 0, column c at C000h + c*256.
  RunWITH({SCAN_SPACE});
  RunWITH({SCAN_ESC});
  EXPECT_EQ(SpeakerHZ(), 0u);
  RunWITH({});  // the demo leaves once Esc is up
  const char banner[] = "Zavik-128 monitor";
  for (size_t c = 0; c + 1 < sizeof banner; ++c)
    EXPECT_EQ(std::memcmp(&BufPAGE0[0xC000 + c * 256], Font8x8[uint8_t(banner[c])], 8), 0) << c;
  FreeMEMORY();
}
