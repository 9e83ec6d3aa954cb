// The machine's buffers: four RAM pages, the common RAM, the monitor ROM and
// the ROM disk, allocated once at start-up and released once at the end.
#include "memory/memory.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "memory/sysregs.h"

uint16_t reg_PC;
uint8_t LastByte;

uint8_t* BufPAGE0;
uint8_t* BufPAGE1;
uint8_t* BufPAGE2;
uint8_t* BufPAGE3;
uint8_t* BufUCRAM;
uint8_t* BufROM;
uint8_t* BufDISK;

uint8_t* PageTABLE[256];

static void SetPageTABLE() {
  for (uint8_t*& page : PageTABLE) page = BufPAGE0;
  PageTABLE[1] = BufPAGE1;
  PageTABLE[2] = BufPAGE2;
  PageTABLE[3] = BufPAGE3;
}

// An image not yet loaded reads FFh, as the bytes missing from a short file do.
static uint8_t* Erased(size_t size) {
  void* const image = std::malloc(size);
  return image ? static_cast<uint8_t*>(std::memset(image, 0xFF, size)) : nullptr;
}

int AllocMEMORY() {
  if (!(BufUCRAM = static_cast<uint8_t*>(std::calloc(UCRAM_SIZE, 1)))) return -1;
  if (!(BufROM = Erased(ROM_SIZE))) return -1;
  if (!(BufDISK = Erased(DISK_SIZE))) return -1;
  if (!(BufPAGE0 = static_cast<uint8_t*>(std::calloc(RAM_PAGE_SIZE, 1)))) return -1;
  if (!(BufPAGE1 = static_cast<uint8_t*>(std::calloc(RAM_PAGE_SIZE, 1)))) return -1;
  if (!(BufPAGE2 = static_cast<uint8_t*>(std::calloc(RAM_PAGE_SIZE, 1)))) return -1;
  if (!(BufPAGE3 = static_cast<uint8_t*>(std::calloc(RAM_PAGE_SIZE, 1)))) return -1;
  SetPageTABLE();
  return 0;
}

static void Release(uint8_t*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

void FreeMEMORY() {
  Release(BufPAGE3);
  Release(BufPAGE2);
  Release(BufPAGE1);
  Release(BufPAGE0);
  Release(BufUCRAM);
  Release(BufDISK);
  Release(BufROM);
  SetPageTABLE();
}

// The RAM as allocated, the images as loaded.
void MemoryRESET() {
  for (uint8_t* page : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3})
    if (page) std::memset(page, 0, RAM_PAGE_SIZE);
  if (BufUCRAM) std::memset(BufUCRAM, 0, UCRAM_SIZE);
  reg_PC = 0;
  LastByte = 0;
}

// The out-of-line halves of the decoders. Reads of F400h-F7FFh: the two
// interfaces, and the empty block F600h-F7FFh, which answers 00h.
void ReadIO(uint16_t a) {
  LastByte = 0x00;
  if (a < 0xF500) {
    ReadKEYBOARD(a);
  } else if (a < 0xF600) {
    ReadROMDISK(a);
  }
}

// Writes of F400h-FFFFh: the interfaces, the system registers, and nothing
// for the empty block and the ROM above FB00h.
void WriteHIGH(uint16_t a) {
  switch (a >> 8) {
    case 0xF4: WriteKEYBOARD(a); break;
    case 0xF5: WriteROMDISK(a); break;
    case 0xF8:
    case 0xF9:
    case 0xFA: WriteSYSREG(a); break;
    default: break;
  }
}

bool StoreDECODED(uint16_t a, uint8_t v) {
  LastByte = v;
  return BusWRITE(PageTABLE[LastPAGE], a, v);
}

uint8_t BusPEEK(uint16_t a, uint8_t page) {
  const uint16_t kept_pc = reg_PC;
  const uint8_t kept_byte = LastByte, kept_page = LastPAGE;
  const uint64_t kept_reads = KbdREADS;  // a look is no read the machine made
  LastPAGE = page;
  reg_PC = a;
  GetBYTE();
  const uint8_t v = LastByte;
  reg_PC = kept_pc, LastByte = kept_byte, LastPAGE = kept_page;
  KbdREADS = kept_reads;
  return v;
}
