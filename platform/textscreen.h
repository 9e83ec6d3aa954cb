// The 80x25 text screen: a character and an attribute per cell, a cursor
// counted from 1, teletype output that wraps and scrolls.
#pragma once

#include <cstdint>
#include <string>

enum { TEXT_COLS = 80, TEXT_ROWS = 25 };

struct TextCELL {
  uint8_t ch;
  uint8_t attr;
};

extern TextCELL TextSCREEN[TEXT_ROWS][TEXT_COLS];
extern int CursorCOL, CursorROW;  // 1-based
extern int TextATTR;

void TextCLEAR();
void TextPUT(char c, int attr);   // "\n" starts a new line at column 1, "\a" rings and prints nothing
std::string TextROW(int row);     // the 80 characters of a row, 1-based
