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
#include "debug/calls.h"
#include "debug/output.h"
#include "debug/parse.h"
#include "debug/points.h"
#include "debug/reverse.h"
#include "debug/show.h"
#include "debug/symbols.h"
#include "debug/trace.h"
#include "memory/memory.h"
#include "platform/hostlink.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/wholefile.h"
#include "video/video.h"

namespace {

constexpr int DUMP_DEFAULT = 256, UNASM_DEFAULT = 16, BACKTRACE_DEFAULT = 32;
// It also caps the N that bt takes.
constexpr uint64_t LINES_MAX = 65536;         // of one u
constexpr uint64_t COUNT_MAX = 1000000000000000;  // a step or trace count

// Where a bare u or d goes on. Each command moves its own cursor past what it printed, and
// CursorsAT puts both on one address with no page named.
PlaceADDR NextDUMP = {0, ANY_PAGE}, NextUNASM = {0, ANY_PAGE};

// What a command takes besides its words: the rest of the line after "if"
// (a condition), or all of it (an expression), blanks and all.
enum class TailKIND { NONE, CONDITION, EXPRESSION };

// What an empty line on a terminal does after the command: nothing, the
// same line again, or the command alone (u and d go on where they ended).
enum class AgainKIND { NO, SAME, BARE };

// One row of the table below. CommandLINE cuts off the tail, splits the rest into words and calls
// run with the words after the name. A true from run means that request has been filled and the
// machine is to go; false means the line is dealt with.
struct DebugCOMMAND {
  const char* name;
  const char* alias;
  const char* usage;
  const char* help;
  bool (*run)(const WordLIST& args, RunREQUEST& request);
  TailKIND tail = TailKIND::NONE;
  AgainKIND again = AgainKIND::NO;
};

// SplitTAIL fills it before the command runs; ParseRULE and CmdVALUE read it from here because run
// is handed words alone.
std::string Tail;   // the condition or expression of the line being carried out
// Set before the command runs, so a refused s or n can still be repeated. An unknown command
// clears it, and a blank line leaves it as it was.
std::string Again;  // the line an empty one stands for

// The result is false so that a command can answer and end in one return statement. The text goes
// through %s because it may hold a percent sign from the user's own words.
bool SayTEXT(const std::string& text) {
  DebugSAY("%s", text.c_str());
  return false;
}

// Both bounds are included, and the command's name is not among the words counted.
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
  // The setters cut the value to its register's width without a word, so a value has to be held
  // against max first; ParseSETTING does that.
  const char* name;
  unsigned max;
  void (*set)(unsigned v);
};

// 1234h set in BC leaves 12h in B and 34h in C.
void SetPAIR(uint8_t& high, uint8_t& low, unsigned v) { high = uint8_t(v >> 8), low = uint8_t(v); }

// SCREEN and MODE store their value first and call Refresh after it, so that the redraw finds the
// new one. A lambda that captures nothing converts to a plain function pointer, which is what the
// set field holds.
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

// The name is a copy, so it can be put in capitals here and hl finds HL. The cast to unsigned char
// is needed because toupper is undefined for a negative char. The result points into the table, or
// is null for an unknown name.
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

// The word is cut at its first equals sign, so one inside the value stays with the value: H=L==5
// sets H from the expression L==5. The register is looked up first because its max bounds the
// value.
bool ParseSETTING(const std::string& word, RegSETTING& setting, std::string& error) {
  const size_t equals = word.find('=');
  if (equals == std::string::npos) return Refuse(error, "\"" + word + "\": set a register as NAME=VALUE");
  setting.reg = FindREG(word.substr(0, equals));
  if (!setting.reg)
    return Refuse(error, "no register \"" + word.substr(0, equals) +
                             "\" (A F B C D E H L BC DE HL SP PC PAGE SCREEN MODE)");
  return ParseVALUE(word.substr(equals + 1), setting.reg->max, setting.value, error);
}

