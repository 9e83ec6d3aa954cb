// The interpreter loop and its dispatch. One switch over the opcode, which
// the compiler turns into a jump table: every opcode costs the same single
// indirect jump, so the order of the cases is only the order of reading.
//
// RunCORE is shared by the machine's own loop and by the CP/M runner; they
// differ only in what happens between instructions. Each also comes once per
// processor model, the third argument, which decides the flag rules alone;
// RunChosenCORE takes the one ModelCPU names. Due(pc, count) is asked before
// every fetch, count being the number of instructions begun in this
// run, this one included; when it answers true the globals are brought up to
// date and Act(count) runs, which may change any of them and returns true to
// end the run before this instruction is fetched. State is the working
// copy's type: CoreSTATE, or a type derived from it whose bus helpers do
// more (core.h).
//
// Timed adds the clock: each instruction adds its states to CpuCYCLES, EI
// and DI reach the speaker stamped with that count, and Act also runs once
// the count reaches SliceEND. Around Act the count of instructions is in
// PollCOUNT, where Act may change it. Carried starts the count from
// PollCOUNT instead of 0, where the run goes on from a restored state.
#pragma once

#include "cpu/arith.h"
#include "cpu/core.h"
#include "cpu/cycles.h"
#include "cpu/ports.h"
#include "cpu/rotate.h"
#include "cpu/stack.h"
#include "cpu/transfer.h"

// Out of line and cold, so that the compiler lays the loop out with the
// fetch and dispatch as one straight run and the hook's path off to the side.
template <bool (*Act)(uint64_t count)>
[[gnu::cold, gnu::noinline]] bool ActCOLD(uint64_t count) { return Act(count); }

// Flattened: every bus helper and handler is inlined, the screen check of a
// store included, so nothing in the loop calls out but the device, screen
// and speaker code and the hook.
template <bool (*Due)(uint16_t pc, uint64_t count), bool (*Act)(uint64_t count), CpuMODEL Model,
          class State = CoreSTATE, bool Timed = false, bool Carried = false>
