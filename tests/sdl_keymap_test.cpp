// Host keys by physical position: every cell of the machine's key matrix
// must be reachable from a US PC keyboard, with the code of its legend.
#include <gtest/gtest.h>

#include <set>

#include "platform/pckeyboard.h"
#include "frontend/sdl/keymap.h"

namespace {

// The tests hold two pure lookups to tables of expected values: Set1SCAN, from an SDL scancode to
// a one-byte scan code, and ShiftBITS, from SDL's modifier mask to the machine's shift bits. A
// scan code of 0 means that the key sends nothing. The tables cover the matrix, the doubled keys
// and the keys outside the matrix, and a sweep over SDL's whole scancode range then catches
// clashes that no table lists. The tests share no changing state, so they can run in any order.
struct MatrixCELL {
  // The position only labels a failure; Set1SCAN is never asked about columns or rows.
  int column, row;
  SDL_Scancode key;  // the host key with the cell's legend
  uint8_t scan;
};

// The machine's 8x8 matrix, column by column, row 0 first.
constexpr MatrixCELL MatrixCELLS[] = {
    {0, 0, SDL_SCANCODE_HOME, 0x47}, {0, 1, SDL_SCANCODE_PAGEUP, 0x49},
    {0, 2, SDL_SCANCODE_ESCAPE, 0x01}, {0, 3, SDL_SCANCODE_F1, 0x3B},
    {0, 4, SDL_SCANCODE_F2, 0x3C}, {0, 5, SDL_SCANCODE_F3, 0x3D},
    {0, 6, SDL_SCANCODE_F4, 0x3E}, {0, 7, SDL_SCANCODE_F5, 0x3F},
    {1, 0, SDL_SCANCODE_TAB, 0x0F}, {1, 1, SDL_SCANCODE_END, 0x4F},
    {1, 2, SDL_SCANCODE_RETURN, 0x1C}, {1, 3, SDL_SCANCODE_BACKSPACE, 0x0E},
    {1, 4, SDL_SCANCODE_LEFT, 0x4B}, {1, 5, SDL_SCANCODE_UP, 0x48},
    {1, 6, SDL_SCANCODE_RIGHT, 0x4D}, {1, 7, SDL_SCANCODE_DOWN, 0x50},
    {2, 0, SDL_SCANCODE_0, 0x0B}, {2, 1, SDL_SCANCODE_1, 0x02},
    {2, 2, SDL_SCANCODE_2, 0x03}, {2, 3, SDL_SCANCODE_3, 0x04},
    {2, 4, SDL_SCANCODE_4, 0x05}, {2, 5, SDL_SCANCODE_5, 0x06},
    {2, 6, SDL_SCANCODE_6, 0x07}, {2, 7, SDL_SCANCODE_7, 0x08},
    {3, 0, SDL_SCANCODE_8, 0x09}, {3, 1, SDL_SCANCODE_9, 0x0A},
    {3, 2, SDL_SCANCODE_SEMICOLON, 0x27}, {3, 3, SDL_SCANCODE_EQUALS, 0x0D},
    {3, 4, SDL_SCANCODE_COMMA, 0x33}, {3, 5, SDL_SCANCODE_MINUS, 0x0C},
    {3, 6, SDL_SCANCODE_PERIOD, 0x34}, {3, 7, SDL_SCANCODE_SLASH, 0x35},
    {4, 0, SDL_SCANCODE_APOSTROPHE, 0x28}, {4, 1, SDL_SCANCODE_A, 0x1E},
    {4, 2, SDL_SCANCODE_B, 0x30}, {4, 3, SDL_SCANCODE_C, 0x2E},
    {4, 4, SDL_SCANCODE_D, 0x20}, {4, 5, SDL_SCANCODE_E, 0x12},
    {4, 6, SDL_SCANCODE_F, 0x21}, {4, 7, SDL_SCANCODE_G, 0x22},
    {5, 0, SDL_SCANCODE_H, 0x23}, {5, 1, SDL_SCANCODE_I, 0x17},
    {5, 2, SDL_SCANCODE_J, 0x24}, {5, 3, SDL_SCANCODE_K, 0x25},
    {5, 4, SDL_SCANCODE_L, 0x26}, {5, 5, SDL_SCANCODE_M, 0x32},
    {5, 6, SDL_SCANCODE_N, 0x31}, {5, 7, SDL_SCANCODE_O, 0x18},
    {6, 0, SDL_SCANCODE_P, 0x19}, {6, 1, SDL_SCANCODE_Q, 0x10},
    {6, 2, SDL_SCANCODE_R, 0x13}, {6, 3, SDL_SCANCODE_S, 0x1F},
    {6, 4, SDL_SCANCODE_T, 0x14}, {6, 5, SDL_SCANCODE_U, 0x16},
    {6, 6, SDL_SCANCODE_V, 0x2F}, {6, 7, SDL_SCANCODE_W, 0x11},
    {7, 0, SDL_SCANCODE_X, 0x2D}, {7, 1, SDL_SCANCODE_Y, 0x15},
    {7, 2, SDL_SCANCODE_Z, 0x2C}, {7, 3, SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {7, 4, SDL_SCANCODE_BACKSLASH, 0x2B}, {7, 5, SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {7, 6, SDL_SCANCODE_GRAVE, 0x29}, {7, 7, SDL_SCANCODE_SPACE, 0x39},
};

}  // namespace

// Walks from cell to key, so a cell whose key lost its code fails here, named by its column and
// row.
TEST(SdlKeymapTest, EveryMatrixCellIsPressedByTheKeyOfItsLegend) {
  for (const MatrixCELL& cell : MatrixCELLS) {
    SCOPED_TRACE(testing::Message() << "column " << cell.column << " row " << cell.row);
    EXPECT_EQ(Set1SCAN(cell.key), cell.scan);
  }
}

// The grey block sends E0 ahead of its keypad twin's codes, so the machine reads them alike.
TEST(SdlKeymapTest, GreyKeysGiveTheirKeypadTwinsCodes) {
  // In the last four pairs the names are looser: Return, slash, left Ctrl and left Alt stand in
  // the grey column. The order has no effect, since both keys are held to the same code.
  const struct {
    SDL_Scancode grey, keypad;
    uint8_t scan;
  } twins[] = {
      {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, 0x47},   {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, 0x4B},
      {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, 0x4D},  {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, 0x4F},
      {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, 0x50},   {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, 0x51},
      {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, 0x1C},
      {SDL_SCANCODE_SLASH, SDL_SCANCODE_KP_DIVIDE, 0x35},
      {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, 0x38},
  };
  for (const auto& twin : twins) {
    SCOPED_TRACE(SDL_GetScancodeName(twin.grey));
    EXPECT_EQ(Set1SCAN(twin.grey), twin.scan);
    // Each key is compared with the written code, not with its twin, so a pair that both gave 0
    // would still fail.
    EXPECT_EQ(Set1SCAN(twin.keypad), twin.scan);
  }
}

// Keys outside the matrix still send their own codes: an all-columns select sees them.
TEST(SdlKeymapTest, KeysOutsideTheMatrixKeepTheirOwnCodes) {
  // Pause's 0xC5 is Num Lock's 0x45 with the break bit 0x80 added, so the two remain distinct
  // codes.
  const struct {
    SDL_Scancode key;
    uint8_t scan;
  } keys[] = {
      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},     {SDL_SCANCODE_CAPSLOCK, 0x3A},
      {SDL_SCANCODE_F6, 0x40},       {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
      {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_5, 0x4C},     {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
      {SDL_SCANCODE_PRINTSCREEN, 0x37}, {SDL_SCANCODE_PAUSE, 0xC5},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(SDL_GetScancodeName(key.key));
    EXPECT_EQ(Set1SCAN(key.key), key.scan);
  }
}

// F11 and F12 must give 0 although they are on a PC keyboard, because the window keeps them for
// itself. F10 is not among them: it has its own code, 0x44, in the table above.
TEST(SdlKeymapTest, HotKeysAndKeysOffTheKeyboardReachNothing) {
  for (SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE,
                           SDL_SCANCODE_AC_BACK, SDL_SCANCODE_UNKNOWN})
    EXPECT_EQ(Set1SCAN(key), 0) << SDL_GetScancodeName(key);
}

// Only Pause may end in a break code; every other key gives a make code. Only
// the twins above, Print Screen with keypad asterisk, and the two keys that
// sit by Enter on US and ISO boards share one.
TEST(SdlKeymapTest, NoTwoUnrelatedKeysShareACode) {
  // Codes that more than one key may give. A new pair of keys sharing a code has to be entered
  // here, or the count below fails.
  const std::set<uint8_t> shared = {0x1C, 0x1D, 0x35, 0x37, 0x38, 0x2B,
                                    0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
  // Indexed by scan code; 256 entries hold any uint8_t, so the increment needs no range check.
  int users[256] = {};
  // Numbers that SDL assigns to no key are tried as well, so Set1SCAN must cope with any value
  // below SDL_NUM_SCANCODES.
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    const uint8_t scan = Set1SCAN(static_cast<SDL_Scancode>(key));
    // Many keys give 0, and that is no clash.
    if (scan == 0) continue;
    // Bit 0x80 marks a release: A is 0x1E going down and 0x9E coming up. A press code with that
    // bit set would read as a key let go.
    EXPECT_TRUE(scan < 0x80 || key == SDL_SCANCODE_PAUSE) << SDL_GetScancodeName(SDL_Scancode(key));
    ++users[scan];
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int scan = 1; scan < 256; ++scan) {
    if (shared.count(uint8_t(scan))) continue;
    // At most one, not exactly one, as some codes belong to no key.
    EXPECT_LE(users[scan], 1) << "scan code " << scan;
  }
}

// Left and right Shift keep separate bits, while either Ctrl or either Alt gives the same one.
// Lock, GUI and mode states must add nothing. The last case holds both Shifts, a Ctrl and an Alt
// together and expects 0x0F, which shows that the bits combine without disturbing each other.
TEST(SdlKeymapTest, ModifierStateBecomesTheBiosShiftBits) {
  const struct {
    // Sixteen bits wide because SDL's mask needs them: KMOD_RALT is 0x0200 and would be lost in a
    // byte.
    uint16_t mod;
    uint8_t bits;
  } cases[] = {
      {KMOD_NONE, 0},
      {KMOD_RSHIFT, SHIFT_RIGHT},
      {KMOD_LSHIFT, SHIFT_LEFT},
      {KMOD_LCTRL, SHIFT_CTRL},
      {KMOD_RCTRL, SHIFT_CTRL},
      {KMOD_LALT, SHIFT_ALT},
      {KMOD_RALT, SHIFT_ALT},
      {KMOD_CAPS | KMOD_NUM | KMOD_SCROLL | KMOD_GUI | KMOD_MODE, 0},
      {KMOD_LSHIFT | KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT, 0x0F},
  };
  for (const auto& c : cases) EXPECT_EQ(ShiftBITS(c.mod), c.bits) << "mod " << c.mod;
}
