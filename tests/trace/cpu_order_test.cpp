// The order of every bus access an instruction makes, taken from a recorder
// that only this build of the core contains. Devices are memory-mapped, so
// the order is part of what an instruction does.
#include <string>
#include <vector>

#include "tests/cpu_machine.h"

namespace {

// Runs one instruction per table row and compares the bus accesses it made, in order, with the
// listed ones. The core reports an access by calling BusRECORD, which appends it to Trace;
// Accesses prepares memory and registers, empties Trace, steps once and copies the result out. The
// second test repeats the table for another processor model without comparing data, and the last
// one lets a push land on the instruction's own operand. Trace is shared, so it must be emptied
// right before the step.
std::vector<BusACCESS> Trace;

struct Access {
  char kind;  // 'r' or 'w'
  uint16_t addr;
  uint8_t data;
  bool operator==(const Access&) const = default;
};

// Comparing text and not the lists makes a failed check print both sequences in full. An entry
// such as " r0100=77" takes nine characters and a terminator, which fits the 16-byte buffer.
std::string Show(const std::vector<Access>& accesses) {
  std::string text;
  char one[16];
  for (const Access& a : accesses) {
    std::snprintf(one, sizeof one, " %c%04X=%02X", a.kind, a.addr, a.data);
    text += one;
  }
  return text;
}

struct OrderCASE {
  const char* name;
  uint16_t at;  // where the code goes: RAM, or the ROM from F800h
  // A view, not a copy: the bytes last as long as the table because the table is brace-initialised
  // in place. A case built elsewhere and passed on would not own its code.
  std::initializer_list<uint8_t> code;
  CpuREGS regs;  // pc is taken from `at`
  std::vector<Access> accesses;
};

// Registers: A=11 F=02 B=22 C=33 D=44 E=55 H=66 L=77 unless a case says otherwise.
constexpr CpuREGS Base(uint16_t sp = 0x3000, uint8_t h = 0x66, uint8_t l = 0x77, uint8_t f = 0x02) {
  // The order is A, F, B, C, D, E, H, L, SP, PC; the final 0 is a placeholder that Accesses
  // overwrites.
  return {0x11, f, 0x22, 0x33, 0x44, 0x55, h, l, sp, 0};
}

// A CALL at 0100h with SP=3000h writes its return address 0103h as 03h to 2FFEh and 01h to 2FFFh
// before it reads the operand at 0101h. Addresses wrap at 16 bits: from FFFDh the return address
// is 0000h, and a push at SP=0001h starts at FFFFh. IN and OUT put the port number in both halves
// of the address, so port 12h is 1212h.
const OrderCASE OrderCASES[] = {
    {"MOV M,A", 0x0100, {0x77}, Base(), {{'r', 0x0100, 0x77}, {'w', 0x6677, 0x11}}},
    {"MVI M,n fetches, then writes", 0x0100, {0x36, 0x9A}, Base(),
     {{'r', 0x0100, 0x36}, {'r', 0x0101, 0x9A}, {'w', 0x6677, 0x9A}}},
    {"LHLD", 0x0100, {0x2A, 0x00, 0x20}, Base(),
     {{'r', 0x0100, 0x2A}, {'r', 0x0101, 0x00}, {'r', 0x0102, 0x20}, {'r', 0x2000, 0x00}, {'r', 0x2001, 0x00}}},
    {"SHLD F8FFh: video mode, then RAM page", 0x0100, {0x22, 0xFF, 0xF8}, Base(0x3000, 0x00, 0x00),
     {{'r', 0x0100, 0x22}, {'r', 0x0101, 0xFF}, {'r', 0x0102, 0xF8}, {'w', 0xF8FF, 0x00}, {'w', 0xF900, 0x00}}},
    {"STA", 0x0100, {0x32, 0x34, 0x12}, Base(),
     {{'r', 0x0100, 0x32}, {'r', 0x0101, 0x34}, {'r', 0x0102, 0x12}, {'w', 0x1234, 0x11}}},
    {"LDAX D", 0x0100, {0x1A}, Base(), {{'r', 0x0100, 0x1A}, {'r', 0x4455, 0x00}}},
    {"XCHG makes no access", 0x0100, {0xEB}, Base(), {{'r', 0x0100, 0xEB}}},
    {"CALL pushes, then fetches its target", 0x0100, {0xCD, 0x00, 0x20}, Base(),
     {{'r', 0x0100, 0xCD}, {'w', 0x2FFE, 0x03}, {'w', 0x2FFF, 0x01}, {'r', 0x0101, 0x00}, {'r', 0x0102, 0x20}}},
    {"CZ not taken makes no access", 0x0100, {0xCC, 0x00, 0x20}, Base(), {{'r', 0x0100, 0xCC}}},
    {"CNZ taken is a CALL", 0x0100, {0xC4, 0x00, 0x20}, Base(),
     {{'r', 0x0100, 0xC4}, {'w', 0x2FFE, 0x03}, {'w', 0x2FFF, 0x01}, {'r', 0x0101, 0x00}, {'r', 0x0102, 0x20}}},
    {"JZ not taken still fetches its operand", 0x0100, {0xCA, 0x00, 0x20}, Base(),
     {{'r', 0x0100, 0xCA}, {'r', 0x0101, 0x00}, {'r', 0x0102, 0x20}}},
    {"RZ not taken makes no access", 0x0100, {0xC8}, Base(), {{'r', 0x0100, 0xC8}}},
    {"RET pops low, then high", 0x0100, {0xC9}, Base(0x2FFE), {{'r', 0x0100, 0xC9}, {'r', 0x2FFE, 0x00}, {'r', 0x2FFF, 0x00}}},
    {"RST 7 pushes X+1", 0x0100, {0xFF}, Base(), {{'r', 0x0100, 0xFF}, {'w', 0x2FFE, 0x01}, {'w', 0x2FFF, 0x01}}},
    {"PUSH B at 0001h: FFFFh, then 0000h", 0x0100, {0xC5}, Base(0x0001),
     {{'r', 0x0100, 0xC5}, {'w', 0xFFFF, 0x33}, {'w', 0x0000, 0x22}}},
    {"PUSH PSW", 0x0100, {0xF5}, Base(0x3000, 0x66, 0x77, 0x2B), {{'r', 0x0100, 0xF5}, {'w', 0x2FFE, 0x2B}, {'w', 0x2FFF, 0x11}}},
    {"XTHL at FFFFh: both reads, then both writes", 0x0100, {0xE3}, Base(0xFFFF),
     {{'r', 0x0100, 0xE3}, {'r', 0xFFFF, 0x00}, {'r', 0x0000, 0x00}, {'w', 0xFFFF, 0x77}, {'w', 0x0000, 0x66}}},
    {"INR M at FFFFh: read, then write, both at FFFFh", 0x0100, {0x34}, Base(0x3000, 0xFF, 0xFF),
     {{'r', 0x0100, 0x34}, {'r', 0xFFFF, 0x00}, {'w', 0xFFFF, 0x01}}},
    {"DCR M", 0x0100, {0x35}, Base(), {{'r', 0x0100, 0x35}, {'r', 0x6677, 0x00}, {'w', 0x6677, 0xFF}}},
    {"ADD M", 0x0100, {0x86}, Base(), {{'r', 0x0100, 0x86}, {'r', 0x6677, 0x00}}},
    {"CPI", 0x0100, {0xFE, 0x05}, Base(), {{'r', 0x0100, 0xFE}, {'r', 0x0101, 0x05}}},
    {"IN F4h", 0x0100, {0xDB, 0xF4}, Base(), {{'r', 0x0100, 0xDB}, {'r', 0x0101, 0xF4}, {'r', 0xF4F4, 0x00}}},
    {"OUT 12h", 0x0100, {0xD3, 0x12}, Base(), {{'r', 0x0100, 0xD3}, {'r', 0x0101, 0x12}, {'w', 0x1212, 0x11}}},
    {"EI", 0x0100, {0xFB}, Base(), {{'r', 0x0100, 0xFB}}},
    {"SPHL", 0x0100, {0xF9}, Base(), {{'r', 0x0100, 0xF9}}},
    {"PCHL", 0x0100, {0xE9}, Base(), {{'r', 0x0100, 0xE9}}},
    {"DAD SP", 0x0100, {0x39}, Base(), {{'r', 0x0100, 0x39}}},
    {"RLC", 0x0100, {0x07}, Base(), {{'r', 0x0100, 0x07}}},
    {"CALL at FFFDh pushes 0000h", 0xFFFD, {0xCD, 0x00, 0x20}, Base(),
     {{'r', 0xFFFD, 0xCD}, {'w', 0x2FFE, 0x00}, {'w', 0x2FFF, 0x00}, {'r', 0xFFFE, 0x00}, {'r', 0xFFFF, 0x20}}},
};

using OrderTest = CpuTest;

// Runs the case's one instruction and returns its accesses.
std::vector<Access> Accesses(const OrderCASE& c) {
  // Later rows count on zeros: DCR M leaves FFh at 6677h, and ADD M right after it expects to read
  // 00h there.
  std::memset(BufPAGE0, 0x00, RAM_PAGE_SIZE);
  if (c.at >= 0xF800) {
    PokeROM(c.at, c.code);
  } else {
    Poke(c.at, c.code);
  }
  CpuREGS regs = c.regs;
  regs.pc = c.at;
  SetREGS(regs);
  // Comes after Poke and SetREGS, so that nothing recorded during the setup counts as the
  // instruction's own access.
  Trace.clear();
  RunSTEPS(1);
  std::vector<Access> seen;
  for (const BusACCESS& a : Trace) seen.push_back({a.write ? 'w' : 'r', a.addr, a.data});
  return seen;
}

// The accesses without their data, which the flag rules may change.
std::vector<Access> Places(std::vector<Access> accesses) {
  for (Access& a : accesses) a.data = 0;
  return accesses;
}

TEST_F(OrderTest, EachInstructionsAccessesInOrder) {
  for (const OrderCASE& c : OrderCASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(Accesses(c)), Show(c.accesses));
  }
}

