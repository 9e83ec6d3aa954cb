// The memory viewer: 256 bytes of the machine as the processor reads them,
// stepped through by address and RAM page. It can also move reg_PC.
#include "console/console.h"
#include "console/keys.h"
#include "cpu/cpu.h"
#include "platform/platform.h"

uint8_t ViewPAGE;
uint16_t ViewADDR;

namespace {

constexpr int DUMP_COL = 4, DUMP_ROW = 7;

char Shown(uint8_t byte) { return byte >= 0x21 && byte <= 0x7F ? char(byte) : '.'; }

// Without a number the address stays; a number too wide for it is refused with the bell.
void ReadADDR() {
  ConDISCARD();
  unsigned long value = 0;
  if (!ConSCANHEX(value)) return;
  if (value > 0xFFFF) {
    ConOUT("\a");
    return;
  }
  ViewADDR = uint16_t(value);
}

}  // namespace

void PrintDUMP(uint8_t page, uint16_t address) {
  gotoxy(DUMP_COL, DUMP_ROW);
  ConOUT("Addr:  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F  0123456789ABCDEF");
  const uint8_t kept_page = LastPAGE;
  const uint16_t kept_pc = reg_PC;
  LastPAGE = page;
  reg_PC = address & 0xFF00;
  for (int i = 0; i < 256; ++i) {
    const int row = DUMP_ROW + 1 + i / 16, position = i % 16;
    if (position == 0) {
      gotoxy(DUMP_COL, row);
      ConOUT("%.4X: ", reg_PC);
    }
    GetBYTE();
    gotoxy(10 + 3 * position, row);
    ConOUT("%.2X ", LastByte);
    gotoxy(59 + position, row);
    ConOUT("%c", Shown(LastByte));
  }
  reg_PC = kept_pc;
  LastPAGE = kept_page;
}

int MenuVIEW() {
  clrscr();
  gotoxy(28, 1);
  ConOUT("*** View ***\n");
  ConOUT("[F1]-new page, [F2]-new addr, [F3]-radix, [F4]-edit, [F7]-goto, [F9]-continue\n");
  ConOUT("[Up]-previous dump, [Down]-next dump, [Left]-previous page, [Right]-next page");
  for (;;) {
    gotoxy(1, 5);
    ConOUT("Page[%.1u]  Addr=%.4Xh", unsigned(ViewPAGE), unsigned(ViewADDR));
    PrintDUMP(ViewPAGE, ViewADDR);
    switch (bioskey()) {
      case KEY_ENTER: case KEY_F9:
        return 0;
      case KEY_ESC:
        return ESC_CODE;
      case KEY_UP:
        ViewADDR = uint16_t(ViewADDR - 0x100);
        break;
      case KEY_DOWN:
        ViewADDR = uint16_t(ViewADDR + 0x100);
        break;
      case KEY_LEFT:
        ViewPAGE = ViewPAGE == 0 ? 3 : ViewPAGE - 1;
        break;
      case KEY_RIGHT: case KEY_F1:
        ViewPAGE = ViewPAGE == 3 ? 0 : ViewPAGE + 1;
        break;
      case KEY_F2:
        gotoxy(15, 5);
        ConOUT("                       ");
        gotoxy(15, 5);
        ReadADDR();
        break;
      case KEY_F7:
        gotoxy(10, 5);
        ConOUT("Goto addr:             ");
        gotoxy(21, 5);
        ReadADDR();
        reg_PC = ViewADDR;
        return 0;
      default:
        break;
    }
  }
}
