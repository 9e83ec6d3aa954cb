// Key events from the page, folded into the PC keyboard model. The page
// gives set-1 make codes; a code with bit 7 set is a key that sends only a
// break code when pressed (Pause) and nothing when released, as on a PC.
#include "platform/pckeyboard.h"
#include "platform/web/imports.h"
#include "platform/web/web.h"

namespace {

bool IsMODIFIER(uint8_t scan) {
  return scan == SCAN_LSHIFT || scan == SCAN_RSHIFT || scan == SCAN_CTRL || scan == SCAN_ALT;
}

void Fold(int event) {
  PageKeyTAKE();
  const uint8_t scan = static_cast<uint8_t>(event);
  const bool down = (event & KEY_DOWN) != 0;
  if (scan & SCAN_BREAK) {
    if (!down) return;
    KeyUP(scan);
    PageKeyLOG(WebCLOCK(), scan & 0x7F, 0);
    return;
  }
  if (down) KeyDOWN(scan);
  else KeyUP(scan);
  PageKeyLOG(WebCLOCK(), scan, down);
}

}  // namespace

// Shift and the other modifiers live in the shift-state bits, which stay
// seen whatever comes after them; only the scan code of the last key does not.
void FoldPOLL() {
  for (int event; (event = PageKeyPEEK()) >= 0;) {
    Fold(event);
    if (!IsMODIFIER(static_cast<uint8_t>(event))) return;
  }
}

void FoldONE() {
  const int event = PageKeyPEEK();
  if (event >= 0) Fold(event);
}

void FoldALL() {
  for (int event; (event = PageKeyPEEK()) >= 0;) Fold(event);
}
