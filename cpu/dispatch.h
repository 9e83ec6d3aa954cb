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
      &&op_08, &&op_09, &&op_0A, &&op_0B, &&op_0C, &&op_0D, &&op_0E, &&op_0F,
      &&op_10, &&op_11, &&op_12, &&op_13, &&op_14, &&op_15, &&op_16, &&op_17,
      &&op_18, &&op_19, &&op_1A, &&op_1B, &&op_1C, &&op_1D, &&op_1E, &&op_1F,
      &&op_20, &&op_21, &&op_22, &&op_23, &&op_24, &&op_25, &&op_26, &&op_27,
      &&op_28, &&op_29, &&op_2A, &&op_2B, &&op_2C, &&op_2D, &&op_2E, &&op_2F,
      &&op_30, &&op_31, &&op_32, &&op_33, &&op_34, &&op_35, &&op_36, &&op_37,
      &&op_38, &&op_39, &&op_3A, &&op_3B, &&op_3C, &&op_3D, &&op_3E, &&op_3F,
      &&op_40, &&op_41, &&op_42, &&op_43, &&op_44, &&op_45, &&op_46, &&op_47,
      &&op_48, &&op_49, &&op_4A, &&op_4B, &&op_4C, &&op_4D, &&op_4E, &&op_4F,
      &&op_50, &&op_51, &&op_52, &&op_53, &&op_54, &&op_55, &&op_56, &&op_57,
      &&op_58, &&op_59, &&op_5A, &&op_5B, &&op_5C, &&op_5D, &&op_5E, &&op_5F,
      &&op_60, &&op_61, &&op_62, &&op_63, &&op_64, &&op_65, &&op_66, &&op_67,
      &&op_68, &&op_69, &&op_6A, &&op_6B, &&op_6C, &&op_6D, &&op_6E, &&op_6F,
      &&op_70, &&op_71, &&op_72, &&op_73, &&op_74, &&op_75, &&op_76, &&op_77,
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
      &&op_C8, &&op_C9, &&op_CA, &&op_CB, &&op_CC, &&op_CD, &&op_CE, &&op_CF,
      &&op_D0, &&op_D1, &&op_D2, &&op_D3, &&op_D4, &&op_D5, &&op_D6, &&op_D7,
      &&op_D8, &&op_D9, &&op_DA, &&op_DB, &&op_DC, &&op_DD, &&op_DE, &&op_DF,
      &&op_E0, &&op_E1, &&op_E2, &&op_E3, &&op_E4, &&op_E5, &&op_E6, &&op_E7,
      &&op_E8, &&op_E9, &&op_EA, &&op_EB, &&op_EC, &&op_ED, &&op_EE, &&op_EF,
      &&op_F0, &&op_F1, &&op_F2, &&op_F3, &&op_F4, &&op_F5, &&op_F6, &&op_F7,
      &&op_F8, &&op_F9, &&op_FA, &&op_FB, &&op_FC, &&op_FD, &&op_FE, &&op_FF,
  };
  State k;
  uint64_t count;
  SliceCLOCK clock;
  uint8_t op;

// After the fetch k.pc is the address after the opcode. Handlers pass data
// addresses to the bus instead of moving it, so no saved copy is needed.
#define HEAD                                                                  \
  do {                                                                        \
    ++count;                                                                  \
    if (Policy::Due(static_cast<uint16_t>(k.pc), count)) [[unlikely]] {      \
      SaveLAST(k);                                                            \
      goto stop;                                                              \
    }                                                                         \
    op = FetchOPCODE(k);                                                      \
    goto* OpTABLE[op];                                                        \
  } while (0)

// Each handler knows its own opcode, OPCODE within its braces: it is the
// bus's last byte until the handler moves another, so `last` need not live
// from one handler into the next. In kept time each handler runs the clock
// down by its own constant states as it ends (the surcharge of a conditional
// call or return that was taken is decided on the flags, which neither
// changes); the instruction that ends the slice stops the run at the next
// boundary, where Due is still asked, for what it records.
#define OP(x)                         \
  op_##x: {                           \
    constexpr uint8_t OPCODE = 0x##x; \
    k.last = OPCODE;

#define SLICE_ENDS                                   \
  do {                                               \
    ++count;                                         \
    Policy::Due(static_cast<uint16_t>(k.pc), count); \
    SaveLAST(k);                                     \
    goto stop;                                       \
  } while (0)

