// Help page, main menu and register display.
#include "console/console.h"

#include "console/keys.h"

#include "cpu/cpu.h"
#include "platform/platform.h"

namespace {

// The mask follows the shift, so the result is 0 or 1 whatever the higher bits hold.
int Bit(int value, int bit) { return (value >> bit) & 1; }

}  // namespace

void ShowHELP() {
  clrscr();
  ConOUT("*** Zavik-128.2 hardware simulator v1.2 ***\n");
  ConOUT("Usage:\n\n");
  ConOUT("zavemu.exe [/key:romname] [/switch] [filename]\n\n");
  ConOUT("key:\tm:filename.rom - start with external ROM-monitor\n");
  ConOUT("\td:filename.rom - start with external ROM-disk\n\n");
  ConOUT("switch: ? - show this page (or 'h')\n");
  ConOUT("\te - EGA video mode\n");
  ConOUT("\tv - VGA video mode\n");
  ConOUT("\ts - SVGA video mode\n");
  ConOUT("\tz - Z80 instructions support\n\n");
  ConOUT("filename - RAM copy (filename.ram)\n");
}

void PrintPSW() {
  ConOUT("\nRAM-page[%d], Screen[%d], VideoMode[%d]\n", LastPAGE, ScrPAGE, ModeSCR);
  ConOUT("\n[PC]=%.4Xh, [SP]=%.4Xh,  Flags: ", reg_PC, reg_SP);
  // With reg_F = 46h (0100 0110b) this shows S=0 Z=1 AC=0 P=1 C=0; bits 5, 3 and 1 appear only in
  // the [F] byte below.
  ConOUT("S=%.1d  Z=%.1d  AC=%.1d  P=%.1d  C=%.1d", Bit(reg_F, 7), Bit(reg_F, 6), Bit(reg_F, 4),
         Bit(reg_F, 2), Bit(reg_F, 0));
  ConOUT("\n[A]=%.2Xh  [F]=%.2Xh  [B]=%.2Xh  [C]=%.2Xh  ", reg_A, reg_F, reg_B, reg_C);
  ConOUT("[D]=%.2Xh  [E]=%.2Xh  [H]=%.2Xh  [L]=%.2Xh\n", reg_D, reg_E, reg_H, reg_L);
}

// Drawn once; a key without a case is ignored and the wait starts again.
int MainMENU() {
  gotoxy(24, 1);
  ConOUT("*** Zavik-128.2 main menu ***\n\n");
  ConOUT("[F1]-Help  [F2]-Save  [F3]-View  [F4]-Edit  [F5]-Load  [F6]-Save  [F9]-continue\n\n");
  PrintPSW();
  for (;;) {
    // A closed window answers every key wait with Esc, so the menu ends too.
    switch (bioskey()) {
      case KEY_ESC:
        return ESC_CODE;
      // The viewer's result is dropped, so Esc there resumes emulation; its goto has already set
      // reg_PC.
      case KEY_F3:
        MenuVIEW();
        return 0;
      // A refused file (-1) and a cancelled picker (27) both wait for one more key, so the
      // loader's message can be read; after storing a program LoadNAMED has done its own wait.
      case KEY_F5:
        if (LoadFILE() != 0) getch();
        return 0;
      case KEY_ENTER: case KEY_F1: case KEY_F2: case KEY_F4:
      case KEY_F6: case KEY_F7: case KEY_F8: case KEY_F9:
        return 0;
      default:
        break;
    }
  }
}
