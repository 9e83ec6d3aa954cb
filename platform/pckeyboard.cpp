#include "platform/pckeyboard.h"

#include "platform/platform.h"

namespace {

// The controller's last byte. A PC's is the break code of the Enter that
// started the program, so nothing reads as held down before the first key.
uint8_t LastSCAN = SCAN_ENTER | SCAN_BREAK;
// The second half of an extended key that getch has yet to hand out. It goes
// with the queue, so a discard cannot leave half a keystroke behind.
int PendingSCAN = -1;
uint8_t ShiftBITS = 0;

// The BIOS ring buffer keeps one slot free, so it holds 15 keystrokes.
constexpr int QUEUE_SLOTS = 16;
uint16_t KeyRING[QUEUE_SLOTS];
int QueueHEAD = 0, QueueTAIL = 0;

// What a US-layout PC BIOS queues for each set-1 make code, plain, with
// Shift, with Ctrl and with Alt (scan code * 256 + character; 0: nothing).
struct BiosKEY {
  uint16_t plain, shift, ctrl, alt;
};

constexpr BiosKEY Letter(uint8_t scan, char lower) {
  return {uint16_t(scan << 8 | uint8_t(lower)), uint16_t(scan << 8 | uint8_t(lower - 32)),
          uint16_t(scan << 8 | uint8_t(lower - 96)), uint16_t(scan << 8)};
}

constexpr BiosKEY Symbol(uint8_t scan, char plain, char shifted, uint8_t ctrl, uint16_t alt) {
  return {uint16_t(scan << 8 | uint8_t(plain)), uint16_t(scan << 8 | uint8_t(shifted)),
          uint16_t(ctrl ? (scan << 8 | ctrl) : 0), alt};
}

constexpr BiosKEY Function(uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return {uint16_t(plain << 8), uint16_t(shift << 8), uint16_t(ctrl << 8), uint16_t(alt << 8)};
}

constexpr BiosKEY Cursor(uint8_t scan, uint8_t ctrl) {
  return {uint16_t(scan << 8), uint16_t(scan << 8), uint16_t(ctrl << 8), 0};
}

constexpr BiosKEY KeyTABLE[0x59] = {
    {},                                          // 00
    {0x011B, 0x011B, 0x011B, 0x0100},            // 01 Esc
    Symbol(0x02, '1', '!', 0, 0x7800), Symbol(0x03, '2', '@', 0, 0x7900),
    Symbol(0x04, '3', '#', 0, 0x7A00), Symbol(0x05, '4', '$', 0, 0x7B00),
    Symbol(0x06, '5', '%', 0, 0x7C00), Symbol(0x07, '6', '^', 0x1E, 0x7D00),
    Symbol(0x08, '7', '&', 0, 0x7E00), Symbol(0x09, '8', '*', 0, 0x7F00),
    Symbol(0x0A, '9', '(', 0, 0x8000), Symbol(0x0B, '0', ')', 0, 0x8100),
    Symbol(0x0C, '-', '_', 0x1F, 0x8200), Symbol(0x0D, '=', '+', 0, 0x8300),
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},            // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},            // 0F Tab
    Letter(0x10, 'q'), Letter(0x11, 'w'), Letter(0x12, 'e'), Letter(0x13, 'r'),
    Letter(0x14, 't'), Letter(0x15, 'y'), Letter(0x16, 'u'), Letter(0x17, 'i'),
    Letter(0x18, 'o'), Letter(0x19, 'p'),
    Symbol(0x1A, '[', '{', 0x1B, 0x1A00), Symbol(0x1B, ']', '}', 0x1D, 0x1B00),
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},            // 1C Enter
    {},                                          // 1D Ctrl
    Letter(0x1E, 'a'), Letter(0x1F, 's'), Letter(0x20, 'd'), Letter(0x21, 'f'),
    Letter(0x22, 'g'), Letter(0x23, 'h'), Letter(0x24, 'j'), Letter(0x25, 'k'),
    Letter(0x26, 'l'),
    Symbol(0x27, ';', ':', 0, 0x2700), Symbol(0x28, '\'', '"', 0, 0x2800),
    Symbol(0x29, '`', '~', 0, 0x2900),
    {},                                          // 2A left Shift
    Symbol(0x2B, '\\', '|', 0x1C, 0x2B00),
    Letter(0x2C, 'z'), Letter(0x2D, 'x'), Letter(0x2E, 'c'), Letter(0x2F, 'v'),
    Letter(0x30, 'b'), Letter(0x31, 'n'), Letter(0x32, 'm'),
    Symbol(0x33, ',', '<', 0, 0x3300), Symbol(0x34, '.', '>', 0, 0x3400),
    Symbol(0x35, '/', '?', 0, 0x3500),
    {},                                          // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},            // 37 keypad *
    {},                                          // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},            // 39 Space
    {},                                          // 3A Caps Lock
    Function(0x3B, 0x54, 0x5E, 0x68), Function(0x3C, 0x55, 0x5F, 0x69),
    Function(0x3D, 0x56, 0x60, 0x6A), Function(0x3E, 0x57, 0x61, 0x6B),
    Function(0x3F, 0x58, 0x62, 0x6C), Function(0x40, 0x59, 0x63, 0x6D),
    Function(0x41, 0x5A, 0x64, 0x6E), Function(0x42, 0x5B, 0x65, 0x6F),
    Function(0x43, 0x5C, 0x66, 0x70), Function(0x44, 0x5D, 0x67, 0x71),
    {}, {},                                      // 45 Num Lock, 46 Scroll Lock
    Cursor(0x47, 0x77), Cursor(0x48, 0x8D), Cursor(0x49, 0x84),
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},            // 4A keypad -
    Cursor(0x4B, 0x73), Cursor(0x4C, 0x8F), Cursor(0x4D, 0x74),
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},            // 4E keypad +
    Cursor(0x4F, 0x75), Cursor(0x50, 0x91), Cursor(0x51, 0x76),
    Cursor(0x52, 0x92), Cursor(0x53, 0x93),
    {}, {}, {},                                  // 54-56
    Function(0x85, 0x87, 0x89, 0x8B),            // 57 F11
    Function(0x86, 0x88, 0x8A, 0x8C),            // 58 F12
};

}  // namespace

