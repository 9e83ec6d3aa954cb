// The interpreter loop and its dispatch. Every handler ends with its own
// copy of the loop head (the boundary check, the fetch and a jump through
// the table of handlers), so that the host's branch predictor sees one
// indirect jump per handler and learns which instruction tends to follow
// which.
//
// RunCORE runs instructions until the run's policy, or in kept time the
// end of the slice, says stop; then it brings the globals up to date and
// returns why, as bits. Whoever drives it acts on that between runs (the
// machine's keyboard poll, the host's slice, a debugger's stop, the CP/M
// runner's BDOS) and calls it again: a run always begins by fetching the
// instruction the last one stopped before, whose stop has been dealt with,
// so a run never stops where it starts. PollCOUNT numbers that instruction.
//
// A policy is a kind of run:
//   using State = CoreSTATE, or a type derived from it whose bus helpers
//     do more (core.h);
//   static constexpr bool OneHead: every handler goes back to one shared
//     loop head instead of a copy of its own. Slower, but each copy's
//     indirect jump has an edge to every handler, and a loop of 256 of them
//     takes the compiler several times as long: the debugger's and the
//     tests' loops, which need not be the fastest, are built so;
//   static bool Due(uint16_t pc, uint64_t count): asked before every fetch,
//     count being the number of the instruction about to begin at pc; true
//     sends the loop to its cold path;
//   static unsigned Why(uint16_t pc, uint64_t count): asked there, with the
//     globals up to date: the reasons to stop, 0 to go on. It never calls the
//     host and changes no register.
// The processor model, the second argument, decides the flag rules alone;
// RunChosenCORE takes the one ModelCPU names. Timed adds the clock: each
// instruction adds its states to CpuCYCLES, EI and DI reach the speaker
// stamped with that count, and the run also stops once the count reaches
// SliceEND.
#pragma once

#include "cpu/arith.h"
#include "cpu/core.h"
#include "cpu/cycles.h"
#include "cpu/ports.h"
#include "cpu/rotate.h"
#include "cpu/stack.h"
#include "cpu/transfer.h"

// Out of line and cold, so that the compiler lays the handlers out with the
// fetch and dispatch as one straight run and the stop's path off to the side.
template <class Policy, bool Timed>
[[gnu::cold, gnu::noinline]] unsigned StopCOLD(uint16_t pc, uint64_t count) {
  unsigned why = Policy::Why(pc, count);
  if (Timed && CpuCYCLES >= SliceEND) why |= STOP_SLICE;
  return why;
}

// WebAssembly has no indirect jump: each goto* becomes a switch over all
// 256 handlers of its own, which more than doubled the time the page takes
// to build, so there every loop has one head; so too in builds
// instrumented for edge coverage or bus tracing, ZAV_SHARED_HEAD, where
// splitting those edges took minutes.
#if defined(__wasm__) || defined(ZAV_SHARED_HEAD)
inline constexpr bool ONE_HEAD_BUILD = true;
#else
inline constexpr bool ONE_HEAD_BUILD = false;
#endif

// Labels as values are a GNU extension, which both compilers that build
// this have; ISO C++ has no threaded dispatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

