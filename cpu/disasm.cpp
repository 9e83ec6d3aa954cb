// The 8080's opcode map. MOV (40h-7Fh) and the eight accumulator operations
// (80h-BFh) are decoded from their register fields; the other half of the
// map is a table, eight opcodes to a row as the map is printed. In a form,
// # stands for the byte operand and @ for the 16-bit one. The twelve opcodes
// that the 8080 leaves unassigned do nothing on this machine: they read
// *NOP, one byte, whatever a later processor made of them.
#include "cpu/disasm.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* RegNAME[8] = {"B", "C", "D", "E", "H", "L", "M", "A"};
constexpr const char* AluNAME[8] = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};

// 00h-3Fh, then C0h-FFh.
constexpr const char* FormTABLE[128] = {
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

// The form of op with its register names filled in; operands still # or @.
void FormOF(uint8_t op, char* form, size_t size) {
  if (op == 0x76) {
    std::snprintf(form, size, "HLT");
  } else if (op >= 0x40 && op < 0x80) {
    std::snprintf(form, size, "MOV %s,%s", RegNAME[(op >> 3) & 7], RegNAME[op & 7]);
  } else if (op >= 0x80 && op < 0xC0) {
    std::snprintf(form, size, "%s %s", AluNAME[(op >> 3) & 7], RegNAME[op & 7]);
  } else {
    std::snprintf(form, size, "%s", FormTABLE[op < 0x40 ? op : op - 0x80]);
  }
}

// An Intel number: a leading 0 keeps one that starts with a letter from
// reading as a name.
void HexNUMBER(char (&out)[12], unsigned value, int digits) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%0*X", digits & 7, value & 0xFFFF);
  std::snprintf(out, sizeof out, "%s%sH", hex[0] > '9' ? "0" : "", hex);
}

// The operand mark, # or @, is always the form's last character.
uint8_t MarkLENGTH(const char* form) {
  const char last = form[std::strlen(form) - 1];
  return last == '@' ? 3 : last == '#' ? 2 : 1;
}

}  // namespace

uint8_t InstrLENGTH(uint8_t op) {
  char form[12];
  FormOF(op, form, sizeof form);
  return MarkLENGTH(form);
}

InstrTEXT DisasmINSTR(uint8_t op, uint8_t low, uint8_t high) {
  char form[12], operand[12] = "";
  FormOF(op, form, sizeof form);
  InstrTEXT instr{};
  instr.length = MarkLENGTH(form);
  if (instr.length == 3) HexNUMBER(operand, unsigned(high << 8 | low), 4);
  if (instr.length == 2) HexNUMBER(operand, low, 2);
  if (instr.length > 1) form[std::strlen(form) - 1] = '\0';
  std::snprintf(instr.text, sizeof instr.text, "%s%s", form, operand);
  return instr;
}
