// Console streams. Before the first display switch, output goes to the
// process's own streams (help page, start-up failures); afterwards both
// standard output and standard error reach the screen at the cursor.
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/vgaframe.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"

namespace {

constexpr size_t LINE_MAX_CHARS = 127;  // as a DOS console line holds
constexpr char ESC_CHAR = 0x1B;
constexpr int CANCELLED = -2;  // what the input gives once Esc has ended a line
std::string InputLINE;
size_t InputPOS = 0;

void ShowTEXT(const char* text, int attr, FILE* host) {
  switch (DisplayMODE()) {
    case MODE_TEXT:
      for (const char* p = text; *p; ++p) TextPUT(*p, attr);
      break;
    case MODE_GRAPHICS:
      for (const char* p = text; *p; ++p) FramePUT(*p);
      break;
    default:
      std::fputs(text, host);
      std::fflush(host);
      break;
  }
}

// Formatted whole, however long the text (a file name may be thousands of
// characters): measured first, then written into a buffer of that size.
int ShowFORMATTED(int attr, FILE* host, const char* fmt, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  if (length < 0) return length;
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  ShowTEXT(text.c_str(), attr, host);
  return length;
}

// One line, edited with Backspace and ended by Enter; false when Esc ended
// it instead (a closed window answers with Esc), and what was typed is dropped.
bool ReadLINE() {
  InputLINE.clear();
  InputPOS = 0;
  for (;;) {
    char c = char(bioskey() & 0xFF);
    if (c == ESC_CHAR) {
      InputLINE.clear();
      return false;
    }
    if (c == '\r') {
      InputLINE += '\n';
      ShowTEXT("\n", ATTR_NORMAL, stdout);
      return true;
    }
    if (c == '\b') {
      if (!InputLINE.empty()) {
        InputLINE.pop_back();
        ShowTEXT("\b \b", ATTR_NORMAL, stdout);
      }
    } else if (std::isprint(uint8_t(c)) && InputLINE.size() < LINE_MAX_CHARS) {
      InputLINE += c;
      const char echo[2] = {c, 0};
      ShowTEXT(echo, ATTR_NORMAL, stdout);
    }
  }
}

// The next character of the line, a new line being read when the last is used up.
int PeekCHAR() {
  if (InputPOS >= InputLINE.size() && !ReadLINE()) return CANCELLED;
  return uint8_t(InputLINE[InputPOS]);
}

int HexDIGIT(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void clrscr() {
  switch (DisplayMODE()) {
    case MODE_TEXT: TextCLEAR(); break;
    case MODE_GRAPHICS: SetDisplayMODE(MODE_GRAPHICS); break;
    default:
      // Only a terminal is cleared; a pipe or a file gets exactly the text.
      if (isatty(STDOUT_FILENO)) std::fputs("\033[H\033[2J", stdout);
      break;
  }
}

void gotoxy(int col, int row) {
  if (col < 1 || col > TEXT_COLS || row < 1 || row > TEXT_ROWS) return;
  CursorCOL = col;
  CursorROW = row;
}

void textattr(int attr) { TextATTR = attr & 0xFF; }

int cprintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int length = ShowFORMATTED(TextATTR, stdout, fmt, args);
  va_end(args);
  return length;
}

int ConOUT(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int length = ShowFORMATTED(ATTR_NORMAL, stdout, fmt, args);
  va_end(args);
  return length;
}

int ConERR(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int length = ShowFORMATTED(ATTR_NORMAL, stderr, fmt, args);
  va_end(args);
  return length;
}

void ConDISCARD() {
  InputLINE.clear();
  InputPOS = 0;
}

int ConSCANHEX(unsigned long& value) {
  int c = PeekCHAR();
  for (; c == ' '; c = PeekCHAR()) ++InputPOS;
  if (c == CANCELLED) return ESC_CHAR;
  if (c == '0' && InputPOS + 2 < InputLINE.size() &&
      (InputLINE[InputPOS + 1] == 'x' || InputLINE[InputPOS + 1] == 'X') &&
      HexDIGIT(uint8_t(InputLINE[InputPOS + 2])) >= 0)
    InputPOS += 2;
  if (HexDIGIT(PeekCHAR()) < 0) return -1;
  unsigned long number = 0;
  for (int digit; (digit = HexDIGIT(PeekCHAR())) >= 0; ++InputPOS)
    number = number > 0x0FFFFFFFUL ? 0xFFFFFFFFUL : number * 16 + unsigned(digit);
  value = number;
  return 0;
}
