// The debugger's expressions and symbol files, on a bare machine: values
// by precedence, numbers in every form, registers and flags, memory as the
// bus reads it, symbols; and the one-line answer to each kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "debug/expr.h"
#include "debug/symbols.h"
#include "memory/memory.h"
#include "tests/support.h"

namespace {

class ExprTest : public BareMachineTest {
 protected:
  void SetUp() override {
    BareMachineTest::SetUp();
    SymbolCLEAR();
    reg_A = 0x12, reg_B = 0x34, reg_C = 0x56, reg_D = 0x00, reg_E = 0x07;
    reg_H = 0x20, reg_L = 0x00, reg_SP = 0xEFF0, reg_PC = 0x0100;
    reg_F = FLAG_Z | FLAG_C | 0x02;
    LastPAGE = 0;
    Poke(0x2000, {0x11, 0x22});
    Poke(0x0000, {0x5A});
    BufROM[ROM_SIZE - 1] = 0xC3;
    LastPAGE = 2;
    Poke(0x2000, {0x99});
    LastPAGE = 0;
    WriteFILE("prog.sym", "loop\t\tEQU 0F810H\nmsg\t\tEQU 2000H\nBEEF\t\tEQU 1234H\n");
    std::vector<std::string> problems;
    std::string error;
    ASSERT_TRUE(SymbolLOAD((dir / "prog.sym").string(), problems, error)) << error;
    ASSERT_TRUE(problems.empty());
  }
};

}  // namespace