uint8_t ModifierBIT(uint8_t scan) {
  switch (scan) {
    case SCAN_RSHIFT: return SHIFT_RIGHT;
    case SCAN_LSHIFT: return SHIFT_LEFT;
    case SCAN_CTRL: return SHIFT_CTRL;
    case SCAN_ALT: return SHIFT_ALT;
    default: return 0;
  }
}

uint8_t KbdSCAN() { return LastSCAN; }
uint8_t KbdSHIFT() { return ShiftBITS; }
void KbdDISCARD() {
  QueueTAIL = QueueHEAD;
  PendingSCAN = -1;
}
void KbdSETSHIFT(uint8_t bits) { ShiftBITS = bits & 0x0F; }
void KbdSETSCAN(uint8_t scan) { LastSCAN = scan; }

void KbdRESET() {
  LastSCAN = SCAN_ENTER | SCAN_BREAK;
  ShiftBITS = 0;
  QueueHEAD = QueueTAIL = 0;
  PendingSCAN = -1;
}

uint16_t BiosCODE(uint8_t scan, uint8_t shift) {
  if (scan >= sizeof KeyTABLE / sizeof KeyTABLE[0]) return 0;
  const BiosKEY& key = KeyTABLE[scan];
  if (shift & SHIFT_ALT) return key.alt;
  if (shift & SHIFT_CTRL) return key.ctrl;
  if (shift & (SHIFT_LEFT | SHIFT_RIGHT)) return key.shift;
  return key.plain;
}

// The keypad's keys (its * and the block from 47h on) type characters too, but
// the machine's key matrix has no keypad: text is typed on the main keys.
namespace {
bool KeypadKEY(uint8_t scan) { return scan == 0x37 || (scan >= 0x47 && scan <= 0x53); }
}  // namespace

bool CharKEY(char c, uint8_t& scan, bool& shifted) {
  if (c == '\n') c = '\r';
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t s = 1; s < sizeof KeyTABLE / sizeof KeyTABLE[0]; ++s) {
      if (KeypadKEY(s)) continue;
      uint16_t code = BiosCODE(s, pass ? SHIFT_LEFT : 0);
      if (code != 0 && (code & 0xFF) == uint8_t(c)) {
        scan = s;
        shifted = pass == 1;
        return true;
      }
    }
  }
  return false;
}

void KeyQUEUE(uint16_t code) {
  int next = (QueueTAIL + 1) % QUEUE_SLOTS;
  if (next == QueueHEAD) return;  // full: a PC beeps and drops the key
  KeyRING[QueueTAIL] = code;
  QueueTAIL = next;
}

bool KeyPENDING() { return QueueHEAD != QueueTAIL; }

uint16_t KeyTAKE() {
  uint16_t code = KeyRING[QueueHEAD];
  QueueHEAD = (QueueHEAD + 1) % QUEUE_SLOTS;
  return code;
}

void KeyDOWN(uint8_t scan) {
  scan &= 0x7F;
  LastSCAN = scan;
  ShiftBITS |= ModifierBIT(scan);
  if (uint16_t code = BiosCODE(scan, ShiftBITS)) KeyQUEUE(code);
}

void KeyUP(uint8_t scan) {
  scan &= 0x7F;
  LastSCAN = scan | SCAN_BREAK;
  ShiftBITS &= uint8_t(~ModifierBIT(scan));
}

int bioskey() {
  while (!KeyPENDING()) {
    if (HostQUIT()) return 0x011B;
    HostWAIT();
  }
  return KeyTAKE();
}

int getch() {
  if (PendingSCAN >= 0) {
    int scan = PendingSCAN;
    PendingSCAN = -1;
    return scan;
  }
  int code = bioskey();
  if ((code & 0xFF) == 0 || (code & 0xFF) == 0xE0) {
    PendingSCAN = code >> 8;
    return 0;
  }
  return code & 0xFF;
}
