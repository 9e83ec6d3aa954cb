// The 80x25 text screen: a character and an attribute per cell, a cursor
// counted from 1, teletype output that wraps and scrolls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

enum { TEXT_COLS = 80, TEXT_ROWS = 25 };

// A cell never written holds a blank, as a PC's cleared text screen does.
struct TextCELL {
  uint8_t ch = ' ';
  uint8_t attr = ATTR_NORMAL;
};

extern TextCELL TextSCREEN[TEXT_ROWS][TEXT_COLS];
extern int CursorCOL, CursorROW;  // 1-based
extern int TextATTR;

void TextCLEAR();
void TextRESET();                 // cleared, the cursor home, the attribute normal
void TextPUT(char c, int attr);   // "\n" starts a new line at column 1, "\a" rings and prints nothing
std::string TextROW(int row);     // the 80 characters of a row, 1-based
