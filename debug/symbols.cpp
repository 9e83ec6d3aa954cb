// Symbol files and the tables the debugger looks names and addresses up in.
#include "debug/symbols.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

constexpr size_t PROBLEMS_SHOWN = 10;

// The one source: order is precedence, a later file overriding an earlier one. The tables below
// are copies, so DrawTABLES must run after any change here, names_from included.
std::vector<SymbolFILE> Files;

// What the files say, the later over the earlier: exact names, names in
// upper case, and (value, definition order, name) sorted for the addresses.
std::map<std::string, uint16_t> ByNAME, ByUPPER;
struct ValueNAME {
  uint16_t value;
  size_t order;
  std::string name;
};
std::vector<ValueNAME> ByVALUE;

std::string UpperCASE(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// Rebuilds the three tables from nothing. A name defined twice keeps only its last value: with
// loop at 0100h and later at 0200h, 0100h no longer shows as loop.
void DrawTABLES() {
  ByNAME.clear(), ByUPPER.clear(), ByVALUE.clear();
  std::map<std::string, std::pair<uint16_t, size_t>> latest;
  size_t order = 0;
  for (const SymbolFILE& file : Files)
    for (const SymbolDEF& symbol : file.symbols) latest[symbol.name] = {symbol.value, order++};
  // Walks the files in the same order as above, so each name gets the limit of the file its kept
  // value came from.
  std::map<std::string, uint16_t> names_from;
  for (const SymbolFILE& file : Files)
    for (const SymbolDEF& symbol : file.symbols) names_from[symbol.name] = file.names_from;
  for (const auto& [name, definition] : latest) {
    ByNAME[name] = definition.first;
    ByVALUE.push_back({definition.first, definition.second, name});
  }
  // The upper-case table in definition order, so the later spelling wins.
  std::vector<const ValueNAME*> ordered;
  // These pointers lead into ByVALUE, so ByUPPER has to be filled before the erase and the sort
  // below move its entries.
  for (const ValueNAME& entry : ByVALUE) ordered.push_back(&entry);
  std::sort(ordered.begin(), ordered.end(), [](auto* x, auto* y) { return x->order < y->order; });
  for (const ValueNAME* entry : ordered) ByUPPER[UpperCASE(entry->name)] = entry->value;
  // Only the address table loses names below their file's limit; ByNAME and ByUPPER keep them, so
  // they can still be typed.
  std::erase_if(ByVALUE, [&](const ValueNAME& entry) { return entry.value < names_from[entry.name]; });
  std::sort(ByVALUE.begin(), ByVALUE.end(), [](const ValueNAME& x, const ValueNAME& y) {
    return x.value != y.value ? x.value < y.value : x.order < y.order;
  });
}

// ---- one line of a symbol file

bool NameSTART(char c) { return std::isalpha(static_cast<unsigned char>(c)) || std::strchr("_.?@", c); }
bool NamePART(char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.?@$", c); }

bool IsNAME(const std::string& word) {
  return !word.empty() && NameSTART(word[0]) && std::all_of(word.begin(), word.end(), NamePART);
}

// Lets through only digits of the base: no sign, no blank, no empty string, so std::stoul in
// NumberOF has something to convert and does not throw for want of it.
bool AllDIGITS(const std::string& digits, int base) {
  const char* set = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  return !digits.empty() && digits.find_first_not_of(set) == std::string::npos;
}

// A number as an assembler writes it: 0F800H, 0x1234, $1234, and bare
// digits, which are decimal after EQU or = and hexadecimal in an address
// column.
bool NumberOF(const std::string& word, int bare_base, unsigned long& value) {
  std::string digits = word;
  int base = bare_base;
  // The size tests keep a lone $ or H from being stripped to nothing; 0F800H loses its H and is
  // read in base 16.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2), base = 16;
  else if (digits.size() > 1 && digits[0] == '$') digits.erase(0, 1), base = 16;
  else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) digits.pop_back(), base = 16;
  if (!AllDIGITS(digits, base)) return false;
  const size_t first = digits.find_first_not_of('0');
  // Leading zeros do not count. Past eight digits the value is set to the maximum and reported as
  // a number, so std::stoul cannot overflow and ParseLINE can say that it is more than FFFFh.
  if (first != std::string::npos && digits.size() - first > 8) return value = ~0ul, true;
  value = std::stoul(digits, nullptr, base);
  return true;
}

std::vector<std::string> WordsOF(std::string line) {
  line = line.substr(0, line.find(';'));
  std::string spaced;
  for (char c : line) spaced += c == '=' ? std::string(" = ") : std::string(1, c);
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = spaced.find_first_not_of(" \t", at)) != std::string::npos) {
    const size_t end = spaced.find_first_of(" \t", at);
    words.push_back(spaced.substr(at, end - at));
    at = end;
  }
  return words;
}

