// The memory of the machine and the bus that reaches it. Every fetch,
// operand, stack and port access of the processor, and every memory access
// of the console, is one GetBYTE or PutBYTE: the address comes from reg_PC,
// which steps on by one, and the data travels in LastByte.
#pragma once

#include <cstdint>

#include "video/video.h"

enum : uint32_t {
  RAM_PAGE_SIZE = 0xF000,  // 0000h-EFFFh of each of the four pages
  UCRAM_SIZE = 0x0400,     // common RAM at F000h-F3FFh
  ROM_SIZE = 0x0800,       // monitor ROM at F800h-FFFFh
  DISK_SIZE = 0x10000,     // ROM disk, outside the address space
};

extern uint16_t reg_PC;  // the program counter doubles as the address register
extern uint8_t LastByte;

extern uint8_t* BufPAGE0;
extern uint8_t* BufPAGE1;
extern uint8_t* BufPAGE2;
extern uint8_t* BufPAGE3;
extern uint8_t* BufUCRAM;
extern uint8_t* BufROM;
extern uint8_t* BufDISK;

// System registers, write-only for the emulated program.
extern uint8_t ModeSCR;   // video mode 0-7
extern uint8_t LastPAGE;  // RAM page seen at 0000h-EFFFh
extern uint8_t ScrPAGE;   // screen page: base C000h, 8000h, 4000h, 0000h

// Port latches of the keyboard and ROM-disk interfaces.
extern uint8_t portF4_A, portF4_B, portF4_C, portF4_CFG;
extern uint8_t portF5_A, portF5_B, portF5_C, portF5_CFG;

int AllocMEMORY();  // 0, or -1 when a buffer could not be had
void FreeMEMORY();

// The RAM page for each possible LastPAGE value; values above 3 see page 0.
extern uint8_t* PageTABLE[256];

// The slow halves of the decoders: F400h-F7FFh for reads, F800h-FFFFh and
// F400h-F7FFh for writes.
void ReadIO(uint16_t a);
void WriteHIGH(uint16_t a);
void ReadKEYBOARD(uint16_t a);
void WriteKEYBOARD(uint16_t a);
void ReadROMDISK(uint16_t a);
void WriteROMDISK(uint16_t a);

#ifdef ZAV_BUS_TRACE
// Test builds record every bus access in order.
struct BusACCESS {
  bool write;
  uint16_t addr;
  uint8_t data;
};
void BusRECORD(bool write, uint16_t addr, uint8_t data);
#endif

// Read decoder: the ROM first and paged RAM second, since nearly every
// fetch comes from one of them.
inline void GetBYTE() {
  const uint16_t a = reg_PC++;
  if (a >= 0xF800) {
    LastByte = BufROM[a - 0xF800];
  } else if (a < 0xF000) {
    LastByte = PageTABLE[LastPAGE][a];
  } else if (a < 0xF400) {
    LastByte = BufUCRAM[a - 0xF000];
  } else {
    ReadIO(a);
  }
#ifdef ZAV_BUS_TRACE
  BusRECORD(false, a, LastByte);
#endif
}

inline void PutBYTE() {
  const uint16_t a = reg_PC++;
#ifdef ZAV_BUS_TRACE
  BusRECORD(true, a, LastByte);
#endif
  if (a < 0xF000) {
    uint8_t* const page = PageTABLE[LastPAGE];
    page[a] = LastByte;
    if (page == BufPAGE0 || page == BufPAGE1) ScreenWRITE(a);
  } else if (a < 0xF400) {
    BufUCRAM[a - 0xF000] = LastByte;
  } else {
    WriteHIGH(a);
  }
}