[[gnu::flatten]] void RunCORE() {
  State k;
  LoadSTATE(k);
  k.f = HeldFLAGS<Model>(k.f);
  uint64_t cycles = CpuCYCLES, until = SliceEND;
  for (uint64_t count = Carried ? PollCOUNT : 0;;) {
    ++count;
    if (Due(k.pc, count) || (Timed && cycles >= until)) [[unlikely]] {
      SaveSTATE(k);
      PollCOUNT = count;
      if constexpr (Timed) CpuCYCLES = cycles;
      if (ActCOLD<Act>(count)) return;
      LoadSTATE(k);
      k.f = HeldFLAGS<Model>(k.f);
      count = PollCOUNT, cycles = CpuCYCLES, until = SliceEND;
    }
    // After the fetch k.pc is the address after the opcode. Handlers pass
    // data addresses to the bus instead of moving it, so no saved copy is
    // needed: keeping one in memory cost a fifth of the speed.
    const uint8_t op = FetchBYTE(k);
    if constexpr (Timed) cycles += StatesOF(k.f, op);
    switch (op) {
      // MOV r,r'
      case 0x40: SetHIGH(k.bc, HighOF(k.bc)); break;  // MOV B,B
      case 0x41: SetHIGH(k.bc, LowOF(k.bc)); break;  // MOV B,C
      case 0x42: SetHIGH(k.bc, HighOF(k.de)); break;  // MOV B,D
      case 0x43: SetHIGH(k.bc, LowOF(k.de)); break;  // MOV B,E
      case 0x44: SetHIGH(k.bc, HighOF(k.hl)); break;  // MOV B,H
      case 0x45: SetHIGH(k.bc, LowOF(k.hl)); break;  // MOV B,L
      case 0x47: SetHIGH(k.bc, k.a); break;  // MOV B,A
      case 0x48: SetLOW(k.bc, HighOF(k.bc)); break;  // MOV C,B
      case 0x49: SetLOW(k.bc, LowOF(k.bc)); break;  // MOV C,C
      case 0x4A: SetLOW(k.bc, HighOF(k.de)); break;  // MOV C,D
      case 0x4B: SetLOW(k.bc, LowOF(k.de)); break;  // MOV C,E
      case 0x4C: SetLOW(k.bc, HighOF(k.hl)); break;  // MOV C,H
      case 0x4D: SetLOW(k.bc, LowOF(k.hl)); break;  // MOV C,L
      case 0x4F: SetLOW(k.bc, k.a); break;  // MOV C,A
      case 0x50: SetHIGH(k.de, HighOF(k.bc)); break;  // MOV D,B
      case 0x51: SetHIGH(k.de, LowOF(k.bc)); break;  // MOV D,C
      case 0x52: SetHIGH(k.de, HighOF(k.de)); break;  // MOV D,D
      case 0x53: SetHIGH(k.de, LowOF(k.de)); break;  // MOV D,E
      case 0x54: SetHIGH(k.de, HighOF(k.hl)); break;  // MOV D,H
      case 0x55: SetHIGH(k.de, LowOF(k.hl)); break;  // MOV D,L
      case 0x57: SetHIGH(k.de, k.a); break;  // MOV D,A
      case 0x58: SetLOW(k.de, HighOF(k.bc)); break;  // MOV E,B
      case 0x59: SetLOW(k.de, LowOF(k.bc)); break;  // MOV E,C
      case 0x5A: SetLOW(k.de, HighOF(k.de)); break;  // MOV E,D
      case 0x5B: SetLOW(k.de, LowOF(k.de)); break;  // MOV E,E
      case 0x5C: SetLOW(k.de, HighOF(k.hl)); break;  // MOV E,H
      case 0x5D: SetLOW(k.de, LowOF(k.hl)); break;  // MOV E,L
      case 0x5F: SetLOW(k.de, k.a); break;  // MOV E,A
      case 0x60: SetHIGH(k.hl, HighOF(k.bc)); break;  // MOV H,B
      case 0x61: SetHIGH(k.hl, LowOF(k.bc)); break;  // MOV H,C
      case 0x62: SetHIGH(k.hl, HighOF(k.de)); break;  // MOV H,D
      case 0x63: SetHIGH(k.hl, LowOF(k.de)); break;  // MOV H,E
      case 0x64: SetHIGH(k.hl, HighOF(k.hl)); break;  // MOV H,H
      case 0x65: SetHIGH(k.hl, LowOF(k.hl)); break;  // MOV H,L
      case 0x67: SetHIGH(k.hl, k.a); break;  // MOV H,A
      case 0x68: SetLOW(k.hl, HighOF(k.bc)); break;  // MOV L,B
      case 0x69: SetLOW(k.hl, LowOF(k.bc)); break;  // MOV L,C
      case 0x6A: SetLOW(k.hl, HighOF(k.de)); break;  // MOV L,D
      case 0x6B: SetLOW(k.hl, LowOF(k.de)); break;  // MOV L,E
      case 0x6C: SetLOW(k.hl, HighOF(k.hl)); break;  // MOV L,H
      case 0x6D: SetLOW(k.hl, LowOF(k.hl)); break;  // MOV L,L
      case 0x6F: SetLOW(k.hl, k.a); break;  // MOV L,A
      case 0x78: k.a = HighOF(k.bc); break;  // MOV A,B
      case 0x79: k.a = LowOF(k.bc); break;  // MOV A,C
      case 0x7A: k.a = HighOF(k.de); break;  // MOV A,D
      case 0x7B: k.a = LowOF(k.de); break;  // MOV A,E
      case 0x7C: k.a = HighOF(k.hl); break;  // MOV A,H
      case 0x7D: k.a = LowOF(k.hl); break;  // MOV A,L
      case 0x7F: k.a = k.a; break;  // MOV A,A
      // MOV M,r and MOV r,M
      case 0x77: WriteM(k, k.a); break;  // MOV M,A
      case 0x70: WriteM(k, HighOF(k.bc)); break;  // MOV M,B
      case 0x71: WriteM(k, LowOF(k.bc)); break;  // MOV M,C
      case 0x72: WriteM(k, HighOF(k.de)); break;  // MOV M,D
      case 0x73: WriteM(k, LowOF(k.de)); break;  // MOV M,E
      case 0x74: WriteM(k, HighOF(k.hl)); break;  // MOV M,H
      case 0x75: WriteM(k, LowOF(k.hl)); break;  // MOV M,L
      case 0x7E: k.a = ReadM(k); break;  // MOV A,M
      case 0x46: SetHIGH(k.bc, ReadM(k)); break;  // MOV B,M
      case 0x4E: SetLOW(k.bc, ReadM(k)); break;  // MOV C,M
      case 0x56: SetHIGH(k.de, ReadM(k)); break;  // MOV D,M
      case 0x5E: SetLOW(k.de, ReadM(k)); break;  // MOV E,M
      case 0x66: SetHIGH(k.hl, ReadM(k)); break;  // MOV H,M
      case 0x6E: SetLOW(k.hl, ReadM(k)); break;  // MOV L,M
      // MVI and LXI
      case 0x3E: k.a = FetchBYTE(k); break;  // MVI A,n
      case 0x06: SetHIGH(k.bc, FetchBYTE(k)); break;  // MVI B,n
      case 0x0E: SetLOW(k.bc, FetchBYTE(k)); break;  // MVI C,n
      case 0x16: SetHIGH(k.de, FetchBYTE(k)); break;  // MVI D,n
      case 0x1E: SetLOW(k.de, FetchBYTE(k)); break;  // MVI E,n
      case 0x26: SetHIGH(k.hl, FetchBYTE(k)); break;  // MVI H,n
      case 0x2E: SetLOW(k.hl, FetchBYTE(k)); break;  // MVI L,n
      case 0x36: OpMviM(k); break;  // MVI M,n
      case 0x01: k.bc = FetchWORD(k); break;  // LXI B,nn
      case 0x11: k.de = FetchWORD(k); break;  // LXI D,nn
      case 0x21: k.hl = FetchWORD(k); break;  // LXI H,nn
      case 0x31: k.sp = FetchWORD(k); break;  // LXI SP,nn
      // direct and indirect loads and stores, exchanges
      case 0x3A: OpLDA(k); break;  // LDA nn
      case 0x32: OpSTA(k); break;  // STA nn
      case 0x22: OpSHLD(k); break;  // SHLD nn
      case 0x2A: OpLHLD(k); break;  // LHLD nn
      case 0x0A: k.a = ReadBYTE(k, k.bc); break;  // LDAX B
      case 0x1A: k.a = ReadBYTE(k, k.de); break;  // LDAX D
      case 0x02: WriteBYTE(k, k.bc, k.a); break;  // STAX B
      case 0x12: WriteBYTE(k, k.de, k.a); break;  // STAX D
      case 0xEB: OpXCHG(k); break;  // XCHG
      case 0xE3: OpXTHL(k); break;  // XTHL
      // PUSH and POP
      case 0xC5: PushWORD(k, k.bc); break;  // PUSH B
      case 0xD5: PushWORD(k, k.de); break;  // PUSH D
      case 0xE5: PushWORD(k, k.hl); break;  // PUSH H
      case 0xF5: PushWORD(k, JoinPAIR(k.a, k.f)); break;  // PUSH PSW
      case 0xC1: k.bc = PopWORD(k); break;  // POP B
      case 0xD1: k.de = PopWORD(k); break;  // POP D
      case 0xE1: k.hl = PopWORD(k); break;  // POP H
      case 0xF1: OpPopPSW<Model>(k); break;  // POP PSW
      // INR and DCR
      case 0x3C: k.a = OpINR<Model>(k.f, k.a); break;  // INR A
      case 0x04: SetHIGH(k.bc, OpINR<Model>(k.f, HighOF(k.bc))); break;  // INR B
      case 0x0C: SetLOW(k.bc, OpINR<Model>(k.f, LowOF(k.bc))); break;  // INR C
      case 0x14: SetHIGH(k.de, OpINR<Model>(k.f, HighOF(k.de))); break;  // INR D
      case 0x1C: SetLOW(k.de, OpINR<Model>(k.f, LowOF(k.de))); break;  // INR E
      case 0x24: SetHIGH(k.hl, OpINR<Model>(k.f, HighOF(k.hl))); break;  // INR H
      case 0x2C: SetLOW(k.hl, OpINR<Model>(k.f, LowOF(k.hl))); break;  // INR L
      case 0x34: OpInrM<Model>(k); break;  // INR M
      case 0x3D: k.a = OpDCR<Model>(k.f, k.a); break;  // DCR A
      case 0x05: SetHIGH(k.bc, OpDCR<Model>(k.f, HighOF(k.bc))); break;  // DCR B
      case 0x0D: SetLOW(k.bc, OpDCR<Model>(k.f, LowOF(k.bc))); break;  // DCR C
      case 0x15: SetHIGH(k.de, OpDCR<Model>(k.f, HighOF(k.de))); break;  // DCR D
      case 0x1D: SetLOW(k.de, OpDCR<Model>(k.f, LowOF(k.de))); break;  // DCR E
      case 0x25: SetHIGH(k.hl, OpDCR<Model>(k.f, HighOF(k.hl))); break;  // DCR H
      case 0x2D: SetLOW(k.hl, OpDCR<Model>(k.f, LowOF(k.hl))); break;  // DCR L
      case 0x35: OpDcrM<Model>(k); break;  // DCR M
      // INX, DCX and DAD
      case 0x03: ++k.bc; break;  // INX B
      case 0x13: ++k.de; break;  // INX D
      case 0x23: ++k.hl; break;  // INX H
      case 0x33: ++k.sp; break;  // INX SP
      case 0x0B: --k.bc; break;  // DCX B
      case 0x1B: --k.de; break;  // DCX D
      case 0x2B: --k.hl; break;  // DCX H
      case 0x3B: --k.sp; break;  // DCX SP
      case 0x09: OpDAD(k, k.bc); break;  // DAD B
      case 0x19: OpDAD(k, k.de); break;  // DAD D
      case 0x29: OpDAD(k, k.hl); break;  // DAD H
      case 0x39: OpDAD(k, k.sp); break;  // DAD SP
      // rotates
      case 0x07: OpRLC(k); break;  // RLC
      case 0x0F: OpRRC(k); break;  // RRC
      case 0x17: OpRAL(k); break;  // RAL
      case 0x1F: OpRAR(k); break;  // RAR
      // jumps, calls, returns and restarts
      case 0xC3: OpJMP(k); break;  // JMP nn
      case 0xE9: k.pc = k.hl; break;  // PCHL
      case 0xCD: OpCALL(k); break;  // CALL nn
      case 0xC9: OpRET(k); break;  // RET
      case 0xC7: OpRST(k, op); break;  // RST 0
      case 0xCF: OpRST(k, op); break;  // RST 1
      case 0xD7: OpRST(k, op); break;  // RST 2
      case 0xDF: OpRST(k, op); break;  // RST 3
      case 0xE7: OpRST(k, op); break;  // RST 4
      case 0xEF: OpRST(k, op); break;  // RST 5
      case 0xF7: OpRST(k, op); break;  // RST 6
      case 0xFF: OpRST(k, op); break;  // RST 7
      case 0xC2: OpJcc(k, op); break;  // JNZ nn
      case 0xCA: OpJcc(k, op); break;  // JZ nn
      case 0xD2: OpJcc(k, op); break;  // JNC nn
      case 0xDA: OpJcc(k, op); break;  // JC nn
      case 0xE2: OpJcc(k, op); break;  // JPO nn
      case 0xEA: OpJcc(k, op); break;  // JPE nn
      case 0xF2: OpJcc(k, op); break;  // JP nn
      case 0xFA: OpJcc(k, op); break;  // JM nn
      case 0xC4: OpCcc(k, op); break;  // CNZ nn
      case 0xCC: OpCcc(k, op); break;  // CZ nn
      case 0xD4: OpCcc(k, op); break;  // CNC nn
      case 0xDC: OpCcc(k, op); break;  // CC nn
      case 0xE4: OpCcc(k, op); break;  // CPO nn
      case 0xEC: OpCcc(k, op); break;  // CPE nn
      case 0xF4: OpCcc(k, op); break;  // CP nn
      case 0xFC: OpCcc(k, op); break;  // CM nn
      case 0xC0: OpRcc(k, op); break;  // RNZ
      case 0xC8: OpRcc(k, op); break;  // RZ
      case 0xD0: OpRcc(k, op); break;  // RNC
      case 0xD8: OpRcc(k, op); break;  // RC
      case 0xE0: OpRcc(k, op); break;  // RPO
      case 0xE8: OpRcc(k, op); break;  // RPE
      case 0xF0: OpRcc(k, op); break;  // RP
      case 0xF8: OpRcc(k, op); break;  // RM
      // logic
      case 0xA7: OpANA<Model>(k, k.a); break;  // ANA A
      case 0xA0: OpANA<Model>(k, HighOF(k.bc)); break;  // ANA B
      case 0xA1: OpANA<Model>(k, LowOF(k.bc)); break;  // ANA C
      case 0xA2: OpANA<Model>(k, HighOF(k.de)); break;  // ANA D
      case 0xA3: OpANA<Model>(k, LowOF(k.de)); break;  // ANA E
      case 0xA4: OpANA<Model>(k, HighOF(k.hl)); break;  // ANA H
      case 0xA5: OpANA<Model>(k, LowOF(k.hl)); break;  // ANA L
      case 0xA6: OpANA<Model>(k, ReadM(k)); break;  // ANA M
      case 0xE6: OpANA<Model>(k, FetchBYTE(k)); break;  // ANI n
      case 0xAF: OpXRA<Model>(k, k.a); break;  // XRA A
      case 0xA8: OpXRA<Model>(k, HighOF(k.bc)); break;  // XRA B
      case 0xA9: OpXRA<Model>(k, LowOF(k.bc)); break;  // XRA C
      case 0xAA: OpXRA<Model>(k, HighOF(k.de)); break;  // XRA D
      case 0xAB: OpXRA<Model>(k, LowOF(k.de)); break;  // XRA E
      case 0xAC: OpXRA<Model>(k, HighOF(k.hl)); break;  // XRA H
      case 0xAD: OpXRA<Model>(k, LowOF(k.hl)); break;  // XRA L
      case 0xAE: OpXRA<Model>(k, ReadM(k)); break;  // XRA M
      case 0xEE: OpXRA<Model>(k, FetchBYTE(k)); break;  // XRI n
      case 0xB7: OpORA<Model>(k, k.a); break;  // ORA A
      case 0xB0: OpORA<Model>(k, HighOF(k.bc)); break;  // ORA B
      case 0xB1: OpORA<Model>(k, LowOF(k.bc)); break;  // ORA C
      case 0xB2: OpORA<Model>(k, HighOF(k.de)); break;  // ORA D
      case 0xB3: OpORA<Model>(k, LowOF(k.de)); break;  // ORA E
      case 0xB4: OpORA<Model>(k, HighOF(k.hl)); break;  // ORA H
      case 0xB5: OpORA<Model>(k, LowOF(k.hl)); break;  // ORA L
      case 0xB6: OpORA<Model>(k, ReadM(k)); break;  // ORA M
      case 0xF6: OpORA<Model>(k, FetchBYTE(k)); break;  // ORI n
      // carry, complement, SP from HL, ports
      case 0x37: OpSTC(k); break;  // STC
      case 0x3F: OpCMC(k); break;  // CMC
      case 0x2F: OpCMA(k); break;  // CMA
      case 0xF9: k.sp = k.hl; break;  // SPHL
      case 0xDB: OpIN(k); break;  // IN n
      case 0xD3: OpOUT(k); break;  // OUT n
      // arithmetic
      case 0x87: OpADD<Model>(k, k.a); break;  // ADD A
      case 0x80: OpADD<Model>(k, HighOF(k.bc)); break;  // ADD B
      case 0x81: OpADD<Model>(k, LowOF(k.bc)); break;  // ADD C
      case 0x82: OpADD<Model>(k, HighOF(k.de)); break;  // ADD D
      case 0x83: OpADD<Model>(k, LowOF(k.de)); break;  // ADD E
      case 0x84: OpADD<Model>(k, HighOF(k.hl)); break;  // ADD H
      case 0x85: OpADD<Model>(k, LowOF(k.hl)); break;  // ADD L
      case 0x86: OpADD<Model>(k, ReadM(k)); break;  // ADD M
      case 0xC6: OpADD<Model>(k, FetchBYTE(k)); break;  // ADI n
      case 0x8F: OpADC<Model>(k, k.a); break;  // ADC A
      case 0x88: OpADC<Model>(k, HighOF(k.bc)); break;  // ADC B
      case 0x89: OpADC<Model>(k, LowOF(k.bc)); break;  // ADC C
      case 0x8A: OpADC<Model>(k, HighOF(k.de)); break;  // ADC D
      case 0x8B: OpADC<Model>(k, LowOF(k.de)); break;  // ADC E
      case 0x8C: OpADC<Model>(k, HighOF(k.hl)); break;  // ADC H
      case 0x8D: OpADC<Model>(k, LowOF(k.hl)); break;  // ADC L
      case 0x8E: OpADC<Model>(k, ReadM(k)); break;  // ADC M
      case 0xCE: OpADC<Model>(k, FetchBYTE(k)); break;  // ACI n
      case 0x97: OpSUB<Model>(k, k.a); break;  // SUB A
      case 0x90: OpSUB<Model>(k, HighOF(k.bc)); break;  // SUB B
      case 0x91: OpSUB<Model>(k, LowOF(k.bc)); break;  // SUB C
      case 0x92: OpSUB<Model>(k, HighOF(k.de)); break;  // SUB D
      case 0x93: OpSUB<Model>(k, LowOF(k.de)); break;  // SUB E
      case 0x94: OpSUB<Model>(k, HighOF(k.hl)); break;  // SUB H
      case 0x95: OpSUB<Model>(k, LowOF(k.hl)); break;  // SUB L
      case 0x96: OpSUB<Model>(k, ReadM(k)); break;  // SUB M
      case 0xD6: OpSUB<Model>(k, FetchBYTE(k)); break;  // SUI n
      case 0x9F: OpSBB<Model>(k, k.a); break;  // SBB A
      case 0x98: OpSBB<Model>(k, HighOF(k.bc)); break;  // SBB B
      case 0x99: OpSBB<Model>(k, LowOF(k.bc)); break;  // SBB C
      case 0x9A: OpSBB<Model>(k, HighOF(k.de)); break;  // SBB D
      case 0x9B: OpSBB<Model>(k, LowOF(k.de)); break;  // SBB E
      case 0x9C: OpSBB<Model>(k, HighOF(k.hl)); break;  // SBB H
      case 0x9D: OpSBB<Model>(k, LowOF(k.hl)); break;  // SBB L
      case 0x9E: OpSBB<Model>(k, ReadM(k)); break;  // SBB M
      case 0xDE: OpSBB<Model>(k, FetchBYTE(k)); break;  // SBI n
      case 0xBF: OpCMP<Model>(k, k.a); break;  // CMP A
      case 0xB8: OpCMP<Model>(k, HighOF(k.bc)); break;  // CMP B
      case 0xB9: OpCMP<Model>(k, LowOF(k.bc)); break;  // CMP C
      case 0xBA: OpCMP<Model>(k, HighOF(k.de)); break;  // CMP D
      case 0xBB: OpCMP<Model>(k, LowOF(k.de)); break;  // CMP E
      case 0xBC: OpCMP<Model>(k, HighOF(k.hl)); break;  // CMP H
      case 0xBD: OpCMP<Model>(k, LowOF(k.hl)); break;  // CMP L
      case 0xBE: OpCMP<Model>(k, ReadM(k)); break;  // CMP M
      case 0xFE: OpCMP<Model>(k, FetchBYTE(k)); break;  // CPI n
      // decimal adjust and the speaker
      case 0x27: OpDAA<Model>(k); break;  // DAA
      case 0xFB: OpEI<Timed>(cycles); break;  // EI
      case 0xF3: OpDI<Timed>(cycles); break;  // DI
      // NOP, HLT and the unassigned opcodes: the fetch is all they do
      case 0x00: case 0x08: case 0x10: case 0x18: case 0x20: case 0x28: case 0x30:
      case 0x38: case 0x76: case 0xCB: case 0xD9: case 0xDD: case 0xED: case 0xFD:
        break;
    }
  }
}

// The loop of the model in ModelCPU, as it stands when the run starts.
template <bool (*Due)(uint16_t pc, uint64_t count), bool (*Act)(uint64_t count), class State = CoreSTATE,
          bool Timed = false, bool Carried = false>
void RunChosenCORE() {
  if (ModelCPU == CpuMODEL::ZAVIK) {
    RunCORE<Due, Act, CpuMODEL::ZAVIK, State, Timed, Carried>();
  } else {
    RunCORE<Due, Act, CpuMODEL::I8080, State, Timed, Carried>();
  }
}
