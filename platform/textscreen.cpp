/*
 * TextPUT writes at the cursor and moves it on; past column 80 it starts a new line, which scrolls
 * the screen once row 25 is reached. The cursor counts from 1, so each array index is one less.
 */
#include "platform/textscreen.h"

#include <cstring>

#include "platform/platform.h"

TextCELL TextSCREEN[TEXT_ROWS][TEXT_COLS];
int CursorCOL = 1, CursorROW = 1;
int TextATTR = ATTR_NORMAL;

namespace {

void ScrollUP() {
  std::memmove(TextSCREEN[0], TextSCREEN[1], sizeof TextSCREEN - sizeof TextSCREEN[0]);
  for (TextCELL& cell : TextSCREEN[TEXT_ROWS - 1]) cell = {' ', ATTR_NORMAL};
}

void NewLINE() {
  CursorCOL = 1;
  if (CursorROW == TEXT_ROWS)
    ScrollUP();
  else
    ++CursorROW;
}

}  // namespace

void TextCLEAR() {
  for (auto& row : TextSCREEN)
    for (TextCELL& cell : row) cell = {' ', ATTR_NORMAL};
  CursorCOL = CursorROW = 1;
}

void TextRESET() {
  TextCLEAR();
  TextATTR = ATTR_NORMAL;
}

void TextPUT(char c, int attr) {
  switch (c) {
    case '\n': NewLINE(); return;
    case '\r': CursorCOL = 1; return;
    case '\a': HostBELL(); return;
    case '\b': if (CursorCOL > 1) --CursorCOL; return;
    case '\t':
      // Blanks are written up to the next stop: eight from column 1, one from column 8. At column
      // 80 the wrap back to column 1 ends the loop.
      do TextPUT(' ', attr); while ((CursorCOL - 1) % 8 != 0);
      return;
    default: break;
  }
  TextSCREEN[CursorROW - 1][CursorCOL - 1] = {uint8_t(c), uint8_t(attr)};
  if (++CursorCOL > TEXT_COLS) NewLINE();
}

std::string TextROW(int row) {
  std::string text(TEXT_COLS, ' ');
  for (int col = 0; col < TEXT_COLS; ++col) text[col] = char(TextSCREEN[row - 1][col].ch);
  return text;
}