// Flattened: every bus helper and handler is inlined, the screen check of a
// store included, so nothing in the loop calls out but the device, screen
// and speaker code and the cold stop.
template <class Policy, CpuMODEL Model, bool Timed = false>
[[gnu::flatten]] unsigned RunCORE() {
  using State = typename Policy::State;
  static const void* const OpTABLE[256] = {
      &&op_00, &&op_01, &&op_02, &&op_03, &&op_04, &&op_05, &&op_06, &&op_07,
      &&op_00, &&op_09, &&op_0A, &&op_0B, &&op_0C, &&op_0D, &&op_0E, &&op_0F,
      &&op_00, &&op_11, &&op_12, &&op_13, &&op_14, &&op_15, &&op_16, &&op_17,
      &&op_00, &&op_19, &&op_1A, &&op_1B, &&op_1C, &&op_1D, &&op_1E, &&op_1F,
      &&op_00, &&op_21, &&op_22, &&op_23, &&op_24, &&op_25, &&op_26, &&op_27,
      &&op_00, &&op_29, &&op_2A, &&op_2B, &&op_2C, &&op_2D, &&op_2E, &&op_2F,
      &&op_00, &&op_31, &&op_32, &&op_33, &&op_34, &&op_35, &&op_36, &&op_37,
      &&op_00, &&op_39, &&op_3A, &&op_3B, &&op_3C, &&op_3D, &&op_3E, &&op_3F,
      &&op_40, &&op_41, &&op_42, &&op_43, &&op_44, &&op_45, &&op_46, &&op_47,
      &&op_48, &&op_49, &&op_4A, &&op_4B, &&op_4C, &&op_4D, &&op_4E, &&op_4F,
      &&op_50, &&op_51, &&op_52, &&op_53, &&op_54, &&op_55, &&op_56, &&op_57,
      &&op_58, &&op_59, &&op_5A, &&op_5B, &&op_5C, &&op_5D, &&op_5E, &&op_5F,
      &&op_60, &&op_61, &&op_62, &&op_63, &&op_64, &&op_65, &&op_66, &&op_67,
      &&op_68, &&op_69, &&op_6A, &&op_6B, &&op_6C, &&op_6D, &&op_6E, &&op_6F,
      &&op_70, &&op_71, &&op_72, &&op_73, &&op_74, &&op_75, &&op_00, &&op_77,
      &&op_78, &&op_79, &&op_7A, &&op_7B, &&op_7C, &&op_7D, &&op_7E, &&op_7F,
      &&op_80, &&op_81, &&op_82, &&op_83, &&op_84, &&op_85, &&op_86, &&op_87,
      &&op_88, &&op_89, &&op_8A, &&op_8B, &&op_8C, &&op_8D, &&op_8E, &&op_8F,
      &&op_90, &&op_91, &&op_92, &&op_93, &&op_94, &&op_95, &&op_96, &&op_97,
      &&op_98, &&op_99, &&op_9A, &&op_9B, &&op_9C, &&op_9D, &&op_9E, &&op_9F,
      &&op_A0, &&op_A1, &&op_A2, &&op_A3, &&op_A4, &&op_A5, &&op_A6, &&op_A7,
      &&op_A8, &&op_A9, &&op_AA, &&op_AB, &&op_AC, &&op_AD, &&op_AE, &&op_AF,
      &&op_B0, &&op_B1, &&op_B2, &&op_B3, &&op_B4, &&op_B5, &&op_B6, &&op_B7,
      &&op_B8, &&op_B9, &&op_BA, &&op_BB, &&op_BC, &&op_BD, &&op_BE, &&op_BF,
      &&op_C0, &&op_C1, &&op_C2, &&op_C3, &&op_C4, &&op_C5, &&op_C6, &&op_C7,
      &&op_C8, &&op_C9, &&op_CA, &&op_00, &&op_CC, &&op_CD, &&op_CE, &&op_CF,
      &&op_D0, &&op_D1, &&op_D2, &&op_D3, &&op_D4, &&op_D5, &&op_D6, &&op_D7,
      &&op_D8, &&op_00, &&op_DA, &&op_DB, &&op_DC, &&op_00, &&op_DE, &&op_DF,
      &&op_E0, &&op_E1, &&op_E2, &&op_E3, &&op_E4, &&op_E5, &&op_E6, &&op_E7,
      &&op_E8, &&op_E9, &&op_EA, &&op_EB, &&op_EC, &&op_00, &&op_EE, &&op_EF,
      &&op_F0, &&op_F1, &&op_F2, &&op_F3, &&op_F4, &&op_F5, &&op_F6, &&op_F7,
      &&op_F8, &&op_F9, &&op_FA, &&op_FB, &&op_FC, &&op_00, &&op_FE, &&op_FF,
  };
  State k;
  LoadSTATE(k);
  k.f = HeldFLAGS<Model>(k.f);
  uint64_t count = PollCOUNT, cycles = CpuCYCLES, until = SliceEND;
  uint8_t op;

// After the fetch k.pc is the address after the opcode. Handlers pass data
// addresses to the bus instead of moving it, so no saved copy is needed.
#define HEAD                                                                  \
  do {                                                                        \
    ++count;                                                                  \
    if (Policy::Due(static_cast<uint16_t>(k.pc), count) || (Timed && cycles >= until)) [[unlikely]] \
      goto stop;                                                              \
    op = FetchBYTE(k);                                                        \
    if constexpr (Timed) cycles += StatesOF(k.f, op);                         \
    goto* OpTABLE[op];                                                        \
  } while (0)

#define NEXT                              \
  do {                                    \
    if constexpr (Policy::OneHead || ONE_HEAD_BUILD) \
      goto next;                          \
    else                                  \
      HEAD;                               \
  } while (0)

  goto resume;
// Unused where every handler has its own head.
next:
  __attribute__((unused));
  HEAD;
stop:
  SaveSTATE(k);
  PollCOUNT = count;
  if constexpr (Timed) CpuCYCLES = cycles;
  if (const unsigned why = StopCOLD<Policy, Timed>(static_cast<uint16_t>(k.pc), count)) return why;
resume:
  op = FetchBYTE(k);
  if constexpr (Timed) cycles += StatesOF(k.f, op);
  goto* OpTABLE[op];

  // MOV r,r'
  op_40: SetHIGH(k.bc, HighOF(k.bc)); NEXT;  // MOV B,B
  op_41: SetHIGH(k.bc, LowOF(k.bc)); NEXT;  // MOV B,C
  op_42: SetHIGH(k.bc, HighOF(k.de)); NEXT;  // MOV B,D
  op_43: SetHIGH(k.bc, LowOF(k.de)); NEXT;  // MOV B,E
  op_44: SetHIGH(k.bc, HighOF(k.hl)); NEXT;  // MOV B,H
  op_45: SetHIGH(k.bc, LowOF(k.hl)); NEXT;  // MOV B,L
  op_47: SetHIGH(k.bc, k.a); NEXT;  // MOV B,A
  op_48: SetLOW(k.bc, HighOF(k.bc)); NEXT;  // MOV C,B
  op_49: SetLOW(k.bc, LowOF(k.bc)); NEXT;  // MOV C,C
  op_4A: SetLOW(k.bc, HighOF(k.de)); NEXT;  // MOV C,D
  op_4B: SetLOW(k.bc, LowOF(k.de)); NEXT;  // MOV C,E
  op_4C: SetLOW(k.bc, HighOF(k.hl)); NEXT;  // MOV C,H
  op_4D: SetLOW(k.bc, LowOF(k.hl)); NEXT;  // MOV C,L
  op_4F: SetLOW(k.bc, k.a); NEXT;  // MOV C,A
  op_50: SetHIGH(k.de, HighOF(k.bc)); NEXT;  // MOV D,B
  op_51: SetHIGH(k.de, LowOF(k.bc)); NEXT;  // MOV D,C
  op_52: SetHIGH(k.de, HighOF(k.de)); NEXT;  // MOV D,D
  op_53: SetHIGH(k.de, LowOF(k.de)); NEXT;  // MOV D,E
  op_54: SetHIGH(k.de, HighOF(k.hl)); NEXT;  // MOV D,H
  op_55: SetHIGH(k.de, LowOF(k.hl)); NEXT;  // MOV D,L
  op_57: SetHIGH(k.de, k.a); NEXT;  // MOV D,A
  op_58: SetLOW(k.de, HighOF(k.bc)); NEXT;  // MOV E,B
  op_59: SetLOW(k.de, LowOF(k.bc)); NEXT;  // MOV E,C
  op_5A: SetLOW(k.de, HighOF(k.de)); NEXT;  // MOV E,D
  op_5B: SetLOW(k.de, LowOF(k.de)); NEXT;  // MOV E,E
  op_5C: SetLOW(k.de, HighOF(k.hl)); NEXT;  // MOV E,H
  op_5D: SetLOW(k.de, LowOF(k.hl)); NEXT;  // MOV E,L
  op_5F: SetLOW(k.de, k.a); NEXT;  // MOV E,A
  op_60: SetHIGH(k.hl, HighOF(k.bc)); NEXT;  // MOV H,B
  op_61: SetHIGH(k.hl, LowOF(k.bc)); NEXT;  // MOV H,C
  op_62: SetHIGH(k.hl, HighOF(k.de)); NEXT;  // MOV H,D
  op_63: SetHIGH(k.hl, LowOF(k.de)); NEXT;  // MOV H,E
  op_64: SetHIGH(k.hl, HighOF(k.hl)); NEXT;  // MOV H,H
  op_65: SetHIGH(k.hl, LowOF(k.hl)); NEXT;  // MOV H,L
  op_67: SetHIGH(k.hl, k.a); NEXT;  // MOV H,A
  op_68: SetLOW(k.hl, HighOF(k.bc)); NEXT;  // MOV L,B
  op_69: SetLOW(k.hl, LowOF(k.bc)); NEXT;  // MOV L,C
  op_6A: SetLOW(k.hl, HighOF(k.de)); NEXT;  // MOV L,D
  op_6B: SetLOW(k.hl, LowOF(k.de)); NEXT;  // MOV L,E
  op_6C: SetLOW(k.hl, HighOF(k.hl)); NEXT;  // MOV L,H
  op_6D: SetLOW(k.hl, LowOF(k.hl)); NEXT;  // MOV L,L
  op_6F: SetLOW(k.hl, k.a); NEXT;  // MOV L,A
  op_78: k.a = HighOF(k.bc); NEXT;  // MOV A,B
  op_79: k.a = LowOF(k.bc); NEXT;  // MOV A,C
  op_7A: k.a = HighOF(k.de); NEXT;  // MOV A,D
  op_7B: k.a = LowOF(k.de); NEXT;  // MOV A,E
  op_7C: k.a = HighOF(k.hl); NEXT;  // MOV A,H
  op_7D: k.a = LowOF(k.hl); NEXT;  // MOV A,L
  op_7F: k.a = k.a; NEXT;  // MOV A,A
  // MOV M,r and MOV r,M
  op_77: WriteM(k, k.a); NEXT;  // MOV M,A
  op_70: WriteM(k, HighOF(k.bc)); NEXT;  // MOV M,B
  op_71: WriteM(k, LowOF(k.bc)); NEXT;  // MOV M,C
  op_72: WriteM(k, HighOF(k.de)); NEXT;  // MOV M,D
  op_73: WriteM(k, LowOF(k.de)); NEXT;  // MOV M,E
  op_74: WriteM(k, HighOF(k.hl)); NEXT;  // MOV M,H
  op_75: WriteM(k, LowOF(k.hl)); NEXT;  // MOV M,L
  op_7E: k.a = ReadM(k); NEXT;  // MOV A,M
  op_46: SetHIGH(k.bc, ReadM(k)); NEXT;  // MOV B,M
  op_4E: SetLOW(k.bc, ReadM(k)); NEXT;  // MOV C,M
  op_56: SetHIGH(k.de, ReadM(k)); NEXT;  // MOV D,M
  op_5E: SetLOW(k.de, ReadM(k)); NEXT;  // MOV E,M
  op_66: SetHIGH(k.hl, ReadM(k)); NEXT;  // MOV H,M
  op_6E: SetLOW(k.hl, ReadM(k)); NEXT;  // MOV L,M
  // MVI and LXI
  op_3E: k.a = FetchBYTE(k); NEXT;  // MVI A,n
  op_06: SetHIGH(k.bc, FetchBYTE(k)); NEXT;  // MVI B,n
  op_0E: SetLOW(k.bc, FetchBYTE(k)); NEXT;  // MVI C,n
  op_16: SetHIGH(k.de, FetchBYTE(k)); NEXT;  // MVI D,n
  op_1E: SetLOW(k.de, FetchBYTE(k)); NEXT;  // MVI E,n
  op_26: SetHIGH(k.hl, FetchBYTE(k)); NEXT;  // MVI H,n
  op_2E: SetLOW(k.hl, FetchBYTE(k)); NEXT;  // MVI L,n
  op_36: OpMviM(k); NEXT;  // MVI M,n
  op_01: k.bc = FetchWORD(k); NEXT;  // LXI B,nn
  op_11: k.de = FetchWORD(k); NEXT;  // LXI D,nn
  op_21: k.hl = FetchWORD(k); NEXT;  // LXI H,nn
  op_31: k.sp = FetchWORD(k); NEXT;  // LXI SP,nn
  // direct and indirect loads and stores, exchanges
  op_3A: OpLDA(k); NEXT;  // LDA nn
  op_32: OpSTA(k); NEXT;  // STA nn
  op_22: OpSHLD(k); NEXT;  // SHLD nn
  op_2A: OpLHLD(k); NEXT;  // LHLD nn
  op_0A: k.a = ReadBYTE(k, k.bc); NEXT;  // LDAX B
  op_1A: k.a = ReadBYTE(k, k.de); NEXT;  // LDAX D
  op_02: WriteBYTE(k, k.bc, k.a); NEXT;  // STAX B
  op_12: WriteBYTE(k, k.de, k.a); NEXT;  // STAX D
  op_EB: OpXCHG(k); NEXT;  // XCHG
  op_E3: OpXTHL(k); NEXT;  // XTHL
  // PUSH and POP
  op_C5: PushWORD(k, k.bc); NEXT;  // PUSH B
  op_D5: PushWORD(k, k.de); NEXT;  // PUSH D
  op_E5: PushWORD(k, k.hl); NEXT;  // PUSH H
  op_F5: PushWORD(k, JoinPAIR(k.a, k.f)); NEXT;  // PUSH PSW
  op_C1: k.bc = PopWORD(k); NEXT;  // POP B
  op_D1: k.de = PopWORD(k); NEXT;  // POP D
  op_E1: k.hl = PopWORD(k); NEXT;  // POP H
  op_F1: OpPopPSW<Model>(k); NEXT;  // POP PSW
  // INR and DCR
  op_3C: k.a = OpINR<Model>(k.f, k.a); NEXT;  // INR A
  op_04: SetHIGH(k.bc, OpINR<Model>(k.f, HighOF(k.bc))); NEXT;  // INR B
  op_0C: SetLOW(k.bc, OpINR<Model>(k.f, LowOF(k.bc))); NEXT;  // INR C
  op_14: SetHIGH(k.de, OpINR<Model>(k.f, HighOF(k.de))); NEXT;  // INR D
  op_1C: SetLOW(k.de, OpINR<Model>(k.f, LowOF(k.de))); NEXT;  // INR E
  op_24: SetHIGH(k.hl, OpINR<Model>(k.f, HighOF(k.hl))); NEXT;  // INR H
  op_2C: SetLOW(k.hl, OpINR<Model>(k.f, LowOF(k.hl))); NEXT;  // INR L
  op_34: OpInrM<Model>(k); NEXT;  // INR M
  op_3D: k.a = OpDCR<Model>(k.f, k.a); NEXT;  // DCR A
  op_05: SetHIGH(k.bc, OpDCR<Model>(k.f, HighOF(k.bc))); NEXT;  // DCR B
  op_0D: SetLOW(k.bc, OpDCR<Model>(k.f, LowOF(k.bc))); NEXT;  // DCR C
  op_15: SetHIGH(k.de, OpDCR<Model>(k.f, HighOF(k.de))); NEXT;  // DCR D
  op_1D: SetLOW(k.de, OpDCR<Model>(k.f, LowOF(k.de))); NEXT;  // DCR E
  op_25: SetHIGH(k.hl, OpDCR<Model>(k.f, HighOF(k.hl))); NEXT;  // DCR H
  op_2D: SetLOW(k.hl, OpDCR<Model>(k.f, LowOF(k.hl))); NEXT;  // DCR L
  op_35: OpDcrM<Model>(k); NEXT;  // DCR M
  // INX, DCX and DAD
  op_03: k.bc = WrapWORD(k.bc + 1); NEXT;  // INX B
  op_13: k.de = WrapWORD(k.de + 1); NEXT;  // INX D
  op_23: k.hl = WrapWORD(k.hl + 1); NEXT;  // INX H
  op_33: k.sp = WrapWORD(k.sp + 1); NEXT;  // INX SP
  op_0B: k.bc = WrapWORD(k.bc - 1); NEXT;  // DCX B
  op_1B: k.de = WrapWORD(k.de - 1); NEXT;  // DCX D
  op_2B: k.hl = WrapWORD(k.hl - 1); NEXT;  // DCX H
  op_3B: k.sp = WrapWORD(k.sp - 1); NEXT;  // DCX SP
  op_09: OpDAD(k, k.bc); NEXT;  // DAD B
  op_19: OpDAD(k, k.de); NEXT;  // DAD D
  op_29: OpDAD(k, k.hl); NEXT;  // DAD H
  op_39: OpDAD(k, k.sp); NEXT;  // DAD SP
  // rotates
  op_07: OpRLC(k); NEXT;  // RLC
  op_0F: OpRRC(k); NEXT;  // RRC
  op_17: OpRAL(k); NEXT;  // RAL
  op_1F: OpRAR(k); NEXT;  // RAR
  // jumps, calls, returns and restarts
  op_C3: OpJMP(k); NEXT;  // JMP nn
  op_E9: k.pc = k.hl; NEXT;  // PCHL
  op_CD: OpCALL(k); NEXT;  // CALL nn
  op_C9: OpRET(k); NEXT;  // RET
  op_C7: OpRST(k, 0xC7); NEXT;  // RST 0
  op_CF: OpRST(k, 0xCF); NEXT;  // RST 1
  op_D7: OpRST(k, 0xD7); NEXT;  // RST 2
  op_DF: OpRST(k, 0xDF); NEXT;  // RST 3
  op_E7: OpRST(k, 0xE7); NEXT;  // RST 4
  op_EF: OpRST(k, 0xEF); NEXT;  // RST 5
  op_F7: OpRST(k, 0xF7); NEXT;  // RST 6
  op_FF: OpRST(k, 0xFF); NEXT;  // RST 7
  op_C2: OpJcc(k, 0xC2); NEXT;  // JNZ nn
  op_CA: OpJcc(k, 0xCA); NEXT;  // JZ nn
  op_D2: OpJcc(k, 0xD2); NEXT;  // JNC nn
  op_DA: OpJcc(k, 0xDA); NEXT;  // JC nn
  op_E2: OpJcc(k, 0xE2); NEXT;  // JPO nn
  op_EA: OpJcc(k, 0xEA); NEXT;  // JPE nn
  op_F2: OpJcc(k, 0xF2); NEXT;  // JP nn
  op_FA: OpJcc(k, 0xFA); NEXT;  // JM nn
  op_C4: OpCcc(k, 0xC4); NEXT;  // CNZ nn
  op_CC: OpCcc(k, 0xCC); NEXT;  // CZ nn
  op_D4: OpCcc(k, 0xD4); NEXT;  // CNC nn
  op_DC: OpCcc(k, 0xDC); NEXT;  // CC nn
  op_E4: OpCcc(k, 0xE4); NEXT;  // CPO nn
  op_EC: OpCcc(k, 0xEC); NEXT;  // CPE nn
  op_F4: OpCcc(k, 0xF4); NEXT;  // CP nn
  op_FC: OpCcc(k, 0xFC); NEXT;  // CM nn
  op_C0: OpRcc(k, 0xC0); NEXT;  // RNZ
  op_C8: OpRcc(k, 0xC8); NEXT;  // RZ
  op_D0: OpRcc(k, 0xD0); NEXT;  // RNC
  op_D8: OpRcc(k, 0xD8); NEXT;  // RC
  op_E0: OpRcc(k, 0xE0); NEXT;  // RPO
  op_E8: OpRcc(k, 0xE8); NEXT;  // RPE
  op_F0: OpRcc(k, 0xF0); NEXT;  // RP
  op_F8: OpRcc(k, 0xF8); NEXT;  // RM
  // logic
  op_A7: OpANA<Model>(k, k.a); NEXT;  // ANA A
  op_A0: OpANA<Model>(k, HighOF(k.bc)); NEXT;  // ANA B
  op_A1: OpANA<Model>(k, LowOF(k.bc)); NEXT;  // ANA C
  op_A2: OpANA<Model>(k, HighOF(k.de)); NEXT;  // ANA D
  op_A3: OpANA<Model>(k, LowOF(k.de)); NEXT;  // ANA E
  op_A4: OpANA<Model>(k, HighOF(k.hl)); NEXT;  // ANA H
  op_A5: OpANA<Model>(k, LowOF(k.hl)); NEXT;  // ANA L
  op_A6: OpANA<Model>(k, ReadM(k)); NEXT;  // ANA M
  op_E6: OpANA<Model>(k, FetchBYTE(k)); NEXT;  // ANI n
  op_AF: OpXRA<Model>(k, k.a); NEXT;  // XRA A
  op_A8: OpXRA<Model>(k, HighOF(k.bc)); NEXT;  // XRA B
  op_A9: OpXRA<Model>(k, LowOF(k.bc)); NEXT;  // XRA C
  op_AA: OpXRA<Model>(k, HighOF(k.de)); NEXT;  // XRA D
  op_AB: OpXRA<Model>(k, LowOF(k.de)); NEXT;  // XRA E
  op_AC: OpXRA<Model>(k, HighOF(k.hl)); NEXT;  // XRA H
  op_AD: OpXRA<Model>(k, LowOF(k.hl)); NEXT;  // XRA L
  op_AE: OpXRA<Model>(k, ReadM(k)); NEXT;  // XRA M
  op_EE: OpXRA<Model>(k, FetchBYTE(k)); NEXT;  // XRI n
  op_B7: OpORA<Model>(k, k.a); NEXT;  // ORA A
  op_B0: OpORA<Model>(k, HighOF(k.bc)); NEXT;  // ORA B
  op_B1: OpORA<Model>(k, LowOF(k.bc)); NEXT;  // ORA C
  op_B2: OpORA<Model>(k, HighOF(k.de)); NEXT;  // ORA D
  op_B3: OpORA<Model>(k, LowOF(k.de)); NEXT;  // ORA E
  op_B4: OpORA<Model>(k, HighOF(k.hl)); NEXT;  // ORA H
  op_B5: OpORA<Model>(k, LowOF(k.hl)); NEXT;  // ORA L
  op_B6: OpORA<Model>(k, ReadM(k)); NEXT;  // ORA M
  op_F6: OpORA<Model>(k, FetchBYTE(k)); NEXT;  // ORI n
  // carry, complement, SP from HL, ports
  op_37: OpSTC(k); NEXT;  // STC
  op_3F: OpCMC(k); NEXT;  // CMC
  op_2F: OpCMA(k); NEXT;  // CMA
  op_F9: k.sp = k.hl; NEXT;  // SPHL
  op_DB: OpIN(k); NEXT;  // IN n
  op_D3: OpOUT(k); NEXT;  // OUT n
  // arithmetic
  op_87: OpADD<Model>(k, k.a); NEXT;  // ADD A
  op_80: OpADD<Model>(k, HighOF(k.bc)); NEXT;  // ADD B
  op_81: OpADD<Model>(k, LowOF(k.bc)); NEXT;  // ADD C
  op_82: OpADD<Model>(k, HighOF(k.de)); NEXT;  // ADD D
  op_83: OpADD<Model>(k, LowOF(k.de)); NEXT;  // ADD E
  op_84: OpADD<Model>(k, HighOF(k.hl)); NEXT;  // ADD H
  op_85: OpADD<Model>(k, LowOF(k.hl)); NEXT;  // ADD L
  op_86: OpADD<Model>(k, ReadM(k)); NEXT;  // ADD M
  op_C6: OpADD<Model>(k, FetchBYTE(k)); NEXT;  // ADI n
  op_8F: OpADC<Model>(k, k.a); NEXT;  // ADC A
  op_88: OpADC<Model>(k, HighOF(k.bc)); NEXT;  // ADC B
  op_89: OpADC<Model>(k, LowOF(k.bc)); NEXT;  // ADC C
  op_8A: OpADC<Model>(k, HighOF(k.de)); NEXT;  // ADC D
  op_8B: OpADC<Model>(k, LowOF(k.de)); NEXT;  // ADC E
  op_8C: OpADC<Model>(k, HighOF(k.hl)); NEXT;  // ADC H
  op_8D: OpADC<Model>(k, LowOF(k.hl)); NEXT;  // ADC L
  op_8E: OpADC<Model>(k, ReadM(k)); NEXT;  // ADC M
  op_CE: OpADC<Model>(k, FetchBYTE(k)); NEXT;  // ACI n
  op_97: OpSUB<Model>(k, k.a); NEXT;  // SUB A
  op_90: OpSUB<Model>(k, HighOF(k.bc)); NEXT;  // SUB B
  op_91: OpSUB<Model>(k, LowOF(k.bc)); NEXT;  // SUB C
  op_92: OpSUB<Model>(k, HighOF(k.de)); NEXT;  // SUB D
  op_93: OpSUB<Model>(k, LowOF(k.de)); NEXT;  // SUB E
  op_94: OpSUB<Model>(k, HighOF(k.hl)); NEXT;  // SUB H
  op_95: OpSUB<Model>(k, LowOF(k.hl)); NEXT;  // SUB L
  op_96: OpSUB<Model>(k, ReadM(k)); NEXT;  // SUB M
  op_D6: OpSUB<Model>(k, FetchBYTE(k)); NEXT;  // SUI n
  op_9F: OpSBB<Model>(k, k.a); NEXT;  // SBB A
  op_98: OpSBB<Model>(k, HighOF(k.bc)); NEXT;  // SBB B
  op_99: OpSBB<Model>(k, LowOF(k.bc)); NEXT;  // SBB C
  op_9A: OpSBB<Model>(k, HighOF(k.de)); NEXT;  // SBB D
  op_9B: OpSBB<Model>(k, LowOF(k.de)); NEXT;  // SBB E
  op_9C: OpSBB<Model>(k, HighOF(k.hl)); NEXT;  // SBB H
  op_9D: OpSBB<Model>(k, LowOF(k.hl)); NEXT;  // SBB L
  op_9E: OpSBB<Model>(k, ReadM(k)); NEXT;  // SBB M
  op_DE: OpSBB<Model>(k, FetchBYTE(k)); NEXT;  // SBI n
  op_BF: OpCMP<Model>(k, k.a); NEXT;  // CMP A
  op_B8: OpCMP<Model>(k, HighOF(k.bc)); NEXT;  // CMP B
  op_B9: OpCMP<Model>(k, LowOF(k.bc)); NEXT;  // CMP C
  op_BA: OpCMP<Model>(k, HighOF(k.de)); NEXT;  // CMP D
  op_BB: OpCMP<Model>(k, LowOF(k.de)); NEXT;  // CMP E
  op_BC: OpCMP<Model>(k, HighOF(k.hl)); NEXT;  // CMP H
  op_BD: OpCMP<Model>(k, LowOF(k.hl)); NEXT;  // CMP L
  op_BE: OpCMP<Model>(k, ReadM(k)); NEXT;  // CMP M
  op_FE: OpCMP<Model>(k, FetchBYTE(k)); NEXT;  // CPI n
  // decimal adjust and the speaker
  op_27: OpDAA<Model>(k); NEXT;  // DAA
  op_FB: OpEI<Timed>(cycles); NEXT;  // EI
  op_F3: OpDI<Timed>(cycles); NEXT;  // DI
  // NOP, HLT and the unassigned opcodes: the fetch is all they do
  op_00: NEXT;
#undef NEXT
#undef HEAD
}

#pragma GCC diagnostic pop

// The loop of the model in ModelCPU, as it stands when the run starts.
template <class Policy, bool Timed = false>
unsigned RunChosenCORE() {
  if (ModelCPU == CpuMODEL::ZAVIK) return RunCORE<Policy, CpuMODEL::ZAVIK, Timed>();
  return RunCORE<Policy, CpuMODEL::I8080, Timed>();
}

// A run in kept time or not, as KeptHZ says.
template <class Policy>
unsigned RunKeptCORE() {
  return KeptHZ ? RunChosenCORE<Policy, true>() : RunChosenCORE<Policy, false>();
}
