// The keyboard interface at F400h-F4FFh: column select on port A, the rows
// of the one last key on port B, Shift, Ctrl and Alt on port C.
#include <gtest/gtest.h>

#include <algorithm>

#include "memory/memory.h"
#include "platform/pckeyboard.h"
#include "tests/support.h"

namespace {

constexpr uint16_t PORT_A = 0xF400, PORT_B = 0xF401, PORT_C = 0xF402, CONTROL = 0xF403;

uint8_t RowsUNDER(uint8_t select) {
  Poke(PORT_A, {select});
  return Peek(PORT_B);
}

struct Cell {
  uint8_t scan, column, row;  // column: the port A value; row: what port B returns
  const char* legend;
};

// The 64 keys of the matrix, column by column.
constexpr Cell MATRIX[] = {
    {0x47, 0xFE, 0xFE, "Home"}, {0x49, 0xFE, 0xFD, "Page Up"}, {0x01, 0xFE, 0xFB, "Esc"},
    {0x3B, 0xFE, 0xF7, "F1"},   {0x3C, 0xFE, 0xEF, "F2"},      {0x3D, 0xFE, 0xDF, "F3"},
    {0x3E, 0xFE, 0xBF, "F4"},   {0x3F, 0xFE, 0x7F, "F5"},
    {0x0F, 0xFD, 0xFE, "Tab"},  {0x4F, 0xFD, 0xFD, "End"},     {0x1C, 0xFD, 0xFB, "Enter"},
    {0x0E, 0xFD, 0xF7, "Backspace"}, {0x4B, 0xFD, 0xEF, "Left"}, {0x48, 0xFD, 0xDF, "Up"},
    {0x4D, 0xFD, 0xBF, "Right"}, {0x50, 0xFD, 0x7F, "Down"},
    {0x0B, 0xFB, 0xFE, "0"}, {0x02, 0xFB, 0xFD, "1"}, {0x03, 0xFB, 0xFB, "2"}, {0x04, 0xFB, 0xF7, "3"},
    {0x05, 0xFB, 0xEF, "4"}, {0x06, 0xFB, 0xDF, "5"}, {0x07, 0xFB, 0xBF, "6"}, {0x08, 0xFB, 0x7F, "7"},
    {0x09, 0xF7, 0xFE, "8"}, {0x0A, 0xF7, 0xFD, "9"}, {0x27, 0xF7, 0xFB, ";"}, {0x0D, 0xF7, 0xF7, "="},
    {0x33, 0xF7, 0xEF, ","}, {0x0C, 0xF7, 0xDF, "-"}, {0x34, 0xF7, 0xBF, "."}, {0x35, 0xF7, 0x7F, "/"},
    {0x28, 0xEF, 0xFE, "'"}, {0x1E, 0xEF, 0xFD, "A"}, {0x30, 0xEF, 0xFB, "B"}, {0x2E, 0xEF, 0xF7, "C"},
    {0x20, 0xEF, 0xEF, "D"}, {0x12, 0xEF, 0xDF, "E"}, {0x21, 0xEF, 0xBF, "F"}, {0x22, 0xEF, 0x7F, "G"},
    {0x23, 0xDF, 0xFE, "H"}, {0x17, 0xDF, 0xFD, "I"}, {0x24, 0xDF, 0xFB, "J"}, {0x25, 0xDF, 0xF7, "K"},
    {0x26, 0xDF, 0xEF, "L"}, {0x32, 0xDF, 0xDF, "M"}, {0x31, 0xDF, 0xBF, "N"}, {0x18, 0xDF, 0x7F, "O"},
    {0x19, 0xBF, 0xFE, "P"}, {0x10, 0xBF, 0xFD, "Q"}, {0x13, 0xBF, 0xFB, "R"}, {0x1F, 0xBF, 0xF7, "S"},
    {0x14, 0xBF, 0xEF, "T"}, {0x16, 0xBF, 0xDF, "U"}, {0x2F, 0xBF, 0xBF, "V"}, {0x11, 0xBF, 0x7F, "W"},
    {0x2D, 0x7F, 0xFE, "X"}, {0x15, 0x7F, 0xFD, "Y"}, {0x2C, 0x7F, 0xFB, "Z"}, {0x1A, 0x7F, 0xF7, "["},
    {0x2B, 0x7F, 0xEF, "\\"}, {0x1B, 0x7F, 0xDF, "]"}, {0x29, 0x7F, 0xBF, "`"}, {0x39, 0x7F, 0x7F, "Space"},
};

using KbdPortTest = MachineTest;

}  // namespace

