/*
 * Translates the frontend's input into the scan codes the machine's keyboard takes, by two
 * constant tables that hold no state. Keyboard events go through a lookup, one key at a time; the
 * joypad's table is walked whole by the code that describes the buttons, polls them and turns
 * their changes into key events.
 */
#include "frontend/libretro/keymap.h"

#include <libretro.h>

#include "platform/scancodes.h"

namespace {

// One row of the lookup. Several keys may share a code, as both Alt keys do, so a code can't be
// turned back into its key.
struct KeyCODE {
  unsigned key;
  // With SCAN_BREAK set, KeyEVENT sends the release of the low seven bits when the key goes down,
  // and ignores the key going up.
  uint8_t scan;
};

// The window's table (frontend/sdl/keymap.cpp) row by row, in RetroArch's
// names. It has no key of its own for the ISO keyboard's key left of Enter,
// which RetroArch reports as the backslash it stands for. F11 and F12 stay
// off the machine here too, as in the window.
constexpr KeyCODE KeyCODES[] = {
    {RETROK_ESCAPE, SCAN_ESC},
    {RETROK_F1, 0x3B}, {RETROK_F2, 0x3C}, {RETROK_F3, 0x3D},
    {RETROK_F4, 0x3E}, {RETROK_F5, 0x3F}, {RETROK_F6, 0x40},
    {RETROK_F7, 0x41}, {RETROK_F8, 0x42}, {RETROK_F9, 0x43},
    {RETROK_F10, 0x44},
    {RETROK_PRINT, 0x37}, {RETROK_SCROLLOCK, SCAN_SCROLLLOCK},
    {RETROK_PAUSE, SCAN_NUMLOCK | SCAN_BREAK},

    {RETROK_BACKQUOTE, 0x29}, {RETROK_1, 0x02}, {RETROK_2, 0x03},
    {RETROK_3, 0x04}, {RETROK_4, 0x05}, {RETROK_5, 0x06},
    {RETROK_6, 0x07}, {RETROK_7, 0x08}, {RETROK_8, 0x09},
    {RETROK_9, 0x0A}, {RETROK_0, 0x0B}, {RETROK_MINUS, 0x0C},
    {RETROK_EQUALS, 0x0D}, {RETROK_BACKSPACE, SCAN_BACKSPACE},

    {RETROK_TAB, SCAN_TAB}, {RETROK_q, 0x10}, {RETROK_w, 0x11},
    {RETROK_e, 0x12}, {RETROK_r, 0x13}, {RETROK_t, 0x14},
    {RETROK_y, 0x15}, {RETROK_u, 0x16}, {RETROK_i, 0x17},
    {RETROK_o, 0x18}, {RETROK_p, 0x19}, {RETROK_LEFTBRACKET, 0x1A},
    {RETROK_RIGHTBRACKET, 0x1B}, {RETROK_BACKSLASH, 0x2B},

    {RETROK_CAPSLOCK, SCAN_CAPSLOCK}, {RETROK_a, 0x1E}, {RETROK_s, 0x1F},
    {RETROK_d, 0x20}, {RETROK_f, 0x21}, {RETROK_g, 0x22},
    {RETROK_h, 0x23}, {RETROK_j, 0x24}, {RETROK_k, 0x25},
    {RETROK_l, 0x26}, {RETROK_SEMICOLON, 0x27}, {RETROK_QUOTE, 0x28},
    {RETROK_RETURN, SCAN_ENTER},

    {RETROK_LSHIFT, SCAN_LSHIFT}, {RETROK_OEM_102, 0x56},
    {RETROK_z, 0x2C}, {RETROK_x, 0x2D}, {RETROK_c, 0x2E},
    {RETROK_v, 0x2F}, {RETROK_b, 0x30}, {RETROK_n, 0x31},
    {RETROK_m, 0x32}, {RETROK_COMMA, 0x33}, {RETROK_PERIOD, 0x34},
    {RETROK_SLASH, 0x35}, {RETROK_RSHIFT, SCAN_RSHIFT},

    {RETROK_LCTRL, SCAN_CTRL}, {RETROK_LALT, SCAN_ALT},
    {RETROK_SPACE, SCAN_SPACE}, {RETROK_RALT, SCAN_ALT},
    {RETROK_RCTRL, SCAN_CTRL},
    {RETROK_LSUPER, 0x5B}, {RETROK_RSUPER, 0x5C}, {RETROK_MENU, 0x5D},

    {RETROK_INSERT, SCAN_INSERT}, {RETROK_HOME, SCAN_HOME},
    {RETROK_PAGEUP, SCAN_PGUP}, {RETROK_DELETE, SCAN_DELETE},
    {RETROK_END, SCAN_END}, {RETROK_PAGEDOWN, SCAN_PGDN},
    {RETROK_UP, SCAN_UP}, {RETROK_LEFT, SCAN_LEFT},
    {RETROK_DOWN, SCAN_DOWN}, {RETROK_RIGHT, SCAN_RIGHT},

    {RETROK_NUMLOCK, SCAN_NUMLOCK}, {RETROK_KP_DIVIDE, 0x35},
    {RETROK_KP_MULTIPLY, 0x37}, {RETROK_KP_MINUS, 0x4A},
    {RETROK_KP7, SCAN_HOME}, {RETROK_KP8, SCAN_UP}, {RETROK_KP9, SCAN_PGUP},
    {RETROK_KP_PLUS, 0x4E},
    {RETROK_KP4, SCAN_LEFT}, {RETROK_KP5, 0x4C}, {RETROK_KP6, SCAN_RIGHT},
    {RETROK_KP1, SCAN_END}, {RETROK_KP2, SCAN_DOWN}, {RETROK_KP3, SCAN_PGDN},
    {RETROK_KP_ENTER, SCAN_ENTER},
    {RETROK_KP0, SCAN_INSERT}, {RETROK_KP_PERIOD, SCAN_DELETE},
};

}  // namespace

// Searches the rows in order and takes the first match, so a second row for the same key would
// have no effect. RETROK_SLASH and RETROK_KP_DIVIDE both give 0x35.
uint8_t RetroSCAN(unsigned retro_key) {
  for (const KeyCODE& code : KeyCODES)
    if (code.key == retro_key) return code.scan;
  // KeyEVENT drops a 0, so no row may use it as a code.
  return 0;
}

// Each button number is also a bit number in the 16-bit held mask, so it must stay below 16: Up is
// 4, and pressing it turns bit 0x10 on, for which RetroPAD queues SCAN_UP as pressed. RetroPAD
// passes the code on unmasked, so none here may carry SCAN_BREAK.
const PadKEY PadKEYS[6] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, SCAN_UP, "Up"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, SCAN_DOWN, "Down"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, SCAN_LEFT, "Left"},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, SCAN_RIGHT, "Right"},
    {RETRO_DEVICE_ID_JOYPAD_B, SCAN_SPACE, "Space"},
    {RETRO_DEVICE_ID_JOYPAD_A, SCAN_ENTER, "Enter"},
};
