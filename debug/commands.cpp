// The command table and what each command does. A command checks all its
// words before it changes anything, and answers a bad one in one line.
#include "debug/commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/disasm.h"
#include "debug/output.h"
#include "debug/parse.h"
#include "debug/points.h"
#include "debug/reverse.h"
#include "debug/show.h"
#include "debug/trace.h"
#include "memory/memory.h"
#include "platform/hostlink.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "video/video.h"

namespace {

constexpr int DUMP_DEFAULT = 256, UNASM_DEFAULT = 16;
constexpr uint64_t LINES_MAX = 65536;         // of one u
constexpr uint64_t COUNT_MAX = 1000000000000000;  // a step or trace count

PlaceADDR NextDUMP = {0, ANY_PAGE}, NextUNASM = {0, ANY_PAGE};

struct DebugCOMMAND {
  const char* name;
  const char* alias;
  const char* usage;
  const char* help;
  bool (*run)(const WordLIST& args, RunREQUEST& request);
};

bool SayTEXT(const std::string& text) {
  DebugSAY("%s", text.c_str());
  return false;
}

bool ArgsFIT(const WordLIST& args, size_t least, size_t most, const char* usage) {
  if (args.size() >= least && args.size() <= most) return true;
  DebugSAY("usage: %s", usage);
  return false;
}

std::string HexWORD(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", v & 0xFFFF);
  return text;
}

// ---- registers

struct RegNAME {
  const char* name;
  unsigned max;
  void (*set)(unsigned v);
};

void SetPAIR(uint8_t& high, uint8_t& low, unsigned v) { high = uint8_t(v >> 8), low = uint8_t(v); }

constexpr RegNAME RegNAMES[] = {
    {"A", 0xFF, [](unsigned v) { reg_A = uint8_t(v); }},   {"F", 0xFF, [](unsigned v) { reg_F = uint8_t(v); }},
    {"B", 0xFF, [](unsigned v) { reg_B = uint8_t(v); }},   {"C", 0xFF, [](unsigned v) { reg_C = uint8_t(v); }},
    {"D", 0xFF, [](unsigned v) { reg_D = uint8_t(v); }},   {"E", 0xFF, [](unsigned v) { reg_E = uint8_t(v); }},
    {"H", 0xFF, [](unsigned v) { reg_H = uint8_t(v); }},   {"L", 0xFF, [](unsigned v) { reg_L = uint8_t(v); }},
    {"BC", 0xFFFF, [](unsigned v) { SetPAIR(reg_B, reg_C, v); }},
    {"DE", 0xFFFF, [](unsigned v) { SetPAIR(reg_D, reg_E, v); }},
    {"HL", 0xFFFF, [](unsigned v) { SetPAIR(reg_H, reg_L, v); }},
    {"SP", 0xFFFF, [](unsigned v) { reg_SP = uint16_t(v); }},
    {"PC", 0xFFFF, [](unsigned v) { reg_PC = uint16_t(v); }},
    {"PAGE", 3, [](unsigned v) { LastPAGE = uint8_t(v); }},
    {"SCREEN", 3, [](unsigned v) { ScrPAGE = uint8_t(v), Refresh(); }},
    {"MODE", 7, [](unsigned v) { ModeSCR = uint8_t(v), Refresh(); }},
};

const RegNAME* FindREG(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const RegNAME& reg : RegNAMES)
    if (name == reg.name) return &reg;
  return nullptr;
}

struct RegSETTING {
  const RegNAME* reg;
  unsigned value;
};

bool ParseSETTING(const std::string& word, RegSETTING& setting, std::string& error) {
  const size_t equals = word.find('=');
  if (equals == std::string::npos) return Refuse(error, "\"" + word + "\": set a register as NAME=HEX");
  setting.reg = FindREG(word.substr(0, equals));
  if (!setting.reg)
    return Refuse(error, "no register \"" + word.substr(0, equals) +
                             "\" (A F B C D E H L BC DE HL SP PC PAGE SCREEN MODE)");
  return ParseHEX(word.substr(equals + 1), setting.reg->max, setting.value, error);
}