// Every setting is checked before any is made.
bool CmdREGS(const WordLIST& args, RunREQUEST&) {
  std::vector<RegSETTING> settings(args.size());
  std::string error;
  // The values are worked out here, while the registers still hold their old contents, so r H=L
  // L=H swaps the two.
  for (size_t i = 0; i < args.size(); ++i)
    if (!ParseSETTING(args[i], settings[i], error)) return SayTEXT(error);
  // Settings are made from left to right, and a later one wins where they overlap: r HL=1234 L=0
  // leaves 1200h in HL.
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
  // A fresh request drops whatever an earlier command asked for, a target or an SP floor, which
  // would otherwise stop this run too. It comes after the count is parsed, so a bad count leaves
  // the request alone.
  request = {};
  request.steps = steps;
  return true;
}

// CALL, the conditional calls and RST come back to the next instruction,
// or at least to where the stack was: a routine may return past data that
// follows its call.
bool CallsBACK(uint8_t op) { return op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7; }

bool CmdNEXT(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 0, 0, "n")) return false;
  request = {};
  const uint8_t op = PeekBYTE({reg_PC, ANY_PAGE});
  // Anything but a call or RST is a plain single step. A conditional call goes the long way even
  // if its condition fails: it then falls through to the next instruction, which is the target set
  // below.
  if (!CallsBACK(op)) {
    request.steps = 1;
    return true;
  }
  // The run is given two ends: the instruction after the call, and a return that brings SP back to
  // the floor. The second is for a routine that returns somewhere else, such as past data behind
  // its call. For a CALL at 0100h, three bytes long, the target is 0103h.
  request.target = request.over = request.finish = true;
  request.target_pc = static_cast<uint16_t>(reg_PC + InstrLENGTH(op));
  request.target_page = ANY_PAGE;
  // This is SP before the return address is pushed. From F000h a CALL moves SP to EFFEh and its
  // RET brings it back to F000h, at the floor, while a return from a deeper call ends below it.
  request.sp_floor = reg_SP;
  return true;
}

// Out of the innermost call bt shows, to the first return taken that
// leaves SP at or above where it stood before that call.
bool CmdFINISH(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 0, 0, "fin")) return false;
  // The frames are brought up to date by this call, and after a run without looks some may be
  // guesses from the stack. The innermost is last, so back() is the one bt numbers 1.
  const std::vector<CallFRAME>& frames = CallFRAMES();
  if (frames.empty()) return SayTEXT("no call is known to have led here (bt shows none); nothing to finish");
  request = {};
  request.finish = true;
  request.sp_floor = frames.back().level;
  return true;
}

bool CmdBACKTRACE(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 1, "bt [N]")) return false;
  uint64_t most = BACKTRACE_DEFAULT;
  std::string error;
  // N counts calls and not the line for PC: bt 2 prints #0, at most two calls, and how many more
  // there are if any are left.
  if (!args.empty() && !ParseCOUNT(args[0], LINES_MAX, most, error)) return SayTEXT(error);
  for (const std::string& line : BacktraceLINES(most)) DebugSAY("%s", line.c_str());
  return false;
}

bool CmdCONTINUE(const WordLIST& args, RunREQUEST& request) {
  if (!ArgsFIT(args, 0, 0, "c")) return false;
  // An empty request sets no step count, target or floor, so the stop has to come from elsewhere,
  // such as a breakpoint.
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
  std::string where = point.page == ANY_PAGE ? HexWORD(point.from) : BarePLACE(point.page, point.from);
  if (point.watch && point.to != point.from) where.append("-").append(HexWORD(point.to));
  // The name depends on the kind of access as well as the address, so a watchpoint that covers
  // writes, alone or with reads, is named as a write and the others as a read.
  const std::string name = AccessNAME(point.from, point.watch && (point.kinds & WATCH_WRITE));
  if (!name.empty()) where += " (" + name + ")";
  // The kinds bits index this array: 1 for reads, 2 for writes, 3 for both. The empty entry 0 only
  // keeps the places right.
  const char* kinds[] = {"", "reads of ", "writes of ", "reads and writes of "};
  std::string text = point.watch             ? std::string("watch ") + kinds[point.kinds] + where
                     : point.rule.temporary ? "temporary break at " + where
                                            : "break at " + where;
  if (point.rule.count) text += " #" + std::to_string(point.rule.count);
  // A negative root means that no condition was compiled.
  if (point.rule.condition.root >= 0) text += " if " + point.rule.condition.text;
  return text;
}

