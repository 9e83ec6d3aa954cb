// The memory viewer: 256 bytes of the machine as the processor reads them,
// stepped through by address and RAM page. It can also move reg_PC.
#include "console/console.h"
#include "console/keys.h"
#include "cpu/cpu.h"
#include "platform/platform.h"

uint8_t ViewPAGE;
uint16_t ViewADDR;

void ViewRESET() {
  ViewPAGE = 0;
  ViewADDR = 0;
}

namespace {

// The page and address row, where the prompts are typed too.
constexpr int ADDR_ROW = 5;
constexpr int DUMP_COL = 4, DUMP_ROW = 7;

char Shown(uint8_t byte) { return byte >= 0x21 && byte <= 0x7F ? char(byte) : '.'; }

// A prompt's address. Esc, or a line without a number, gives none; a
// number too wide for an address gives none either, with the bell.
bool ReadADDR(uint16_t& address) {
  ConDISCARD();
  unsigned long value = 0;
  if (ConSCANHEX(value) != 0) return false;
  if (value > 0xFFFF) {
    ConOUT("\a");
    return false;
  }
  address = uint16_t(value);
  return true;
}

// The typed line may run on into the next row; both are blanked, so the
// viewer shows again as it was.
void ErasePROMPT() {
  for (int row : {ADDR_ROW, ADDR_ROW + 1}) {
    gotoxy(1, row);
    ConOUT("%80s", "");
  }
}

void PromptNEWADDR() {
  gotoxy(15, ADDR_ROW);
  ConOUT("                       ");
  gotoxy(15, ADDR_ROW);
  uint16_t address = 0;
  if (ReadADDR(address)) ViewADDR = address;
  ErasePROMPT();
}

// True when the machine is to resume at the typed address.
bool PromptGOTO() {
  gotoxy(10, ADDR_ROW);
  ConOUT("Goto addr:             ");
  gotoxy(21, ADDR_ROW);
  uint16_t address = 0;
  if (!ReadADDR(address)) {
    ErasePROMPT();
    return false;
  }
  ViewADDR = address;
  reg_PC = address;
  return true;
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
    gotoxy(1, ADDR_ROW);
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
        PromptNEWADDR();
        break;
      case KEY_F7:
        if (PromptGOTO()) return 0;
        break;
      default:
        break;
    }
  }
}