// Every setting is checked before any is made.
bool CmdREGS(const WordLIST& args, RunREQUEST&) {
  std::vector<RegSETTING> settings(args.size());
  std::string error;
  for (size_t i = 0; i < args.size(); ++i)
    if (!ParseSETTING(args[i], settings[i], error)) return SayTEXT(error);
  for (const RegSETTING& setting : settings) setting.reg->set(setting.value);
  if (!settings.empty()) CursorsAT(reg_PC);
  ShowREGS();
  return false;
}

// ---- running

bool CmdSTEP(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 0, 1, "s [N]")) return false;
  uint64_t steps = 1;
  std::string error;
  if (!args.empty() && !ParseCOUNT(args[0], COUNT_MAX, steps, error)) return SayTEXT(error);
  request = {};
  request.steps = steps;
  return true;
}

// CALL, the conditional calls and RST come back to the next instruction.
bool CallsBACK(uint8_t op) { return op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7; }

bool CmdNEXT(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 0, 0, "n")) return false;
  request = {};
  const uint8_t op = PeekBYTE({reg_PC, ANY_PAGE});
  if (!CallsBACK(op)) {
    request.steps = 1;
    return true;
  }
  request.target = request.over = true;
  request.target_pc = static_cast<uint16_t>(reg_PC + InstrLENGTH(op));
  request.target_page = ANY_PAGE;
  request.sp_floor = reg_SP;
  return true;
}

bool CmdCONTINUE(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 0, 0, "c")) return false;
  request = {};
  return true;
}

bool CmdGO(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 1, 1, "g ADDR")) return false;
  PlaceADDR place;
  std::string error;
  if (!ParsePLACE(args[0], place, error)) return SayTEXT(error);
  request = {};
  request.target = true;
  request.target_pc = place.addr;
  request.target_page = place.page;
  return true;
}

// ---- breakpoints and watchpoints

std::string PointTEXT(const PointDEF& point) {
  const std::string where = point.page == ANY_PAGE ? HexWORD(point.from) : BarePLACE(point.page, point.from);
  if (!point.watch) return "break at " + where;
  const char* kinds[] = {"", "reads of ", "writes of ", "reads and writes of "};
  std::string text = std::string("watch ") + kinds[point.kinds] + where;
  if (point.to != point.from) text.append("-").append(HexWORD(point.to));
  return text;
}

bool SayPOINT(int number) {
  for (const PointDEF& point : PointLIST())
    if (point.number == number) DebugSAY("%d: %s", number, PointTEXT(point).c_str());
  return false;
}

bool CmdBREAK(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 1, 1, "b ADDR  (P:ADDR: only while RAM page P is selected)")) return false;
  PlaceADDR place;
  std::string error;
  if (!ParsePLACE(args[0], place, error)) return SayTEXT(error);
  return SayPOINT(AddBREAK(place.addr, place.page));
}

bool ParseKINDS(const std::string& word, uint8_t& kinds) {
  if (word == "r") kinds = WATCH_READ;
  else if (word == "w") kinds = WATCH_WRITE;
  else if (word == "rw" || word == "wr") kinds = WATCH_READ | WATCH_WRITE;
  else return false;
  return true;
}

bool CmdWATCH(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 1, 2, "w ADDR[-ADDR] [r|w|rw]")) return false;
  RangeADDR range;
  std::string error;
  if (!ParseRANGE(args[0], range, error)) return SayTEXT(error);
  uint8_t kinds = WATCH_READ | WATCH_WRITE;
  if (args.size() == 2 && !ParseKINDS(args[1], kinds))
    return SayTEXT("\"" + args[1] + "\": watch reads (r), writes (w) or both (rw)");
  return SayPOINT(AddWATCH(range.from.addr, range.to, range.from.page, kinds));
}

bool CmdLIST(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 0, "l")) return false;
  if (PointLIST().empty()) return SayTEXT("no breakpoints or watchpoints");
  for (const PointDEF& point : PointLIST())
    DebugSAY("%d: %-40s hits %llu", point.number, PointTEXT(point).c_str(),
             static_cast<unsigned long long>(point.hits));
  return false;
}