TEST_F(ExprTest, Values) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      // Precedence and associativity as in C; bare numbers are hexadecimal.
      {"1+2*3", 7}, {"(1+2)*3", 9}, {"10-4-3", 9}, {"14/3", 6}, {"7%3", 1},
      {"1<<4|1", 0x11}, {"1|2^3&1", 3}, {"1+1==2", 1}, {"1==1&&0", 0}, {"0||1&&0", 0},
      {"!0+1", 2}, {"-1+3", 2}, {"~0", -1}, {"--5", 5}, {"1<<3>>1", 4}, {"-7/2", -3}, {"-7%2", -1},
      {"2<3", 1}, {"3<=3", 1}, {"4>5", 0}, {"5>=5", 1}, {"1!=1", 0}, {" 1 + 2 ", 3},
      // Numbers in each form.
      {"0x10", 16}, {"$10", 16}, {"10H", 16}, {"10h", 16}, {"#10", 10}, {"#10+10", 26}, {"'A'", 65},
      {"FFFF", 0xFFFF}, {"0A", 0xA}, {"0AC", 0xAC}, {"ACH", 0xAC},
      // Registers and flags, in any case; A-F and AC are registers and a flag here.
      {"A", 0x12}, {"a", 0x12}, {"B", 0x34}, {"C", 0x56}, {"BC", 0x3456}, {"DE", 0x0007}, {"HL+1", 0x2001},
      {"SP", 0xEFF0}, {"PC", 0x0100}, {"F", 0x43}, {"AF", 0x1243}, {"PSW", 0x1243},
      {"Z", 1}, {"CY", 1}, {"S", 0}, {"AC", 0}, {"P", 0}, {"PAGE", 0}, {"Z && A==12", 1},
      // Memory as the bus reads it: bytes, little-endian words, a named page, the wrap at FFFFh.
      {"[HL]", 0x11}, {"M", 0x11}, {"[HL+1]", 0x22}, {"{HL}", 0x2211}, {"{2000}", 0x2211},
      {"[2:2000]", 0x99}, {"[ 2 : HL ]", 0x99}, {"{FFFF}", 0x5AC3}, {"[HL]==11", 1},
      // Symbols, in any case; a symbol spelled like a hex number is the symbol.
      {"loop", 0xF810}, {"LOOP+2", 0xF812}, {"[msg]", 0x11}, {"{msg}-2211", 0}, {"BEEF", 0x1234}, {"0BEEF", 0xBEEF},
      // && and || do not evaluate what cannot change their value.
      {"0 && 1/0", 0}, {"1 || 1/0", 1},
  };
  for (const auto& c : cases) {
    int64_t value = -12345;
    std::string error;
    EXPECT_TRUE(ExprVALUE(c.text, value, error)) << c.text << ": " << error;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST_F(ExprTest, MistakesAreAnsweredInOneLineSayingWhere) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"", "\"\": a value is missing at the end"},
      {"1+", "\"1+\": a value is missing at the end"},
      {"1+*2", "\"1+*2\": a value was expected at \"*2\""},
      {"1 2", "\"1 2\": an operator was expected at \"2\""},
      {"(1+2", "\"(1+2\": \")\" is missing at the end"},
      {"[HL", "\"[HL\": \"]\" is missing at the end"},
      {"{HL]", "\"{HL]\": \"}\" was expected at \"]\""},
      {"A=1", "\"A=1\": \"=\" compares nothing: write == to compare"},
      {"zz", "\"zz\" is no register, flag, symbol or number"},
      {"A+zz", "\"A+zz\": \"zz\" is no register, flag, symbol or number"},
      {"0x", "\"0x\" is not a hexadecimal number"},
      {"1+0xG", "\"1+0xG\": \"0xG\" is not a hexadecimal number"},
      {"#1A", "\"#1A\" is not a decimal number"},
      {"12345678901234567", "\"12345678901234567\" is too large a number"},
      {"'A", "\"'A\": a character in quotes ('A') was expected at \"'A\""},
      {"[4:100]", "\"[4:100]\": the page before the colon is 0, 1, 2 or 3"},
      {"1/0", "\"1/0\": division by zero"},
      {"A%(B-B)", "\"A%(B-B)\": division by zero"},
      {"1<<40", "\"1<<40\": a shift by 64 (0 to 63 make sense)"},
      {std::string(101, '(') + "1" + std::string(101, ')'), "nested too deeply"},
      {std::string(101, '-') + "1", "nested too deeply"},
  };
  for (const auto& c : cases) {
    int64_t value = 0;
    std::string error;
    EXPECT_FALSE(ExprVALUE(c.text, value, error)) << c.text;
    if (c.error.front() == '"') EXPECT_EQ(error, c.error) << c.text;
    else EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// A condition is compiled once and sees the machine as it is each time.
TEST_F(ExprTest, CompiledOnceEvaluatedAgainstTheMachineNow) {
  ExprCODE code;
  std::string error;
  ASSERT_TRUE(ExprCOMPILE("[HL]==0 && B>2", code, error)) << error;
  int64_t value = -1;
  ASSERT_TRUE(ExprEVAL(code, value, error));
  EXPECT_EQ(value, 0);
  Poke(0x2000, {0x00});
  ASSERT_TRUE(ExprEVAL(code, value, error));
  EXPECT_EQ(value, 1);
  reg_B = 1;
  ASSERT_TRUE(ExprEVAL(code, value, error));
  EXPECT_EQ(value, 0);
}

TEST_F(ExprTest, SymbolFileForms) {
  WriteFILE("forms.sym",
            "\xEF\xBB\xBF; a comment\n"
            "pasmo\t\tEQU 0F800H\r\n"
            "colon: EQU 0x1234\n"
            "equals = $00FF\n"
            "tight=10\n"
            "0100 start\n"
            "2000h buffer\n"
            "\n"
            "# another comment\n"
            "junk\n"
            "9bad EQU 1\n"
            "big EQU 10000H\n"
            "word EQU nonsense\n"
            "a b c d\n");
  std::vector<std::string> problems;
  std::string error;
  const std::string path = (dir / "forms.sym").string();
  ASSERT_TRUE(SymbolLOAD(path, problems, error)) << error;
  const struct {
    const char* name;
    uint16_t value;
  } good[] = {{"pasmo", 0xF800}, {"colon", 0x1234}, {"equals", 0x00FF}, {"tight", 10},
              {"start", 0x0100}, {"buffer", 0x2000}, {"START", 0x0100}};
  for (const auto& g : good) {
    uint16_t value = 0;
    EXPECT_TRUE(SymbolFIND(g.name, value)) << g.name;
    EXPECT_EQ(value, g.value) << g.name;
  }
  EXPECT_EQ(problems, (std::vector<std::string>{
                          path + ":10: not a symbol (NAME EQU VALUE, NAME = VALUE or VALUE NAME)",
                          path + ":11: \"9bad\" is not a name",
                          path + ":12: \"10000H\" is more than FFFFh",
                          path + ":13: \"nonsense\" is not a number",
                          path + ":14: not a symbol (NAME EQU VALUE, NAME = VALUE or VALUE NAME)",
                      }));
}

// Addresses are named by the nearest symbol at or below them, within reach;
// a name redefined by a later file takes the later value.
TEST_F(ExprTest, AddressesByName) {
  EXPECT_EQ(SymbolNAME(0xF810), "loop");
  EXPECT_EQ(SymbolNAME(0xF813), "loop+3");
  EXPECT_EQ(SymbolNAME(0xF81A), "loop+0A");
  EXPECT_EQ(SymbolNAME(0xF90F), "loop+0FF");
  EXPECT_EQ(SymbolNAME(0xF910), "");
  EXPECT_EQ(SymbolNAME(0x0FFF), "");
  WriteFILE("later.sym", "loop EQU 0F820H\nalso EQU 2000H\n");
  std::vector<std::string> problems;
  std::string error;
  ASSERT_TRUE(SymbolLOAD((dir / "later.sym").string(), problems, error));
  EXPECT_EQ(SymbolNAME(0xF813), "");
  EXPECT_EQ(SymbolNAME(0xF821), "loop+1");
  EXPECT_EQ(SymbolsAT(0x2000), (std::vector<std::string>{"msg", "also"}));
  EXPECT_EQ(SymbolNAME(0x2001), "msg+1");
  // Loaded again under the same path, a file replaces what it said before.
  WriteFILE("later.sym", "other EQU 3000H\n");
  ASSERT_TRUE(SymbolLOAD((dir / "later.sym").string(), problems, error));
  EXPECT_EQ(SymbolNAME(0xF811), "loop+1");
  EXPECT_EQ(SymbolsAT(0x2000), (std::vector<std::string>{"msg"}));
  EXPECT_FALSE(SymbolLOAD((dir / "missing.sym").string(), problems, error));
  EXPECT_EQ(SymbolFILES().size(), 2u);
}
