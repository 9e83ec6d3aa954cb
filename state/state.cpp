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
// The body is the fields of BodyFIELDS below, one after the other: the ROM
// images' CRC-32s, the registers and latches, what the host keeps for the
// machine (the count to the next keyboard poll, the speaker, the keyboard's
// last byte and shift bits, whether the frame is on the screen, the
// processor model), the RAM and the frame. The writer, the checker and the
// reader all walk that one list.
#include "state/state.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/files.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/wholefile.h"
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

void AddWORD(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }

void AddLONG(std::vector<uint8_t>& out, uint32_t v) {
  AddWORD(out, uint16_t(v));
  AddWORD(out, uint16_t(v >> 16));
}

uint16_t WordAT(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
uint32_t LongAT(const std::vector<uint8_t>& bytes, size_t at) { return WordAT(bytes, at) | uint32_t(WordAT(bytes, at + 2)) << 16; }

uint32_t CrcOF(const uint8_t* bytes, size_t size) {
  return uint32_t(crc32(crc32(0, Z_NULL, 0), bytes, static_cast<uInt>(size)));
}

enum : uint8_t { FRAME_SHOWN = 0, FRAME_REDRAWN = 1 };

// In kept time the tone changes at an emulated instant, as EI and DI make it.
void PutSPEAKER(uint32_t hz) {
  if (hz == SpeakerHZ()) return;
  if (KeptHZ) SpeakerAT(hz, CpuCYCLES);
  else if (hz) sound(hz);
  else nosound();
}

// In the console the frame is hidden, and leaving it redraws from memory.
// A shown frame has its put-off redraw made first, so that the frame saved
// after it is the picture on the screen.
uint32_t FrameKIND() {
  if (DisplayMODE() != MODE_GRAPHICS) return FRAME_REDRAWN;
  SettleFRAME();
  return FRAME_SHOWN;
}

// The kind is put before the RAM and the frame, and acted on with the frame,
// once the RAM that a redraw reads is in place.
uint8_t KindPUT = FRAME_SHOWN;

// A redraw the running machine had put off belongs to it, not to the state.
void PutFRAME(const uint8_t* frame) {
  PendingREDRAW = nullptr;
  if (KindPUT == FRAME_SHOWN) std::memcpy(FrameBUF, frame, sizeof FrameBUF);
  else if (DisplayMODE() == MODE_GRAPHICS) Refresh();
}

// One field of the body: a number of size bytes (1, 2 or 4, little-endian)
// that the machine gives through get and takes through put, or a block of
// size bytes as the machine holds them (RAM, the frame), given by bytes and
// taken by put_bytes. A number outside least-most, or a byte of a block
// above most, is a value no machine can hold. A number without a put only
// says what the state goes with (the ROM images, the processor model), and
// is checked against this run instead.
struct BodyFIELD {
  const char* name;  // the field out of range is "its NAME"
  uint32_t size;
  uint32_t least = 0, most = UINT32_MAX;
  uint32_t (*get)() = nullptr;
  void (*put)(uint32_t) = nullptr;
  const uint8_t* (*bytes)() = nullptr;
  void (*put_bytes)(const uint8_t* bytes) = nullptr;
  const char* fault = nullptr;  // a block's bytes out of range
};

template <uint8_t* V>
constexpr BodyFIELD ByteFIELD(const char* name, uint32_t most = UINT32_MAX) {
  return {.name = name, .size = 1, .most = most, .get = [] { return uint32_t{*V}; },
          .put = [](uint32_t v) { *V = uint8_t(v); }};
}

template <uint16_t* V>
constexpr BodyFIELD WordFIELD(const char* name) {
  return {.name = name, .size = 2, .get = [] { return uint32_t{*V}; }, .put = [](uint32_t v) { *V = uint16_t(v); }};
}

template <uint8_t** BUFFER, uint32_t SIZE>
constexpr BodyFIELD BlockFIELD(const char* name) {
  return {.name = name, .size = SIZE, .bytes = []() -> const uint8_t* { return *BUFFER; },
          .put_bytes = [](const uint8_t* bytes) { std::memcpy(*BUFFER, bytes, SIZE); }};
}

// Adding a field is a line here, and a new version of the file.
constexpr BodyFIELD BodyFIELDS[] = {
    {.name = "monitor ROM's CRC-32", .size = 4, .get = [] { return CrcOF(BufROM, ROM_SIZE); }},
    {.name = "ROM disk's CRC-32", .size = 4, .get = [] { return CrcOF(BufDISK, DISK_SIZE); }},
    ByteFIELD<&reg_A>("A"), ByteFIELD<&reg_F>("F"), ByteFIELD<&reg_B>("B"), ByteFIELD<&reg_C>("C"),
    ByteFIELD<&reg_D>("D"), ByteFIELD<&reg_E>("E"), ByteFIELD<&reg_H>("H"), ByteFIELD<&reg_L>("L"),
    ByteFIELD<&LastByte>("bus data"),
    ByteFIELD<&ModeSCR>("video mode", 7), ByteFIELD<&LastPAGE>("RAM page", 3), ByteFIELD<&ScrPAGE>("screen page", 3),
    ByteFIELD<&portF4_A>("keyboard port A"), ByteFIELD<&portF4_B>("keyboard port B"),
    ByteFIELD<&portF4_C>("keyboard port C"), ByteFIELD<&portF4_CFG>("keyboard control word"),
    ByteFIELD<&portF5_A>("ROM-disk port A"), ByteFIELD<&portF5_B>("ROM-disk port B"),
    ByteFIELD<&portF5_C>("ROM-disk port C"), ByteFIELD<&portF5_CFG>("ROM-disk control word"),
    WordFIELD<&reg_SP>("SP"), WordFIELD<&reg_PC>("PC"),
    {.name = "count to the next keyboard poll", .size = 2, .least = 1, .most = POLL_MASK + 1,
     .get = [] { return uint32_t{PollDISTANCE()}; }, .put = [](uint32_t v) { SetPollDISTANCE(v); }},
    {.name = "speaker's frequency", .size = 2, .get = [] { return uint32_t{SpeakerHZ()}; }, .put = PutSPEAKER},
    {.name = "last scan code", .size = 1, .get = [] { return uint32_t{KbdSCAN()}; },
     .put = [](uint32_t v) { KbdSETSCAN(uint8_t(v)); }},
    {.name = "shift-key state", .size = 1, .most = 0x0F, .get = [] { return uint32_t{KbdSHIFT()}; },
     .put = [](uint32_t v) { KbdSETSHIFT(uint8_t(v)); }},
    {.name = "screen's kind", .size = 1, .most = FRAME_REDRAWN, .get = FrameKIND,
     .put = [](uint32_t v) { KindPUT = uint8_t(v); }},
    {.name = "processor model", .size = 1, .most = uint32_t(CpuMODEL::I8080),
     .get = [] { return uint32_t(ModelCPU); }},
    BlockFIELD<&BufPAGE0, RAM_PAGE_SIZE>("RAM page 0"), BlockFIELD<&BufPAGE1, RAM_PAGE_SIZE>("RAM page 1"),
    BlockFIELD<&BufPAGE2, RAM_PAGE_SIZE>("RAM page 2"), BlockFIELD<&BufPAGE3, RAM_PAGE_SIZE>("RAM page 3"),
    BlockFIELD<&BufUCRAM, UCRAM_SIZE>("common RAM"),
    {.name = "screen", .size = sizeof FrameBUF, .most = 15, .bytes = []() -> const uint8_t* { return FrameBUF; },
     .put_bytes = PutFRAME, .fault = "its screen holds a colour out of range"},
};

constexpr size_t BodySIZE() {
  size_t size = 0;
  for (const BodyFIELD& field : BodyFIELDS) size += field.size;
  return size;
}
constexpr size_t BODY_SIZE = BodySIZE();
static_assert(VERSION != 1 || BODY_SIZE == 310824, "a body of another layout is another version of the file");

// The field of that name; a name not in the list does not compile.
constexpr size_t FieldNAMED(std::string_view name) {
  for (size_t i = 0; i < std::size(BodyFIELDS); ++i)
    if (BodyFIELDS[i].name == name) return i;
  throw "no field of that name";
}

constexpr size_t FieldAT(size_t field) {
  size_t at = 0;
  for (size_t i = 0; i < field; ++i) at += BodyFIELDS[i].size;
  return at;
}

uint32_t NumberAT(const uint8_t* at, uint32_t size) {
  uint32_t v = 0;
  for (uint32_t i = size; i-- > 0;) v = v << 8 | at[i];
  return v;
}

// A number field as a body holds it.
template <size_t FIELD>
uint32_t SavedNUMBER(const std::vector<uint8_t>& body) {
  return NumberAT(body.data() + FieldAT(FIELD), BodyFIELDS[FIELD].size);
}

std::vector<uint8_t> MachineBODY() {
  std::vector<uint8_t> body;
  body.reserve(BODY_SIZE);
  for (const BodyFIELD& field : BodyFIELDS) {
    if (field.get) {
      const uint32_t v = field.get();
      for (uint32_t i = 0; i < field.size; ++i) body.push_back(uint8_t(v >> (8 * i)));
    } else {
      const uint8_t* bytes = field.bytes();
      body.insert(body.end(), bytes, bytes + field.size);
    }
  }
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

bool OutOfRANGE(const BodyFIELD& field, const uint8_t* at) {
  if (field.get) {
    const uint32_t v = NumberAT(at, field.size);
    return v < field.least || v > field.most;
  }
  return field.most < 0xFF && std::any_of(at, at + field.size, [&field](uint8_t v) { return v > field.most; });
}

// Values that no machine can hold, found in a file whose checksum matched.
std::string ValueFAULT(const std::vector<uint8_t>& body) {
  const uint8_t* at = body.data();
  for (const BodyFIELD& field : BodyFIELDS) {
    if (OutOfRANGE(field, at)) return field.fault ? field.fault : std::string("its ") + field.name + " is out of range";
    at += field.size;
  }
  return "";
}

std::string ImageFAULT(const std::vector<uint8_t>& body) {
  constexpr size_t MONITOR = FieldNAMED("monitor ROM's CRC-32"), DISK = FieldNAMED("ROM disk's CRC-32");
  const bool monitor = SavedNUMBER<MONITOR>(body) != BodyFIELDS[MONITOR].get();
  const bool disk = SavedNUMBER<DISK>(body) != BodyFIELDS[DISK].get();
  if (monitor && disk) return "the monitor ROM and the ROM disk differ";
  if (monitor) return "the monitor ROM differs";
  if (disk) return "the ROM disk differs";
  return "";
}

// The model a run of the loop starts with is the one it keeps, so a state
// of the other model cannot go on in this one.
std::string ModelFAULT(const std::vector<uint8_t>& body) {
  const CpuMODEL saved = static_cast<CpuMODEL>(SavedNUMBER<FieldNAMED("processor model")>(body));
  if (saved == ModelCPU) return "";
  return std::string("it was saved with the processor model ") + ModelNAME(saved) + ", and this run has " +
         ModelNAME(ModelCPU) + " (--cpu)";
}

}  // namespace

bool StateSAVE(const std::string& path, std::string& error) {
  std::vector<uint8_t> file;
  if (!PackBODY(MachineBODY(), file)) {
    error = "cannot pack the machine state";
    return false;
  }
  std::string why;
  if (WriteREPLACING(path, file.data(), file.size(), why)) return true;
  error = "cannot write the state \"" + path + "\": " + why;
  return false;
}

void StateTAKE(std::vector<uint8_t>& body) { body = MachineBODY(); }

namespace {

// A whole state file, read or handed over, checked against this machine.
bool CheckFILE(const std::vector<uint8_t>& file, const std::string& path, SavedMACHINE& saved, std::string& error) {
  std::vector<uint8_t> body;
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

}  // namespace

bool StateREAD(const std::string& path, SavedMACHINE& saved, std::string& error) {
  std::vector<uint8_t> file;
  if (!ReadHEAD(path, file, error)) return false;
  return CheckFILE(file, path, saved, error);
}

void StatePUT(const SavedMACHINE& saved) {
  const uint8_t* at = saved.body.data();
  for (const BodyFIELD& field : BodyFIELDS) {
    if (field.put) field.put(NumberAT(at, field.size));
    if (field.put_bytes) field.put_bytes(at);
    at += field.size;
  }
  KbdDISCARD();  // keystrokes queued for the console belong to the host, not to the state
}

bool StateRESTORE(const std::string& path, std::string& error) {
  SavedMACHINE saved;
  if (!StateREAD(path, saved, error)) return false;
  StatePUT(saved);
  return true;
}

bool StatePACK(std::vector<uint8_t>& file, std::string& error) {
  if (PackBODY(MachineBODY(), file)) return true;
  error = "cannot pack the machine state";
  return false;
}

bool StateUNPACK(const uint8_t* file, size_t size, const std::string& origin, SavedMACHINE& saved,
                 std::string& error) {
  return CheckFILE(std::vector<uint8_t>(file, file + size), origin, saved, error);
}

size_t StateLONGEST() { return LongestFILE(); }

size_t StateLENGTH(const uint8_t* file, size_t size) {
  if (size < HEAD_SIZE) return size;
  uint64_t packed = 0;
  for (int i = 3; i >= 0; --i) packed = packed << 8 | file[PACKED_AT + i];
  return static_cast<size_t>(std::min<uint64_t>(size, HEAD_SIZE + packed + CRC_SIZE));
}