bool CmdDELETE(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 1, 1, "del N|all")) return false;
  if (args[0] == "all") {
    DeleteALL();
    return SayTEXT("all breakpoints and watchpoints deleted");
  }
  uint64_t number = 0;
  std::string error;
  if (!ParseCOUNT(args[0], 1000000, number, error) || !DeletePOINT(static_cast<int>(number)))
    return SayTEXT("no breakpoint or watchpoint \"" + args[0] + "\" (l lists them)");
  return SayTEXT("deleted " + args[0]);
}

// ---- memory

bool CmdUNASM(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 2, "u [ADDR [N]]")) return false;
  std::string error;
  if (!args.empty() && !ParsePLACE(args[0], NextUNASM, error)) return SayTEXT(error);
  uint64_t lines = UNASM_DEFAULT;
  if (args.size() == 2 && !ParseCOUNT(args[1], LINES_MAX, lines, error)) return SayTEXT(error);
  for (uint64_t i = 0; i < lines; ++i) {
    uint8_t length = 1;
    DebugSAY("%s", InstrLINE(NextUNASM, &length).c_str());
    NextUNASM.addr = static_cast<uint16_t>(NextUNASM.addr + length);
  }
  return false;
}

char PrintableCHAR(uint8_t byte) { return byte >= 0x21 && byte <= 0x7E ? char(byte) : '.'; }

void DumpLINE(const PlaceADDR& from, unsigned count) {
  std::string hex, text;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t byte = PeekBYTE({static_cast<uint16_t>(from.addr + i), from.page});
    char cell[4];
    std::snprintf(cell, sizeof cell, "%02X ", byte);
    hex += cell;
    text += PrintableCHAR(byte);
  }
  DebugSAY("%s  %-48s %s", PlaceTEXT(PageAT(from), from.addr).c_str(), hex.c_str(), text.c_str());
}

bool CmdDUMP(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 1, "d [ADDR[-ADDR]]")) return false;
  RangeADDR range = {NextDUMP, 0};
  std::string error;
  if (!args.empty() && !ParseRANGE(args[0], range, error)) return SayTEXT(error);
  uint32_t end = args.size() == 1 && args[0].find('-') != std::string::npos ? range.to
                                                                             : range.from.addr + DUMP_DEFAULT - 1u;
  if (end > 0xFFFF) end = 0xFFFF;
  for (uint32_t a = range.from.addr; a <= end; a += 16)
    DumpLINE({static_cast<uint16_t>(a), range.from.page}, std::min<uint32_t>(16, end - a + 1));
  NextDUMP = {static_cast<uint16_t>(end + 1), range.from.page};
  return false;
}

std::string BytesTEXT(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

bool FitsBELOW(const PlaceADDR& at, size_t count) {
  if (at.addr + count <= 0x10000) return true;
  DebugSAY("%zu bytes from %s run past FFFFh", count, HexWORD(at.addr).c_str());
  return false;
}

void PokeBYTES(const PlaceADDR& at, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    PokeBYTE({static_cast<uint16_t>(at.addr + i), at.page}, static_cast<uint8_t>(bytes[i]));
}

bool CmdMEMORY(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 2, 0x10001, "m ADDR BYTE...")) return false;
  PlaceADDR at;
  std::string error, bytes;
  if (!ParsePLACE(args[0], at, error)) return SayTEXT(error);
  for (size_t i = 1; i < args.size(); ++i) {
    unsigned v = 0;
    if (!ParseHEX(args[i], 0xFF, v, error)) return SayTEXT(error);
    bytes += char(v);
  }
  if (!FitsBELOW(at, bytes.size())) return false;
  PokeBYTES(at, bytes);
  return false;
}