// The point is looked up in the list again, so the answer describes what was stored and not what
// was typed.
bool SayPOINT(int number) {
  for (const PointDEF& point : PointLIST())
    if (point.number == number) DebugSAY("%d: %s", number, PointTEXT(point).c_str());
  return false;
}

// The #N and the condition after the point's other words.
bool ParseRULE(const std::string& count, bool temporary, PointRULE& rule, std::string& error) {
  rule.temporary = temporary;
  // No count at all passes and leaves the rule's own default. The # is tested before the digits
  // are cut out, and a fault in either gets this one answer: #3 gives 3, while a bare 3 is
  // refused.
  if (!count.empty() && (count[0] != '#' || !ParseCOUNT(count.substr(1), COUNT_MAX, rule.count, error)))
    return Refuse(error, "\"" + count + "\": a point's count is #N, N from 1 to " + std::to_string(COUNT_MAX));
  // Compiling now makes a faulty condition refuse the command itself, before any point exists.
  return Tail.empty() || ExprCOMPILE(Tail, rule.condition, error);
}

bool SetBREAK(const WordLIST& args, bool temporary, const char* usage) {
  // Two words are enough even with a condition, since SplitTAIL has already taken it off: b 100 #3
  // if L==5 arrives as 100 and #3.
  if (!ArgsFIT(args, 1, 2, usage)) return false;
  PlaceADDR place;
  PointRULE rule;
  std::string error;
  // The point is added after the address, count and condition have all been accepted, so a refused
  // line leaves the list as it was.
  if (!ParsePLACE(args[0], place, error)) return SayTEXT(error);
  if (!ParseRULE(args.size() == 2 ? args[1] : "", temporary, rule, error)) return SayTEXT(error);
  return SayPOINT(AddBREAK(place.addr, place.page, rule));
}

bool CmdBREAK(const WordLIST& args, RunREQUEST&) {
  return SetBREAK(args, false, "b ADDR [#N] [if EXPR]  (P:ADDR: only while RAM page P is selected)");
}

bool CmdTBREAK(const WordLIST& args, RunREQUEST&) { return SetBREAK(args, true, "tb ADDR [#N] [if EXPR]"); }

// An unknown word leaves kinds untouched and gives false; the message is the caller's.
bool ParseKINDS(const std::string& word, uint8_t& kinds) {
  if (word == "r") kinds = WATCH_READ;
  else if (word == "w") kinds = WATCH_WRITE;
  else if (word == "rw" || word == "wr") kinds = WATCH_READ | WATCH_WRITE;
  else return false;
  return true;
}

bool CmdWATCH(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 1, 3, "w RANGE [r|w|rw] [#N] [if EXPR]")) return false;
  RangeADDR range;
  std::string error, count;
  if (!ParseRANGE(args[0], range, error)) return SayTEXT(error);
  uint8_t kinds = WATCH_READ | WATCH_WRITE;
  // The count and the kind may come in either order. A second #N falls through to ParseKINDS and
  // is refused there; of two kinds the later one holds, so w 100 r w watches writes.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i][0] == '#' && count.empty()) count = args[i];
    else if (!ParseKINDS(args[i], kinds))
      return SayTEXT("\"" + args[i] + "\": watch reads (r), writes (w) or both (rw)");
  }
  PointRULE rule;
  if (!ParseRULE(count, false, rule, error)) return SayTEXT(error);
  return SayPOINT(AddWATCH(range.from.addr, range.to, range.from.page, kinds, rule));
}

bool CmdLIST(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 0, "l")) return false;
  if (PointLIST().empty()) return SayTEXT("no breakpoints or watchpoints");
  for (const PointDEF& point : PointLIST()) {
    std::string passes;
    // Passes are shown for a point with a condition, where reaching it and hitting it can differ.
    if (point.rule.condition.root >= 0) passes = " of " + std::to_string(point.passes) + " passes";
    DebugSAY("%d: %-40s hits %llu%s", point.number, PointTEXT(point).c_str(),
             static_cast<unsigned long long>(point.hits), passes.c_str());
  }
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
  // The limit keeps the number within an int for the cast. A word that is no count and a number
  // that no point has get the same answer.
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
  // InstrLINE reports each instruction's length, and that moves the cursor, which wraps from FFFFh
  // to 0000h. After the loop it stands on the first instruction not printed, where a bare u goes
  // on.
  for (uint64_t i = 0; i < lines; ++i) {
    uint8_t length = 1;
    for (const std::string& label : LabelLINES(NextUNASM.addr)) DebugSAY("%s", label.c_str());
    DebugSAY("%s", InstrLINE(NextUNASM, &length).c_str());
    NextUNASM.addr = static_cast<uint16_t>(NextUNASM.addr + length);
  }
  return false;
}

