// How the debugger names what it shows.
#include "debug/show.h"

#include <cstdio>

#include "cpu/cpu.h"
#include "debug/symbols.h"
#include "debug/output.h"
#include "debug/points.h"
#include "memory/memory.h"

namespace {

// What DisasmNAMED hands to the disassembler, so listing lines and watchpoint reports change
// syntax together; INTEL until SyntaxSET is called.
DisasmSYNTAX Syntax = DisasmSYNTAX::INTEL;

}  // namespace

void SyntaxSET(DisasmSYNTAX syntax) { Syntax = syntax; }
DisasmSYNTAX SyntaxNOW() { return Syntax; }

// ANY_PAGE is resolved at each call, so a place that carries it follows the machine's page
// switches, while an explicit page stays put.
int PageAT(const PlaceADDR& place) { return place.page == ANY_PAGE ? LastPAGE : place.page; }

uint8_t PeekBYTE(const PlaceADDR& place) { return BusPEEK(place.addr, static_cast<uint8_t>(PageAT(place))); }

// A write to the RAM-page register selects the page from then on, as the
// machine's own write would; any other write leaves the selection alone.
void PokeBYTE(const PlaceADDR& place, uint8_t v) {
  // PutBYTE gets its address, byte and page through reg_PC, LastByte and LastPAGE, so the
  // machine's own values are kept first and put back after.
  const uint16_t kept_pc = reg_PC;
  const uint8_t kept_byte = LastByte, kept_page = LastPAGE;
  LastPAGE = static_cast<uint8_t>(PageAT(place));
  reg_PC = place.addr;
  LastByte = v;
  PutBYTE();
  reg_PC = kept_pc, LastByte = kept_byte;
  // F9xxh is the RAM-page register: there LastPAGE stays as PutBYTE left it. A poke at 1:0100
  // borrows page 1 for the write alone.
  if (place.addr >> 8 != 0xF9) LastPAGE = kept_page;
}

std::string PlaceTEXT(int page, uint16_t a) {
  char text[8];
  // Both forms are six characters wide for a one-digit page, which keeps listing columns in line.
  if (a < 0xF000) std::snprintf(text, sizeof text, "%u:%04X", unsigned(page), unsigned(a));
  else std::snprintf(text, sizeof text, "  %04X", unsigned(a));
  return text;
}

std::string BarePLACE(int page, uint16_t a) {
  const std::string text = PlaceTEXT(page, a);
  return text.substr(text.find_first_not_of(' '));
}

std::string PlaceNAME(int page, uint16_t a) {
  const std::string name = SymbolNAME(a);
  if (name.empty()) return BarePLACE(page, a);
  return a < 0xF000 ? std::to_string(page) + ":" + name : name;
}

// F800h-FAFFh read the ROM but are written into the system registers,
// which the ROM's labels do not name.
std::string AccessNAME(uint16_t a, bool write) { return write && a >= 0xF800 && a < 0xFB00 ? "" : SymbolNAME(a); }

std::string WordNAME(uint16_t a) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", unsigned(a));
  const std::string name = SymbolNAME(a);
  return name.empty() ? hex : name;
}

namespace {

constexpr const char* PortNAME[2][4] = {
    {"keyboard port A (column select)", "keyboard port B (rows)", "keyboard port C (modifiers)",
     "keyboard control word"},
    {"ROM-disk port A (data)", "ROM-disk port B (address low)", "ROM-disk port C (address high)",
     "ROM-disk control word"},
};

}  // namespace

const char* AddressNAME(uint16_t a, bool write) {
  constexpr const char* Registers[3] = {"video-mode register", "RAM-page register", "screen-page register"};
  if (a < 0xF000) return "paged RAM";
  if (a < 0xF400) return "common RAM";
  // The high byte picks the row and the low two bits the port, so the four ports repeat through
  // each 256 bytes: F5FEh gives row 1, column 2, ROM-disk port C.
  if (a < 0xF600) return PortNAME[(a >> 8) - 0xF4][a & 3];
  if (a < 0xF800) return "unused";
  if (write && a < 0xFB00) return Registers[(a >> 8) - 0xF8];
  return write ? "monitor ROM, not writable" : "monitor ROM";
}

