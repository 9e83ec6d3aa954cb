// The words and numbers of a command line.
#include "debug/parse.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "debug/expr.h"
#include "debug/symbols.h"

namespace {

// Splits a command line into words and turns a word into a number, a count, an address with an
// optional RAM page, or a range. A range is cut at its dash and a place at its colon; the
// addresses left over come down to ParseVALUE, which reads a plain hexadecimal word itself and
// hands other text to the expression evaluator. A parser that fails answers false with a one-line
// reason in error, and its output may be partly filled by then.
std::string UpperCASE(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// The word without a 0x in front or an H behind.
std::string HexDIGITS(const std::string& word) {
  std::string digits = UpperCASE(word);
  // The size tests leave a lone 0X or H whole, so that it fails as a number instead of becoming an
  // empty word. Only one of the two marks is taken off: 0x1FH keeps its H and is no hexadecimal
  // number.
  if (digits.size() > 2 && digits.compare(0, 2, "0X") == 0) digits.erase(0, 2);
  else if (digits.size() > 1 && digits.back() == 'H') digits.pop_back();
  return digits;
}

// A word that reads as a hexadecimal number alone, as every number at the
// prompt did before expressions: it keeps that meaning (m 100 A B C, b BC),
// unless a symbol of that spelling is loaded.
bool BareHEX(const std::string& word) {
  const std::string digits = HexDIGITS(word);
  uint16_t symbol = 0;
  return !digits.empty() && digits.find_first_not_of("0123456789ABCDEF") == std::string::npos &&
         !SymbolFIND(word, symbol);
}

std::string HexTEXT(int64_t v) {
  char text[24];
  // Adding 1 before the negation keeps the lowest 64-bit value from overflowing; the 1 comes back
  // in unsigned arithmetic. For -16 that is 15, then 16, printed as -10h.
  if (v < 0) std::snprintf(text, sizeof text, "-%llXh", static_cast<unsigned long long>(-(v + 1)) + 1);
  else std::snprintf(text, sizeof text, "%llXh", static_cast<unsigned long long>(v));
  return text;
}

// The first of chars in word outside parentheses and brackets.
size_t TopLEVEL(const std::string& word, const char* chars) {
  int depth = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    // In (HL-10)-HL the dash at index 3 is passed over at depth 1, and the one at index 7 is
    // returned.
    if (std::strchr("([{", word[i])) ++depth;
    else if (std::strchr(")]}", word[i])) --depth;
    else if (depth == 0 && std::strchr(chars, word[i])) return i;
  }
  return std::string::npos;
}

bool ParseADDR(const std::string& word, uint16_t& addr, std::string& error) {
  unsigned value = 0;
  if (!ParseVALUE(word, 0xFFFF, value, error)) return false;
  addr = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool SplitWORDS(const std::string& line, WordLIST& words, std::string& error) {
  words.clear();
  for (size_t i = 0; i < line.size();) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // A quote counts only where a word starts; further in, it is an ordinary character. Two quotes
    // in a row give an empty word.
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return Refuse(error, "a quote is not closed");
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

bool ParseHEX(const std::string& word, unsigned max, unsigned& value, std::string& error) {
  const std::string digits = HexDIGITS(word);
  if (digits.empty() || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return Refuse(error, "\"" + word + "\" is not a hexadecimal number");
  const size_t first = digits.find_first_not_of('0');
  unsigned long long v = 0;
  // Leading zeros do not count towards the eight digits, which fit 32 bits, so stoull cannot throw
  // here.
  if (first != std::string::npos && digits.size() - first <= 8) v = std::stoull(digits.substr(first), nullptr, 16);
  // A longer number left v at 0, so its length is tested again; otherwise 100000000 would pass as
  // 0.
  if ((first != std::string::npos && digits.size() - first > 8) || v > max) {
    char limit[16];
    std::snprintf(limit, sizeof limit, "%X", max);
    return Refuse(error, "\"" + word + "\" is more than " + limit + "h");
  }
  value = static_cast<unsigned>(v);
  return true;
}

bool ParseCOUNT(const std::string& word, uint64_t max, uint64_t& value, std::string& error) {
  const std::string why = "\"" + word + "\" is not a count from 1 to " + std::to_string(max) + " (decimal)";
  // Nineteen decimal digits always fit 64 bits, so stoull cannot overflow.
  if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos)
    return Refuse(error, why);
  value = std::stoull(word);
  return (value >= 1 && value <= max) || Refuse(error, why);
}

bool ParseVALUE(const std::string& word, unsigned max, unsigned& value, std::string& error) {
  if (BareHEX(word)) return ParseHEX(word, max, value, error);
  int64_t v = 0;
  if (!ExprVALUE(word, v, error)) return false;
  char limit[16];
  std::snprintf(limit, sizeof limit, "%Xh", max);
  if (v < 0) return Refuse(error, "\"" + word + "\" is " + HexTEXT(v) + ", below 0");
  // max widens to 64 bits for this comparison, so nothing wraps before the cast: FFFF+1 is refused
  // as 10000h and does not become 0.
  if (v > max) return Refuse(error, "\"" + word + "\" is " + HexTEXT(v) + ", more than " + limit);
  value = static_cast<unsigned>(v);
  return true;
}

bool ParsePLACE(const std::string& word, PlaceADDR& place, std::string& error) {
  // A colon inside brackets belongs to a memory read, so [1:4000] has no page of its own here,
  // while 2:1F00 is page 2, address 1F00h.
  const size_t colon = TopLEVEL(word, ":");
  place.page = ANY_PAGE;
  if (colon != std::string::npos) {
    unsigned page = 0;
    if (colon == 0 || !ParseHEX(word.substr(0, colon), 3, page, error))
      return Refuse(error, "\"" + word + "\": the page before the colon is 0, 1, 2 or 3");
    place.page = static_cast<int>(page);
  }
  if (!ParseADDR(colon == std::string::npos ? word : word.substr(colon + 1), place.addr, error)) return false;
  if (place.page != ANY_PAGE && place.addr >= 0xF000)
    return Refuse(error, "\"" + word + "\": F000h and above are the same in every page; leave the page out");
  return true;
}

bool ParseRANGE(const std::string& word, RangeADDR& range, std::string& error) {
  const size_t dash = TopLEVEL(word, "-");
  range.ends = dash != std::string::npos;
  // Without a dash, substr up to npos takes the whole word.
  if (!ParsePLACE(word.substr(0, dash), range.from, error)) return false;
  range.to = range.from.addr;
  if (dash == std::string::npos) return true;
  // Later dashes stay in the second end as subtractions: 100-200-10 runs from 100h to 1F0h. This
  // end takes no page.
  if (!ParseADDR(word.substr(dash + 1), range.to, error)) return false;
  if (range.to < range.from.addr) return Refuse(error, "\"" + word + "\": the range ends before it starts");
  if (range.from.page != ANY_PAGE && range.to >= 0xF000)
    return Refuse(error, "\"" + word + "\": a range in one page ends below F000h");
  return true;
}
