// Every 8-bit arithmetic, logic, increment, decrement, decimal-adjust,
// rotate and carry result, for every A, every operand and every incoming
// flag byte, run through the interpreter and compared with a second model,
// once for each processor model. The second model is deliberately plain: it
// follows the rules row by row, with comparisons of whole numbers instead of
// the interpreter's bit tricks and tables, so a shortcut that is wrong for
// some input shows up here. The register, M and immediate forms of each
// operation are all checked against it, which also proves that they agree.
//
// The chip's rules are written as the chip works: it subtracts by adding the
// complement of the operand with the inverted borrow as carry-in, and its AC
// is the carry out of bit 3 of every addition it makes; DAA adds its two
// corrections one after the other, as the published definition says.
#include <string>

#include "tests/cpu_machine.h"

namespace {

enum { ADD, ADC, SUB, SBB, ANA, XRA, ORA, CMP };

struct ModelRESULT {
  uint8_t a, f;
};

bool EvenParity(int r) {
  int ones = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (r & (1 << bit)) ++ones;
  return ones % 2 == 0;
}

int Low(int x) { return x % 16; }
bool Bit3(int x) { return Low(x) >= 8; }

// Whether four-bit halves added with a carry-in carry out of bit 3.
bool DigitCarry(int x, int y, int carry_in) { return Low(x) + Low(y) + carry_in > 15; }

// The flag byte the instruction starts from: the chip holds only its five flags.
uint8_t Incoming(bool chip, uint8_t f) {
  if (!chip) return f;
  int held = f;
  if (held & 0x20) held -= 0x20;
  if (held & 0x08) held -= 0x08;
  if (!(held & 0x02)) held += 0x02;
  return static_cast<uint8_t>(held);
}

// S, Z and P from the result; AC and C as given; bits 3 and 5 clear; bit 1
// and, when asked, the old carry kept.
uint8_t ModelFLAGS(uint8_t old_f, int r, bool ac, bool carry, bool keep_carry) {
  int f = old_f & 0x02;
  if (keep_carry) f |= old_f & 0x01;
  if (r >= 128) f |= 0x80;
  if (r == 0) f |= 0x40;
  if (ac) f |= 0x10;
  if (EvenParity(r)) f |= 0x04;
  if (carry) f |= 0x01;
  return static_cast<uint8_t>(f);
}

// AC of a subtraction: the machine's half-borrow, or the chip's carry out of
// bit 3 of A + (FFh - v) + (1 - borrow).
bool SubtractAC(bool chip, int a, int v, int borrow) {
  if (chip) return DigitCarry(a, 255 - v, 1 - borrow);
  return Low(v) + borrow > Low(a);
}

ModelRESULT ModelALU(bool chip, int op, int a, int v, uint8_t f_in) {
  const uint8_t f = Incoming(chip, f_in);
  const int c = f & 0x01;
  int r = 0;
  bool carry = false, ac = false;
  switch (op) {
    case ADD: r = a + v, carry = a + v > 255, ac = DigitCarry(a, v, 0); break;
    case ADC: r = a + v + c, carry = a + v + c > 255, ac = DigitCarry(a, v, c); break;
    case SUB: case CMP: r = a - v, carry = v > a, ac = SubtractAC(chip, a, v, 0); break;
    case SBB: r = a - v - c, carry = v + c > a, ac = SubtractAC(chip, a, v, c); break;
    case ANA: r = a & v, ac = chip ? Bit3(a) || Bit3(v) : Bit3(r); break;
    case XRA: r = a ^ v; break;
    case ORA: r = a | v; break;
  }
  r = (r + 512) % 256;
  return {static_cast<uint8_t>(op == CMP ? a : r), ModelFLAGS(f, r, ac, carry, false)};
}

ModelRESULT ModelINR(bool chip, int x, uint8_t f_in) {
  const uint8_t f = Incoming(chip, f_in);
  const int r = (x + 1) % 256;
  const bool ac = chip ? DigitCarry(x, 1, 0) : Low(r) == 0;
  return {static_cast<uint8_t>(r), ModelFLAGS(f, r, ac, false, true)};
}

// The chip decrements by adding FFh.
ModelRESULT ModelDCR(bool chip, int x, uint8_t f_in) {
  const uint8_t f = Incoming(chip, f_in);
  const int r = (x + 255) % 256;
  const bool ac = chip ? DigitCarry(x, 0x0F, 0) : Low(r) == 15;
  return {static_cast<uint8_t>(r), ModelFLAGS(f, r, ac, false, true)};
}

// The machine decides both corrections from A as it stands.
ModelRESULT MachineDAA(int a, uint8_t f) {
  const bool ac_in = (f & 0x10) != 0, carry_in = (f & 0x01) != 0;
  int correction = 0;
  if (Low(a) > 9 || ac_in) correction += 0x06;
  const bool high = a > 0x99 || carry_in;
  if (high) correction += 0x60;
  const int r = (a + correction) % 256;
  return {static_cast<uint8_t>(r), ModelFLAGS(f, r, Low(a) > 9, high, false)};
}

// The chip corrects the low digit, then looks at the high digit of what that
// gave, a carry out of the first step counting toward it; AC is the carry out
// of bit 3 of the first step, and C is set by a carry out of the second or
// stays as it was.
ModelRESULT ChipDAA(int a, uint8_t f) {
  bool ac = false, carry = (f & 0x01) != 0;
  if (Low(a) > 9 || (f & 0x10)) {
    ac = DigitCarry(a, 6, 0);
    a += 6;
  }
  if (a / 16 > 9 || carry) {
    if (a + 0x60 > 255) carry = true;
    a += 0x60;
  }
  const int r = a % 256;
  return {static_cast<uint8_t>(r), ModelFLAGS(f, r, ac, carry, false)};
}

ModelRESULT ModelDAA(bool chip, int a, uint8_t f_in) {
  const uint8_t f = Incoming(chip, f_in);
  return chip ? ChipDAA(a, f) : MachineDAA(a, f);
}

// RLC RRC RAL RAR STC CMC CMA: only C changes, except CMA, which changes nothing.
ModelRESULT ModelCARRY(bool chip, int which, int a, uint8_t f_in) {
  const uint8_t f = Incoming(chip, f_in);
  const int bit7 = a / 128, bit0 = a % 2, c = f & 0x01;
  int r = a, carry = c;
  switch (which) {
    case 0: r = (a * 2) % 256 + bit7, carry = bit7; break;
    case 1: r = a / 2 + bit0 * 128, carry = bit0; break;
    case 2: r = (a * 2) % 256 + c, carry = bit7; break;
    case 3: r = a / 2 + c * 128, carry = bit0; break;
    case 4: carry = 1; break;
    case 5: carry = 1 - c; break;
    case 6: r = 255 - a; break;
  }
  return {static_cast<uint8_t>(r), static_cast<uint8_t>((f & 0xFE) | carry)};
}

class FlagModelTest : public CpuTest, public ::testing::WithParamInterface<CpuMODEL> {
 protected:
  void SetUp() override {
    CpuTest::SetUp();
    ModelCPU = GetParam();
  }
  // Runs the instruction at `at` with A and F set, checks A, F and where it ends.
  void Check(uint16_t at, uint8_t a, uint8_t f, ModelRESULT want, uint16_t next, const char* form) {
    reg_A = a, reg_F = f, reg_PC = at;
    RunSTEPS(1);
    if (reg_A == want.a && reg_F == want.f && reg_PC == next) return;
    if (++mismatches > 5) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s opcode %02X: A=%02X F=%02X operand %02X gives A=%02X F=%02X PC=%04X, model A=%02X F=%02X",
                  form, BufPAGE0[at], a, f, operand, reg_A, reg_F, reg_PC, want.a, want.f);
    ADD_FAILURE() << text;
  }
  int mismatches = 0;
  uint8_t operand = 0;
  const bool chip = GetParam() == CpuMODEL::I8080;
};

