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

// The read decoder, for address a with `page` the RAM page seen at
// 0000h-EFFFh. Paged RAM is tested first: it is where nearly every fetch
// and data access goes, and the ranges do not overlap, so the order changes
// nothing else.
inline uint8_t BusREAD(const uint8_t* page, uint16_t a) {
  uint8_t v;
  if (a < 0xF000) [[likely]] {
    v = page[a];
  } else if (a >= 0xF800) {
    v = BufROM[a - 0xF800];
  } else if (a < 0xF400) {
    v = BufUCRAM[a - 0xF000];
  } else {
    ReadIO(a);
    v = LastByte;
  }
  LastByte = v;
#ifdef ZAV_BUS_TRACE
  BusRECORD(false, a, v);
#endif
  return v;
}

// The write decoder. `shown` says whether `page` holds a screen plane (page
// 0 or 1). Returns true when the write reached F400h-FFFFh, where a system
// register may have selected another RAM page for the next access.
inline bool BusWRITE(uint8_t* page, bool shown, uint16_t a, uint8_t v) {
  LastByte = v;
#ifdef ZAV_BUS_TRACE
  BusRECORD(true, a, v);
#endif
  if (a < 0xF000) {
    page[a] = v;
    if (shown) ScreenWRITE(a);
    return false;
  }
  if (a < 0xF400) {
    BufUCRAM[a - 0xF000] = v;
    return false;
  }
  WriteHIGH(a);
  return true;
}

inline bool ScreenPLANE(const uint8_t* page) { return page == BufPAGE0 || page == BufPAGE1; }

// The bus as the console and tests see it: the address in reg_PC, which
// steps on by one, and the data in LastByte.
inline void GetBYTE() { BusREAD(PageTABLE[LastPAGE], reg_PC++); }

inline void PutBYTE() {
  uint8_t* const page = PageTABLE[LastPAGE];
  BusWRITE(page, ScreenPLANE(page), reg_PC++, LastByte);
}
