// Machine states on damaged files. A refused file leaves the machine as it
// was: memory, registers, latches, the frame and the keyboard, its queue of
// keys included. A file that is taken restores a machine whose own save
// restores the same machine again.
//
// Input: a mode byte, then
//   0  a whole file, its checksum made right, so that damage past the frame
//      reaches the unpacking;
//   1  changes to a real state file: three bytes each, a position (low byte
//      first) taken modulo the file's size and the new byte; the checksum is
//      made right again;
//   2  the same changes to a real state's unpacked body, which is then packed
//      and framed properly, so that every value reaches the body's checks.
//      A position from 8000h on counts back from the body's end (the frame).
// A real state file is the machine's own save, so the changes follow the
// layout of the file whatever it holds.
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "frontend/headless/headless.h"
#include "memory/memory.h"
#include "memory/sysregs.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/fuzz/fuzz.h"
#include "video/video.h"

namespace {

constexpr size_t HEAD_SIZE = 18, UNPACKED_AT = 10, PACKED_AT = 14, CRC_SIZE = 4;

std::string TempDIR;

void RemoveTEMP() { std::filesystem::remove_all(TempDIR); }

// In memory where the host has a tmpfs, as the loader's target does.
std::string MakeTEMP() {
  for (std::string dir : {"/dev/shm/zav-state-fuzz.XXXXXX", "/tmp/zav-state-fuzz.XXXXXX"}) {
    if (!::mkdtemp(dir.data())) continue;
    TempDIR = dir;
    std::atexit(RemoveTEMP);
    return dir;
  }
  Require(false, "a directory for the files");
  return {};
}

std::string ReadFILE(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFILE(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

uint32_t LongAT(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + i]);
  return v;
}

void PutLONG(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (8 * i));
}

void FixCRC(std::string& file) {
  if (file.size() < CRC_SIZE) return;
  const size_t body = file.size() - CRC_SIZE;
  PutLONG(file, body, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(file.data()), uInt(body))));
}

std::string Unpack(const std::string& file) {
  std::string body(LongAT(file, UNPACKED_AT), '\0');
  uLongf size = body.size();
  const int unpacked = uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                                  reinterpret_cast<const Bytef*>(file.data() + HEAD_SIZE), LongAT(file, PACKED_AT));
  Require(unpacked == Z_OK && size == body.size(), "a saved state unpacks");
  return body;
}

// The frame of the real file around another body.
std::string Pack(const std::string& real, const std::string& body) {
  std::string file = real.substr(0, HEAD_SIZE);
  uLongf packed = compressBound(body.size());
  file.resize(HEAD_SIZE + packed);
  const int done = compress2(reinterpret_cast<Bytef*>(file.data() + HEAD_SIZE), &packed,
                             reinterpret_cast<const Bytef*>(body.data()), body.size(), 1);
  Require(done == Z_OK, "a body packs");
  file.resize(HEAD_SIZE + packed + CRC_SIZE);
  PutLONG(file, UNPACKED_AT, uint32_t(body.size()));
  PutLONG(file, PACKED_AT, uint32_t(packed));
  FixCRC(file);
  return file;
}

void Change(FuzzINPUT& in, std::string& bytes, bool from_end) {
  while (in.left >= 3) {
    const uint16_t at = in.Word();
    const char v = char(in.Byte());
    if (from_end && at >= 0x8000) bytes[bytes.size() - 1 - (at - 0x8000u) % bytes.size()] = v;
    else bytes[at % bytes.size()] = v;
  }
}

// Everything of the machine a restore may change, and the keyboard's queue,
// which a taken state empties.
struct MachineCOPY {
  std::vector<uint8_t> memory;
  std::vector<uint8_t> values;
  std::vector<uint16_t> words;
  bool operator==(const MachineCOPY&) const = default;
};