// The range starts at 21h, so a blank is shown as a dot as well and can be told from the padding.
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
  // A full row is 16 cells of three characters, 48 in all. Padding to that width keeps the text
  // column in place under a short row: 3 bytes fill 9 characters and 39 blanks follow.
  DebugSAY("%s  %-48s %s", PlaceTEXT(PageAT(from), from.addr).c_str(), hex.c_str(), text.c_str());
}

bool CmdDUMP(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 1, "d [RANGE]")) return false;
  // With no argument the dump starts at the cursor, and the false marks that no end was given.
  RangeADDR range = {NextDUMP, 0, false};
  std::string error;
  if (!args.empty() && !ParseRANGE(args[0], range, error)) return SayTEXT(error);
  // d 1000 runs to 10FFh. From FF80h the default end would be 1007Fh, so the next line cuts it to
  // FFFFh and the dump does not run on into 0000h.
  uint32_t end = range.ends ? range.to : range.from.addr + DUMP_DEFAULT - 1u;
  if (end > 0xFFFF) end = 0xFFFF;
  // The counter is 32 bits wide so that it can pass FFFFh and end the loop; 16 bits would wrap to
  // 0 and go round for good. The last row takes what is left: for 1000h to 1012h that is 3 bytes.
  for (uint32_t a = range.from.addr; a <= end; a += 16)
    DumpLINE({static_cast<uint16_t>(a), range.from.page}, std::min<uint32_t>(16, end - a + 1));
  // After a dump that ends at FFFFh the cast brings the cursor round to 0000h. The page stays with
  // it, so a bare d goes on in the same page.
  NextDUMP = {static_cast<uint16_t>(end + 1), range.from.page};
  return false;
}

std::string BytesTEXT(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The last byte may lie at FFFFh but not beyond: one byte there gives 10000h and fits, two give
// 10001h and are refused. PokeBYTES relies on this, as its addresses would wrap.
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
  // The most is the address and 10000h bytes, the whole address space.
  if (!ArgsFIT(args, 2, 0x10001, "m ADDR BYTE...")) return false;
  PlaceADDR at;
  std::string error, bytes;
  if (!ParsePLACE(args[0], at, error)) return SayTEXT(error);
  // The bytes are gathered first, so a bad one at the end of the line leaves memory unwritten. It
  // also means that an expression which reads memory sees it as it was before this command.
  for (size_t i = 1; i < args.size(); ++i) {
    unsigned v = 0;
    if (!ParseVALUE(args[i], 0xFF, v, error)) return SayTEXT(error);
    bytes += char(v);
  }
  if (!FitsBELOW(at, bytes.size())) return false;
  PokeBYTES(at, bytes);
  return false;
}

// Files named relative go where the emulator was started, wherever the
// console's file picker has since moved the current directory.
constexpr size_t LOAD_MAX = 0x10000;  // the most a load from 0000h can take

bool CmdSAVE(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 2, 2, "save FILE RANGE")) return false;
  RangeADDR range;
  std::string error, bytes;
  if (!ParseRANGE(args[1], range, error)) return SayTEXT(error);
  // The counter is 32 bits wide because a range may end at FFFFh, which a 16-bit one could never
  // exceed. All bytes are read before the file is touched.
  for (uint32_t a = range.from.addr; a <= range.to; ++a)
    bytes += char(PeekBYTE({static_cast<uint16_t>(a), range.from.page}));
  if (!WriteREPLACING(FromSTART(args[0]), bytes.data(), bytes.size(), error))
    return SayTEXT("cannot write \"" + args[0] + "\": " + error + "; nothing saved");
  return SayTEXT("saved " + BytesTEXT(bytes.size()) + " to " + args[0]);
}