// The symbol of one line; false with why when the line is none. A blank
// line or a comment gives true with an empty name.
bool ParseLINE(const std::string& line, SymbolDEF& symbol, std::string& why) {
  std::vector<std::string> words = WordsOF(line);
  symbol.name.clear();
  if (words.empty() || words[0][0] == '#') return true;
  std::string name, value;
  int base = 10;
  // The form sets the base for bare digits: loop EQU 100 is decimal, 0064h, while 100 loop is
  // 0100h.
  if (words.size() == 3 && (UpperCASE(words[1]) == "EQU" || words[1] == "=")) {
    name = words[0], value = words[2];
    if (name.size() > 1 && name.back() == ':') name.pop_back();
  } else if (words.size() == 2) {
    value = words[0], name = words[1], base = 16;
  } else {
    why = "not a symbol (NAME EQU VALUE, NAME = VALUE or VALUE NAME)";
    return false;
  }
  unsigned long number = 0;
  if (!IsNAME(name)) return why = "\"" + name + "\" is not a name", false;
  if (!NumberOF(value, base, number)) return why = "\"" + value + "\" is not a number", false;
  if (number > 0xFFFF) return why = "\"" + value + "\" is more than FFFFh", false;
  symbol = {name, static_cast<uint16_t>(number)};
  return true;
}

// Far more than any assembler writes for a 64 KB machine; the cap keeps a
// file that is no symbol table from taking all memory.
constexpr size_t SYMBOLS_MAX = size_t{16} << 20;

bool ReadSYMBOLS(const std::string& path, SymbolFILE& file, std::vector<std::string>& problems, std::string& error) {
  std::string text, why;
  if (!ReadWHOLE(FromSTART(path), SYMBOLS_MAX, ReadFROM::FILES, text, why))
    return error = "cannot read \"" + path + "\": " + why, false;
  std::istringstream in(text);
  file.path = path;
  std::string line;
  size_t number = 0, bad = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A UTF-8 byte order mark would otherwise stick to the first word and spoil that line.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    SymbolDEF symbol;
    if (!ParseLINE(line, symbol, why)) {
      // Bad lines are all counted but only ten described: 13 of them give ten messages and one
      // saying 3 more.
      if (++bad <= PROBLEMS_SHOWN) problems.push_back(path + ":" + std::to_string(number) + ": " + why);
      continue;
    }
    if (!symbol.name.empty()) file.symbols.push_back(symbol);
  }
  if (bad > PROBLEMS_SHOWN)
    problems.push_back(path + ": " + std::to_string(bad - PROBLEMS_SHOWN) + " more lines that are not symbols");
  return true;
}

// "3", "0A": a distance that reads back as the same hex number.
std::string OffsetTEXT(unsigned offset) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", offset);
  return text[0] > '9' ? std::string("0") + text : text;
}

}  // namespace

