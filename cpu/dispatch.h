// The interpreter loop and its dispatch. One switch over the opcode, which
// the compiler turns into a jump table: every opcode costs the same single
// indirect jump, so the order of the cases is only the order of reading.
//
// RunCORE is shared by the machine's own loop and by the CP/M runner; they
// differ only in what happens between instructions. Due(pc, count) is asked
// before every fetch, count being the number of instructions begun in this
// run, this one included; when it answers true the globals are brought up to
// date and Act(count) runs, which may change any of them and returns true to
// end the run before this instruction is fetched.
#pragma once

#include "cpu/arith.h"
#include "cpu/core.h"
#include "cpu/ports.h"
#include "cpu/rotate.h"
#include "cpu/stack.h"
#include "cpu/transfer.h"

template <bool (*Due)(uint16_t pc, uint64_t count), bool (*Act)(uint64_t count)>
void RunCORE() {
  CoreSTATE k;
  LoadSTATE(k);
  for (uint64_t count = 1;; ++count) {
    if (Due(k.pc, count)) [[unlikely]] {
      SaveSTATE(k);
      if (Act(count)) return;
      LoadSTATE(k);
    }
    const uint8_t op = FetchBYTE(k);
    SavedPC = k.pc;
    switch (op) {
      // MOV r,r'
      case 0x40: k.b = k.b; break;  // MOV B,B
      case 0x41: k.b = k.c; break;  // MOV B,C
      case 0x42: k.b = k.d; break;  // MOV B,D
      case 0x43: k.b = k.e; break;  // MOV B,E
      case 0x44: k.b = k.h; break;  // MOV B,H
      case 0x45: k.b = k.l; break;  // MOV B,L
      case 0x47: k.b = k.a; break;  // MOV B,A
      case 0x48: k.c = k.b; break;  // MOV C,B
      case 0x49: k.c = k.c; break;  // MOV C,C
      case 0x4A: k.c = k.d; break;  // MOV C,D
      case 0x4B: k.c = k.e; break;  // MOV C,E
      case 0x4C: k.c = k.h; break;  // MOV C,H
      case 0x4D: k.c = k.l; break;  // MOV C,L
      case 0x4F: k.c = k.a; break;  // MOV C,A
      case 0x50: k.d = k.b; break;  // MOV D,B
      case 0x51: k.d = k.c; break;  // MOV D,C
      case 0x52: k.d = k.d; break;  // MOV D,D
      case 0x53: k.d = k.e; break;  // MOV D,E
      case 0x54: k.d = k.h; break;  // MOV D,H
      case 0x55: k.d = k.l; break;  // MOV D,L
      case 0x57: k.d = k.a; break;  // MOV D,A
      case 0x58: k.e = k.b; break;  // MOV E,B
      case 0x59: k.e = k.c; break;  // MOV E,C
      case 0x5A: k.e = k.d; break;  // MOV E,D
      case 0x5B: k.e = k.e; break;  // MOV E,E
      case 0x5C: k.e = k.h; break;  // MOV E,H
      case 0x5D: k.e = k.l; break;  // MOV E,L
      case 0x5F: k.e = k.a; break;  // MOV E,A
      case 0x60: k.h = k.b; break;  // MOV H,B
      case 0x61: k.h = k.c; break;  // MOV H,C
      case 0x62: k.h = k.d; break;  // MOV H,D
      case 0x63: k.h = k.e; break;  // MOV H,E
      case 0x64: k.h = k.h; break;  // MOV H,H
      case 0x65: k.h = k.l; break;  // MOV H,L
      case 0x67: k.h = k.a; break;  // MOV H,A
      case 0x68: k.l = k.b; break;  // MOV L,B
      case 0x69: k.l = k.c; break;  // MOV L,C
      case 0x6A: k.l = k.d; break;  // MOV L,D
      case 0x6B: k.l = k.e; break;  // MOV L,E
      case 0x6C: k.l = k.h; break;  // MOV L,H
      case 0x6D: k.l = k.l; break;  // MOV L,L
      case 0x6F: k.l = k.a; break;  // MOV L,A
      case 0x78: k.a = k.b; break;  // MOV A,B
      case 0x79: k.a = k.c; break;  // MOV A,C
      case 0x7A: k.a = k.d; break;  // MOV A,D
      case 0x7B: k.a = k.e; break;  // MOV A,E
      case 0x7C: k.a = k.h; break;  // MOV A,H
      case 0x7D: k.a = k.l; break;  // MOV A,L
      case 0x7F: k.a = k.a; break;  // MOV A,A
      // MOV M,r and MOV r,M
      case 0x77: WriteM(k, k.a); break;  // MOV M,A
      case 0x70: WriteM(k, k.b); break;  // MOV M,B
      case 0x71: WriteM(k, k.c); break;  // MOV M,C
      case 0x72: WriteM(k, k.d); break;  // MOV M,D
      case 0x73: WriteM(k, k.e); break;  // MOV M,E
      case 0x74: WriteM(k, k.h); break;  // MOV M,H
      case 0x75: WriteM(k, k.l); break;  // MOV M,L
      case 0x7E: k.a = ReadM(k); break;  // MOV A,M
      case 0x46: k.b = ReadM(k); break;  // MOV B,M
      case 0x4E: k.c = ReadM(k); break;  // MOV C,M
      case 0x56: k.d = ReadM(k); break;  // MOV D,M
      case 0x5E: k.e = ReadM(k); break;  // MOV E,M
      case 0x66: k.h = ReadM(k); break;  // MOV H,M
      case 0x6E: k.l = ReadM(k); break;  // MOV L,M
      // MVI and LXI
      case 0x3E: k.a = FetchBYTE(k); break;  // MVI A,n
      case 0x06: k.b = FetchBYTE(k); break;  // MVI B,n
      case 0x0E: k.c = FetchBYTE(k); break;  // MVI C,n
      case 0x16: k.d = FetchBYTE(k); break;  // MVI D,n
      case 0x1E: k.e = FetchBYTE(k); break;  // MVI E,n
      case 0x26: k.h = FetchBYTE(k); break;  // MVI H,n
      case 0x2E: k.l = FetchBYTE(k); break;  // MVI L,n
      case 0x36: OpMviM(k); break;  // MVI M,n
      case 0x01: OpLXI(k, k.b, k.c); break;  // LXI B,nn
      case 0x11: OpLXI(k, k.d, k.e); break;  // LXI D,nn
      case 0x21: OpLXI(k, k.h, k.l); break;  // LXI H,nn
      case 0x31: k.sp = FetchWORD(k); break;  // LXI SP,nn
      // direct and indirect loads and stores, exchanges
      case 0x3A: OpLDA(k); break;  // LDA nn
      case 0x32: OpSTA(k); break;  // STA nn
      case 0x22: OpSHLD(k); break;  // SHLD nn
      case 0x2A: OpLHLD(k); break;  // LHLD nn
      case 0x0A: k.a = ReadBYTE(k, PairBC(k)); break;  // LDAX B
      case 0x1A: k.a = ReadBYTE(k, PairDE(k)); break;  // LDAX D
      case 0x02: WriteBYTE(k, PairBC(k), k.a); break;  // STAX B
      case 0x12: WriteBYTE(k, PairDE(k), k.a); break;  // STAX D
      case 0xEB: OpXCHG(k); break;  // XCHG
      case 0xE3: OpXTHL(k); break;  // XTHL
      // PUSH and POP
      case 0xC5: OpPUSH(k, k.b, k.c); break;  // PUSH B
      case 0xD5: OpPUSH(k, k.d, k.e); break;  // PUSH D
      case 0xE5: OpPUSH(k, k.h, k.l); break;  // PUSH H
      case 0xF5: OpPUSH(k, k.a, k.f); break;  // PUSH PSW
      case 0xC1: OpPOP(k, k.b, k.c); break;  // POP B
      case 0xD1: OpPOP(k, k.d, k.e); break;  // POP D
      case 0xE1: OpPOP(k, k.h, k.l); break;  // POP H
      case 0xF1: OpPOP(k, k.a, k.f); break;  // POP PSW
      // INR and DCR
      case 0x3C: k.a = OpINR(k.f, k.a); break;  // INR A
      case 0x04: k.b = OpINR(k.f, k.b); break;  // INR B
      case 0x0C: k.c = OpINR(k.f, k.c); break;  // INR C
      case 0x14: k.d = OpINR(k.f, k.d); break;  // INR D
      case 0x1C: k.e = OpINR(k.f, k.e); break;  // INR E
      case 0x24: k.h = OpINR(k.f, k.h); break;  // INR H
      case 0x2C: k.l = OpINR(k.f, k.l); break;  // INR L
      case 0x34: OpInrM(k); break;  // INR M
      case 0x3D: k.a = OpDCR(k.f, k.a); break;  // DCR A
      case 0x05: k.b = OpDCR(k.f, k.b); break;  // DCR B
      case 0x0D: k.c = OpDCR(k.f, k.c); break;  // DCR C
      case 0x15: k.d = OpDCR(k.f, k.d); break;  // DCR D
      case 0x1D: k.e = OpDCR(k.f, k.e); break;  // DCR E
      case 0x25: k.h = OpDCR(k.f, k.h); break;  // DCR H
      case 0x2D: k.l = OpDCR(k.f, k.l); break;  // DCR L
      case 0x35: OpDcrM(k); break;  // DCR M
      // INX, DCX and DAD
      case 0x03: OpINX(k.b, k.c); break;  // INX B
      case 0x13: OpINX(k.d, k.e); break;  // INX D
      case 0x23: OpINX(k.h, k.l); break;  // INX H
      case 0x33: ++k.sp; break;  // INX SP
      case 0x0B: OpDCX(k.b, k.c); break;  // DCX B
      case 0x1B: OpDCX(k.d, k.e); break;  // DCX D
      case 0x2B: OpDCX(k.h, k.l); break;  // DCX H
      case 0x3B: --k.sp; break;  // DCX SP
      case 0x09: OpDAD(k, PairBC(k)); break;  // DAD B
      case 0x19: OpDAD(k, PairDE(k)); break;  // DAD D
      case 0x29: OpDAD(k, PairHL(k)); break;  // DAD H
      case 0x39: OpDAD(k, k.sp); break;  // DAD SP
      // rotates
      case 0x07: OpRLC(k); break;  // RLC
      case 0x0F: OpRRC(k); break;  // RRC
      case 0x17: OpRAL(k); break;  // RAL
      case 0x1F: OpRAR(k); break;  // RAR
      // jumps, calls, returns and restarts
      case 0xC3: OpJMP(k); break;  // JMP nn
      case 0xE9: k.pc = PairHL(k); break;  // PCHL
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
      case 0xA7: OpANA(k, k.a); break;  // ANA A
      case 0xA0: OpANA(k, k.b); break;  // ANA B
      case 0xA1: OpANA(k, k.c); break;  // ANA C
      case 0xA2: OpANA(k, k.d); break;  // ANA D
      case 0xA3: OpANA(k, k.e); break;  // ANA E
      case 0xA4: OpANA(k, k.h); break;  // ANA H
      case 0xA5: OpANA(k, k.l); break;  // ANA L
      case 0xA6: OpANA(k, ReadM(k)); break;  // ANA M
      case 0xE6: OpANA(k, FetchBYTE(k)); break;  // ANI n
      case 0xAF: OpXRA(k, k.a); break;  // XRA A
      case 0xA8: OpXRA(k, k.b); break;  // XRA B
      case 0xA9: OpXRA(k, k.c); break;  // XRA C
      case 0xAA: OpXRA(k, k.d); break;  // XRA D
      case 0xAB: OpXRA(k, k.e); break;  // XRA E
      case 0xAC: OpXRA(k, k.h); break;  // XRA H
      case 0xAD: OpXRA(k, k.l); break;  // XRA L
      case 0xAE: OpXRA(k, ReadM(k)); break;  // XRA M
      case 0xEE: OpXRA(k, FetchBYTE(k)); break;  // XRI n
      case 0xB7: OpORA(k, k.a); break;  // ORA A
      case 0xB0: OpORA(k, k.b); break;  // ORA B
      case 0xB1: OpORA(k, k.c); break;  // ORA C
      case 0xB2: OpORA(k, k.d); break;  // ORA D
      case 0xB3: OpORA(k, k.e); break;  // ORA E
      case 0xB4: OpORA(k, k.h); break;  // ORA H
      case 0xB5: OpORA(k, k.l); break;  // ORA L
      case 0xB6: OpORA(k, ReadM(k)); break;  // ORA M
      case 0xF6: OpORA(k, FetchBYTE(k)); break;  // ORI n
      // carry, complement, SP from HL, ports
      case 0x37: OpSTC(k); break;  // STC
      case 0x3F: OpCMC(k); break;  // CMC
      case 0x2F: OpCMA(k); break;  // CMA
      case 0xF9: k.sp = PairHL(k); break;  // SPHL
      case 0xDB: OpIN(k); break;  // IN n
      case 0xD3: OpOUT(k); break;  // OUT n
      // arithmetic
      case 0x87: OpADD(k, k.a); break;  // ADD A
      case 0x80: OpADD(k, k.b); break;  // ADD B
      case 0x81: OpADD(k, k.c); break;  // ADD C
      case 0x82: OpADD(k, k.d); break;  // ADD D
      case 0x83: OpADD(k, k.e); break;  // ADD E
      case 0x84: OpADD(k, k.h); break;  // ADD H
      case 0x85: OpADD(k, k.l); break;  // ADD L
      case 0x86: OpADD(k, ReadM(k)); break;  // ADD M
      case 0xC6: OpADD(k, FetchBYTE(k)); break;  // ADI n
      case 0x8F: OpADC(k, k.a); break;  // ADC A
      case 0x88: OpADC(k, k.b); break;  // ADC B
      case 0x89: OpADC(k, k.c); break;  // ADC C
      case 0x8A: OpADC(k, k.d); break;  // ADC D
      case 0x8B: OpADC(k, k.e); break;  // ADC E
      case 0x8C: OpADC(k, k.h); break;  // ADC H
      case 0x8D: OpADC(k, k.l); break;  // ADC L
      case 0x8E: OpADC(k, ReadM(k)); break;  // ADC M
      case 0xCE: OpADC(k, FetchBYTE(k)); break;  // ACI n
      case 0x97: OpSUB(k, k.a); break;  // SUB A
      case 0x90: OpSUB(k, k.b); break;  // SUB B
      case 0x91: OpSUB(k, k.c); break;  // SUB C
      case 0x92: OpSUB(k, k.d); break;  // SUB D
      case 0x93: OpSUB(k, k.e); break;  // SUB E
      case 0x94: OpSUB(k, k.h); break;  // SUB H
      case 0x95: OpSUB(k, k.l); break;  // SUB L
      case 0x96: OpSUB(k, ReadM(k)); break;  // SUB M
      case 0xD6: OpSUB(k, FetchBYTE(k)); break;  // SUI n
      case 0x9F: OpSBB(k, k.a); break;  // SBB A
      case 0x98: OpSBB(k, k.b); break;  // SBB B
      case 0x99: OpSBB(k, k.c); break;  // SBB C
      case 0x9A: OpSBB(k, k.d); break;  // SBB D
      case 0x9B: OpSBB(k, k.e); break;  // SBB E
      case 0x9C: OpSBB(k, k.h); break;  // SBB H
      case 0x9D: OpSBB(k, k.l); break;  // SBB L
      case 0x9E: OpSBB(k, ReadM(k)); break;  // SBB M
      case 0xDE: OpSBB(k, FetchBYTE(k)); break;  // SBI n
      case 0xBF: OpCMP(k, k.a); break;  // CMP A
      case 0xB8: OpCMP(k, k.b); break;  // CMP B
      case 0xB9: OpCMP(k, k.c); break;  // CMP C
      case 0xBA: OpCMP(k, k.d); break;  // CMP D
      case 0xBB: OpCMP(k, k.e); break;  // CMP E
      case 0xBC: OpCMP(k, k.h); break;  // CMP H
      case 0xBD: OpCMP(k, k.l); break;  // CMP L
      case 0xBE: OpCMP(k, ReadM(k)); break;  // CMP M
      case 0xFE: OpCMP(k, FetchBYTE(k)); break;  // CPI n
      // decimal adjust and the speaker
      case 0x27: OpDAA(k); break;  // DAA
      case 0xFB: OpEI(); break;  // EI
      case 0xF3: OpDI(); break;  // DI
      // NOP, HLT and the unassigned opcodes: the fetch is all they do
      case 0x00: case 0x08: case 0x10: case 0x18: case 0x20: case 0x28: case 0x30:
      case 0x38: case 0x76: case 0xCB: case 0xD9: case 0xDD: case 0xED: case 0xFD:
        break;
    }
  }
}
