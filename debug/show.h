// What the debugger shows of the machine, and how it reads and writes
// memory: through the bus decoders, as the processor would, so a dump shows
// the ports as a read of them answers. Reading a port changes nothing on
// this machine (the keyboard interface samples the host keyboard, the
// ROM-disk port reads the image without stepping on), so a dump disturbs
// no device; the debugger also keeps reg_PC, LastByte and LastPAGE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/disasm.h"

enum : int { ANY_PAGE = -1 };

// An address as the user names it: P:ADDR names RAM page P, which matters
// below F000h only; ANY_PAGE means the page selected at the time.
struct PlaceADDR {
  uint16_t addr;
  int page;
};

int PageAT(const PlaceADDR& place);  // the RAM page an access there would use now
uint8_t PeekBYTE(const PlaceADDR& place);
void PokeBYTE(const PlaceADDR& place, uint8_t v);  // a bus write, with all its effects

// "0:0100" below F000h, where the page matters, "  F800" above; Bare drops the padding.
std::string PlaceTEXT(int page, uint16_t a);
std::string BarePLACE(int page, uint16_t a);

// The same by its symbol where one is near, "0:loop+2" or "keyread", as an
// address is typed; BarePLACE where none is. Word: "loop+2" or "0100".
std::string PlaceNAME(int page, uint16_t a);
std::string WordNAME(uint16_t a);

// The symbol for what an access there reaches; empty for a write to the
// system registers, whose addresses the ROM's labels name for reads.
std::string AccessNAME(uint16_t a, bool write);

// The syntax that listings and the trace are written in.
void SyntaxSET(DisasmSYNTAX syntax);
DisasmSYNTAX SyntaxNOW();

// What a read or a write at an address reaches: "keyboard port B (rows)",
// "RAM-page register", "monitor ROM", ...
const char* AddressNAME(uint16_t a, bool write);

// The instruction at a place, as the bus reads its bytes, in the syntax
// chosen and with a symbol for its 16-bit operand where one is near.
InstrTEXT InstrAT(const PlaceADDR& place);

// One instruction as a listing line, "0:0100  CD 00 02  CALL 0200H"; its
// length in *length.
std::string InstrLINE(const PlaceADDR& place, uint8_t* length);

// The lines a listing puts before the instruction at a: "loop:" for each
// symbol of that value.
std::vector<std::string> LabelLINES(uint16_t a);

// The registers, flags and system registers in one line; PC by its symbol
// where one is near (PC=loop+2).
std::string RegsLINE();

// The same register fields, without PC, into a fixed buffer (for the trace).
size_t RegsFIELDS(char* out, size_t size);

// The watchpoints' hits of the last instruction (WatchHITS), a line each.
void ShowHITS();
