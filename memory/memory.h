// The memory of the machine and the bus that reaches it.
//
// Address     Read                              Write
// 0000-EFFF   RAM page LastPAGE (0-3)           RAM page LastPAGE; in pages 0 and 1
//                                               a byte inside the shown screen is
//                                               drawn at once
// F000-F3FF   common RAM                        common RAM
// F400-F4FF   keyboard interface (F4xx & 3:     keyboard interface
//             port A, B, C, configuration)
// F500-F5FF   ROM-disk interface (same ports)   ROM-disk interface
// F600-F7FF   00h                               nothing
// F800-F8FF   monitor ROM                       video-mode register ModeSCR
// F900-F9FF   monitor ROM                       RAM-page register LastPAGE
// FA00-FAFF   monitor ROM                       screen-page register ScrPAGE
// FB00-FFFF   monitor ROM                       nothing
//
// IN and OUT reach the same map at port * 257. The console and the tests
// use GetBYTE and PutBYTE: the address in reg_PC, which steps on by one,
// the data in LastByte. The processor's loop passes addresses directly to
// the same two decoders, BusREAD and BusWRITE, and leaves LastByte as they
// would.
#pragma once

#include <cstdint>

#include "memory/sysregs.h"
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
