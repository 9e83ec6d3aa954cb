// Expressions, wherever the debugger takes a number, and as the conditions
// of breakpoints and watchpoints.
//
//   numbers    1F00 (hexadecimal, as everywhere at the prompt), 0x1F00, $1F00,
//              1F00H, #100 (decimal), 'A' (a character's code)
//   registers  A B C D E H L F, M (the byte at HL), BC DE HL SP PC, AF (PSW),
//              the flags S Z AC P CY (0 or 1), PAGE SCREEN MODE
//   symbols    the names of the symbol files loaded
//   memory     [EXPR] the byte and {EXPR} the little-endian word the bus reads
//              there without side effects; [P:EXPR] in RAM page P
//   operators  as in C, from the tightest: unary - + ~ !, then * / %, + -,
//              << >>, < <= > >=, == !=, &, ^, |, &&, ||; and parentheses
//
// A name is a register or a flag first, then a symbol, then a hexadecimal
// number, so A-F, BC, DE, AF and AC are registers here: write such a number
// with a leading 0, 0x, $ or an H (0A, 0BCH). Values are 64-bit signed
// integers; comparisons and && || ! give 0 or 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ExprNODE {
  uint8_t kind;
  int8_t page;    // a memory read's RAM page, or -1 for the selected one
  int64_t value;  // a number, or which register
  int32_t left, right;
};

// An expression compiled once, to be evaluated each time a point is reached.
// Symbols are looked up when it is compiled.
struct ExprCODE {
  std::string text;
  std::vector<ExprNODE> nodes;
  int32_t root = -1;
};

// False with a one-line error that says where the text went wrong.
bool ExprCOMPILE(const std::string& text, ExprCODE& code, std::string& error);

// With the machine as it stands; false with an error on a division by zero
// or a shift out of range.
bool ExprEVAL(const ExprCODE& code, int64_t& value, std::string& error);

bool ExprVALUE(const std::string& text, int64_t& value, std::string& error);  // both at once

// The register and flag names, for completion.
std::vector<std::string> ExprREGISTERS();
