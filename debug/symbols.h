// Names for addresses, from the symbol files that assemblers write: pasmo's
// "NAME EQU 0F800H" lines, and the other common forms, "NAME: EQU 0x1234",
// "NAME = $1234" and "1234 NAME". Several files may be loaded; a name
// defined in more than one means what the file loaded last says, and the
// monitor's own file, loaded by itself, gives way to the user's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SymbolDEF {
  std::string name;
  uint16_t value;
};

struct SymbolFILE {
  std::string path;
  std::vector<SymbolDEF> symbols;  // in the file's order
  uint16_t names_from = 0;         // its symbols below this name no address
};

// Reads path (a relative one from where the emulator was started) and takes
// its good lines; each bad one goes into problems as "PATH:LINE: why". A
// file loaded before under the same path is replaced. False, with error,
// when the file cannot be read; then nothing changes. before_others puts
// the file under every one loaded so far.
bool SymbolLOAD(const std::string& path, std::vector<std::string>& problems, std::string& error,
                bool before_others = false);
void SymbolCLEAR();
const std::vector<SymbolFILE>& SymbolFILES();

// The value of a name: the same spelling first, then the same letters in
// any case.
bool SymbolFIND(const std::string& name, uint16_t& value);

// The name an address is shown by: a symbol of that value, or the nearest
// one below it plus the distance in hex ("MSG+3") when that is less than
// SYMBOL_REACH; empty when there is none.
enum : unsigned { SYMBOL_REACH = 0x100 };
std::string SymbolNAME(uint16_t a);

// Every name whose value is a, for the label lines of a listing.
std::vector<std::string> SymbolsAT(uint16_t a);

// Every name that starts with prefix, in any case, for completion.
std::vector<std::string> SymbolsSTARTING(const std::string& prefix);

// The symbol file of the monitor image the machine runs, when the build
// wrote one: monitor2.sym where the emulator looks for its images (the
// current directory, then beside the binary), taken when the monitor2.rom
// beside it holds the same bytes as rom. Its path, loaded under the user's
// files; empty when there is none or the image is another. Its symbols
// below F000h are the monitor's constants (a screen's columns), which
// name no address of a program in RAM.
std::string MonitorSYMBOLS(const uint8_t* rom, size_t size);
