// Loads, stores and the 16-bit register instructions, through the real bus:
// wrap-around at FFFFh, stores that reach system registers, DAD's carry.
#include "tests/cpu_machine.h"

namespace {

using TransferTest = CpuTest;

TEST_F(TransferTest, LhldAndShldAtFFFFWrapToZero) {
  PokeROM(0xFFFF, {0x5A});
  Poke(0x0000, {0xA5});
  Poke(0x0100, {0x2A, 0xFF, 0xFF});  // LHLD FFFFh
  RunSTEPS(1);
  EXPECT_EQ(reg_L, 0x5A);
  EXPECT_EQ(reg_H, 0xA5);
  EXPECT_EQ(reg_PC, 0x0103);

  reg_H = 0x77, reg_L = 0x66;
  Poke(0x0103, {0x22, 0xFF, 0xFF});  // SHLD FFFFh: L into the ROM (lost), H at 0000h
  RunSTEPS(1);
  EXPECT_EQ(Peek(0xFFFF), 0x5A);
  EXPECT_EQ(Peek(0x0000), 0x77);
  EXPECT_EQ(reg_PC, 0x0106);
}

TEST_F(TransferTest, LxiWithItsOpcodeAtFFFETakesHFromZero) {
  PokeROM(0xFFFE, {0x21, 0x34});  // LXI H,nn with L from FFFFh
  Poke(0x0000, {0x12});
  reg_PC = 0xFFFE;
  RunSTEPS(1);
  EXPECT_EQ(reg_L, 0x34);
  EXPECT_EQ(reg_H, 0x12);
  EXPECT_EQ(reg_PC, 0x0001);
}

TEST_F(TransferTest, ShldF8FFSetsVideoModeFromLAndPageFromH) {
  reg_H = 0x02, reg_L = 0x0D;
  Poke(0x0100, {0x22, 0xFF, 0xF8});  // SHLD F8FFh
  RunSTEPS(1);
  EXPECT_EQ(ModeSCR, 0x05);
  EXPECT_EQ(LastPAGE, 0x02);
  EXPECT_EQ(reg_PC, 0x0103);
}

TEST_F(TransferTest, MemoryFormsUseHLAndEndAfterTheOpcode) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint16_t next;
  };
  // Each runs at 0100h with HL = 2345h, BC = 3456h, DE = 4567h, A = 9Ch.
  const Case cases[] = {
      {"MOV M,A", {0x77}, 0x0101}, {"MOV M,H", {0x74}, 0x0101}, {"MVI M,n", {0x36, 0xE1}, 0x0102},
      {"STAX B", {0x02}, 0x0101},  {"STAX D", {0x12}, 0x0101},  {"STA nn", {0x32, 0x00, 0x30}, 0x0103},
  };
  const uint16_t where[] = {0x2345, 0x2345, 0x2345, 0x3456, 0x4567, 0x3000};
  const uint8_t what[] = {0x9C, 0x23, 0xE1, 0x9C, 0x9C, 0x9C};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    SetREGS({0x9C, 0x02, 0x34, 0x56, 0x45, 0x67, 0x23, 0x45, 0xE000, 0x0100});
    Poke(0x0100, cases[i].code);
    RunSTEPS(1);
    EXPECT_EQ(Peek(where[i]), what[i]);
    EXPECT_EQ(reg_PC, cases[i].next);
    EXPECT_EQ(reg_F, 0x02);
  }
}

TEST_F(TransferTest, LoadsFromMemoryFillTheirRegister) {
  Poke(0x2345, {0x11});
  Poke(0x3456, {0x22});
  Poke(0x4567, {0x33});
  Poke(0x3000, {0x44});
  struct Case {
    std::initializer_list<uint8_t> code;
    uint8_t CpuREGS::*reg;
    uint8_t value;
  };
  const Case cases[] = {
      {{0x7E}, &CpuREGS::a, 0x11}, {{0x46}, &CpuREGS::b, 0x11}, {{0x6E}, &CpuREGS::l, 0x11},
      {{0x66}, &CpuREGS::h, 0x11}, {{0x0A}, &CpuREGS::a, 0x22}, {{0x1A}, &CpuREGS::a, 0x33},
      {{0x3A, 0x00, 0x30}, &CpuREGS::a, 0x44},
  };
  for (const Case& c : cases) {
    SetREGS({0x00, 0xD7, 0x34, 0x56, 0x45, 0x67, 0x23, 0x45, 0xE000, 0x0100});
    Poke(0x0100, c.code);
    RunSTEPS(1);
    CpuREGS expected{0x00, 0xD7, 0x34, 0x56, 0x45, 0x67, 0x23, 0x45, 0xE000,
                     static_cast<uint16_t>(0x0100 + c.code.size())};
    expected.*c.reg = c.value;
    EXPECT_EQ(Regs(), expected) << "opcode " << std::hex << int(*c.code.begin());
  }
}