// Only the flags differ on the chip: the same accesses in the same order.
TEST_F(OrderTest, ChipMakesTheSameAccessesInTheSameOrder) {
  ModelCPU = CpuMODEL::I8080;
  for (const OrderCASE& c : OrderCASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(Places(Accesses(c))), Show(Places(c.accesses)));
  }
}

// With SP=1003h the return address 1003h goes to 1001h and 1002h, over the operand 2000h. The
// reads that follow must see 03h and 10h, which an operand fetched before the push would not give.
TEST_F(OrderTest, CallOverItsOwnOperandFetchesWhatThePushWrote) {
  Poke(0x1000, {0xCD, 0x00, 0x20});
  SetREGS(Base(0x1003));
  reg_PC = 0x1000;
  Trace.clear();
  RunSTEPS(1);
  // Opcode, two writes, two operand reads: a shorter trace must stop the test before Trace[3] and
  // Trace[4] are indexed.
  ASSERT_EQ(Trace.size(), 5u);
  EXPECT_FALSE(Trace[3].write);
  EXPECT_FALSE(Trace[4].write);
  EXPECT_EQ(Trace[3].addr, 0x1001);
  EXPECT_EQ(Trace[3].data, 0x03);
  EXPECT_EQ(Trace[4].data, 0x10);
}

}  // namespace

// Stands outside the unnamed namespace because the core has to link to it by name.
void BusRECORD(bool write, uint16_t addr, uint8_t data) { Trace.push_back({write, addr, data}); }