// The bytes below F000h go to the page selected when the load starts (or
// the one named); a load that passes F9xxh selects another page, as the
// same stores by a program would, and the selection is left so.
bool CmdLOAD(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 2, 2, "load FILE ADDR")) return false;
  PlaceADDR at;
  std::string error, bytes;
  if (!ParsePLACE(args[1], at, error)) return SayTEXT(error);
  // The limit is for the whole address space; whether the file fits above the given address is
  // checked separately below.
  if (!ReadWHOLE(FromSTART(args[0]), LOAD_MAX, ReadFROM::FILES, bytes, error))
    return SayTEXT("cannot read \"" + args[0] + "\": " + error);
  if (bytes.empty()) return SayTEXT("\"" + args[0] + "\" is empty");
  if (!FitsBELOW(at, bytes.size())) return false;
  // Both are noted before the bytes go out, since the load itself can change LastPAGE and the
  // answer has to name the page in which it began.
  const int written = PageAT(at), selected = LastPAGE;
  PokeBYTES(at, bytes);
  std::string answer = "loaded " + BytesTEXT(bytes.size()) + " at " + BarePLACE(written, at.addr);
  if (LastPAGE != selected) answer += "; its byte for F9xxh selected RAM page " + std::to_string(LastPAGE);
  return SayTEXT(answer);
}

// ---- trace, help and the end

bool CmdTRACE(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 2, "t [FILE [N] | off]")) return false;
  if (args.empty()) return SayTEXT(TraceSTATUS());
  // With a second word off is an ordinary file name, so t off 5 opens a trace to a file called
  // off. TraceCLOSE stands in a comma expression to give the false that a command returns.
  if (args[0] == "off" && args.size() == 1) return TraceON() ? (TraceCLOSE(), false) : SayTEXT("no trace");
  // Zero stands for no N given, which leaves the length to the general trace limit.
  uint64_t limit = 0;
  std::string error;
  if (args.size() == 2 && !ParseCOUNT(args[1], COUNT_MAX, limit, error)) return SayTEXT(error);
  if (!TraceOPEN(args[0], limit, error)) return SayTEXT(error);
  return SayTEXT(TraceSTATUS());
}

// ---- symbols, syntax and values

void ListSYMBOLS() {
  for (const SymbolFILE& file : SymbolFILES()) {
    DebugSAY("%s: %zu symbols", file.path.c_str(), file.symbols.size());
    // A copy is sorted, so the stored symbols keep their own order. The sort is stable, and names
    // that share a value are listed in the order the file has them.
    std::vector<SymbolDEF> sorted = file.symbols;
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) { return x.value < y.value; });
    for (const SymbolDEF& symbol : sorted) DebugSAY("  %04X  %s", unsigned(symbol.value), symbol.name.c_str());
  }
}

bool CmdSYMBOLS(const WordLIST& args, RunREQUEST&) {
  if (args.empty() && SymbolFILES().empty()) return SayTEXT("no symbols (sym FILE loads a symbol file)");
  if (args.empty()) return ListSYMBOLS(), false;
  if (args.size() == 1 && args[0] == "off") return SymbolCLEAR(), SayTEXT("symbols forgotten");
  // Each file is taken by itself: one that fails is reported and the next is still tried. Problems
  // are printed whether or not the file loaded, and the count comes from the stored list after a
  // load that worked.
  for (const std::string& path : args) {
    std::vector<std::string> problems;
    std::string error;
    const bool loaded = SymbolLOAD(path, problems, error);
    for (const std::string& problem : problems) DebugSAY("%s", problem.c_str());
    if (!loaded) DebugSAY("%s", error.c_str());
    for (const SymbolFILE& file : SymbolFILES())
      if (loaded && file.path == path) DebugSAY("%s: %zu symbols", path.c_str(), file.symbols.size());
  }
  return false;
}

bool CmdSYNTAX(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 1, "syntax [intel|z80]")) return false;
  // The word is checked before the switch, so a wrong one keeps the syntax in use. Without a word
  // the answer tells which that is.
  if (args.size() == 1 && args[0] != "intel" && args[0] != "z80")
    return SayTEXT("\"" + args[0] + "\": the syntax is intel or z80");
  if (args.size() == 1) SyntaxSET(args[0] == "z80" ? DisasmSYNTAX::Z80 : DisasmSYNTAX::INTEL);
  return SayTEXT(SyntaxNOW() == DisasmSYNTAX::Z80 ? "syntax z80: LD A,(HL)" : "syntax intel: MOV A,M");
}