enum : uint16_t { REG_AT = 0x0100, MEM_AT = 0x0110, IMM_AT = 0x0120, DATA_AT = 0x2000 };

TEST_P(FlagModelTest, AluOperationsInEveryForm) {
  reg_H = DATA_AT >> 8, reg_L = DATA_AT & 0xFF;
  for (int op = ADD; op <= CMP; ++op) {
    BufPAGE0[REG_AT] = static_cast<uint8_t>(0x80 | op << 3);  // operand B
    BufPAGE0[REG_AT + 1] = static_cast<uint8_t>(0x87 | op << 3);  // operand A
    BufPAGE0[MEM_AT] = static_cast<uint8_t>(0x86 | op << 3);
    BufPAGE0[IMM_AT] = static_cast<uint8_t>(0xC6 | op << 3);
    for (int v = 0; v < 256; ++v) {
      operand = static_cast<uint8_t>(v);
      reg_B = operand;
      BufPAGE0[DATA_AT] = operand;
      BufPAGE0[IMM_AT + 1] = operand;
      for (int a = 0; a < 256; ++a) {
        for (int f = 0; f < 256; ++f) {
          const ModelRESULT want = ModelALU(chip, op, a, v, static_cast<uint8_t>(f));
          const uint8_t a8 = static_cast<uint8_t>(a), f8 = static_cast<uint8_t>(f);
          Check(REG_AT, a8, f8, want, REG_AT + 1, "register");
          Check(MEM_AT, a8, f8, want, MEM_AT + 1, "M");
          Check(IMM_AT, a8, f8, want, IMM_AT + 2, "immediate");
          if (v == 0) Check(REG_AT + 1, a8, f8, ModelALU(chip, op, a, a, f8), REG_AT + 2, "A with itself");
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_P(FlagModelTest, IncrementAndDecrementOfEveryRegisterAndM) {
  reg_H = DATA_AT >> 8, reg_L = DATA_AT & 0xFF;
  for (int dcr = 0; dcr < 2; ++dcr) {
    for (int r = 0; r < 8; ++r) {
      uint8_t* const regs[8] = {&reg_B, &reg_C, &reg_D, &reg_E, &reg_H, &reg_L, &BufPAGE0[DATA_AT], &reg_A};
      if (r == 4 || r == 5) continue;  // H and L hold the address of M
      BufPAGE0[REG_AT] = static_cast<uint8_t>(0x04 | r << 3 | dcr);
      for (int x = 0; x < 256; ++x) {
        for (int f = 0; f < 256; ++f) {
          *regs[r] = static_cast<uint8_t>(x);
          reg_F = static_cast<uint8_t>(f), reg_PC = REG_AT;
          if (r != 7) reg_A = 0x5A;
          RunSTEPS(1);
          const ModelRESULT want = dcr ? ModelDCR(chip, x, static_cast<uint8_t>(f)) : ModelINR(chip, x, static_cast<uint8_t>(f));
          if ((*regs[r] != want.a || reg_F != want.f || (r != 7 && reg_A != 0x5A)) && ++mismatches <= 5)
            ADD_FAILURE() << (dcr ? "DCR " : "INR ") << "BCDEHLMA"[r] << " of " << x << " with F " << f;
        }
      }
    }
  }
  // H and L: checked as the register itself, with M elsewhere.
  for (int dcr = 0; dcr < 2; ++dcr) {
    for (int r = 4; r <= 5; ++r) {
      BufPAGE0[REG_AT] = static_cast<uint8_t>(0x04 | r << 3 | dcr);
      for (int x = 0; x < 256; ++x) {
        for (int f = 0; f < 256; ++f) {
          (r == 4 ? reg_H : reg_L) = static_cast<uint8_t>(x);
          reg_F = static_cast<uint8_t>(f), reg_PC = REG_AT;
          RunSTEPS(1);
          const ModelRESULT want = dcr ? ModelDCR(chip, x, static_cast<uint8_t>(f)) : ModelINR(chip, x, static_cast<uint8_t>(f));
          if (((r == 4 ? reg_H : reg_L) != want.a || reg_F != want.f) && ++mismatches <= 5)
            ADD_FAILURE() << (dcr ? "DCR " : "INR ") << "HL"[r - 4] << " of " << x << " with F " << f;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_P(FlagModelTest, DecimalAdjustRotatesAndCarry) {
  const uint8_t opcodes[] = {0x07, 0x0F, 0x17, 0x1F, 0x37, 0x3F, 0x2F};
  for (int a = 0; a < 256; ++a) {
    for (int f = 0; f < 256; ++f) {
      const uint8_t a8 = static_cast<uint8_t>(a), f8 = static_cast<uint8_t>(f);
      BufPAGE0[REG_AT] = 0x27;
      Check(REG_AT, a8, f8, ModelDAA(chip, a, f8), REG_AT + 1, "DAA");
      for (int which = 0; which < 7; ++which) {
        BufPAGE0[REG_AT] = opcodes[which];
        Check(REG_AT, a8, f8, ModelCARRY(chip, which, a, f8), REG_AT + 1, "rotate or carry");
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The model itself, on the worked examples it has to reproduce: each run
// with the machine's rules and with the chip's.
TEST(FlagModel, ReproducesTheWorkedExamples) {
  struct Example {
    const char* what;
    ModelRESULT (*run)(bool chip);
    uint8_t a, machine_f, chip_f;
  };
  const Example examples[] = {
      {"ADD C6h to 3Ah", [](bool chip) { return ModelALU(chip, ADD, 0x3A, 0xC6, 0x02); }, 0x00, 0x57, 0x57},
      {"SUB A", [](bool chip) { return ModelALU(chip, SUB, 0x3E, 0x3E, 0x02); }, 0x00, 0x46, 0x56},
      {"SUI 01h from 10h", [](bool chip) { return ModelALU(chip, SUB, 0x10, 0x01, 0x02); }, 0x0F, 0x16, 0x06},
      {"SBB A with carry", [](bool chip) { return ModelALU(chip, SBB, 0x00, 0x00, 0x03); }, 0xFF, 0x97, 0x87},
      {"CMP 06h with 05h", [](bool chip) { return ModelALU(chip, CMP, 0x05, 0x06, 0x02); }, 0x05, 0x97, 0x87},
      {"ANA 07h with 08h", [](bool chip) { return ModelALU(chip, ANA, 0x08, 0x07, 0x02); }, 0x00, 0x46, 0x56},
      {"ANA F8h with 0Fh", [](bool chip) { return ModelALU(chip, ANA, 0x0F, 0xF8, 0x02); }, 0x08, 0x12, 0x12},
      {"ADD 01h to 01h, bits 5 and 3 set and 1 clear",
       [](bool chip) { return ModelALU(chip, ADD, 0x01, 0x01, 0x28); }, 0x02, 0x00, 0x02},
      {"DCR 10h", [](bool chip) { return ModelDCR(chip, 0x10, 0x02); }, 0x0F, 0x16, 0x06},
      {"DCR 11h", [](bool chip) { return ModelDCR(chip, 0x11, 0x02); }, 0x10, 0x02, 0x12},
      {"INR 0Fh", [](bool chip) { return ModelINR(chip, 0x0F, 0x02); }, 0x10, 0x12, 0x12},
      {"DAA of 9Bh", [](bool chip) { return ModelDAA(chip, 0x9B, 0x02); }, 0x01, 0x13, 0x13},
      {"DAA of FAh", [](bool chip) { return ModelDAA(chip, 0xFA, 0x02); }, 0x60, 0x17, 0x17},
      {"DAA of 66h, bits 5, 3 and 1 set", [](bool chip) { return ModelDAA(chip, 0x66, 0x2A); }, 0x66, 0x06, 0x06},
      {"RLC of 80h, bits 5, 3 and 1 set", [](bool chip) { return ModelCARRY(chip, 0, 0x80, 0x2A); }, 0x01, 0x2B, 0x03},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(e.run(false).a, e.a);
    EXPECT_EQ(e.run(true).a, e.a);
    EXPECT_EQ(e.run(false).f, e.machine_f);
    EXPECT_EQ(e.run(true).f, e.chip_f);
  }
}

std::string ModelTestNAME(const ::testing::TestParamInfo<CpuMODEL>& model) {
  return model.param == CpuMODEL::I8080 ? "Chip8080" : "Machine";
}

INSTANTIATE_TEST_SUITE_P(EachModel, FlagModelTest, ::testing::Values(CpuMODEL::ZAVIK, CpuMODEL::I8080), ModelTestNAME);

}  // namespace
