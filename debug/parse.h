// The words of a command line and the numbers in them. Addresses, bytes and
// register values are hexadecimal (0x and H are allowed: 0x1F, 1FH); counts
// are decimal. An address may name a RAM page, P:ADDR, and may be PC, SP
// or HL for the value they hold (BC and DE read as hexadecimal numbers).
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
bool ParseCOUNT(const std::string& word, uint64_t max, uint64_t& value, std::string& error);
bool ParsePLACE(const std::string& word, PlaceADDR& place, std::string& error);

// FROM or FROM-TO, both ends included; FROM's page, if named, covers the range.
struct RangeADDR {
  PlaceADDR from;
  uint16_t to;
};
bool ParseRANGE(const std::string& word, RangeADDR& range, std::string& error);