// "F80Ch  63500  callsite+2", "0041h  65  'A'": a negative value's hex is
// the 16-bit word it stands for, where it fits in one.
std::string ValueTEXT(int64_t v) {
  char hex[24], character[8] = "";
  const auto bits = static_cast<unsigned long long>(v);
  // -1 is shown as FFFFh, the word a register would hold. -8001h is below what 16 bits can stand
  // for, so it gets all 16 digits, FFFFFFFFFFFF7FFFh, which with the h and the ending zero still
  // fit in hex.
  if (v >= -0x8000 && v <= 0xFFFF) std::snprintf(hex, sizeof hex, "%04llXh", bits & 0xFFFF);
  else std::snprintf(hex, sizeof hex, "%llXh", bits);
  if (v >= 0x20 && v < 0x7F) std::snprintf(character, sizeof character, "  '%c'", char(v));
  std::string text = std::string(hex) + "  " + std::to_string(v) + character;
  // A symbol is looked up for the value itself and not for its 16-bit form, so -1 gets no name
  // even if FFFFh has one.
  const std::string name = v >= 0 && v <= 0xFFFF ? SymbolNAME(static_cast<uint16_t>(v)) : "";
  return name.empty() ? text : text + "  " + name;
}

// Declared ahead because CmdVALUE falls back on the help, while CmdHELP walks the table that names
// them both.
bool CmdHELP(const WordLIST& args, RunREQUEST& request);

// The words are ignored: the expression is in Tail as it was typed, with its blanks and quotes,
// which splitting into words would have lost.
bool CmdVALUE(const WordLIST&, RunREQUEST& request) {
  if (Tail.empty()) return CmdHELP({}, request);
  int64_t value = 0;
  std::string error;
  if (!ExprVALUE(Tail, value, error)) return SayTEXT(error);
  return SayTEXT(ValueTEXT(value));
}

bool CmdQUIT(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 0, "q")) return false;
  RequestQUIT();
  return false;
}

