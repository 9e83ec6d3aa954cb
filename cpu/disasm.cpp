// The 8080's opcode map. MOV (40h-7Fh) and the eight accumulator operations
// (80h-BFh) are decoded from their register fields; the other half of the
// map is a table, eight opcodes to a row as the map is printed, one table
// for each syntax. In a form, # stands for the byte operand and @ for the
// 16-bit one. The twelve opcodes that the 8080 leaves unassigned do nothing
// on this machine: they read *NOP, one byte, whatever a later processor
// made of them.
#include "cpu/disasm.h"

#include <cstdio>
#include <cstring>

namespace {

// 00h-3Fh, then C0h-FFh.
constexpr const char* IntelTABLE[128] = {
    "NOP",  "LXI B,@",  "STAX B", "INX B",  "INR B", "DCR B", "MVI B,#", "RLC",
    "*NOP", "DAD B",    "LDAX B", "DCX B",  "INR C", "DCR C", "MVI C,#", "RRC",
    "*NOP", "LXI D,@",  "STAX D", "INX D",  "INR D", "DCR D", "MVI D,#", "RAL",
    "*NOP", "DAD D",    "LDAX D", "DCX D",  "INR E", "DCR E", "MVI E,#", "RAR",
    "*NOP", "LXI H,@",  "SHLD @", "INX H",  "INR H", "DCR H", "MVI H,#", "DAA",
    "*NOP", "DAD H",    "LHLD @", "DCX H",  "INR L", "DCR L", "MVI L,#", "CMA",
    "*NOP", "LXI SP,@", "STA @",  "INX SP", "INR M", "DCR M", "MVI M,#", "STC",
    "*NOP", "DAD SP",   "LDA @",  "DCX SP", "INR A", "DCR A", "MVI A,#", "CMC",
    "RNZ",  "POP B",    "JNZ @",  "JMP @",  "CNZ @", "PUSH B",   "ADI #", "RST 0",
    "RZ",   "RET",      "JZ @",   "*NOP",   "CZ @",  "CALL @",   "ACI #", "RST 1",
    "RNC",  "POP D",    "JNC @",  "OUT #",  "CNC @", "PUSH D",   "SUI #", "RST 2",
    "RC",   "*NOP",     "JC @",   "IN #",   "CC @",  "*NOP",     "SBI #", "RST 3",
    "RPO",  "POP H",    "JPO @",  "XTHL",   "CPO @", "PUSH H",   "ANI #", "RST 4",
    "RPE",  "PCHL",     "JPE @",  "XCHG",   "CPE @", "*NOP",     "XRI #", "RST 5",
    "RP",   "POP PSW",  "JP @",   "DI",     "CP @",  "PUSH PSW", "ORI #", "RST 6",
    "RM",   "SPHL",     "JM @",   "EI",     "CM @",  "*NOP",     "CPI #", "RST 7",
};

constexpr const char* Z80TABLE[128] = {
    "NOP",    "LD BC,@",    "LD (BC),A", "INC BC",     "INC B",     "DEC B",    "LD B,#",    "RLCA",
    "*NOP",   "ADD HL,BC",  "LD A,(BC)", "DEC BC",     "INC C",     "DEC C",    "LD C,#",    "RRCA",
    "*NOP",   "LD DE,@",    "LD (DE),A", "INC DE",     "INC D",     "DEC D",    "LD D,#",    "RLA",
    "*NOP",   "ADD HL,DE",  "LD A,(DE)", "DEC DE",     "INC E",     "DEC E",    "LD E,#",    "RRA",
    "*NOP",   "LD HL,@",    "LD (@),HL", "INC HL",     "INC H",     "DEC H",    "LD H,#",    "DAA",
    "*NOP",   "ADD HL,HL",  "LD HL,(@)", "DEC HL",     "INC L",     "DEC L",    "LD L,#",    "CPL",
    "*NOP",   "LD SP,@",    "LD (@),A",  "INC SP",     "INC (HL)",  "DEC (HL)", "LD (HL),#", "SCF",
    "*NOP",   "ADD HL,SP",  "LD A,(@)",  "DEC SP",     "INC A",     "DEC A",    "LD A,#",    "CCF",
    "RET NZ", "POP BC",     "JP NZ,@",   "JP @",       "CALL NZ,@", "PUSH BC",  "ADD A,#",   "RST 00H",
    "RET Z",  "RET",        "JP Z,@",    "*NOP",       "CALL Z,@",  "CALL @",   "ADC A,#",   "RST 08H",
    "RET NC", "POP DE",     "JP NC,@",   "OUT (#),A",  "CALL NC,@", "PUSH DE",  "SUB #",     "RST 10H",
    "RET C",  "*NOP",       "JP C,@",    "IN A,(#)",   "CALL C,@",  "*NOP",     "SBC A,#",   "RST 18H",
    "RET PO", "POP HL",     "JP PO,@",   "EX (SP),HL", "CALL PO,@", "PUSH HL",  "AND #",     "RST 20H",
    "RET PE", "JP (HL)",    "JP PE,@",   "EX DE,HL",   "CALL PE,@", "*NOP",     "XOR #",     "RST 28H",
    "RET P",  "POP AF",     "JP P,@",    "DI",         "CALL P,@",  "PUSH AF",  "OR #",      "RST 30H",
    "RET M",  "LD SP,HL",   "JP M,@",    "EI",         "CALL M,@",  "*NOP",     "CP #",      "RST 38H",
};

// What the register-field decoding writes in each syntax.
struct SyntaxWORDS {
  const char* const* table;
  const char* reg[8];
  const char* alu[8];  // with what stands between the mnemonic and the register
  const char* move;
  const char* halt;
};

constexpr SyntaxWORDS IntelWORDS = {IntelTABLE,
                                    {"B", "C", "D", "E", "H", "L", "M", "A"},
                                    {"ADD ", "ADC ", "SUB ", "SBB ", "ANA ", "XRA ", "ORA ", "CMP "},
                                    "MOV ",
                                    "HLT"};
constexpr SyntaxWORDS Z80WORDS = {Z80TABLE,
                                  {"B", "C", "D", "E", "H", "L", "(HL)", "A"},
                                  {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "},
                                  "LD ",
                                  "HALT"};

// The form of op with its register names filled in; operands still # or @.
void FormOF(uint8_t op, const SyntaxWORDS& words, char* form, size_t size) {
  if (op == 0x76) {
    std::snprintf(form, size, "%s", words.halt);
  } else if (op >= 0x40 && op < 0x80) {
    std::snprintf(form, size, "%s%s,%s", words.move, words.reg[(op >> 3) & 7], words.reg[op & 7]);
  } else if (op >= 0x80 && op < 0xC0) {
    std::snprintf(form, size, "%s%s", words.alu[(op >> 3) & 7], words.reg[op & 7]);
  } else {
    std::snprintf(form, size, "%s", words.table[op < 0x40 ? op : op - 0x80]);
  }
}

// An assembler's number: a leading 0 keeps one that starts with a letter
// from reading as a name.
void HexNUMBER(char (&out)[12], unsigned value, int digits) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%0*X", digits & 7, value & 0xFFFF);
  std::snprintf(out, sizeof out, "%s%sH", hex[0] > '9' ? "0" : "", hex);
}

uint8_t MarkLENGTH(const char* form) {
  return std::strchr(form, '@') ? 3 : std::strchr(form, '#') ? 2 : 1;
}

}  // namespace

uint8_t InstrLENGTH(uint8_t op) {
  char form[16];
  FormOF(op, IntelWORDS, form, sizeof form);
  return MarkLENGTH(form);
}

InstrTEXT DisasmINSTR(uint8_t op, uint8_t low, uint8_t high, DisasmSYNTAX syntax, const char* word) {
  char form[16], number[12] = "";
  FormOF(op, syntax == DisasmSYNTAX::Z80 ? Z80WORDS : IntelWORDS, form, sizeof form);
  InstrTEXT instr{};
  instr.length = MarkLENGTH(form);
  if (instr.length == 3) HexNUMBER(number, unsigned(high << 8 | low), 4);
  if (instr.length == 2) HexNUMBER(number, low, 2);
  const size_t mark = std::strcspn(form, "#@");
  if (!form[mark]) return std::snprintf(instr.text, sizeof instr.text, "%s", form), instr;
  // The operand gives way, so that what follows it (",A", ")") stays.
  const char* operand = instr.length == 3 && word ? word : number;
  const char* after = form + mark + 1;
  const int room = int(sizeof instr.text - 1 - mark - std::strlen(after));
  std::snprintf(instr.text, sizeof instr.text, "%.*s%.*s%s", int(mark), form, room, operand, after);
  return instr;
}