// Files named relative go where the emulator was started, wherever the
// console's file picker has since moved the current directory.
//
// Written beside the target and renamed over it, so a failed save leaves
// an older file of that name as it was. A link is followed to its file;
// anything but a plain file (a device, a directory) is refused, since the
// rename would put the saved bytes in its place.
bool TargetFILE(const std::string& path, std::string& target, std::string& error) {
  std::error_code code;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(FromSTART(path), code);
  if (code) return Refuse(error, "cannot write \"" + path + "\": " + code.message());
  const auto status = std::filesystem::status(resolved, code);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Refuse(error, "\"" + path + "\" is not a plain file; nothing saved");
  target = resolved.string();
  return true;
}

bool WritePART(const std::string& part, const std::string& bytes, std::string& error) {
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return Refuse(error, "cannot write \"" + part + "\": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) == 0 && written) return true;
  std::remove(part.c_str());
  return Refuse(error, "cannot write \"" + part + "\" (the disk may be full)");
}

bool WriteWHOLE(const std::string& path, const std::string& bytes, std::string& error) {
  std::string target;
  if (!TargetFILE(path, target, error)) return false;
  const std::string part = target + ".part";
  if (!WritePART(part, bytes, error)) return false;
  std::error_code code;
  std::filesystem::rename(part, target, code);
  if (code) std::remove(part.c_str());
  return !code || Refuse(error, "cannot replace \"" + path + "\": " + code.message());
}

bool CmdSAVE(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 2, 2, "save FILE ADDR[-ADDR]")) return false;
  RangeADDR range;
  std::string error, bytes;
  if (!ParseRANGE(args[1], range, error)) return SayTEXT(error);
  for (uint32_t a = range.from.addr; a <= range.to; ++a)
    bytes += char(PeekBYTE({static_cast<uint16_t>(a), range.from.page}));
  if (!WriteWHOLE(args[0], bytes, error)) return SayTEXT(error);
  return SayTEXT("saved " + BytesTEXT(bytes.size()) + " to " + args[0]);
}

bool ReadWHOLE(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code code;
  const std::string place = FromSTART(path);
  if (!std::filesystem::is_regular_file(place, code))
    return Refuse(error, "\"" + path + "\" is not a file that can be read");
  std::FILE* file = OpenREADING(place.c_str());
  if (!file) return Refuse(error, "cannot read \"" + path + "\": " + std::strerror(errno));
  char buffer[4096];
  size_t got = 0;
  while (bytes.size() <= 0x10000 && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file);
  std::fclose(file);
  return !failed || Refuse(error, "cannot read \"" + path + "\"");
}

bool CmdLOAD(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 2, 2, "load FILE ADDR")) return false;
  PlaceADDR at;
  std::string error, bytes;
  if (!ParsePLACE(args[1], at, error)) return SayTEXT(error);
  if (!ReadWHOLE(args[0], bytes, error)) return SayTEXT(error);
  if (bytes.empty()) return SayTEXT("\"" + args[0] + "\" is empty");
  if (!FitsBELOW(at, bytes.size())) return false;
  PokeBYTES(at, bytes);
  return SayTEXT("loaded " + BytesTEXT(bytes.size()) + " at " + BarePLACE(PageAT(at), at.addr));
}

// ---- trace, help and the end

bool CmdTRACE(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 2, "t [FILE [N] | off]")) return false;
  if (args.empty()) return SayTEXT(TraceSTATUS());
  if (args[0] == "off" && args.size() == 1) return TraceON() ? (TraceCLOSE(), false) : SayTEXT("no trace");
  uint64_t limit = 0;
  std::string error;
  if (args.size() == 2 && !ParseCOUNT(args[1], COUNT_MAX, limit, error)) return SayTEXT(error);
  if (!TraceOPEN(args[0], limit, error)) return SayTEXT(error);
  return SayTEXT(TraceSTATUS());
}

bool CmdQUIT(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 0, "q")) return false;
  RequestQUIT();
  return false;
}

bool CmdHELP(const WordLIST& args, RunREQUEST& request);