// The order here is the order of the help and of CommandNAMES. FindCOMMAND takes the first row
// that matches, so a name or alias used twice would hide the later command.
constexpr DebugCOMMAND DebugCOMMANDS[] = {
    {"r", "regs", "r [NAME=VALUE ...]",
     "show the registers, or set some (A..L F BC DE HL SP PC PAGE SCREEN MODE)", CmdREGS},
    {"s", "step", "s [N]", "run N instructions (default 1)", CmdSTEP, TailKIND::NONE, AgainKIND::SAME},
    {"n", "next", "n",
     "step over: a CALL, Ccc or RST runs until it returns, to the next instruction or past data after it", CmdNEXT,
     TailKIND::NONE, AgainKIND::SAME},
    {"fin", "finish", "fin", "run until the routine bt names first returns (SP back where it was before its call)",
     CmdFINISH, TailKIND::NONE, AgainKIND::SAME},
    {"bt", "where", "bt [N]", "the calls that led here, innermost first (at most N, default 32)", CmdBACKTRACE},
    {"c", "cont", "c", "continue until something stops the machine", CmdCONTINUE},
    {"g", "go", "g ADDR", "run until PC reaches ADDR", CmdGO},
    {"b", "break", "b ADDR [#N] [if EXPR]",
     "breakpoint at ADDR; #N: from its Nth hit on; if: only when EXPR holds (P:ADDR: in RAM page P only)",
     CmdBREAK, TailKIND::CONDITION},
    {"tb", nullptr, "tb ADDR [#N] [if EXPR]", "a breakpoint that deletes itself when it stops", CmdTBREAK,
     TailKIND::CONDITION},
    {"w", "watch", "w RANGE [r|w|rw] [#N] [if EXPR]",
     "watchpoint on reads, writes or both (default) of the range; #N and if as for b, looked at after the access",
     CmdWATCH, TailKIND::CONDITION},
    {"l", "list", "l", "list breakpoints and watchpoints with their hits (and passes, with a condition)", CmdLIST},
    {"del", "delete", "del N|all", "delete breakpoint or watchpoint N, or all of them", CmdDELETE},
    {"u", "dis", "u [ADDR [N]]", "disassemble N instructions (default 16), from where the last u ended", CmdUNASM,
     TailKIND::NONE, AgainKIND::BARE},
    {"d", "dump", "d [RANGE]", "dump memory as the bus reads it (default 256 bytes)", CmdDUMP, TailKIND::NONE,
     AgainKIND::BARE},
    {"m", "mem", "m ADDR BYTE...", "write bytes through the bus", CmdMEMORY},
    {"save", nullptr, "save FILE RANGE", "write memory as the bus reads it to FILE", CmdSAVE},
    {"load", nullptr, "load FILE ADDR", "write FILE's bytes through the bus from ADDR", CmdLOAD},
    {"t", "trace", "t [FILE [N] | off]",
     "trace each instruction run to FILE (at most N, else up to --trace-limit); off ends it", CmdTRACE},
    {"sym", nullptr, "sym [FILE... | off]", "load symbol files; alone: list the symbols loaded; off: forget them",
     CmdSYMBOLS},
    {"syntax", nullptr, "syntax [intel|z80]", "write u and the trace in Intel or Z80 mnemonics", CmdSYNTAX},
    {"?", nullptr, "? EXPR", "the value of EXPR in hex, decimal, as a character and by symbol", CmdVALUE,
     TailKIND::EXPRESSION},
    {"rs", nullptr, "rs [N]", "reverse step: the machine as it was N instructions ago (default 1)", CmdRSTEP},
    {"rn", nullptr, "rn", "reverse next: back over the CALL or RST that returned to here, to it", CmdRNEXT},
    {"rc", nullptr, "rc", "reverse continue: back to the last breakpoint reached or watchpoint hit", CmdRCONT},
    {"th", nullptr, "th [N]", "the last N instructions run (default 20), as the trace writes them", CmdTHIST},
    {"when", nullptr, "when", "where in time the machine stands, and what the history holds", CmdWHEN},
    {"q", "quit", "q", "end the emulator", CmdQUIT},
    {"h", nullptr, "h", "this list (so is ? alone)", CmdHELP},
};

constexpr const char* HelpNOTES[] = {
    "Numbers are hex (1F, 0x1F, $1F, 1FH); #31 is decimal and 'A' a character's code; counts are decimal.",
    "Wherever an address or a value is taken, an expression: registers A..L M BC DE HL SP PC AF, flags",
    "S Z AC P CY, symbols, [ADDR] a byte and {ADDR} a word as the bus reads them, C's operators and ().",
    "In expressions A-F, BC, DE, AF and AC are registers: write such numbers 0A, 0BCH. A word that is",
    "only a hex number stays that number, as before (m 100 A B C, b BC).",
    "P:ADDR names RAM page P below F000h. A RANGE is FROM-TO, both ends included; the first - outside",
    "parentheses separates them, so subtract in parentheses there: d (HL-10)-HL.",
    "On a terminal an empty line repeats s, n or fin, or goes on with u or d; Tab completes commands and symbols.",
};

bool CmdHELP(const WordLIST& args, RunREQUEST&) {
  if (!ArgsFIT(args, 0, 0, "h")) return false;
  for (const DebugCOMMAND& command : DebugCOMMANDS) {
    // A usage wider than the column gets a line of its own with the help text below it, in the
    // same column as the others. That of b is 21 characters and shares its line; that of w is 31
    // and does not.
    if (std::strlen(command.usage) <= 24) DebugSAY("  %-24s %s", command.usage, command.help);
    else DebugSAY("  %s\n  %-24s %s", command.usage, "", command.help);
  }
  for (const char* note : HelpNOTES) DebugSAY("  %s", note);
  return false;
}

const DebugCOMMAND* FindCOMMAND(const std::string& word) {
  // The match is exact and minds capitals. The alias is tested for null first, as comparing a
  // string with a null pointer is undefined.
  for (const DebugCOMMAND& command : DebugCOMMANDS)
    if (word == command.name || (command.alias && word == command.alias)) return &command;
  return nullptr;
}

// Control characters would reach the terminal in the answer's echo of a word.
bool PlainTEXT(const std::string& line) {
  // Where char is signed, bytes from 80h up are negative. The test for c >= 0 lets them through,
  // so file names in UTF-8 are accepted.
  return std::none_of(line.begin(), line.end(), [](char c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7F; });
}