TEST_F(TransferTest, DadChangesOnlyTheCarry) {
  struct Case {
    uint8_t op;
    uint16_t hl, pair;
    uint8_t f_in;
    uint16_t hl_out;
    uint8_t f_out;
  };
  const Case cases[] = {
      {0x29, 0x8000, 0x8000, 0x02, 0x0000, 0x03},  // DAD H: carry, Z untouched
      {0x09, 0x1234, 0xEDCB, 0x03, 0xFFFF, 0x02},  // exactly FFFFh clears a set carry
      {0x09, 0x1235, 0xEDCB, 0xD6, 0x0000, 0xD7},  // 10000h: carry; S, Z, AC, P kept
      {0x39, 0x0001, 0xFFFF, 0x2A, 0x0000, 0x2B},  // DAD SP; bits 5, 3, 1 kept
      {0x19, 0x00FF, 0x0001, 0x01, 0x0100, 0x00},
  };
  for (const Case& c : cases) {
    SetREGS({0x00, c.f_in, 0, 0, 0, 0, static_cast<uint8_t>(c.hl >> 8), static_cast<uint8_t>(c.hl), 0xE000, 0x0100});
    if (c.op == 0x09) reg_B = c.pair >> 8, reg_C = c.pair & 0xFF;
    if (c.op == 0x19) reg_D = c.pair >> 8, reg_E = c.pair & 0xFF;
    if (c.op == 0x39) reg_SP = c.pair;
    Poke(0x0100, {c.op});
    RunSTEPS(1);
    SCOPED_TRACE(testing::Message() << std::hex << "op " << int(c.op) << " HL " << c.hl << " + " << c.pair);
    EXPECT_EQ(reg_H << 8 | reg_L, c.hl_out);
    EXPECT_EQ(reg_F, c.f_out);
  }
}

TEST_F(TransferTest, InxDcxWrapWithoutFlagsAndXchgTwiceRestores) {
  reg_F = 0x00;
  reg_SP = 0xFFFF;
  Poke(0x0100, {0x33, 0x0B, 0xEB, 0xEB, 0x23});  // INX SP, DCX B, XCHG, XCHG, INX H
  reg_D = 0x12, reg_E = 0x34, reg_H = 0xFF, reg_L = 0xFF;
  RunSTEPS(5);
  EXPECT_EQ(reg_SP, 0x0000);
  EXPECT_EQ(reg_B, 0xFF);
  EXPECT_EQ(reg_C, 0xFF);
  EXPECT_EQ(reg_D << 8 | reg_E, 0x1234);
  EXPECT_EQ(reg_H << 8 | reg_L, 0x0000);
  EXPECT_EQ(reg_F, 0x00);
  EXPECT_EQ(reg_PC, 0x0105);
}

}  // namespace

namespace {

// LastByte holds the last byte the bus moved, as if every access went
// through GetBYTE and PutBYTE. Words in plain RAM are moved in one access;
// LastByte still ends with the byte the second access would have moved.
TEST_F(TransferTest, BusRegistersAfterAnInstruction) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint8_t last_byte;
  };
  const Case cases[] = {
      {"MOV A,B: the opcode", {0x78}, 0x78},
      {"LDA: the byte read", {0x3A, 0x00, 0x30}, 0x5C},
      {"PUSH B: the high byte written", {0xC5}, 0x22},
      {"JMP: the target's high byte", {0xC3, 0x34, 0x12}, 0x12},
      {"CZ not taken: the opcode", {0xCC, 0x34, 0x12}, 0xCC},
      {"OUT: A written", {0xD3, 0x12}, 0x99},
      {"LHLD: the high byte read", {0x2A, 0x00, 0x30}, 0xC5},
      {"SHLD: H written", {0x22, 0x00, 0x30}, 0x66},
      {"POP D: the high byte popped", {0xD1}, 0xA9},
      {"XTHL: H written", {0xE3}, 0x66},
      {"CALL: the target's high byte", {0xCD, 0x34, 0x12}, 0x12},
      {"RET: the high byte popped", {0xC9}, 0xA9},
      {"LXI B: the operand's high byte", {0x01, 0x78, 0x56}, 0x56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetREGS({0x99, 0x02, 0x22, 0x33, 0, 0, 0x66, 0x77, 0xDFFE, 0x0100});
    Poke(0x3000, {0x5C, 0xC5});
    Poke(0xDFFE, {0x9A, 0xA9});
    Poke(0x0100, c.code);
    RunSTEPS(1);
    EXPECT_EQ(LastByte, c.last_byte);
  }
}

}  // namespace
