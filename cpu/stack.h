// Jumps, calls, returns and the stack. The stack is wherever SP points, with
// no limit and no check, so a push can land on a system register or on the
// very instruction that makes it.
#pragma once

#include "cpu/core.h"
#include "cpu/flags.h"

// The condition in bits 5-3 of a conditional jump, call or return:
// NZ, Z, NC, C, PO, PE, P, M.
inline bool Condition(uint8_t f, uint8_t op) {
  constexpr uint8_t tested[4] = {FLAG_Z, FLAG_C, FLAG_P, FLAG_S};
  const bool set = (f & tested[(op >> 4) & 3]) != 0;
  return set == ((op & 0x08) != 0);
}

// The lower address is written first, then SP moves.
inline void PushWORD(auto& k, HostWORD value) {
  const HostWORD s = WrapWORD(k.sp - 2);
  WriteWORD(k, s, value);
  k.sp = s;
}

inline HostWORD PopWORD(auto& k) {
  const HostWORD value = ReadWORD(k, k.sp);
  k.sp = WrapWORD(k.sp + 2);
  return value;
}

inline void OpJMP(CoreSTATE& k) { k.pc = FetchWORD(k); }

// Both operand bytes are fetched whether or not the jump is taken.
inline void OpJcc(CoreSTATE& k, uint8_t op) {
  const HostWORD nn = FetchWORD(k);
  if (Condition(k.f, op)) k.pc = nn;
}

// The return address goes on the stack before the target is fetched, so a
// push over the operand bytes changes where the call goes.
inline void OpCALL(auto& k) {
  PushWORD(k, WrapWORD(k.pc + 2));
  k.pc = FetchWORD(k);
}

// A call that is not taken touches neither the stack nor its operand.
inline void OpCcc(auto& k, uint8_t op) {
  if (Condition(k.f, op)) {
    OpCALL(k);
  } else {
    k.pc = WrapWORD(k.pc + 2);
  }
}

inline void OpRET(auto& k) { k.pc = PopWORD(k); }

inline void OpRcc(auto& k, uint8_t op) {
  if (Condition(k.f, op)) OpRET(k);
}

inline void OpRST(auto& k, uint8_t op) {
  PushWORD(k, k.pc);
  k.pc = op & 0x38;
}

// PUSH PSW stores the flag byte as it is. On the machine POP PSW takes all
// eight bits back, bits 1, 3 and 5 included; the chip has nowhere to keep
// those three.
template <CpuMODEL Model>
inline void OpPopPSW(auto& k) {
  const HostWORD psw = PopWORD(k);
  k.a = HighOF(psw);
  k.f = HeldFLAGS<Model>(LowOF(psw));
}

// Both reads come before both writes.
inline void OpXTHL(auto& k) {
  const HostWORD top = ReadWORD(k, k.sp);
  WriteWORD(k, k.sp, k.hl);
  k.hl = top;
}