namespace {

void PeekCODE(const PlaceADDR& place, uint8_t (&code)[3]) {
  // Three bytes are read whatever the instruction's length, which is known only from the first.
  // The cast wraps the address, so code at FFFFh continues at 0000h.
  for (uint16_t i = 0; i < 3; ++i) code[i] = PeekBYTE({static_cast<uint16_t>(place.addr + i), place.page});
}

// In the syntax chosen, with a symbol for the 16-bit operand where one is near.
InstrTEXT DisasmNAMED(const uint8_t (&code)[3]) {
  // The operand is stored low byte first: CD 00 02 looks up 0200h. Shorter instructions have no
  // 16-bit operand and get no symbol.
  const std::string name = InstrLENGTH(code[0]) == 3 ? SymbolNAME(uint16_t(code[2] << 8 | code[1])) : "";
  return DisasmINSTR(code[0], code[1], code[2], Syntax, name.empty() ? nullptr : name.c_str());
}

}  // namespace

InstrTEXT InstrAT(const PlaceADDR& place) {
  uint8_t code[3];
  PeekCODE(place, code);
  return DisasmNAMED(code);
}

std::string InstrLINE(const PlaceADDR& place, uint8_t* length) {
  uint8_t code[3];
  PeekCODE(place, code);
  const InstrTEXT instr = DisasmNAMED(code);
  char bytes[12] = "";
  // Each pass writes three characters and a terminator that the next pass overwrites; three bytes
  // fill nine characters, the width of the column below.
  for (int i = 0; i < instr.length; ++i) std::snprintf(bytes + 3 * i, 4, "%02X ", code[i]);
  char line[96];
  std::snprintf(line, sizeof line, "%s  %-9s %s", PlaceTEXT(PageAT(place), place.addr).c_str(), bytes,
                instr.text);
  if (length) *length = instr.length;
  return line;
}

std::vector<std::string> LabelLINES(uint16_t a) {
  std::vector<std::string> lines = SymbolsAT(a);
  for (std::string& line : lines) line += ":";
  return lines;
}

size_t RegsFIELDS(char* out, size_t size) {
  const uint8_t f = reg_F;
  const char flags[6] = {f & FLAG_S ? 'S' : '-', f & FLAG_Z ? 'Z' : '-', f & FLAG_AC ? 'A' : '-',
                         f & FLAG_P ? 'P' : '-', f & FLAG_C ? 'C' : '-', '\0'};
  // The fields come to 47 characters. On a smaller buffer snprintf cuts the text but still returns
  // the full length, so the result may exceed what out holds.
  const int n = std::snprintf(out, size, "A=%02X F=%02X %s BC=%02X%02X DE=%02X%02X HL=%02X%02X SP=%04X", reg_A,
                              f, flags, reg_B, reg_C, reg_D, reg_E, reg_H, reg_L, unsigned(reg_SP));
  return n < 0 ? 0 : static_cast<size_t>(n);
}

std::string RegsLINE() {
  char fields[64], line[64];
  RegsFIELDS(fields, sizeof fields);
  std::snprintf(line, sizeof line, "  page=%u screen=%u mode=%u cpu=%s", unsigned(LastPAGE), unsigned(ScrPAGE),
                unsigned(ModeSCR), ModelNAME(ModelCPU));
  return std::string(fields) + " PC=" + WordNAME(reg_PC) + line;
}

void ShowHITS() {
  HitsSHOWN = InstrTOTAL();
  // WatchCOUNT can go past the WATCH_HITS_KEPT entries that are stored, so it cannot bound the
  // loop alone; the surplus is given as a number at the end.
  for (int i = 0; i < WatchCOUNT && i < WATCH_HITS_KEPT; ++i) {
    const WatchHIT& hit = WatchHITS[i];
    const std::string name = AccessNAME(hit.addr, hit.write);
    DebugSAY("  watch %d: %s %02Xh at %04Xh (%s%s%s) by %s at %s", hit.number, hit.write ? "write" : "read",
             unsigned(hit.value), unsigned(hit.addr), name.c_str(), name.empty() ? "" : ", ",
             AddressNAME(hit.addr, hit.write), InstrAT({hit.by_pc, hit.by_page}).text,
             PlaceNAME(hit.by_page, hit.by_pc).c_str());
  }
  if (WatchCOUNT > WATCH_HITS_KEPT) DebugSAY("  and %d more accesses", WatchCOUNT - WATCH_HITS_KEPT);
}
