// The state file, little-endian throughout:
//
//   offset  size  content
//        0     8  "ZAVSTATE"
//        8     2  version, 1
//       10     4  size of the body unpacked
//       14     4  n, size of the body as a zlib stream
//       18     n  the body, packed
//     18+n     4  CRC-32 of every byte before it
//
// The body holds the ROM images' CRC-32s, the registers and latches in the
// order of the tables below, what the host keeps for the machine (the count
// to the next keyboard poll, the speaker, the keyboard's last byte and shift
// bits, whether the frame is on the screen, the processor model), the RAM
// and the frame.
#include "state/state.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/files.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "video/video.h"

namespace {

constexpr char MAGIC[] = "ZAVSTATE";
constexpr uint16_t VERSION = 1;
enum : size_t {
  MAGIC_SIZE = sizeof MAGIC - 1,
  UNPACKED_AT = 10,  // after the version
  PACKED_AT = 14,
  HEAD_SIZE = 18,
  CRC_SIZE = 4,
};
enum : uint8_t { FRAME_SHOWN = 0, FRAME_REDRAWN = 1 };

struct ByteFIELD {
  const char* name;
  uint8_t* value;
  uint8_t max;
};

constexpr ByteFIELD ByteFIELDS[] = {
    {"A", &reg_A, 0xFF}, {"F", &reg_F, 0xFF}, {"B", &reg_B, 0xFF}, {"C", &reg_C, 0xFF},
    {"D", &reg_D, 0xFF}, {"E", &reg_E, 0xFF}, {"H", &reg_H, 0xFF}, {"L", &reg_L, 0xFF},
    {"bus data", &LastByte, 0xFF},
    {"video mode", &ModeSCR, 7}, {"RAM page", &LastPAGE, 3}, {"screen page", &ScrPAGE, 3},
    {"keyboard port A", &portF4_A, 0xFF}, {"keyboard port B", &portF4_B, 0xFF},
    {"keyboard port C", &portF4_C, 0xFF}, {"keyboard control word", &portF4_CFG, 0xFF},
    {"ROM-disk port A", &portF5_A, 0xFF}, {"ROM-disk port B", &portF5_B, 0xFF},
    {"ROM-disk port C", &portF5_C, 0xFF}, {"ROM-disk control word", &portF5_CFG, 0xFF},
};

constexpr uint16_t* WordFIELDS[] = {&reg_SP, &reg_PC};

struct BlockFIELD {
  uint8_t** buffer;
  size_t size;
};

constexpr BlockFIELD BlockFIELDS[] = {
    {&BufPAGE0, RAM_PAGE_SIZE}, {&BufPAGE1, RAM_PAGE_SIZE}, {&BufPAGE2, RAM_PAGE_SIZE},
    {&BufPAGE3, RAM_PAGE_SIZE}, {&BufUCRAM, UCRAM_SIZE},
};

constexpr size_t IMAGE_CRCS = 8, HOST_FIELDS = 2 + 2 + 1 + 1 + 1 + 1;
constexpr size_t BLOCKS_AT = IMAGE_CRCS + std::size(ByteFIELDS) + 2 * std::size(WordFIELDS) + HOST_FIELDS;
constexpr size_t FRAME_AT = BLOCKS_AT + 4 * RAM_PAGE_SIZE + UCRAM_SIZE;
constexpr size_t BODY_SIZE = FRAME_AT + sizeof FrameBUF;

void AddBYTE(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void AddWORD(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }

void AddLONG(std::vector<uint8_t>& out, uint32_t v) {
  AddWORD(out, uint16_t(v));
  AddWORD(out, uint16_t(v >> 16));
}

void AddBLOCK(std::vector<uint8_t>& out, const uint8_t* block, size_t size) { out.insert(out.end(), block, block + size); }

// Reads a body whose size has been checked, so it never runs past the end.
struct BodyREADER {
  const std::vector<uint8_t>& bytes;
  size_t at;
};

uint8_t TakeBYTE(BodyREADER& in) { return in.bytes[in.at++]; }

uint16_t TakeWORD(BodyREADER& in) {
  const uint8_t low = TakeBYTE(in);
  return uint16_t(low | TakeBYTE(in) << 8);
}

uint16_t WordAT(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
uint32_t LongAT(const std::vector<uint8_t>& bytes, size_t at) { return WordAT(bytes, at) | uint32_t(WordAT(bytes, at + 2)) << 16; }

uint32_t CrcOF(const uint8_t* bytes, size_t size) {
  return uint32_t(crc32(crc32(0, Z_NULL, 0), bytes, static_cast<uInt>(size)));
}

std::vector<uint8_t> MachineBODY() {
  std::vector<uint8_t> body;
  body.reserve(BODY_SIZE);
  AddLONG(body, CrcOF(BufROM, ROM_SIZE));
  AddLONG(body, CrcOF(BufDISK, DISK_SIZE));
  for (const ByteFIELD& field : ByteFIELDS) AddBYTE(body, *field.value);
  for (const uint16_t* word : WordFIELDS) AddWORD(body, *word);
  AddWORD(body, uint16_t(PollDISTANCE()));
  AddWORD(body, uint16_t(SpeakerHZ()));
  AddBYTE(body, KbdSCAN());
  AddBYTE(body, KbdSHIFT());
  // In the console the frame is hidden, and leaving it redraws from memory.
  const bool shown = DisplayMODE() == MODE_GRAPHICS;
  if (shown) SettleFRAME();
  AddBYTE(body, shown ? FRAME_SHOWN : FRAME_REDRAWN);
  AddBYTE(body, static_cast<uint8_t>(ModelCPU));
  for (const BlockFIELD& block : BlockFIELDS) AddBLOCK(body, *block.buffer, block.size);
  AddBLOCK(body, FrameBUF, sizeof FrameBUF);
  return body;
}

bool PackBODY(const std::vector<uint8_t>& body, std::vector<uint8_t>& file) {
  file.assign(MAGIC, MAGIC + MAGIC_SIZE);
  AddWORD(file, VERSION);
  AddLONG(file, uint32_t(body.size()));
  uLongf packed = compressBound(body.size());
  file.resize(HEAD_SIZE + packed);
  if (compress2(file.data() + HEAD_SIZE, &packed, body.data(), body.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  file.resize(HEAD_SIZE + packed);
  for (int i = 0; i < 4; ++i) file[PACKED_AT + i] = uint8_t(packed >> (8 * i));
  AddLONG(file, CrcOF(file.data(), file.size()));
  return true;
}

std::string SystemERROR(const std::string& what) { return what + ": " + std::strerror(errno); }

// mkstemp makes the file readable by its owner alone; a state is as
// readable as any other file the user creates.
bool ModeAsCREATED(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, 0666 & ~mask) == 0;
}

bool WriteALL(int fd, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return fsync(fd) == 0;
}

// A temporary file beside path, renamed over it once complete: the rename
// replaces the old file in one step, or not at all.
bool WriteREPLACING(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  bool done = fd >= 0 && ModeAsCREATED(fd) && WriteALL(fd, bytes);
  int why = errno;
  if (fd >= 0 && close(fd) != 0 && done) done = false, why = errno;
  if (done && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  if (done) why = errno;
  if (fd >= 0) unlink(temp.c_str());
  errno = why;
  error = SystemERROR("cannot write the state \"" + path + "\"");
  return false;
}

size_t LongestFILE() { return HEAD_SIZE + compressBound(BODY_SIZE) + CRC_SIZE; }

// At most one byte more than any state file can hold, so that a larger
// file is seen to be too long without reading all of it. Only a regular
// file is opened: a pipe or a terminal would hold the emulator up.
bool ReadHEAD(const std::string& path, std::vector<uint8_t>& file, std::string& error) {
  std::error_code kind;
  if (std::filesystem::exists(path, kind) && !std::filesystem::is_regular_file(path, kind)) {
    error = "cannot read the state \"" + path + "\": it is not a file";
    return false;
  }
  FILE* in = OpenREADING(path.c_str());
  if (!in) {
    error = SystemERROR("cannot read the state \"" + path + "\"");
    return false;
  }
  file.resize(LongestFILE() + 1);
  file.resize(std::fread(file.data(), 1, file.size(), in));
  const bool failed = std::ferror(in);
  std::fclose(in);
  if (failed) error = "cannot read the state \"" + path + "\"";
  return !failed;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The file's frame around the body: "" when it holds a whole, undamaged body.
std::string FrameFAULT(const std::vector<uint8_t>& file, const std::string& path) {
  if (file.size() < MAGIC_SIZE || std::memcmp(file.data(), MAGIC, MAGIC_SIZE) != 0)
    return Quoted(path) + " is not a machine state of this emulator";
  if (file.size() < UNPACKED_AT) return Quoted(path) + " is truncated";
  if (const uint16_t version = WordAT(file, MAGIC_SIZE); version != VERSION)
    return Quoted(path) + " is a machine state of version " + std::to_string(version) +
           "; this emulator reads version " + std::to_string(VERSION);
  if (file.size() < HEAD_SIZE) return Quoted(path) + " is truncated";
  const uint64_t whole = uint64_t{HEAD_SIZE} + LongAT(file, PACKED_AT) + CRC_SIZE;
  if (file.size() < whole) return Quoted(path) + " is truncated";
  if (file.size() > whole) return Quoted(path) + " is damaged: it goes on past its end";
  if (CrcOF(file.data(), file.size() - CRC_SIZE) != LongAT(file, file.size() - CRC_SIZE))
    return Quoted(path) + " is damaged: its checksum does not match";
  return "";
}

bool UnpackBODY(const std::vector<uint8_t>& file, std::vector<uint8_t>& body) {
  if (LongAT(file, UNPACKED_AT) != BODY_SIZE) return false;
  body.resize(BODY_SIZE);
  uLongf size = BODY_SIZE;
  const uLong packed = LongAT(file, PACKED_AT);
  return uncompress(body.data(), &size, file.data() + HEAD_SIZE, packed) == Z_OK && size == BODY_SIZE;
}

// Values that no machine can hold, found in a file whose checksum matched.
std::string ValueFAULT(const std::vector<uint8_t>& body) {
  BodyREADER in{body, IMAGE_CRCS};
  for (const ByteFIELD& field : ByteFIELDS)
    if (TakeBYTE(in) > field.max) return std::string("its ") + field.name + " is out of range";
  in.at += 2 * std::size(WordFIELDS);
  const unsigned distance = TakeWORD(in);
  if (distance < 1 || distance > POLL_MASK + 1u) return "its count to the next keyboard poll is out of range";
  in.at += 3;  // the speaker's frequency and the last scan code take any value
  if (TakeBYTE(in) > 0x0F) return "its shift-key state is out of range";
  if (TakeBYTE(in) > FRAME_REDRAWN) return "its screen's kind is out of range";
  if (TakeBYTE(in) > static_cast<uint8_t>(CpuMODEL::I8080)) return "its processor model is out of range";
  if (std::any_of(body.begin() + FRAME_AT, body.end(), [](uint8_t pixel) { return pixel > 15; }))
    return "its screen holds a colour out of range";
  return "";
}

std::string ImageFAULT(const std::vector<uint8_t>& body) {
  const bool monitor = LongAT(body, 0) != CrcOF(BufROM, ROM_SIZE);
  const bool disk = LongAT(body, 4) != CrcOF(BufDISK, DISK_SIZE);
  if (monitor && disk) return "the monitor ROM and the ROM disk differ";
  if (monitor) return "the monitor ROM differs";
  if (disk) return "the ROM disk differs";
  return "";
}

// The model a run of the loop starts with is the one it keeps, so a state
// of the other model cannot go on in this one.
std::string ModelFAULT(const std::vector<uint8_t>& body) {
  const CpuMODEL saved = static_cast<CpuMODEL>(body[BLOCKS_AT - 1]);
  if (saved == ModelCPU) return "";
  return std::string("it was saved with the processor model ") + ModelNAME(saved) + ", and this run has " +
         ModelNAME(ModelCPU) + " (--cpu)";
}

// In kept time the tone changes at an emulated instant, as EI and DI make it.
void PutSPEAKER(unsigned hz) {
  if (hz == SpeakerHZ()) return;
  if (KeptHZ) SpeakerAT(hz, CpuCYCLES);
  else if (hz) sound(hz);
  else nosound();
}

// A redraw the running machine had put off belongs to it, not to the state.
void PutFRAME(const std::vector<uint8_t>& body, uint8_t kind) {
  PendingREDRAW = nullptr;
  if (kind == FRAME_SHOWN) std::copy(body.begin() + FRAME_AT, body.end(), FrameBUF);
  else if (DisplayMODE() == MODE_GRAPHICS) Refresh();
}

}  // namespace

bool StateSAVE(const std::string& path, std::string& error) {
  std::vector<uint8_t> file;
  if (!PackBODY(MachineBODY(), file)) {
    error = "cannot pack the machine state";
    return false;
  }
  return WriteREPLACING(path, file, error);
}

void StateTAKE(std::vector<uint8_t>& body) { body = MachineBODY(); }

bool StateREAD(const std::string& path, SavedMACHINE& saved, std::string& error) {
  std::vector<uint8_t> file, body;
  if (!ReadHEAD(path, file, error)) return false;
  error = FrameFAULT(file, path);
  if (!error.empty()) return false;
  if (!UnpackBODY(file, body)) {
    error = Quoted(path) + " is damaged: its body does not unpack";
    return false;
  }
  if (const std::string fault = ValueFAULT(body); !fault.empty()) {
    error = Quoted(path) + " is damaged: " + fault;
    return false;
  }
  if (const std::string fault = ImageFAULT(body); !fault.empty()) {
    error = Quoted(path) + " was saved with other ROM images: " + fault;
    return false;
  }
  if (const std::string fault = ModelFAULT(body); !fault.empty()) {
    error = Quoted(path) + " cannot go on here: " + fault;
    return false;
  }
  saved.body = std::move(body);
  return true;
}

void StatePUT(const SavedMACHINE& saved) {
  BodyREADER in{saved.body, IMAGE_CRCS};
  for (const ByteFIELD& field : ByteFIELDS) *field.value = TakeBYTE(in);
  for (uint16_t* word : WordFIELDS) *word = TakeWORD(in);
  SetPollDISTANCE(TakeWORD(in));
  PutSPEAKER(TakeWORD(in));
  KbdSETSCAN(TakeBYTE(in));
  KbdSETSHIFT(TakeBYTE(in));
  KbdDISCARD();  // keystrokes queued for the console belong to the host, not to the state
  const uint8_t kind = TakeBYTE(in);
  in.at += 1;  // the processor model, which is this run's
  for (const BlockFIELD& block : BlockFIELDS) {
    std::memcpy(*block.buffer, saved.body.data() + in.at, block.size);
    in.at += block.size;
  }
  PutFRAME(saved.body, kind);
}

bool StateRESTORE(const std::string& path, std::string& error) {
  SavedMACHINE saved;
  if (!StateREAD(path, saved, error)) return false;
  StatePUT(saved);
  return true;
}