// Where the word "if" starts in line, or npos.
size_t IfWORD(const std::string& line) {
  // Goes from word to word, so an if inside a longer word does not count. In b 100 if L==5 it
  // stops at index 6. The min turns the npos of a last word into the line's length, which keeps
  // the subtraction below right.
  for (size_t at = line.find_first_not_of(" \t"); at != std::string::npos; at = line.find_first_not_of(" \t", at)) {
    const size_t end = std::min(line.find_first_of(" \t", at), line.size());
    if (end - at == 2 && (line[at] == 'i' || line[at] == 'I') && (line[at + 1] == 'f' || line[at + 1] == 'F'))
      return at;
    at = end;
  }
  return std::string::npos;
}

std::string TrimmedTEXT(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The line without its tail, which goes into Tail.
bool SplitTAIL(const DebugCOMMAND& command, std::string& line) {
  Tail.clear();
  if (command.tail == TailKIND::EXPRESSION) {
    const size_t first = line.find_first_not_of(" \t");
    const size_t after = line.find_first_of(" \t", first);
    // For ? 'A' + 1 the tail is 'A' + 1 and the line keeps the question mark alone, so SplitWORDS
    // meets neither the quotes nor the blanks of the expression.
    Tail = after == std::string::npos ? "" : TrimmedTEXT(line.substr(after));
    // Erasing from npos would throw, so with nothing after the name the position is held to the
    // line's length and nothing is erased.
    line.erase(std::min(after, line.size()));
    return true;
  }
  const size_t at = command.tail == TailKIND::CONDITION ? IfWORD(line) : std::string::npos;
  if (at == std::string::npos) return true;
  Tail = TrimmedTEXT(line.substr(at + 2));
  line.erase(at);
  return !Tail.empty() || SayTEXT("a condition is missing after \"if\"");
}

std::string FirstWORD(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // Without a blank after the word the count is huge, and substr stops at the end of the line.
  return line.substr(first, line.find_first_of(" \t", first) - first);
}

}  // namespace

bool CommandLINE(const std::string& text, RunREQUEST& request) {
  if (!PlainTEXT(text)) return SayTEXT("the line holds control characters; nothing done");
  std::string line = text;
  const size_t first = line.find_first_not_of(" \t");
  // The blank is put into the copy; text stays as typed.
  if (first != std::string::npos && line[first] == '?') line.insert(first + 1, " ");  // ?A is ? A
  // The command has to be known before the line is split, because its row says how much of the
  // line is a tail that must not be taken for words.
  const DebugCOMMAND* command = FindCOMMAND(FirstWORD(line));
  if (command && !SplitTAIL(*command, line)) return false;
  WordLIST words;
  std::string error;
  if (!SplitWORDS(line, words, error)) return SayTEXT(error);
  if (words.empty()) return false;
  if (!command) command = FindCOMMAND(words[0]);  // a name in quotes
  if (!command) return Again.clear(), SayTEXT("no command \"" + words[0] + "\" (h lists them)");
  // s 5 is repeated as s 5, but u 100 as plain u, which goes on from the cursor and does not print
  // 100h again. For the other commands an empty line then does nothing.
  Again = command->again == AgainKIND::SAME ? text : command->again == AgainKIND::BARE ? command->name : "";
  return command->run(WordLIST(words.begin() + 1, words.end()), request);
}

// This refers to the variable itself, so a later CommandLINE can change what the caller sees; a
// copy is needed to keep it.
const std::string& AgainLINE() { return Again; }

std::vector<std::string> CommandNAMES() {
  std::vector<std::string> names;
  // Aliases are left out.
  for (const DebugCOMMAND& command : DebugCOMMANDS) names.push_back(command.name);
  return names;
}

void ShowREGS() {
  DebugSAY("%s", RegsLINE().c_str());
  DebugSAY("%s", InstrLINE({reg_PC, ANY_PAGE}, nullptr).c_str());
}

// Any page that an earlier u or d had named is dropped along with the address.
void CursorsAT(uint16_t pc) { NextDUMP = NextUNASM = {pc, ANY_PAGE}; }