constexpr DebugCOMMAND DebugCOMMANDS[] = {
    {"r", "regs", "r [NAME=HEX ...]", "show the registers, or set some (A..L F BC DE HL SP PC PAGE SCREEN MODE)",
     CmdREGS},
    {"s", "step", "s [N]", "run N instructions (default 1)", CmdSTEP},
    {"n", "next", "n", "step over: a CALL, Ccc or RST runs until it returns to the next instruction", CmdNEXT},
    {"c", "cont", "c", "continue until something stops the machine", CmdCONTINUE},
    {"g", "go", "g ADDR", "run until PC reaches ADDR", CmdGO},
    {"b", "break", "b ADDR", "breakpoint at ADDR (P:ADDR: only while RAM page P is selected)", CmdBREAK},
    {"w", "watch", "w ADDR[-ADDR] [r|w|rw]", "watchpoint on reads, writes or both (default) of the range", CmdWATCH},
    {"l", "list", "l", "list breakpoints and watchpoints", CmdLIST},
    {"del", "delete", "del N|all", "delete breakpoint or watchpoint N, or all of them", CmdDELETE},
    {"u", "dis", "u [ADDR [N]]", "disassemble N instructions (default 16), from where the last u ended", CmdUNASM},
    {"d", "dump", "d [ADDR[-ADDR]]", "dump memory as the bus reads it (default 256 bytes)", CmdDUMP},
    {"m", "mem", "m ADDR BYTE...", "write bytes through the bus", CmdMEMORY},
    {"save", nullptr, "save FILE ADDR[-ADDR]", "write memory as the bus reads it to FILE", CmdSAVE},
    {"load", nullptr, "load FILE ADDR", "write FILE's bytes through the bus from ADDR", CmdLOAD},
    {"t", "trace", "t [FILE [N] | off]", "trace each instruction run to FILE (at most N); off ends it", CmdTRACE},
    {"rs", nullptr, "rs [N]", "reverse step: the machine as it was N instructions ago (default 1)", CmdRSTEP},
    {"rn", nullptr, "rn", "reverse next: back over the CALL or RST that returned to here, to it", CmdRNEXT},
    {"rc", nullptr, "rc", "reverse continue: back to the last breakpoint reached or watchpoint hit", CmdRCONT},
    {"th", nullptr, "th [N]", "the last N instructions run (default 20), as the trace writes them", CmdTHIST},
    {"when", nullptr, "when", "where in time the machine stands, and what the history holds", CmdWHEN},
    {"q", "quit", "q", "end the emulator", CmdQUIT},
    {"h", "?", "h", "this list", CmdHELP},
};

bool CmdHELP(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 0, "h")) return false;
  for (const DebugCOMMAND& command : DebugCOMMANDS) DebugSAY("  %-24s %s", command.usage, command.help);
  DebugSAY("  Addresses, bytes and values are hex (0x1F and 1FH too); counts are decimal.");
  DebugSAY("  P:ADDR names RAM page P below F000h; PC, SP and HL stand for their values.");
  return false;
}

const DebugCOMMAND* FindCOMMAND(const std::string& word) {
  for (const DebugCOMMAND& command : DebugCOMMANDS)
    if (word == command.name || (command.alias && word == command.alias)) return &command;
  return nullptr;
}

// Control characters would reach the terminal in the answer's echo of a word.
bool PlainTEXT(const std::string& line) {
  return std::none_of(line.begin(), line.end(), [](char c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7F; });
}

}  // namespace

bool CommandLINE(const std::string& line, RunREQUEST& request) {
  if (!PlainTEXT(line)) return SayTEXT("the line holds control characters; nothing done");
  WordLIST words;
  std::string error;
  if (!SplitWORDS(line, words, error)) return SayTEXT(error);
  if (words.empty()) return false;
  const DebugCOMMAND* command = FindCOMMAND(words[0]);
  if (!command) return SayTEXT("no command \"" + words[0] + "\" (h lists them)");
  return command->run(WordLIST(words.begin() + 1, words.end()), request);
}

void ShowREGS() {
  DebugSAY("%s", RegsLINE().c_str());
  DebugSAY("%s", InstrLINE({reg_PC, ANY_PAGE}, nullptr).c_str());
}

void CursorsAT(uint16_t pc) { NextDUMP = NextUNASM = {pc, ANY_PAGE}; }