bool SymbolLOAD(const std::string& path, std::vector<std::string>& problems, std::string& error, bool before_others) {
  SymbolFILE file;
  // The file is read into a local first, so a failed load leaves the files and tables as they
  // were.
  if (!ReadSYMBOLS(path, file, problems, error)) return false;
  // Loading a path again replaces its symbols and moves it to the chosen end. Paths are compared
  // as text, so two spellings of one file count as two.
  Files.erase(std::remove_if(Files.begin(), Files.end(), [&](const SymbolFILE& f) { return f.path == path; }),
              Files.end());
  // At the front a file has the lowest precedence: the files already loaded override its
  // definitions of the same names.
  Files.insert(before_others ? Files.begin() : Files.end(), std::move(file));
  DrawTABLES();
  return true;
}

void SymbolCLEAR() {
  Files.clear();
  DrawTABLES();
}

const std::vector<SymbolFILE>& SymbolFILES() { return Files; }

bool SymbolFIND(const std::string& name, uint16_t& value) {
  auto exact = ByNAME.find(name);
  if (exact != ByNAME.end()) return value = exact->second, true;
  // The any-case lookup comes second, so Loop and LOOP stay distinct when typed exactly; loop gets
  // the one defined later. On failure value is untouched.
  auto any = ByUPPER.find(UpperCASE(name));
  return any != ByUPPER.end() && (value = any->second, true);
}

std::string SymbolNAME(uint16_t a) {
  auto after = std::upper_bound(ByVALUE.begin(), ByVALUE.end(), a,
                                [](uint16_t v, const ValueNAME& entry) { return v < entry.value; });
  if (after == ByVALUE.begin()) return "";
  // The entry before the first one above a holds the nearest value: for 0102h with loop at 0100h
  // that is loop, at distance 2.
  const uint16_t below = std::prev(after)->value;
  if (unsigned(a - below) >= SYMBOL_REACH) return "";
  // Several names may share the value; the step back landed on the last defined, and this finds
  // the first defined.
  auto first = std::lower_bound(ByVALUE.begin(), after, below,
                                [](const ValueNAME& entry, uint16_t v) { return entry.value < v; });
  return a == below ? first->name : first->name + "+" + OffsetTEXT(a - below);
}

std::vector<std::string> SymbolsAT(uint16_t a) {
  std::vector<std::string> names;
  auto first = std::lower_bound(ByVALUE.begin(), ByVALUE.end(), a,
                                [](const ValueNAME& entry, uint16_t v) { return entry.value < v; });
  for (; first != ByVALUE.end() && first->value == a; ++first) names.push_back(first->name);
  return names;
}

std::vector<std::string> SymbolsSTARTING(const std::string& prefix) {
  const std::string upper = UpperCASE(prefix);
  std::vector<std::string> names;
  for (const auto& [name, value] : ByNAME)
    if (UpperCASE(name).compare(0, upper.size(), upper) == 0) names.push_back(name);
  return names;
}

std::string MonitorSYMBOLS(const uint8_t* rom, size_t size) {
  const std::string path = ShippedFILE("monitor2.sym");
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) return "";
  std::ifstream image(std::filesystem::path(path).replace_extension(".rom"), std::ios::binary);
  // FFh fills what a shorter image leaves, so it still matches a ROM whose tail is FFh. A missing
  // image reads nothing and ends below.
  std::string bytes(size, '\xFF');
  image.read(bytes.data(), static_cast<std::streamsize>(size));
  if (image.gcount() <= 0 || std::memcmp(bytes.data(), rom, size) != 0) return "";
  std::vector<std::string> problems;
  std::string error;
  if (!SymbolLOAD(path, problems, error, true)) return "";
  // SymbolLOAD has just put the file in front. Its names now label addresses from F000h up only,
  // though lower values can still be typed; the tables drawn during the load did not have this
  // limit and are drawn again.
  Files.front().names_from = 0xF000;
  DrawTABLES();
  return path;
}