#define NEXT                                                              \
  if constexpr (Timed)                                                    \
    if (ClockRUN(clock, StatesOF(k.f, OPCODE))) [[unlikely]] SLICE_ENDS; \
  if constexpr (Policy::OneHead || ONE_HEAD_BUILD)                        \
    goto next;                                                            \
  else                                                                    \
    HEAD;                                                                 \
  }

// The run enters through the loop head like every instruction after it,
// counting from one before its first: whatever stood before that first
// instruction was dealt with where the last run stopped, so the stop's path
// lets it go (count equals PollCOUNT only there). Entering so, and loading
// the working copy afresh after the stop's call so that nothing of it lives
// across a call, lets the compiler keep more of the loop in registers: a
// tenth fewer host instructions than a first fetch without the head.
  LoadSTATE(k);
  k.f = HeldFLAGS<Model>(k.f);
  count = PollCOUNT - 1;
  clock = ClockSTART(CpuCYCLES, SliceEND);
// Unused where every handler has its own head.
next:
  __attribute__((unused));
  HEAD;
stop:
  SaveSTATE(k);
  if (count != PollCOUNT) {
    PollCOUNT = count;
    if constexpr (Timed) CpuCYCLES = ClockNOW(clock);
    if (const unsigned why = StopCOLD<Policy, Timed>(static_cast<uint16_t>(k.pc), count)) return why;
  }
  LoadSTATE(k);
  k.f = HeldFLAGS<Model>(k.f);
  count = PollCOUNT;
  clock = ClockSTART(CpuCYCLES, SliceEND);
  op = FetchOPCODE(k);
  goto* OpTABLE[op];

  // MOV r,r'
  OP(40) SetHIGH(k.bc, HighOF(k.bc)); NEXT;  // MOV B,B
  OP(41) SetHIGH(k.bc, LowOF(k.bc)); NEXT;  // MOV B,C
  OP(42) SetHIGH(k.bc, HighOF(k.de)); NEXT;  // MOV B,D
  OP(43) SetHIGH(k.bc, LowOF(k.de)); NEXT;  // MOV B,E
  OP(44) SetHIGH(k.bc, HighOF(k.hl)); NEXT;  // MOV B,H
  OP(45) SetHIGH(k.bc, LowOF(k.hl)); NEXT;  // MOV B,L
  OP(47) SetHIGH(k.bc, k.a); NEXT;  // MOV B,A
  OP(48) SetLOW(k.bc, HighOF(k.bc)); NEXT;  // MOV C,B
  OP(49) SetLOW(k.bc, LowOF(k.bc)); NEXT;  // MOV C,C
  OP(4A) SetLOW(k.bc, HighOF(k.de)); NEXT;  // MOV C,D
  OP(4B) SetLOW(k.bc, LowOF(k.de)); NEXT;  // MOV C,E
  OP(4C) SetLOW(k.bc, HighOF(k.hl)); NEXT;  // MOV C,H
  OP(4D) SetLOW(k.bc, LowOF(k.hl)); NEXT;  // MOV C,L
  OP(4F) SetLOW(k.bc, k.a); NEXT;  // MOV C,A
  OP(50) SetHIGH(k.de, HighOF(k.bc)); NEXT;  // MOV D,B
  OP(51) SetHIGH(k.de, LowOF(k.bc)); NEXT;  // MOV D,C
  OP(52) SetHIGH(k.de, HighOF(k.de)); NEXT;  // MOV D,D
  OP(53) SetHIGH(k.de, LowOF(k.de)); NEXT;  // MOV D,E
  OP(54) SetHIGH(k.de, HighOF(k.hl)); NEXT;  // MOV D,H
  OP(55) SetHIGH(k.de, LowOF(k.hl)); NEXT;  // MOV D,L
  OP(57) SetHIGH(k.de, k.a); NEXT;  // MOV D,A
  OP(58) SetLOW(k.de, HighOF(k.bc)); NEXT;  // MOV E,B
  OP(59) SetLOW(k.de, LowOF(k.bc)); NEXT;  // MOV E,C
  OP(5A) SetLOW(k.de, HighOF(k.de)); NEXT;  // MOV E,D
  OP(5B) SetLOW(k.de, LowOF(k.de)); NEXT;  // MOV E,E
  OP(5C) SetLOW(k.de, HighOF(k.hl)); NEXT;  // MOV E,H
  OP(5D) SetLOW(k.de, LowOF(k.hl)); NEXT;  // MOV E,L
  OP(5F) SetLOW(k.de, k.a); NEXT;  // MOV E,A
  OP(60) SetHIGH(k.hl, HighOF(k.bc)); NEXT;  // MOV H,B
  OP(61) SetHIGH(k.hl, LowOF(k.bc)); NEXT;  // MOV H,C
  OP(62) SetHIGH(k.hl, HighOF(k.de)); NEXT;  // MOV H,D
  OP(63) SetHIGH(k.hl, LowOF(k.de)); NEXT;  // MOV H,E
  OP(64) SetHIGH(k.hl, HighOF(k.hl)); NEXT;  // MOV H,H
  OP(65) SetHIGH(k.hl, LowOF(k.hl)); NEXT;  // MOV H,L
  OP(67) SetHIGH(k.hl, k.a); NEXT;  // MOV H,A
  OP(68) SetLOW(k.hl, HighOF(k.bc)); NEXT;  // MOV L,B
  OP(69) SetLOW(k.hl, LowOF(k.bc)); NEXT;  // MOV L,C
  OP(6A) SetLOW(k.hl, HighOF(k.de)); NEXT;  // MOV L,D
  OP(6B) SetLOW(k.hl, LowOF(k.de)); NEXT;  // MOV L,E
  OP(6C) SetLOW(k.hl, HighOF(k.hl)); NEXT;  // MOV L,H
  OP(6D) SetLOW(k.hl, LowOF(k.hl)); NEXT;  // MOV L,L
  OP(6F) SetLOW(k.hl, k.a); NEXT;  // MOV L,A
  OP(78) k.a = HighOF(k.bc); NEXT;  // MOV A,B
  OP(79) k.a = LowOF(k.bc); NEXT;  // MOV A,C
  OP(7A) k.a = HighOF(k.de); NEXT;  // MOV A,D
  OP(7B) k.a = LowOF(k.de); NEXT;  // MOV A,E
  OP(7C) k.a = HighOF(k.hl); NEXT;  // MOV A,H
  OP(7D) k.a = LowOF(k.hl); NEXT;  // MOV A,L
  OP(7F) k.a = k.a; NEXT;  // MOV A,A
  // MOV M,r and MOV r,M
  OP(77) WriteM(k, k.a); NEXT;  // MOV M,A
  OP(70) WriteM(k, HighOF(k.bc)); NEXT;  // MOV M,B
  OP(71) WriteM(k, LowOF(k.bc)); NEXT;  // MOV M,C
  OP(72) WriteM(k, HighOF(k.de)); NEXT;  // MOV M,D
  OP(73) WriteM(k, LowOF(k.de)); NEXT;  // MOV M,E
  OP(74) WriteM(k, HighOF(k.hl)); NEXT;  // MOV M,H
  OP(75) WriteM(k, LowOF(k.hl)); NEXT;  // MOV M,L
  OP(7E) k.a = ReadM(k); NEXT;  // MOV A,M
  OP(46) SetHIGH(k.bc, ReadM(k)); NEXT;  // MOV B,M
  OP(4E) SetLOW(k.bc, ReadM(k)); NEXT;  // MOV C,M
  OP(56) SetHIGH(k.de, ReadM(k)); NEXT;  // MOV D,M
  OP(5E) SetLOW(k.de, ReadM(k)); NEXT;  // MOV E,M
  OP(66) SetHIGH(k.hl, ReadM(k)); NEXT;  // MOV H,M
  OP(6E) SetLOW(k.hl, ReadM(k)); NEXT;  // MOV L,M
  // MVI and LXI
  OP(3E) k.a = FetchBYTE(k); NEXT;  // MVI A,n
  OP(06) SetHIGH(k.bc, FetchBYTE(k)); NEXT;  // MVI B,n
  OP(0E) SetLOW(k.bc, FetchBYTE(k)); NEXT;  // MVI C,n
  OP(16) SetHIGH(k.de, FetchBYTE(k)); NEXT;  // MVI D,n
  OP(1E) SetLOW(k.de, FetchBYTE(k)); NEXT;  // MVI E,n
  OP(26) SetHIGH(k.hl, FetchBYTE(k)); NEXT;  // MVI H,n
  OP(2E) SetLOW(k.hl, FetchBYTE(k)); NEXT;  // MVI L,n
  OP(36) OpMviM(k); NEXT;  // MVI M,n
  OP(01) k.bc = FetchWORD(k); NEXT;  // LXI B,nn
  OP(11) k.de = FetchWORD(k); NEXT;  // LXI D,nn
  OP(21) k.hl = FetchWORD(k); NEXT;  // LXI H,nn
  OP(31) k.sp = FetchWORD(k); NEXT;  // LXI SP,nn
  // direct and indirect loads and stores, exchanges
  OP(3A) OpLDA(k); NEXT;  // LDA nn
  OP(32) OpSTA(k); NEXT;  // STA nn
  OP(22) OpSHLD(k); NEXT;  // SHLD nn
  OP(2A) OpLHLD(k); NEXT;  // LHLD nn
  OP(0A) k.a = ReadBYTE(k, k.bc); NEXT;  // LDAX B
  OP(1A) k.a = ReadBYTE(k, k.de); NEXT;  // LDAX D
  OP(02) WriteBYTE(k, k.bc, k.a); NEXT;  // STAX B
  OP(12) WriteBYTE(k, k.de, k.a); NEXT;  // STAX D
  OP(EB) OpXCHG(k); NEXT;  // XCHG
  OP(E3) OpXTHL(k); NEXT;  // XTHL
  // PUSH and POP
  OP(C5) PushWORD(k, k.bc); NEXT;  // PUSH B
  OP(D5) PushWORD(k, k.de); NEXT;  // PUSH D
  OP(E5) PushWORD(k, k.hl); NEXT;  // PUSH H
  OP(F5) PushWORD(k, JoinPAIR(k.a, k.f)); NEXT;  // PUSH PSW
  OP(C1) k.bc = PopWORD(k); NEXT;  // POP B
  OP(D1) k.de = PopWORD(k); NEXT;  // POP D
  OP(E1) k.hl = PopWORD(k); NEXT;  // POP H
  OP(F1) OpPopPSW<Model>(k); NEXT;  // POP PSW
  // INR and DCR
  OP(3C) k.a = OpINR<Model>(k.f, k.a); NEXT;  // INR A
  OP(04) SetHIGH(k.bc, OpINR<Model>(k.f, HighOF(k.bc))); NEXT;  // INR B
  OP(0C) SetLOW(k.bc, OpINR<Model>(k.f, LowOF(k.bc))); NEXT;  // INR C
  OP(14) SetHIGH(k.de, OpINR<Model>(k.f, HighOF(k.de))); NEXT;  // INR D
  OP(1C) SetLOW(k.de, OpINR<Model>(k.f, LowOF(k.de))); NEXT;  // INR E
  OP(24) SetHIGH(k.hl, OpINR<Model>(k.f, HighOF(k.hl))); NEXT;  // INR H
  OP(2C) SetLOW(k.hl, OpINR<Model>(k.f, LowOF(k.hl))); NEXT;  // INR L
  OP(34) OpInrM<Model>(k); NEXT;  // INR M
  OP(3D) k.a = OpDCR<Model>(k.f, k.a); NEXT;  // DCR A
  OP(05) SetHIGH(k.bc, OpDCR<Model>(k.f, HighOF(k.bc))); NEXT;  // DCR B
  OP(0D) SetLOW(k.bc, OpDCR<Model>(k.f, LowOF(k.bc))); NEXT;  // DCR C
  OP(15) SetHIGH(k.de, OpDCR<Model>(k.f, HighOF(k.de))); NEXT;  // DCR D
  OP(1D) SetLOW(k.de, OpDCR<Model>(k.f, LowOF(k.de))); NEXT;  // DCR E
  OP(25) SetHIGH(k.hl, OpDCR<Model>(k.f, HighOF(k.hl))); NEXT;  // DCR H
  OP(2D) SetLOW(k.hl, OpDCR<Model>(k.f, LowOF(k.hl))); NEXT;  // DCR L
  OP(35) OpDcrM<Model>(k); NEXT;  // DCR M
  // INX, DCX and DAD
  OP(03) k.bc = WrapWORD(k.bc + 1); NEXT;  // INX B
  OP(13) k.de = WrapWORD(k.de + 1); NEXT;  // INX D
  OP(23) k.hl = WrapWORD(k.hl + 1); NEXT;  // INX H
  OP(33) k.sp = WrapWORD(k.sp + 1); NEXT;  // INX SP
  OP(0B) k.bc = WrapWORD(k.bc - 1); NEXT;  // DCX B
  OP(1B) k.de = WrapWORD(k.de - 1); NEXT;  // DCX D
  OP(2B) k.hl = WrapWORD(k.hl - 1); NEXT;  // DCX H
  OP(3B) k.sp = WrapWORD(k.sp - 1); NEXT;  // DCX SP
  OP(09) OpDAD(k, k.bc); NEXT;  // DAD B
  OP(19) OpDAD(k, k.de); NEXT;  // DAD D
  OP(29) OpDAD(k, k.hl); NEXT;  // DAD H
  OP(39) OpDAD(k, k.sp); NEXT;  // DAD SP
  // rotates
  OP(07) OpRLC(k); NEXT;  // RLC
  OP(0F) OpRRC(k); NEXT;  // RRC
  OP(17) OpRAL(k); NEXT;  // RAL
  OP(1F) OpRAR(k); NEXT;  // RAR
  // jumps, calls, returns and restarts
  OP(C3) OpJMP(k); NEXT;  // JMP nn
  OP(E9) k.pc = k.hl; NEXT;  // PCHL
  OP(CD) OpCALL(k); NEXT;  // CALL nn
  OP(C9) OpRET(k); NEXT;  // RET
  OP(C7) OpRST(k, 0xC7); NEXT;  // RST 0
  OP(CF) OpRST(k, 0xCF); NEXT;  // RST 1
  OP(D7) OpRST(k, 0xD7); NEXT;  // RST 2
  OP(DF) OpRST(k, 0xDF); NEXT;  // RST 3
  OP(E7) OpRST(k, 0xE7); NEXT;  // RST 4
  OP(EF) OpRST(k, 0xEF); NEXT;  // RST 5
  OP(F7) OpRST(k, 0xF7); NEXT;  // RST 6
  OP(FF) OpRST(k, 0xFF); NEXT;  // RST 7
  OP(C2) OpJcc(k, 0xC2); NEXT;  // JNZ nn
  OP(CA) OpJcc(k, 0xCA); NEXT;  // JZ nn
  OP(D2) OpJcc(k, 0xD2); NEXT;  // JNC nn
  OP(DA) OpJcc(k, 0xDA); NEXT;  // JC nn
  OP(E2) OpJcc(k, 0xE2); NEXT;  // JPO nn
  OP(EA) OpJcc(k, 0xEA); NEXT;  // JPE nn
  OP(F2) OpJcc(k, 0xF2); NEXT;  // JP nn
  OP(FA) OpJcc(k, 0xFA); NEXT;  // JM nn
  OP(C4) OpCcc(k, 0xC4); NEXT;  // CNZ nn
  OP(CC) OpCcc(k, 0xCC); NEXT;  // CZ nn
  OP(D4) OpCcc(k, 0xD4); NEXT;  // CNC nn
  OP(DC) OpCcc(k, 0xDC); NEXT;  // CC nn
  OP(E4) OpCcc(k, 0xE4); NEXT;  // CPO nn
  OP(EC) OpCcc(k, 0xEC); NEXT;  // CPE nn
  OP(F4) OpCcc(k, 0xF4); NEXT;  // CP nn
  OP(FC) OpCcc(k, 0xFC); NEXT;  // CM nn
  OP(C0) OpRcc(k, 0xC0); NEXT;  // RNZ
  OP(C8) OpRcc(k, 0xC8); NEXT;  // RZ
  OP(D0) OpRcc(k, 0xD0); NEXT;  // RNC
  OP(D8) OpRcc(k, 0xD8); NEXT;  // RC
  OP(E0) OpRcc(k, 0xE0); NEXT;  // RPO
  OP(E8) OpRcc(k, 0xE8); NEXT;  // RPE
  OP(F0) OpRcc(k, 0xF0); NEXT;  // RP
  OP(F8) OpRcc(k, 0xF8); NEXT;  // RM
  // logic
  OP(A7) OpANA<Model>(k, k.a); NEXT;  // ANA A
  OP(A0) OpANA<Model>(k, HighOF(k.bc)); NEXT;  // ANA B
  OP(A1) OpANA<Model>(k, LowOF(k.bc)); NEXT;  // ANA C
  OP(A2) OpANA<Model>(k, HighOF(k.de)); NEXT;  // ANA D
  OP(A3) OpANA<Model>(k, LowOF(k.de)); NEXT;  // ANA E
  OP(A4) OpANA<Model>(k, HighOF(k.hl)); NEXT;  // ANA H
  OP(A5) OpANA<Model>(k, LowOF(k.hl)); NEXT;  // ANA L
  OP(A6) OpANA<Model>(k, ReadM(k)); NEXT;  // ANA M
  OP(E6) OpANA<Model>(k, FetchBYTE(k)); NEXT;  // ANI n
  OP(AF) OpXRA<Model>(k, k.a); NEXT;  // XRA A
  OP(A8) OpXRA<Model>(k, HighOF(k.bc)); NEXT;  // XRA B
  OP(A9) OpXRA<Model>(k, LowOF(k.bc)); NEXT;  // XRA C
  OP(AA) OpXRA<Model>(k, HighOF(k.de)); NEXT;  // XRA D
  OP(AB) OpXRA<Model>(k, LowOF(k.de)); NEXT;  // XRA E
  OP(AC) OpXRA<Model>(k, HighOF(k.hl)); NEXT;  // XRA H
  OP(AD) OpXRA<Model>(k, LowOF(k.hl)); NEXT;  // XRA L
  OP(AE) OpXRA<Model>(k, ReadM(k)); NEXT;  // XRA M
  OP(EE) OpXRA<Model>(k, FetchBYTE(k)); NEXT;  // XRI n
  OP(B7) OpORA<Model>(k, k.a); NEXT;  // ORA A
  OP(B0) OpORA<Model>(k, HighOF(k.bc)); NEXT;  // ORA B
  OP(B1) OpORA<Model>(k, LowOF(k.bc)); NEXT;  // ORA C
  OP(B2) OpORA<Model>(k, HighOF(k.de)); NEXT;  // ORA D
  OP(B3) OpORA<Model>(k, LowOF(k.de)); NEXT;  // ORA E
  OP(B4) OpORA<Model>(k, HighOF(k.hl)); NEXT;  // ORA H
  OP(B5) OpORA<Model>(k, LowOF(k.hl)); NEXT;  // ORA L
  OP(B6) OpORA<Model>(k, ReadM(k)); NEXT;  // ORA M
  OP(F6) OpORA<Model>(k, FetchBYTE(k)); NEXT;  // ORI n
  // carry, complement, SP from HL, ports
  OP(37) OpSTC(k); NEXT;  // STC
  OP(3F) OpCMC(k); NEXT;  // CMC
  OP(2F) OpCMA(k); NEXT;  // CMA
  OP(F9) k.sp = k.hl; NEXT;  // SPHL
  OP(DB) OpIN(k); NEXT;  // IN n
  OP(D3) OpOUT(k); NEXT;  // OUT n
  // arithmetic
  OP(87) OpADD<Model>(k, k.a); NEXT;  // ADD A
  OP(80) OpADD<Model>(k, HighOF(k.bc)); NEXT;  // ADD B
  OP(81) OpADD<Model>(k, LowOF(k.bc)); NEXT;  // ADD C
  OP(82) OpADD<Model>(k, HighOF(k.de)); NEXT;  // ADD D
  OP(83) OpADD<Model>(k, LowOF(k.de)); NEXT;  // ADD E
  OP(84) OpADD<Model>(k, HighOF(k.hl)); NEXT;  // ADD H
  OP(85) OpADD<Model>(k, LowOF(k.hl)); NEXT;  // ADD L
  OP(86) OpADD<Model>(k, ReadM(k)); NEXT;  // ADD M
  OP(C6) OpADD<Model>(k, FetchBYTE(k)); NEXT;  // ADI n
  OP(8F) OpADC<Model>(k, k.a); NEXT;  // ADC A
  OP(88) OpADC<Model>(k, HighOF(k.bc)); NEXT;  // ADC B
  OP(89) OpADC<Model>(k, LowOF(k.bc)); NEXT;  // ADC C
  OP(8A) OpADC<Model>(k, HighOF(k.de)); NEXT;  // ADC D
  OP(8B) OpADC<Model>(k, LowOF(k.de)); NEXT;  // ADC E
  OP(8C) OpADC<Model>(k, HighOF(k.hl)); NEXT;  // ADC H
  OP(8D) OpADC<Model>(k, LowOF(k.hl)); NEXT;  // ADC L
  OP(8E) OpADC<Model>(k, ReadM(k)); NEXT;  // ADC M
  OP(CE) OpADC<Model>(k, FetchBYTE(k)); NEXT;  // ACI n
  OP(97) OpSUB<Model>(k, k.a); NEXT;  // SUB A
  OP(90) OpSUB<Model>(k, HighOF(k.bc)); NEXT;  // SUB B
  OP(91) OpSUB<Model>(k, LowOF(k.bc)); NEXT;  // SUB C
  OP(92) OpSUB<Model>(k, HighOF(k.de)); NEXT;  // SUB D
  OP(93) OpSUB<Model>(k, LowOF(k.de)); NEXT;  // SUB E
  OP(94) OpSUB<Model>(k, HighOF(k.hl)); NEXT;  // SUB H
  OP(95) OpSUB<Model>(k, LowOF(k.hl)); NEXT;  // SUB L
  OP(96) OpSUB<Model>(k, ReadM(k)); NEXT;  // SUB M
  OP(D6) OpSUB<Model>(k, FetchBYTE(k)); NEXT;  // SUI n
  OP(9F) OpSBB<Model>(k, k.a); NEXT;  // SBB A
  OP(98) OpSBB<Model>(k, HighOF(k.bc)); NEXT;  // SBB B
  OP(99) OpSBB<Model>(k, LowOF(k.bc)); NEXT;  // SBB C
  OP(9A) OpSBB<Model>(k, HighOF(k.de)); NEXT;  // SBB D
  OP(9B) OpSBB<Model>(k, LowOF(k.de)); NEXT;  // SBB E
  OP(9C) OpSBB<Model>(k, HighOF(k.hl)); NEXT;  // SBB H
  OP(9D) OpSBB<Model>(k, LowOF(k.hl)); NEXT;  // SBB L
  OP(9E) OpSBB<Model>(k, ReadM(k)); NEXT;  // SBB M
  OP(DE) OpSBB<Model>(k, FetchBYTE(k)); NEXT;  // SBI n
  OP(BF) OpCMP<Model>(k, k.a); NEXT;  // CMP A
  OP(B8) OpCMP<Model>(k, HighOF(k.bc)); NEXT;  // CMP B
  OP(B9) OpCMP<Model>(k, LowOF(k.bc)); NEXT;  // CMP C
  OP(BA) OpCMP<Model>(k, HighOF(k.de)); NEXT;  // CMP D
  OP(BB) OpCMP<Model>(k, LowOF(k.de)); NEXT;  // CMP E
  OP(BC) OpCMP<Model>(k, HighOF(k.hl)); NEXT;  // CMP H
  OP(BD) OpCMP<Model>(k, LowOF(k.hl)); NEXT;  // CMP L
  OP(BE) OpCMP<Model>(k, ReadM(k)); NEXT;  // CMP M
  OP(FE) OpCMP<Model>(k, FetchBYTE(k)); NEXT;  // CPI n
  // decimal adjust and the speaker
  OP(27) OpDAA<Model>(k); NEXT;  // DAA
  // EI and DI stamp the speaker with the clock after their own states.
  OP(FB) OpEI<Timed>(ClockNOW(clock) + StateTABLE[OPCODE]); NEXT;  // EI
  OP(F3) OpDI<Timed>(ClockNOW(clock) + StateTABLE[OPCODE]); NEXT;  // DI
  // NOP, HLT and the unassigned opcodes: the fetch is all they do
  OP(00) NEXT;  // NOP
  OP(76) NEXT;  // HLT
  OP(08) NEXT; OP(10) NEXT; OP(18) NEXT; OP(20) NEXT; OP(28) NEXT; OP(30) NEXT; OP(38) NEXT;
  OP(CB) NEXT; OP(D9) NEXT; OP(DD) NEXT; OP(ED) NEXT; OP(FD) NEXT;
#undef OP
#undef NEXT
#undef SLICE_ENDS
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
