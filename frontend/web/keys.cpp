// Key events from the page, folded into the PC keyboard model. The page
// gives set-1 make codes; a code with bit 7 set is a key that sends only a
// break code when pressed (Pause) and nothing when released, as on a PC.
#include "platform/pckeyboard.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"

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

// The machine sees only the last scan code, so each press must last until
// the next poll, and so must a release before the same key comes down
// again. A poll takes the releases and modifiers up to the first press and
// that press; a modifier after it, which would change what the press
// means, waits for the next poll, as does anything after it.
void FoldPOLL() {
  int released = -1;
  for (int event; (event = PageKeyPEEK()) >= 0;) {
    const uint8_t scan = static_cast<uint8_t>(event);
    const bool down = (event & KEY_DOWN) != 0;
    const bool press = down && !(scan & SCAN_BREAK) && !IsMODIFIER(scan);
    if (press && scan == released) return;
    Fold(event);
    if (press) return;
    if (!down && !IsMODIFIER(scan)) released = scan;
  }
}

void FoldONE() {
  const int event = PageKeyPEEK();
  if (event >= 0) Fold(event);
}

void FoldALL() {
  for (int event; (event = PageKeyPEEK()) >= 0;) Fold(event);
}
