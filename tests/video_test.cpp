// The screen renderer: the eight-pixel update after a RAM store, the full
// redraw, and what each video mode and screen page shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "memory/memory.h"
#include "platform/platform.h"
#include "frontend/render.h"
#include "frontend/screenshot.h"
#include "video/video.h"
#include "tests/support.h"

namespace {

constexpr uint8_t UNDRAWN = 0xEE;  // no palette index: marks frame bytes nothing wrote

// Numbers above 3 fall to page 0 through the default; the store test relies on this for its case
// with LastPAGE 4.
uint8_t* PageBUF(uint8_t page) {
  switch (page) {
    case 1: return BufPAGE1;
    case 2: return BufPAGE2;
    case 3: return BufPAGE3;
    default: return BufPAGE0;
  }
}

// The screen as the machine shows it: column = high byte from the base,
// line = low byte, bit 7 leftmost; colour modes take ink and paper from page 1.
std::vector<uint8_t> ExpectedFRAME() {
  // Worked out pixel by pixel from the registers and RAM as they are at the call, apart from the
  // renderer, so call it after the last store that the frame should show.
  std::vector<uint8_t> frame(FRAME_W * FRAME_H);
  const uint16_t base = ScrPAGE == 0 ? 0xC000 : ScrPAGE == 1 ? 0x8000 : ScrPAGE == 2 ? 0x4000 : 0x0000;
  for (int y = 0; y < FRAME_H; ++y) {
    for (int x = 0; x < FRAME_W; ++x) {
      // The last pixel of screen page 0, x = 319 and y = 199, lies in column 39 (27h): C000h +
      // 2700h + C7h = E7C7h.
      const uint16_t a = static_cast<uint16_t>(base + (x / 8) * 256 + y);
      const bool ink = (BufPAGE0[a] >> (7 - x % 8)) & 1;
      const uint8_t k = BufPAGE1[a];
      // From mode 6 up, the low half of the colour byte is the ink and the high half the paper:
      // 1Eh gives ink 14 on paper 1. Lower modes use 7 on 0 whatever page 1 holds.
      frame[y * FRAME_W + x] = ModeSCR >= 6 ? (ink ? k & 0x0F : k >> 4) : (ink ? 7 : 0);
    }
  }
  return frame;
}

// Compares FrameBUF as it stands, without making a redraw that was put off; the caller has to
// bring the frame up to date first, by Refresh or a look at it.
bool FrameEQUALS(const std::vector<uint8_t>& expected) {
  return std::equal(expected.begin(), expected.end(), FrameBUF);
}

// Every pixel of the frame as it is shown.
bool FrameALL(uint8_t colour) {
  const uint8_t* frame = ShownFRAME();
  return std::all_of(frame, frame + sizeof FrameBUF, [=](uint8_t p) { return p == colour; });
}

void FillPLANES(uint32_t seed) {
  for (uint32_t a = 0; a < RAM_PAGE_SIZE; ++a) {
    // A multiplicative hash that wraps at 32 bits gives the same mixed pattern on each run. The
    // planes take different bits of it, so mixing them up shows in the frame.
    const uint32_t h = (a + seed) * 2654435761u;
    BufPAGE0[a] = static_cast<uint8_t>(h >> 24);
    BufPAGE1[a] = static_cast<uint8_t>(h >> 16);
  }
}

using VideoTest = MachineTest;

}  // namespace

