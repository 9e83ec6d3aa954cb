// Jumps, calls, returns and the stack. The stack is wherever SP points, with
// no limit and no check, so a push can land on a system register or on the
// very instruction that makes it.
#pragma once

#include "cpu/core.h"

// The condition in bits 5-3 of a conditional jump, call or return:
// NZ, Z, NC, C, PO, PE, P, M.
ZAV_INLINE bool Condition(uint8_t f, uint8_t op) {
  constexpr uint8_t tested[4] = {FLAG_Z, FLAG_C, FLAG_P, FLAG_S};
  const bool set = (f & tested[(op >> 4) & 3]) != 0;
  return set == ((op & 0x08) != 0);
}

// The lower address is written first, then SP moves.
ZAV_INLINE void PushWORD(CoreSTATE& k, uint16_t value) {
  const uint16_t s = static_cast<uint16_t>(k.sp - 2);
  WriteWORD(k, s, value);
  k.sp = s;
}

ZAV_INLINE uint16_t PopWORD(CoreSTATE& k) {
  const uint16_t value = ReadWORD(k, k.sp);
  k.sp = static_cast<uint16_t>(k.sp + 2);
  return value;
}

ZAV_INLINE void OpJMP(CoreSTATE& k) { k.pc = FetchWORD(k); }

// Both operand bytes are fetched whether or not the jump is taken.
ZAV_INLINE void OpJcc(CoreSTATE& k, uint8_t op) {
  const uint16_t nn = FetchWORD(k);
  if (Condition(k.f, op)) k.pc = nn;
}

// The return address goes on the stack before the target is fetched, so a
// push over the operand bytes changes where the call goes.
ZAV_INLINE void OpCALL(CoreSTATE& k) {
  PushWORD(k, static_cast<uint16_t>(k.pc + 2));
  k.pc = FetchWORD(k);
}

// A call that is not taken touches neither the stack nor its operand.
ZAV_INLINE void OpCcc(CoreSTATE& k, uint8_t op) {
  if (Condition(k.f, op)) {
    OpCALL(k);
  } else {
    k.pc = static_cast<uint16_t>(k.pc + 2);
  }
}

ZAV_INLINE void OpRET(CoreSTATE& k) { k.pc = PopWORD(k); }

ZAV_INLINE void OpRcc(CoreSTATE& k, uint8_t op) {
  if (Condition(k.f, op)) OpRET(k);
}

ZAV_INLINE void OpRST(CoreSTATE& k, uint8_t op) {
  PushWORD(k, k.pc);
  k.pc = op & 0x38;
}

ZAV_INLINE void OpPUSH(CoreSTATE& k, uint8_t high, uint8_t low) {
  PushWORD(k, static_cast<uint16_t>(high << 8 | low));
}

// POP PSW takes all eight bits of the flag byte, bits 1, 3 and 5 included.
ZAV_INLINE void OpPOP(CoreSTATE& k, uint8_t& high, uint8_t& low) {
  const uint16_t value = PopWORD(k);
  SplitPAIR(high, low, value);
}

// Both reads come before both writes.
ZAV_INLINE void OpXTHL(CoreSTATE& k) {
  const uint16_t top = ReadWORD(k, k.sp);
  WriteWORD(k, k.sp, PairHL(k));
  SplitPAIR(k.h, k.l, top);
}
