// The words of a command line and the numbers in them. Addresses, bytes and
// register values are expressions (debug/expr.h), whose numbers are
// hexadecimal; counts are decimal. An address may name a RAM page, P:ADDR.
// A word that is nothing but a hexadecimal number keeps that meaning, as
// before expressions: m 100 A B C writes 0Ah, 0Bh, 0Ch, and b BC is 00BCh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debug/show.h"

using WordLIST = std::vector<std::string>;

// Puts why into error and answers false, for the parsers' early returns.
inline bool Refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// Words split at blanks; "double quotes" keep blanks in one word.
bool SplitWORDS(const std::string& line, WordLIST& words, std::string& error);

bool ParseHEX(const std::string& word, unsigned max, unsigned& value, std::string& error);
// An expression whose value must lie in 0..max.
bool ParseVALUE(const std::string& word, unsigned max, unsigned& value, std::string& error);
bool ParseCOUNT(const std::string& word, uint64_t max, uint64_t& value, std::string& error);
bool ParsePLACE(const std::string& word, PlaceADDR& place, std::string& error);

// FROM or FROM-TO, both ends included; FROM's page, if named, covers the
// range. The first - outside parentheses separates the ends, so a
// subtraction in the first end is written in them: (HL-10)-HL.
struct RangeADDR {
  PlaceADDR from;
  uint16_t to;
  bool ends;  // both ends were given
};
bool ParseRANGE(const std::string& word, RangeADDR& range, std::string& error);