TEST_F(VideoTest, StoreRedrawsItsEightPixelsOnlyInsideTheWindow) {
  constexpr int LEFT_ALONE = -1;
  struct Case {
    const char* what;
    uint8_t mode, screen, page;  // ModeSCR, ScrPAGE and the LastPAGE of the store
    uint16_t addr;
    uint8_t byte;
    // In modes 6 and 7 the eight pixels need both planes, so a store to one must be drawn together
    // with what the other already holds.
    uint8_t other;  // the other plane's byte at addr (both planes for pages 2 and 3)
    int x, y;       // the first of the eight pixels drawn, or LEFT_ALONE
    uint8_t pixels[8];
  };
  // As an example, A5h is 10100101 in binary, so the mono row is 7 0 7 0 0 7 0 7. In mode 7 the
  // same pixels over the colour byte 4Fh give 15 for the ones and 4 for the zeros.
  const Case cases[] = {
      {"ink bit at the top left", 0, 0, 0, 0xC000, 0x80, 0x00, 0, 0, {7, 0, 0, 0, 0, 0, 0, 0}},
      {"column 1", 0, 0, 0, 0xC100, 0x01, 0x00, 8, 0, {0, 0, 0, 0, 0, 0, 0, 7}},
      {"last visible byte", 0, 0, 0, 0xE7C7, 0xA5, 0x00, 312, 199, {7, 0, 7, 0, 0, 7, 0, 7}},
      {"line 200", 0, 0, 0, 0xC0C8, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"column 40", 0, 0, 0, 0xE800, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"column 47, line 255", 0, 0, 0, 0xEFFF, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"below the area", 0, 0, 0, 0xBFFF, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"colour pixels over colours", 6, 0, 0, 0xC000, 0xF0, 0x1E, 0, 0, {14, 14, 14, 14, 1, 1, 1, 1}},
      {"colours under pixels", 6, 0, 1, 0xC000, 0x1E, 0xF0, 0, 0, {14, 14, 14, 14, 1, 1, 1, 1}},
      {"mode 7 recolours", 7, 1, 1, 0x8005, 0x4F, 0xA5, 0, 5, {15, 4, 15, 4, 4, 15, 4, 15}},
      {"mono ignores the colours", 5, 0, 0, 0xC000, 0xC3, 0x5A, 0, 0, {7, 7, 0, 0, 0, 0, 7, 7}},
      {"mono colour store redraws", 0, 0, 1, 0xC305, 0x5A, 0xC3, 24, 5, {7, 7, 0, 0, 0, 0, 7, 7}},
      {"page number above 3 is page 0", 0, 0, 4, 0xC000, 0x80, 0x00, 0, 0, {7, 0, 0, 0, 0, 0, 0, 0}},
      {"screen page 1 hides C000h", 0, 1, 0, 0xC000, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"screen page 1 shows 8000h", 0, 1, 0, 0x8000, 0xFF, 0x00, 0, 0, {7, 7, 7, 7, 7, 7, 7, 7}},
      {"screen page 1 last byte", 0, 1, 0, 0xA7C7, 0x01, 0x00, 312, 199, {0, 0, 0, 0, 0, 0, 0, 7}},
      {"screen page 1 column 47", 0, 1, 0, 0xAFFF, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"screen page 2 base", 6, 2, 0, 0x4000, 0x0F, 0x2D, 0, 0, {2, 2, 2, 2, 13, 13, 13, 13}},
      {"screen page 2 below", 0, 2, 0, 0x3FFF, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"screen page 2 above", 0, 2, 0, 0x7000, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"screen page 3 base", 0, 3, 0, 0x0000, 0x81, 0x00, 0, 0, {7, 0, 0, 0, 0, 0, 0, 7}},
      {"screen page 3 last byte", 0, 3, 1, 0x27C7, 0x00, 0xFF, 312, 199, {7, 7, 7, 7, 7, 7, 7, 7}},
      {"screen page 3 column 40", 0, 3, 0, 0x2800, 0xFF, 0x00, LEFT_ALONE, 0, {}},
      {"page 2 over screen page 0", 6, 0, 2, 0xC000, 0xFF, 0x1E, LEFT_ALONE, 0, {}},
      {"page 3 over screen page 0", 0, 0, 3, 0xE7C7, 0xFF, 0xFF, LEFT_ALONE, 0, {}},
      {"page 2 over screen page 1", 7, 1, 2, 0x8000, 0xFF, 0x1E, LEFT_ALONE, 0, {}},
      {"page 3 over screen page 3", 0, 3, 3, 0x0000, 0xFF, 0xFF, LEFT_ALONE, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the machine, so bytes stored by the one before must go first.
    for (uint8_t page = 0; page < 4; ++page) std::memset(PageBUF(page), 0x00, RAM_PAGE_SIZE);
    std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
    // The registers are set directly and not through the bus: a write to F8xxh or FAxxh would owe
    // a full redraw, and the store under test would then be left to it.
    ModeSCR = c.mode, ScrPAGE = c.screen, LastPAGE = c.page;
    // The byte beside the stored one goes straight into its buffer, which draws nothing. Comparing
    // buffers and not page numbers lets LastPAGE 4 count as page 0.
    if (PageBUF(c.page) == BufPAGE0) BufPAGE1[c.addr] = c.other;
    if (PageBUF(c.page) == BufPAGE1) BufPAGE0[c.addr] = c.other;
    if (c.page == 2 || c.page == 3) BufPAGE0[c.addr] = BufPAGE1[c.addr] = c.other;

    Poke(c.addr, {c.byte});

    // The byte must be in RAM even where nothing is drawn.
    EXPECT_EQ(PageBUF(c.page)[c.addr], c.byte);
    // The whole frame is compared, so pixels drawn outside the eight fail as surely as wrong ones
    // inside.
    std::vector<uint8_t> expected(FRAME_W * FRAME_H, UNDRAWN);
    if (c.x != LEFT_ALONE) std::copy(c.pixels, c.pixels + 8, expected.begin() + c.y * FRAME_W + c.x);
    for (int i = 0; i < FRAME_W * FRAME_H; ++i)
      ASSERT_EQ(FrameBUF[i], expected[i]) << "pixel (" << i % FRAME_W << ", " << i / FRAME_W << ")";
  }
}

TEST_F(VideoTest, RefreshDrawsTheWholeWindowInEveryModeAndScreenPage) {
  FillPLANES(0);
  for (uint8_t screen = 0; screen < 4; ++screen) {
    for (uint8_t mode = 0; mode < 8; ++mode) {
      SCOPED_TRACE(testing::Message() << "screen page " << int(screen) << ", mode " << int(mode));
      ScrPAGE = screen, ModeSCR = mode;
      // Without this, pixels left by the pass before could pass for drawn ones.
      std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
      Refresh();
      EXPECT_TRUE(FrameEQUALS(ExpectedFRAME()));
    }
  }
}

TEST_F(VideoTest, RefreshOfScreenPage3ReadsOnly0000hTo27C7h) {
  // Mode 6 makes the frame depend on both planes, so a stray read of either can show.
  ScrPAGE = 3, ModeSCR = 6;
  FillPLANES(0);
  Refresh();
  const std::vector<uint8_t> first = ExpectedFRAME();
  ASSERT_TRUE(FrameEQUALS(first));

  // Every byte outside columns 0-39 and lines 0-199 changes, in both planes.
  for (uint32_t a = 0; a < RAM_PAGE_SIZE; ++a) {
    if ((a >> 8) < 40 && (a & 0xFF) < 200) continue;
    BufPAGE0[a] = static_cast<uint8_t>(~BufPAGE0[a]);
    BufPAGE1[a] = static_cast<uint8_t>(~BufPAGE1[a]);
  }
  Refresh();
  EXPECT_TRUE(FrameEQUALS(first));

  // The counterproof: one visible colour byte changes. Its complement differs in both halves, so
  // its eight pixels change colour whether they are ink or paper.
  BufPAGE1[0x27C7] = static_cast<uint8_t>(~BufPAGE1[0x27C7]);
  Refresh();
  EXPECT_FALSE(FrameEQUALS(first));
  EXPECT_TRUE(FrameEQUALS(ExpectedFRAME()));
}

TEST_F(VideoTest, ColourModeOverEmptyColoursIsBlack) {
  // With the pixels all ink and page 1 still clear, mode 5 shows 7, while mode 6 takes ink 0 from
  // the empty colour bytes.
  std::memset(BufPAGE0 + 0xC000, 0xFF, 0x3000);
  Poke(0xF800, {0x05});
  EXPECT_TRUE(FrameALL(7));
  Poke(0xF800, {0x06});
  EXPECT_TRUE(FrameALL(0));
}

TEST_F(VideoTest, GraphicsModeStartsWithAClearedFrame) {
  std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
  SetVideoMode(MODE_GRAPHICS);
  EXPECT_EQ(DisplayMODE(), MODE_GRAPHICS);
  // FrameBUF is read directly, so the clearing must be done by the switch itself and not by a
  // later look.
  EXPECT_TRUE(std::all_of(std::begin(FrameBUF), std::end(FrameBUF), [](uint8_t p) { return p == 0; }));
  SetVideoMode(MODE_TEXT);
  EXPECT_EQ(DisplayMODE(), MODE_TEXT);
}

// A program may write the video mode millions of times a second: the full
// redraw waits until something looks at the frame, and the bytes stored
// meanwhile are left to it.
TEST_F(VideoTest, TheRedrawAfterAModeWriteWaitsForALookAtTheFrame) {
  const struct {
    const char* what;
    // A plain function pointer takes lambdas without captures only, so the test's directory is
    // passed in.
    void (*look)(const std::filesystem::path& where);
  } lookers[] = {
      {"a screenshot", [](const std::filesystem::path& where) {
         std::string why;
         WriteDisplayPNG((where / "shot.png").string(), why);
       }},
      {"a present", [](const std::filesystem::path&) {
         RgbIMAGE image;
         RenderDISPLAY(image, false);
       }},
      {"a settle", [](const std::filesystem::path&) { SettleFRAME(); }},
  };
  SetVideoMode(MODE_GRAPHICS);
  for (const auto& looker : lookers) {
    SCOPED_TRACE(looker.what);
    // Filling again also undoes the stores to C005h and C105h made for the looker before. It goes
    // straight to the buffers and draws nothing.
    FillPLANES(3);
    std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
    Poke(0xF800, {0x06});
    // This store falls inside the window but must not be drawn while the redraw is owed.
    Poke(0xC005, {0x5A});
    Poke(0xFA00, {0x00});
    EXPECT_EQ(std::count(std::begin(FrameBUF), std::end(FrameBUF), UNDRAWN), FRAME_W * FRAME_H);
    looker.look(dir);
    // The expected frame is built now, from RAM that already holds the 5Ah, so the redraw must
    // have picked up the byte stored while it was waiting.
    EXPECT_TRUE(FrameEQUALS(ExpectedFRAME()));
    // Up to date again: a store is drawn at once.
    std::memset(FrameBUF, UNDRAWN, sizeof FrameBUF);
    Poke(0xC105, {0xFF});
    EXPECT_EQ(std::count(std::begin(FrameBUF), std::end(FrameBUF), UNDRAWN), FRAME_W * FRAME_H - 8);
  }
}

TEST_F(VideoTest, TextOnTheFrameLandsOverThePutOffRedraw) {
  SetVideoMode(MODE_GRAPHICS);
  FillPLANES(5);
  Poke(0xF800, {0x07});
  // The owed redraw has to be made before the character is drawn; made later, it would cover it.
  ConOUT("#");
  const std::vector<uint8_t> expected = ExpectedFRAME();
  int glyph_ink = 0;
  for (int y = 0; y < FRAME_H; ++y) {
    for (int x = 0; x < FRAME_W; ++x) {
      const int i = y * FRAME_W + x;
      // The character lands in the top left 8 by 8 cell, in colour 15. Outside it the frame must
      // already match RAM, and since FrameBUF is read directly, no look made the redraw here.
      if (x < 8 && y < 8) glyph_ink += FrameBUF[i] == 15;
      else ASSERT_EQ(FrameBUF[i], expected[i]) << "pixel (" << x << ", " << y << ")";
    }
  }
  // Pixels from RAM can have colour 15 too, so a few in the cell would not prove that a character
  // is there.
  EXPECT_GT(glyph_ink, 8);
}

// Switching to graphics clears the frame, which nothing owed may then cover.
TEST_F(VideoTest, ASwitchToGraphicsDropsThePutOffRedraw) {
  // All ink, so a redraw that was still made would show 7 and not the 0 of a cleared frame.
  std::memset(BufPAGE0 + 0xC000, 0xFF, 0x3000);
  SetVideoMode(MODE_GRAPHICS);
  // Owes a redraw even if the mode was 0 before.
  Poke(0xF800, {0x00});
  SetVideoMode(MODE_TEXT);
  SetVideoMode(MODE_GRAPHICS);
  // FrameALL settles the frame first, so a redraw still owed would be made here and fail the
  // check.
  EXPECT_TRUE(FrameALL(0));
}
