// The disassembler against an independent assembler: every 8080 instruction
// form is written in both spellings, Intel's and the Z80-style one that
// pasmo assembles in 8080 mode; pasmo's bytes are disassembled in sequence
// and each line must read as its form in either syntax, so the Z80 lines
// are exactly what pasmo took.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cpu/disasm.h"
#include "tests/support.h"

namespace {

// One instruction in both spellings. The z80 text is pasmo's source as well as the line expected
// back, so its spaces and commas must match the disassembler's output exactly.
struct FormPAIR {
  std::string intel, z80;
};

struct OperandS {
  std::string byte, word;  // written the same way in both spellings
};

const char* const Reg8[8] = {"B", "C", "D", "E", "H", "L", "M", "A"};
// Returns a std::string, so the + that joins it to a literal is string concatenation and not
// pointer arithmetic.
std::string Z80REG(int r) { return r == 6 ? "(HL)" : Reg8[r]; }

// The four register pairs of LXI, INX, DCX and DAD, and of PUSH and POP.
const char* const PairINTEL[4] = {"B", "D", "H", "SP"};
// The two Z80 tables differ only at index 3: SP for loads and arithmetic, AF for PUSH and POP.
const char* const PairZ80[4] = {"BC", "DE", "HL", "SP"};
const char* const StackZ80[4] = {"BC", "DE", "HL", "AF"};
// The condition letters are the same in both spellings, so one table serves the jumps, calls and
// returns of each.
const char* const Conditions[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

void AddREGISTER(std::vector<FormPAIR>& forms, const OperandS& n) {
  // MOV M,M is left out because its place among the opcodes, 76h, is HLT, which AddCONTROL adds.
  // That leaves 8 * 8 - 1 = 63 moves.
  for (int d = 0; d < 8; ++d)
    for (int s = 0; s < 8; ++s)
      if (d != 6 || s != 6)
        forms.push_back({"MOV " + std::string(Reg8[d]) + "," + Reg8[s], "LD " + Z80REG(d) + "," + Z80REG(s)});
  for (int r = 0; r < 8; ++r) {
    forms.push_back({"MVI " + std::string(Reg8[r]) + "," + n.byte, "LD " + Z80REG(r) + "," + n.byte});
    forms.push_back({"INR " + std::string(Reg8[r]), "INC " + Z80REG(r)});
    forms.push_back({"DCR " + std::string(Reg8[r]), "DEC " + Z80REG(r)});
  }
  // The Z80 entries carry their own separator: ADD, ADC and SBC name the accumulator, while SUB,
  // AND, XOR, OR and CP do not. The operand is appended as it is.
  const char* const alu[8][2] = {{"ADD", "ADD A,"}, {"ADC", "ADC A,"}, {"SUB", "SUB "}, {"SBB", "SBC A,"},
                                 {"ANA", "AND "},   {"XRA", "XOR "},   {"ORA", "OR "},  {"CMP", "CP "}};
  const char* const immediate[8] = {"ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"};
  // The immediate forms reuse the Z80 prefix of the same row, so both tables must keep the same
  // order. Each row gives 8 register forms and 1 immediate, 72 in all.
  for (int o = 0; o < 8; ++o) {
    for (int r = 0; r < 8; ++r) forms.push_back({std::string(alu[o][0]) + " " + Reg8[r], alu[o][1] + Z80REG(r)});
    forms.push_back({std::string(immediate[o]) + " " + n.byte, alu[o][1] + n.byte});
  }
}

void AddPAIRS(std::vector<FormPAIR>& forms, const OperandS& n) {
  for (int p = 0; p < 4; ++p) {
    const std::string intel = PairINTEL[p], z80 = PairZ80[p];
    forms.push_back({"LXI " + intel + "," + n.word, "LD " + z80 + "," + n.word});
    forms.push_back({"INX " + intel, "INC " + z80});
    forms.push_back({"DCX " + intel, "DEC " + z80});
    forms.push_back({"DAD " + intel, "ADD HL," + z80});
    // The fourth pair is SP in the forms above but PSW on the stack, where Z80 writes AF.
    const std::string stack = p == 3 ? "PSW" : intel;
    forms.push_back({"PUSH " + stack, "PUSH " + std::string(StackZ80[p])});
    forms.push_back({"POP " + stack, "POP " + std::string(StackZ80[p])});
  }
  // LDAX and STAX exist for B and D only; through HL the same work is done by MOV with M.
  for (int p = 0; p < 2; ++p) {
    forms.push_back({"LDAX " + std::string(PairINTEL[p]), "LD A,(" + std::string(PairZ80[p]) + ")"});
    forms.push_back({"STAX " + std::string(PairINTEL[p]), "LD (" + std::string(PairZ80[p]) + "),A"});
  }
  forms.insert(forms.end(), {{"LDA " + n.word, "LD A,(" + n.word + ")"},
                             {"STA " + n.word, "LD (" + n.word + "),A"},
                             {"LHLD " + n.word, "LD HL,(" + n.word + ")"},
                             {"SHLD " + n.word, "LD (" + n.word + "),HL"},
                             {"XCHG", "EX DE,HL"}, {"XTHL", "EX (SP),HL"},
                             {"SPHL", "LD SP,HL"}, {"PCHL", "JP (HL)"}});
}

void AddCONTROL(std::vector<FormPAIR>& forms, const OperandS& n) {
  for (const char* cc : Conditions) {
    const std::string c = cc;
    // The spellings clash for the condition P: Intel's "JP 1234H" jumps on plus, while in Z80 the
    // same text is the plain jump. The Z80 form here is "JP P,1234H", so the two lists cannot be
    // swapped.
    forms.push_back({"J" + c + " " + n.word, "JP " + c + "," + n.word});
    forms.push_back({"C" + c + " " + n.word, "CALL " + c + "," + n.word});
    forms.push_back({"R" + c, "RET " + c});
  }
  // The restart address is eight times the number: RST 5 goes to 28H, which is 40.
  const char* const restarts[8] = {"00H", "08H", "10H", "18H", "20H", "28H", "30H", "38H"};
  for (int r = 0; r < 8; ++r) forms.push_back({"RST " + std::to_string(r), "RST " + std::string(restarts[r])});
  forms.insert(forms.end(), {{"JMP " + n.word, "JP " + n.word}, {"CALL " + n.word, "CALL " + n.word},
                             {"RET", "RET"}, {"IN " + n.byte, "IN A,(" + n.byte + ")"},
                             {"OUT " + n.byte, "OUT (" + n.byte + "),A"}, {"EI", "EI"}, {"DI", "DI"},
                             {"NOP", "NOP"}, {"HLT", "HALT"}, {"RLC", "RLCA"}, {"RRC", "RRCA"},
                             {"RAL", "RLA"}, {"RAR", "RRA"}, {"DAA", "DAA"}, {"CMA", "CPL"},
                             {"STC", "SCF"}, {"CMC", "CCF"}});
}

// The order of this list is the order of the assembled bytes, and the test walks both together.
// The three parts add 159, 36 and 49 forms, 244 in all.
std::vector<FormPAIR> EveryFORM(const OperandS& n) {
  std::vector<FormPAIR> forms;
  AddREGISTER(forms, n);
  AddPAIRS(forms, n);
  AddCONTROL(forms, n);
  return forms;
}

// Twelve of the 256 opcodes, which leaves 256 - 12 = 244 for the forms above.
const std::set<uint8_t> WithoutEFFECT = {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0xCB, 0xD9, 0xDD, 0xED, 0xFD};

class DisasmTest : public TempDirTest {
 protected:
  // pasmo's bytes for the forms, one instruction per line.
  std::string Assemble(const std::vector<FormPAIR>& forms) {
    std::string source;
    // The tab leaves the label column empty, so the mnemonic stands where an instruction is
    // expected.
    for (const FormPAIR& form : forms) source += "\t" + form.z80 + "\n";
    WriteFILE("forms.asm", source);
    const RunRESULT run = RunPROGRAM(dir, ZAV_PASMO, {"--w8080", "forms.asm", "forms.bin"});
    // An EXPECT lets the run go on after a failure; missing output is then caught by the checks on
    // the code's length.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return ReadFILE("forms.bin");
  }
};

}  // namespace

TEST_F(DisasmTest, EveryFormReadsBackAsPasmoAssembledIt) {
  // Operands with a digit first and with a letter first (written 0EFH).
  for (const OperandS& n : {OperandS{"56H", "1234H"}, OperandS{"0EFH", "0ABCDH"}}) {
    SCOPED_TRACE(n.word);
    const std::vector<FormPAIR> forms = EveryFORM(n);
    ASSERT_EQ(forms.size(), 244u);
    // Two zero bytes follow the code so that the operand bytes of the last instruction can be read
    // even when it has none. They belong to no form and are taken off again in the length checks.
    const std::string code = Assemble(forms) + std::string(2, '\0');
    size_t at = 0;
    std::set<uint8_t> opcodes;
    for (const FormPAIR& form : forms) {
      ASSERT_LT(at + 2, code.size()) << "pasmo's output ends before " << form.intel;
      const auto op = uint8_t(code[at]);
      // Both following bytes are passed whatever the opcode, low byte first; the disassembler
      // decides how many of them belong to the instruction.
      const InstrTEXT instr = DisasmINSTR(op, uint8_t(code[at + 1]), uint8_t(code[at + 2]));
      const InstrTEXT z80 = DisasmINSTR(op, uint8_t(code[at + 1]), uint8_t(code[at + 2]), DisasmSYNTAX::Z80);
      EXPECT_EQ(instr.text, form.intel) << "opcode " << std::hex << unsigned(op) << " assembled from " << form.z80;
      EXPECT_EQ(z80.text, form.z80) << "opcode " << std::hex << unsigned(op);
      EXPECT_EQ(z80.length, instr.length) << form.z80;
      EXPECT_EQ(InstrLENGTH(op), instr.length) << form.intel;
      opcodes.insert(op);
      // A wrong length would put every later form out of step, so the text, the length and the sum
      // at the end check one another.
      at += instr.length;
    }
    EXPECT_EQ(at + 2, code.size()) << "the lengths do not add up to pasmo's output";
    // With 244 different opcodes and none of the twelve below among them, all 256 are accounted
    // for.
    EXPECT_EQ(opcodes.size(), 244u) << "two forms gave the same opcode";
    for (uint8_t op : WithoutEFFECT) EXPECT_FALSE(opcodes.count(op)) << std::hex << unsigned(op);
  }
}

TEST_F(DisasmTest, OpcodesWithoutEffectAreOneByteNops) {
  for (uint8_t op : WithoutEFFECT) {
    // The operand bytes are not zero, so any use of them would show in the text or the length.
    const InstrTEXT instr = DisasmINSTR(op, 0x34, 0x12);
    EXPECT_STREQ(instr.text, "*NOP") << std::hex << unsigned(op);
    EXPECT_STREQ(DisasmINSTR(op, 0x34, 0x12, DisasmSYNTAX::Z80).text, "*NOP") << std::hex << unsigned(op);
    EXPECT_EQ(instr.length, 1) << std::hex << unsigned(op);
    EXPECT_EQ(InstrLENGTH(op), 1) << std::hex << unsigned(op);
  }
  // The assigned ones that do nothing keep their names.
  EXPECT_STREQ(DisasmINSTR(0x00, 0, 0).text, "NOP");
  EXPECT_STREQ(DisasmINSTR(0x76, 0, 0).text, "HLT");
}

TEST_F(DisasmTest, NumbersAtTheEdgesOfTheirWidth) {
  // A number whose first digit is a letter gets a 0 in front: 9FH stays as it is, but A0H becomes
  // 0A0H. Words come low byte first, so FF 9F reads as 9FFFH, the last address without the extra
  // 0.
  const struct {
    uint8_t op, low, high;
    const char* text;
  } cases[] = {
      {0x3E, 0x00, 0x00, "MVI A,00H"}, {0x3E, 0x9F, 0x00, "MVI A,9FH"}, {0x3E, 0xA0, 0x00, "MVI A,0A0H"},
      {0x3E, 0xFF, 0x00, "MVI A,0FFH"}, {0xC3, 0x00, 0x00, "JMP 0000H"}, {0xC3, 0xFF, 0x9F, "JMP 9FFFH"},
      {0xC3, 0x00, 0xA0, "JMP 0A000H"}, {0x31, 0xFF, 0xFF, "LXI SP,0FFFFH"}, {0xDB, 0xF4, 0x00, "IN 0F4H"},
  };
  for (const auto& c : cases) EXPECT_STREQ(DisasmINSTR(c.op, c.low, c.high).text, c.text);
}

// A name for the 16-bit operand takes the number's place in either syntax;
// one too long for the line gives way, and what follows it stays.
TEST_F(DisasmTest, NamedOperands) {
  // Of the 80 letters 56 are kept, so the line comes to 4 + 56 + 3 = 63 characters and its closing
  // "),A" survives. The string has to outlive the table, which keeps only a pointer to it.
  const std::string long_name(80, 'x');
  const struct {
    uint8_t op;
    DisasmSYNTAX syntax;
    const char* word;
    std::string text;
  } cases[] = {
      {0xC3, DisasmSYNTAX::INTEL, "LOOP", "JMP LOOP"},
      {0x21, DisasmSYNTAX::INTEL, "MSG+3", "LXI H,MSG+3"},
      {0x22, DisasmSYNTAX::Z80, "MSG+3", "LD (MSG+3),HL"},
      {0x3A, DisasmSYNTAX::Z80, "BUF", "LD A,(BUF)"},
      {0x3E, DisasmSYNTAX::Z80, "BUF", "LD A,34H"},  // a byte operand is never named
      {0x32, DisasmSYNTAX::Z80, long_name.c_str(), "LD (" + long_name.substr(0, 56) + "),A"},
  };
  // The operand bytes spell 1234H, so a name that was ignored would show up as that number.
  for (const auto& c : cases) EXPECT_EQ(DisasmINSTR(c.op, 0x34, 0x12, c.syntax, c.word).text, c.text) << c.text;
}
