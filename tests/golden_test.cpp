// A colour picture drawn by a program through ordinary stores, compared
// with a pinned PNG. ZAV_UPDATE_GOLDEN=1 rewrites the PNG instead; look at
// it before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "tests/support.h"

namespace {

// Runs from the common RAM, which stays in place while it switches pages.
// Colour mode first; once the frame has been looked at, every byte is drawn
// as it is stored: ink from the column, paper from the band of 16 lines,
// pixels the line XOR the column.
// The whole screen area is written, the hidden columns and lines too.
constexpr uint16_t ORIGIN = 0xF000, PARKED = 0xF02E;
const uint8_t ColourPROGRAM[] = {
    0x3E, 0x06,        // F000 MVI A,06h
    0x32, 0x00, 0xF8,  // F002 STA F800h    video mode 6
    0x3E, 0x01,        // F005 MVI A,01h
    0x32, 0x00, 0xF9,  // F007 STA F900h    RAM page 1: colours
    0x21, 0x00, 0xC0,  // F00A LXI H,C000h
    0x7C,              // F00D MOV A,H
    0xE6, 0x0F,        // F00E ANI 0Fh
    0x47,              // F010 MOV B,A
    0x7D,              // F011 MOV A,L
    0xE6, 0xF0,        // F012 ANI F0h
    0xB0,              // F014 ORA B
    0x77,              // F015 MOV M,A
    0x23,              // F016 INX H
    0x7C,              // F017 MOV A,H
    0xFE, 0xF0,        // F018 CPI F0h
    0xC2, 0x0D, 0xF0,  // F01A JNZ F00Dh
    0xAF,              // F01D XRA A
    0x32, 0x00, 0xF9,  // F01E STA F900h    RAM page 0: pixels
    0x21, 0x00, 0xC0,  // F021 LXI H,C000h
    0x7D,              // F024 MOV A,L
    0xAC,              // F025 XRA H
    0x77,              // F026 MOV M,A
    0x23,              // F027 INX H
    0x7C,              // F028 MOV A,H
    0xFE, 0xF0,        // F029 CPI F0h
    0xC2, 0x24, 0xF0,  // F02B JNZ F024h
    0xC3, 0x2E, 0xF0,  // F02E JMP F02Eh
};

using GoldenTest = MachineTest;

}  // namespace

TEST_F(GoldenTest, ColourPattern) {
  std::memcpy(BufUCRAM, ColourPROGRAM, sizeof ColourPROGRAM);
  SetVideoMode(MODE_GRAPHICS);
  CPU_reset();
  reg_PC = ORIGIN;
  // A look at the frame at the first poll makes the redraw the mode switch
  // put off; the rest of the picture is drawn byte by byte.
  ScriptSHOT((dir / "early.png").string());
  ScriptWAIT(50);
  ScriptPRESS(SCAN_F10);
  CPU_execute();
  ASSERT_EQ(reg_PC, PARKED) << "the program did not finish";
  ASSERT_EQ(ModeSCR, 6);

  // The byte-by-byte drawing leaves what a full redraw gives.
  ASSERT_EQ(PendingREDRAW, nullptr);
  const std::vector<uint8_t> drawn(FrameBUF, FrameBUF + sizeof FrameBUF);
  Refresh();
  ASSERT_TRUE(std::memcmp(drawn.data(), FrameBUF, sizeof FrameBUF) == 0);

  const std::string golden = ZAV_TEST_DATA "/golden/colour.png";
  if (const char* update = std::getenv("ZAV_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
    std::string why;
    ASSERT_TRUE(WriteDisplayPNG(golden, why)) << why;
    GTEST_SKIP() << "rewrote " << golden;
  }
  std::string why;
  ASSERT_TRUE(WriteDisplayPNG((dir / "colour.png").string(), why)) << why;
  const std::string expected = ReadPATH(golden);
  ASSERT_FALSE(expected.empty()) << "no golden image at " << golden;
  EXPECT_TRUE(ReadFILE("colour.png") == expected) << "the frame differs from " << golden;
}