TEST_F(KbdPortTest, LatchesStartAtZeroAndNoKeyIsDown) {
  EXPECT_EQ(Peek(PORT_A), 0x00);
  EXPECT_EQ(Peek(CONTROL), 0x00);
  EXPECT_EQ(Peek(PORT_B), 0xFF);  // all columns selected, and still nothing seen
  EXPECT_EQ(Peek(PORT_C), 0xFF);
}

// Every key under every port A value: its row under its own column, 00h
// under the all-columns select, FFh under everything else.
TEST_F(KbdPortTest, EachMatrixKeyIsSeenOnlyUnderItsOwnColumn) {
  for (const Cell& cell : MATRIX) {
    SCOPED_TRACE(cell.legend);
    KeyDOWN(cell.scan);
    for (int select = 0; select < 256; ++select) {
      const uint8_t expected = select == 0 ? 0x00 : select == cell.column ? cell.row : 0xFF;
      ASSERT_EQ(RowsUNDER(static_cast<uint8_t>(select)), expected) << "port A " << std::hex << select;
    }
    KeyUP(cell.scan);
    EXPECT_EQ(RowsUNDER(cell.column), 0xFF);
    EXPECT_EQ(RowsUNDER(0x00), 0xFF);
  }
}

TEST_F(KbdPortTest, KeysOutsideTheMatrixAreSeenOnlyByTheAllColumnsSelect) {
  constexpr uint8_t COLUMNS[] = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};
  int outside = 0;
  for (int scan = 0x00; scan < 0x80; ++scan) {
    if (std::any_of(std::begin(MATRIX), std::end(MATRIX), [=](const Cell& c) { return c.scan == scan; }))
      continue;
    ++outside;
    SCOPED_TRACE(testing::Message() << "scan code " << std::hex << scan);
    KeyDOWN(static_cast<uint8_t>(scan));
    EXPECT_EQ(RowsUNDER(0x00), 0x00);
    for (uint8_t column : COLUMNS) EXPECT_EQ(RowsUNDER(column), 0xFF) << std::hex << int(column);
    KeyUP(static_cast<uint8_t>(scan));
  }
  EXPECT_EQ(outside, 128 - 64);
}

// The interface sees only the last byte the keyboard sent: a later key hides
// an earlier one, and any release hides them all.
TEST_F(KbdPortTest, OnlyTheLastKeyEventCounts) {
  enum Event { DOWN, UP };
  struct Step {
    Event event;
    uint8_t scan;
    uint8_t select, rows, modifiers;  // port A written, then ports B and C read
  };
  const Step steps[] = {
      {DOWN, 0x3B, 0xFE, 0xF7, 0xFF},          // F1
      {UP, 0x3B, 0xFE, 0xFF, 0xFF},
      {DOWN, 0x47, 0xFC, 0xFF, 0xFF},          // Home, under two columns at once
      {DOWN, 0x1E, 0xEF, 0xFD, 0xFF},          // A
      {DOWN, 0x30, 0xEF, 0xFB, 0xFF},          // B, with A still held
      {UP, 0x30, 0xEF, 0xFF, 0xFF},            // A is held but hidden
      {UP, 0x30, 0x00, 0xFF, 0xFF},
      {UP, 0x1E, 0x00, 0xFF, 0xFF},
      {DOWN, SCAN_LSHIFT, 0x00, 0x00, 0xDF},   // Shift alone is a key to the all-columns select
      {DOWN, 0x1E, 0xEF, 0xFD, 0xDF},          // Shift, then A
      {UP, 0x1E, 0xEF, 0xFF, 0xDF},
      {DOWN, 0x1E, 0xEF, 0xFD, 0xDF},
      {DOWN, SCAN_RSHIFT, 0xEF, 0xFF, 0xDF},   // A, then Shift: the last make code is Shift's
      {UP, SCAN_LSHIFT, 0x00, 0xFF, 0xDF},     // right Shift still down
      {UP, SCAN_RSHIFT, 0x00, 0xFF, 0xFF},
      {DOWN, 0x42, 0x00, 0x00, 0xFF},          // F8, in no column
      {DOWN, SCAN_CAPSLOCK, 0x7F, 0xFF, 0xFF}, // lock keys are no modifiers
      {UP, SCAN_CAPSLOCK, 0x00, 0xFF, 0xFF},
      {DOWN, SCAN_NUMLOCK, 0x00, 0x00, 0xFF},
      {UP, SCAN_NUMLOCK, 0x00, 0xFF, 0xFF},
      {DOWN, SCAN_CTRL, 0x00, 0x00, 0xBF},
      {DOWN, SCAN_ALT, 0x00, 0x00, 0x3F},
      {DOWN, 0x39, 0x7F, 0x7F, 0x3F},          // Space with Ctrl and Alt
      {UP, SCAN_CTRL, 0x7F, 0xFF, 0x7F},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << (s.event == DOWN ? "down " : "up ") << int(s.scan));
    if (s.event == DOWN) KeyDOWN(s.scan);
    else KeyUP(s.scan);
    EXPECT_EQ(RowsUNDER(s.select), s.rows);
    EXPECT_EQ(Peek(PORT_C), s.modifiers);
  }
}

