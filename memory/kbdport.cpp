// The keyboard matrix behind a parallel interface at F400h-F4FFh. It keeps
// no matrix of its own: each port B read looks the host keyboard's last
// scan code up in the 8x8 table, so only the last key pressed is ever seen.
#include <array>

#include "memory/memory.h"
#include "platform/scancodes.h"
#include "platform/platform.h"

uint8_t portF4_A, portF4_B, portF4_C, portF4_CFG;
uint8_t ColumnsREAD;
uint64_t KbdREADS = 0;

namespace {

// Set-1 scan codes by column (port A bit cleared) and row (port B bit cleared).
constexpr uint8_t KeyMATRIX[8][8] = {
    {0x47, 0x49, 0x01, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F},  // Home PgUp Esc F1-F5
    {0x0F, 0x4F, 0x1C, 0x0E, 0x4B, 0x48, 0x4D, 0x50},  // Tab End Enter Bksp arrows
    {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},  // 0-7
    {0x09, 0x0A, 0x27, 0x0D, 0x33, 0x0C, 0x34, 0x35},  // 8 9 ; = , - . /
    {0x28, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22},  // ' A B C D E F G
    {0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18},  // H I J K L M N O
    {0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11},  // P Q R S T U V W
    {0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x39},  // X Y Z [ \ ] ` Space
};

// For each make code: 0x80 | column << 3 | row, or 0 when the key is in no column.
constexpr std::array<uint8_t, 128> MakeMatrixINDEX() {
  std::array<uint8_t, 128> index{};
  for (int column = 0; column < 8; ++column)
    for (int row = 0; row < 8; ++row)
      index[KeyMATRIX[column][row]] = static_cast<uint8_t>(0x80 | column << 3 | row);
  return index;
}
constexpr std::array<uint8_t, 128> MatrixINDEX = MakeMatrixINDEX();

uint8_t RowVALUE() {
  const uint8_t scan = KbdSCAN();
  if (scan & 0x80) return 0xFF;
  if (portF4_A == 0x00) return 0x00;
  const uint8_t cell = MatrixINDEX[scan];
  if (!cell) return 0xFF;
  const int column = (cell >> 3) & 7;
  if (portF4_A != static_cast<uint8_t>(~(1u << column))) return 0xFF;
  return static_cast<uint8_t>(~(1u << (cell & 7)));
}

uint8_t ModifierVALUE() {
  const uint8_t shift = KbdSHIFT();
  uint8_t value = 0xFF;
  if (shift & (SHIFT_RIGHT | SHIFT_LEFT)) value &= ~0x20;
  if (shift & SHIFT_CTRL) value &= ~0x40;
  if (shift & SHIFT_ALT) value &= ~0x80;
  return value;
}

}  // namespace

int MatrixCOLUMN(uint8_t scan) {
  const uint8_t cell = scan < MatrixINDEX.size() ? MatrixINDEX[scan] : 0;
  return cell ? (cell >> 3) & 7 : -1;
}

void ReadKEYBOARD(uint16_t a) {
  ++KbdREADS;
  switch (a & 3) {
    case 0: LastByte = portF4_A; break;
    case 1:
      ColumnsREAD |= static_cast<uint8_t>(~portF4_A);
      LastByte = RowVALUE();
      break;
    case 2: LastByte = ModifierVALUE(); break;
    default: LastByte = portF4_CFG; break;
  }
}

void WriteKEYBOARD(uint16_t a) {
  switch (a & 3) {
    case 0: portF4_A = LastByte; break;
    case 3: portF4_CFG = LastByte; break;
    default: break;  // ports B and C are inputs
  }
}

void KbdPortRESET() {
  portF4_A = portF4_B = portF4_C = portF4_CFG = 0;
  ColumnsREAD = 0;
  KbdREADS = 0;
}
