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
// the same two decoders, BusREAD and BusWRITE (its stores by way of a map
// of the blocks where a store needs nothing more, BusSTORE), and keeps its
// data byte in a register of its own until something can look at LastByte.
// Addresses are 16-bit values, passed in a host word (HostWORD).
#pragma once

#include <cstdint>

// A 16-bit address or register pair held at the host's own width, so that it
// indexes memory as it is: a narrower one would need a zero extension at
// each use, which the compiler cannot prove away from one handler to the next.
using HostWORD = uintptr_t;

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

// The host's note of what the program has looked at: bit n set when a
// port B read showed the rows of key-matrix column n, since the host last
// cleared it. A paste waits on it; nothing in the machine reads it.
extern uint8_t ColumnsREAD;
int MatrixCOLUMN(uint8_t scan);  // the column that holds the key of a make code; -1 for none

int AllocMEMORY();  // 0, or -1 when a buffer could not be had; images not yet loaded read FFh
void FreeMEMORY();
void MemoryRESET();  // RAM cleared, reg_PC and LastByte 0; the images stay

// The byte the processor would read at a with RAM page `page` seen at
// 0000h-EFFFh, through the same decoder as GetBYTE, for the debugger, the
// CP/M runner and the tests to look with: reg_PC, LastByte and LastPAGE are
// left as they were, and reading changes no device of this machine.
uint8_t BusPEEK(uint16_t a, uint8_t page);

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
void KbdPortRESET();   // the keyboard interface's latches 0, no reads counted
// Every read of F400h-F4FFh the bus has decoded since the reset, the
// processor's and the console's alike: a ROM that reads the keyboard is
// ready for a key. The count costs the loop nothing, the read being out of
// line already.
extern uint64_t KbdREADS;
void DiskPortRESET();  // the ROM-disk interface's latches 0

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
// nothing else. The byte read is the result; LastByte is set by the device
// that answered, if any, and otherwise left to the caller.
inline uint8_t BusREAD(const uint8_t* page, HostWORD a) {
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
#ifdef ZAV_BUS_TRACE
  BusRECORD(false, a, v);
#endif
  return v;
}

inline bool ScreenPLANE(const uint8_t* page) { return page == BufPAGE0 || page == BufPAGE1; }

// The write decoder; the devices and system registers take the byte from
// LastByte, which the caller has set to v. Returns true when the write
// reached F400h-FFFFh, where a system register may have selected another
// RAM page or screen for the next access.
inline bool BusWRITE(uint8_t* page, HostWORD a, uint8_t v) {
#ifdef ZAV_BUS_TRACE
  BusRECORD(true, a, v);
#endif
  if (a < 0xF000) {
    page[a] = v;
    if (ScreenPLANE(page)) ScreenWRITE(a);
    return false;
  }
  if (a < 0xF400) {
    BufUCRAM[a - 0xF000] = v;
    return false;
  }
  WriteHIGH(a);
  return true;
}

// The processor's stores look their 256-byte block up first: most land in
// the selected RAM page away from the shown screen, or in the common RAM,
// where the store is all there is to do. The others take the whole decoder.
enum StoreKIND : uint8_t { STORE_PAGE, STORE_COMMON, STORE_DECODE };

struct StoreMAPS {
  uint8_t hidden[256];     // pages 2 and 3, which no screen shows
  uint8_t shown[4][256];   // pages 0 and 1, by screen page (base C000h, 8000h, 4000h, 0000h)
};

// Only the visible window of the screen, columns 0-39 from its base, needs
// the redraw; the devices and the system registers need the decoder.
constexpr StoreKIND HighKIND(int block) { return block < 0xF4 ? STORE_COMMON : STORE_DECODE; }

constexpr StoreMAPS MakeStoreMAPS() {
  StoreMAPS m{};
  for (int block = 0; block < 256; ++block) {
    const bool page = block < 0xF0;
    m.hidden[block] = page ? STORE_PAGE : HighKIND(block);
    for (int screen = 0; screen < 4; ++screen) {
      const int column = (block - (3 - screen) * 0x40) & 0xFF;
      m.shown[screen][block] = !page ? HighKIND(block) : column >= 40 ? STORE_PAGE : STORE_DECODE;
    }
  }
  return m;
}
inline constexpr StoreMAPS StoreMAP = MakeStoreMAPS();

// The store kinds for `page` with the screen as it is selected now.
inline const uint8_t* StoreKINDS(const uint8_t* page) {
  return ScreenPLANE(page) ? StoreMAP.shown[3 - (ScreenBASE() >> 14)] : StoreMAP.hidden;
}

// The rest of a processor store, out of line: the whole decoder on the
// selected page, with LastByte set for the devices. Returns as BusWRITE.
bool StoreDECODED(uint16_t a, uint8_t v);

// Whether a processor store at a is a plain store into the page.
inline bool PlainSTORE(const uint8_t* kinds, HostWORD a) { return kinds[a >> 8] == STORE_PAGE; }

// A processor store into `page` whose kinds are `kinds`; true when the
// selected page or screen may have changed.
inline bool BusSTORE(uint8_t* page, const uint8_t* kinds, HostWORD a, uint8_t v) {
  const uint8_t kind = kinds[a >> 8];
  if (kind == STORE_PAGE) [[likely]] {
#ifdef ZAV_BUS_TRACE
    BusRECORD(true, a, v);
#endif
    page[a] = v;
    return false;
  }
  if (kind == STORE_DECODE) return StoreDECODED(a, v);
#ifdef ZAV_BUS_TRACE
  BusRECORD(true, a, v);
#endif
  BufUCRAM[a - 0xF000] = v;
  return false;
}

// The bus as the console and tests see it: the address in reg_PC, which
// steps on by one, and the data in LastByte.
inline void GetBYTE() { LastByte = BusREAD(PageTABLE[LastPAGE], reg_PC++); }

inline void PutBYTE() { BusWRITE(PageTABLE[LastPAGE], reg_PC++, LastByte); }