MachineCOPY CopyMACHINE() {
  MachineCOPY copy;
  for (const uint8_t* block : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3})
    copy.memory.insert(copy.memory.end(), block, block + RAM_PAGE_SIZE);
  copy.memory.insert(copy.memory.end(), BufUCRAM, BufUCRAM + UCRAM_SIZE);
  copy.memory.insert(copy.memory.end(), FrameBUF, FrameBUF + sizeof FrameBUF);
  copy.values = {reg_A,    reg_F,    reg_B,      reg_C,    reg_D,    reg_E,    reg_H,      reg_L,
                 LastByte, ModeSCR,  LastPAGE,   ScrPAGE,  portF4_A, portF4_B, portF4_C,   portF4_CFG,
                 portF5_A, portF5_B, portF5_C,   portF5_CFG, KbdSCAN(), KbdSHIFT(), uint8_t(ModelCPU)};
  copy.words = {reg_SP, reg_PC, uint16_t(PollDISTANCE()), uint16_t(SpeakerHZ())};
  return copy;
}

// The keys queued are taken to be compared and queued again.
std::vector<uint16_t> TakeKEYS() {
  std::vector<uint16_t> keys;
  while (KeyPENDING()) keys.push_back(KeyTAKE());
  for (uint16_t key : keys) KeyQUEUE(key);
  return keys;
}

// A machine that is not at power-on, so that a restore that changed
// anything would show: a pattern in memory, registers, latches, keys.
void SetMACHINE() {
  for (uint8_t* block : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3})
    for (size_t i = 0; i < RAM_PAGE_SIZE; ++i) block[i] = uint8_t(i * 7 + (block == BufPAGE2));
  std::memset(BufUCRAM, 0x3C, UCRAM_SIZE);
  reg_A = 1, reg_B = 2, reg_C = 3, reg_D = 4, reg_E = 5, reg_H = 6, reg_L = 7, reg_F = 0x93;
  reg_SP = 0xEFF0, reg_PC = 0x1234;
  LastPAGE = 1, ModeSCR = 6, ScrPAGE = 0;
  portF4_A = 0xFE;
  Refresh();
  KbdRESET();
  KeyDOWN(SCAN_SPACE);
  KeyUP(SCAN_SPACE);
  KbdSETSHIFT(0x04);
}

struct Fixture {
  std::string dir, path, real;
};

Fixture& Setup() {
  static Fixture fixture = [] {
    Fixture f;
    f.dir = MakeTEMP();
    f.path = f.dir + "/s.state";
    Require(AllocMEMORY() == 0, "the machine's buffers");
    for (size_t i = 0; i < ROM_SIZE; ++i) BufROM[i] = uint8_t(i);
    std::memset(BufDISK, 0xFF, DISK_SIZE);
    HeadlessSTART(ScriptEND::QUIT);
    SetDisplayMODE(MODE_GRAPHICS);
    CPU_reset();
    SetMACHINE();
    std::string error;
    Require(StateSAVE(f.path, error), "the machine saves");
    f.real = ReadFILE(f.path);
    return f;
  }();
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = Setup();
  FuzzINPUT in{data, size};
  const uint8_t mode = in.Byte() % 3;
  std::string file;
  if (mode == 0) {
    file = in.Rest();
    FixCRC(file);
  } else if (mode == 1) {
    file = f.real;
    Change(in, file, false);
    FixCRC(file);
  } else {
    std::string body = Unpack(f.real);
    Change(in, body, true);
    file = Pack(f.real, body);
  }
  WriteFILE(f.path, file);

  HeadlessSTART(ScriptEND::QUIT);
  SetDisplayMODE(MODE_GRAPHICS);
  CPU_reset();
  SetMACHINE();
  const MachineCOPY before = CopyMACHINE();
  const std::vector<uint16_t> keys = TakeKEYS();
  std::string error;
  if (!StateRESTORE(f.path, error)) {
    Require(!error.empty(), "a refusal says why");
    Require(CopyMACHINE() == before && TakeKEYS() == keys, "a refused state leaves the machine as it was");
    return 0;
  }
  Require(!KeyPENDING(), "a restored machine has no keys of the host's queued");

  // Saved again and restored, the machine is the one the state gave.
  const MachineCOPY restored = CopyMACHINE();
  Require(StateSAVE(f.path, error), "a restored machine saves");
  SetMACHINE();
  Require(StateRESTORE(f.path, error), "its own save restores");
  Require(CopyMACHINE() == restored, "the machine's own save gives the same machine");
  return 0;
}