TEST_F(KbdPortTest, PortCShowsShiftCtrlAndAlt) {
  // Bits: 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt.
  constexpr uint8_t expected[16] = {0xFF, 0xDF, 0xDF, 0xDF, 0xBF, 0x9F, 0x9F, 0x9F,
                                    0x7F, 0x5F, 0x5F, 0x5F, 0x3F, 0x1F, 0x1F, 0x1F};
  KeyDOWN(0x1E);
  for (uint8_t bits = 0; bits < 16; ++bits) {
    KbdSETSHIFT(bits);
    EXPECT_EQ(Peek(PORT_C), expected[bits]) << "shift state " << int(bits);
  }
}

TEST_F(KbdPortTest, EachPortAnswersAtEveryFourthAddress) {
  KeyDOWN(0x1E);
  KbdSETSHIFT(SHIFT_LEFT);
  for (int at = 0; at < 256; at += 4) {
    Poke(static_cast<uint16_t>(PORT_A + at), {static_cast<uint8_t>(0xEF)});
    Poke(static_cast<uint16_t>(CONTROL + at), {static_cast<uint8_t>(at)});
    for (int from = 0; from < 256; from += 4) {
      SCOPED_TRACE(testing::Message() << std::hex << "written at +" << at << ", read at +" << from);
      ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_A + from)), 0xEF);
      ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_B + from)), 0xFD);
      ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_C + from)), 0xDF);
      ASSERT_EQ(Peek(static_cast<uint16_t>(CONTROL + from)), at);
    }
    Poke(static_cast<uint16_t>(PORT_A + at), {static_cast<uint8_t>(at ^ 0x55)});
    ASSERT_EQ(Peek(static_cast<uint16_t>(PORT_A + (at ^ 0xFC))), at ^ 0x55);
  }
}

TEST_F(KbdPortTest, WritesToPortsBAndCAreDiscarded) {
  KeyDOWN(0x1E);
  Poke(PORT_A, {0xEF});
  Poke(CONTROL, {0x82});
  for (int at = 0; at < 256; at += 4) {
    Poke(static_cast<uint16_t>(PORT_B + at), {0x5A});
    Poke(static_cast<uint16_t>(PORT_C + at), {0x5A});
  }
  EXPECT_EQ(Peek(PORT_A), 0xEF);
  EXPECT_EQ(Peek(PORT_B), 0xFD);
  EXPECT_EQ(Peek(PORT_C), 0xFF);
  EXPECT_EQ(Peek(CONTROL), 0x82);
}

TEST_F(KbdPortTest, ControlWordIsOnlyStored) {
  KeyDOWN(0x1E);
  Poke(PORT_A, {0xEF});
  for (uint8_t word : {0x82, 0x9B, 0x80, 0x0F, 0x0E, 0x0B, 0x00, 0xFF}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(word));
    Poke(CONTROL, {word});
    EXPECT_EQ(Peek(CONTROL), word);
    EXPECT_EQ(Peek(PORT_A), 0xEF);
    EXPECT_EQ(Peek(PORT_B), 0xFD);
    EXPECT_EQ(Peek(PORT_C), 0xFF);
  }
}

TEST_F(KbdPortTest, ReadsChangeNoLatch) {
  Poke(PORT_A, {0x7F});
  Poke(CONTROL, {0x91});
  KeyDOWN(0x39);
  for (int a = 0xF400; a < 0xF500; ++a) Peek(static_cast<uint16_t>(a));
  EXPECT_EQ(portF4_A, 0x7F);
  EXPECT_EQ(portF4_CFG, 0x91);
  EXPECT_EQ(Peek(PORT_B), 0x7F);
}
