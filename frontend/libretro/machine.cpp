// The core's back end. The machine always keeps time here (a frontend calls
// a core sixty times a second and expects that much of its time each call),
// so the shell's run loop runs in slices of one emulated millisecond, and
// every slice goes through Pace. A frame lends the machine 1/60 s of clock
// states: Pace hands the frame back once they are spent, at the end of the
// slice that spent them, and the next frame resumes it there, its input
// taken in that same slice. The console's key waits and the machine's
// delays hand the frame back at once and go on in the frames that follow,
// a delay for as many frames as it lasts. Nothing here looks at the host's
// clock: the same input on the same frames gives the same machine, which is
// what rewind, run-ahead and netplay need of a core.
#include "frontend/libretro/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

#include "console/console.h"
#include "frontend/libretro/fiber.h"
#include "frontend/libretro/images.h"
#include "frontend/libretro/keymap.h"
#include "frontend/pace.h"
#include "frontend/session.h"
#include "memory/memory.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "shell/shell.h"
#include "state/state.h"

namespace {

RetroSETUP Setup;
std::vector<std::string> Args;  // the machine's command line: the images, named for its banner
std::vector<char*> Argv;
ProgramFILE Program;
std::string StartERROR;
// The program waits for the banner's end; a state restored says whether it
// still does, wherever the machine stands then.
bool ProgramDUE = false;

// Time. Budget holds the clock states the machine may still run in this
// frame; a slice overshoots it by less than a millisecond, which the next
// frame makes good. Spare carries the clock's remainder from frame to frame,
// so that 60 frames are exactly one emulated second.
int64_t Budget = 0;
uint64_t Spare = 0;
uint64_t Paced = 0;   // CpuCYCLES at the last slice
uint64_t Frames = 0;  // the frontend's frames since the start: the host clock of the blink and the waits

// The frontend may call its keyboard callback on a thread of its own.
struct HostKEY {
  bool down;
  uint8_t scan;
};
std::mutex PendingLOCK;
std::vector<HostKEY> Pending;
uint16_t PadHELD = 0;

RgbIMAGE Image;
KeptSOUND Sound;
int16_t Samples[RETRO_SAMPLES];

// The console's bell, a short beep over the tone, as the window rings it.
constexpr unsigned BELL_HZ = 896;
constexpr unsigned BELL_SAMPLES = SPEAKER_RATE * 150 / 1000;
constexpr int BELL_LEVEL = 5000;
unsigned BellLEFT = 0;
uint32_t BellPHASE = 0;

uint64_t NowMS() { return Frames * 1000 / RETRO_FPS; }

uint64_t FrameCYCLES() {
  Spare += KeptHZ;
  const uint64_t cycles = Spare / RETRO_FPS;
  Spare %= RETRO_FPS;
  return cycles;
}

bool PendingANY() {
  const std::lock_guard<std::mutex> lock(PendingLOCK);
  return !Pending.empty();
}

// ---- The back end the session drives.

void Pump() {
  const std::lock_guard<std::mutex> lock(PendingLOCK);
  for (const HostKEY& key : Pending) SessionKEY(key.down, key.scan);
  Pending.clear();
}

void StartDUE() {
  if (!ProgramDUE) return;
  ProgramDUE = false;
  StartPROGRAM(Program);
}

// A state saved during the banner and restored while the machine runs
// brings the rest of the banner's time back with it, and the program's start.
void Pace(uint64_t cycle) {
  Budget -= static_cast<int64_t>(cycle - Paced);
  Paced = cycle;
  Sound.horizon = cycle;
  while (Budget <= 0 && !HostQUIT()) FiberYIELD();
  StartDUE();
}

uint64_t Wait() {
  const uint64_t since = NowMS();
  while (!PendingANY() && !HostQUIT()) FiberYIELD();
  return NowMS() - since;
}

void Sleep(unsigned ms) {
  Budget -= static_cast<int64_t>(uint64_t{ms} * KeptHZ / 1000);
  while (Budget <= 0 && !HostQUIT()) FiberYIELD();
}

void Edge(unsigned hz, uint64_t cycle) { WaveCHANGE(Sound.wave, cycle, hz); }

void Bell() {
  BellLEFT = BELL_SAMPLES;
  BellPHASE = 0;
}

void Nothing() {}
void NoMODE(int) {}
void NoTONE(unsigned) {}
void NoTEXT(const std::string&) {}

constexpr BackEND RetroBACKEND = {.pump = Pump,
                                  .poll = Nothing,
                                  .pace = Pace,
                                  .wait = Wait,
                                  .sleep = Sleep,
                                  .present = Nothing,
                                  .mode = NoMODE,
                                  .tone = NoTONE,
                                  .edge = Edge,
                                  .bell = Bell,
                                  .status = NoTEXT,
                                  .notice = NoTEXT,
                                  .now_ms = NowMS};

// ---- The machine's start, as the shell runs it.

// An image from the system directory, read as the shell reads its files (a
// short one padded with FFh); else the one built into the core.
bool FillIMAGE(uint8_t* buffer, size_t size, const std::string& path, const uint8_t* own, size_t own_size) {
  size_t filled = std::min(size, own_size);
  if (path.empty()) {
    std::memcpy(buffer, own, filled);
  } else {
    FILE* file = OpenREADING(path.c_str());
    if (!file) {
      StartERROR = "cannot read the image \"" + path + "\"";
      return false;
    }
    filled = std::fread(buffer, 1, size, file);
    std::fclose(file);
  }
  std::memset(buffer + filled, 0xFF, size - filled);
  return true;
}

int LoadOwnIMAGES(const char*, const char*) {
  if (AllocMEMORY() != 0) {
    StartERROR = "not enough memory for the machine";
    return -1;
  }
  if (FillIMAGE(BufROM, ROM_SIZE, Setup.monitor, BuiltMONITOR, BuiltMonitorSIZE) &&
      FillIMAGE(BufDISK, DISK_SIZE, Setup.disk, BuiltDISK, BuiltDiskSIZE))
    return 0;
  FreeMEMORY();
  return -1;
}

// The program is read and checked before the display opens, and started
// after the banner, as the command line's --run is.
bool CheckSTART() {
  if (Setup.program.empty()) return true;
  CheckPROGRAM(Setup.program, Program);
  if (Program.fault == ProgramFAULT::NONE) return true;
  StartERROR = ProgramMESSAGE(Program, Setup.program);
  StartERROR.erase(StartERROR.find_first_of("\a\n"));
  return false;
}

void GoSTART() { StartDUE(); }

void Machine() { ZavikMAIN(static_cast<int>(Argv.size()) - 1, Argv.data(), {CheckSTART, GoSTART, nullptr, LoadOwnIMAGES}); }

void CommandLINE() {
  Args = {"zavik_libretro", "/m:" + (Setup.monitor.empty() ? std::string("monitor2.rom") : Setup.monitor),
          "/d:" + (Setup.disk.empty() ? std::string("rom_disk.rom") : Setup.disk)};
  Argv.clear();
  for (std::string& arg : Args) Argv.push_back(arg.data());
  Argv.push_back(nullptr);
}

// The wave at the clock now, the tone that sounds going on from where the
// machine stands.
void StartSOUND() {
  Sound = KeptSOUND{};
  WaveSTART(Sound.wave, KeptHZ);
  Sound.horizon = Paced;
  if (const unsigned hz = SpeakerHZ()) WaveCHANGE(Sound.wave, Paced, hz);
}

void MixBELL() {
  const uint32_t step = static_cast<uint32_t>((uint64_t{BELL_HZ} << 32) / SPEAKER_RATE);
  for (unsigned i = 0; i < RETRO_SAMPLES && BellLEFT; ++i, --BellLEFT, BellPHASE += step) {
    const int beep = BellPHASE < 0x80000000u ? BELL_LEVEL : -BELL_LEVEL;
    Samples[i] = static_cast<int16_t>(std::clamp(Samples[i] + beep, -32767, 32767));
  }
}

// ---- The core's part of a state, after the state file: the clock it was
// saved at, where the machine stood in the pattern of the slices (they end
// at whole milliseconds of emulated time), what was left of the frame and
// of the clock's remainder, whether the program still waited for the
// banner's end, the joypad's buttons, and where the start of a program
// stands (StartSAVED). A restored machine ends its slices
// and frames at the same instructions as the saved one would have, and so
// takes its input there.
constexpr char TRAILER_MAGIC[8] = {'Z', 'A', 'V', 'F', 'R', 'A', 'M', 'E'};
constexpr size_t TRAILER_SIZE = 8 + 4 + 4 + 8 + 1 + 1 + 2 + 1 + 4 + 8;

struct TRAILER {
  uint32_t hz = 0, phase = 0;
  int64_t budget = 0;
  uint8_t spare = 0;
  bool due = false;
  uint16_t pad = 0;
  StartSTATE start;  // the machine at its reset, and the program waiting for the ROM's start-up
};

void PutLE(uint8_t*& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t TakeLE(const uint8_t*& in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{*in++} << (8 * i);
  return value;
}

// The slices' ends repeat every 1000 / gcd(hz, 1000) milliseconds, that many
// clock states times hz / 1000: a restored machine's clock moves on to the next
// count at the saved one's place in that pattern, never back, as the
// session's clock only moves forward.
uint64_t SlicePERIOD() { return KeptHZ / std::gcd<uint64_t>(KeptHZ, 1000); }

void WriteTRAILER(uint8_t* out) {
  std::memcpy(out, TRAILER_MAGIC, sizeof TRAILER_MAGIC);
  out += sizeof TRAILER_MAGIC;
  PutLE(out, KeptHZ, 4);
  PutLE(out, CpuCYCLES % SlicePERIOD(), 4);
  PutLE(out, static_cast<uint64_t>(Budget), 8);
  PutLE(out, Spare, 1);
  PutLE(out, ProgramDUE, 1);
  PutLE(out, PadHELD, 2);
  const StartSTATE start = StartSAVED();
  PutLE(out, (start.at_reset ? 1 : 0) | (start.waits ? 2 : 0) | (start.read ? 4 : 0), 1);
  PutLE(out, start.polls, 4);
  PutLE(out, start.cycles, 8);
}

// A state file alone (one that zavemu saved) has none.
bool ReadTRAILER(const uint8_t* in, size_t size, TRAILER& trailer) {
  if (size < TRAILER_SIZE || std::memcmp(in, TRAILER_MAGIC, sizeof TRAILER_MAGIC) != 0) return false;
  in += sizeof TRAILER_MAGIC;
  trailer.hz = static_cast<uint32_t>(TakeLE(in, 4));
  trailer.phase = static_cast<uint32_t>(TakeLE(in, 4));
  trailer.budget = static_cast<int64_t>(TakeLE(in, 8));
  trailer.spare = static_cast<uint8_t>(TakeLE(in, 1));
  trailer.due = TakeLE(in, 1) != 0;
  trailer.pad = static_cast<uint16_t>(TakeLE(in, 2));
  const uint64_t start = TakeLE(in, 1);
  trailer.start.at_reset = start & 1;
  trailer.start.waits = start & 2;
  trailer.start.read = start & 4;
  trailer.start.polls = static_cast<uint32_t>(TakeLE(in, 4));
  trailer.start.cycles = TakeLE(in, 8);
  return trailer.hz != 0 && trailer.phase < trailer.hz && trailer.spare < RETRO_FPS;
}

void TakeTRAILER(const TRAILER* trailer) {
  const bool same_clock = trailer && trailer->hz == KeptHZ;
  if (same_clock) {
    const uint64_t period = SlicePERIOD();
    CpuCYCLES += (trailer->phase + period - CpuCYCLES % period) % period;
  }
  Paced = CpuCYCLES;
  Budget = trailer ? trailer->budget : 0;
  if (same_clock) Spare = trailer->spare;
  ProgramDUE = trailer && trailer->due;
  if (trailer) PadHELD = trailer->pad;
}

// The sound goes on from a restored state. Loaded straight after it was
// saved (run-ahead's frames thrown away), it goes on as it was then, moved
// to the clock's count now; any other (rewind, a slot) starts where the
// machine now stands, the tone that sounded going on until the machine
// changes it.
std::vector<uint8_t> SavedBYTES;
KeptSOUND SavedSOUND;
uint64_t SavedCYCLE = 0;
unsigned SavedBELL = 0;
uint32_t SavedPHASE = 0;

void KeepSOUND(const uint8_t* state, size_t size) {
  SavedBYTES.assign(state, state + size);
  SavedSOUND = Sound;
  SavedCYCLE = CpuCYCLES;
  SavedBELL = BellLEFT;
  SavedPHASE = BellPHASE;
}

// Every instant of the wave, later by `by` clock states, heard at the same sample.
void MoveSOUND(KeptSOUND& sound, uint64_t by) {
  for (ToneCHANGE& change : sound.wave.changes) change.tick += by;
  sound.wave.offset -= by * SPEAKER_RATE;
  sound.horizon += by;
  sound.last_fill += by;
}

void SoundAFTER(const uint8_t* state, size_t size) {
  if (size == SavedBYTES.size() && std::memcmp(state, SavedBYTES.data(), size) == 0) {
    ToneEDGES().clear();  // the restore's own change of the tone, which the wave of that instant holds
    Sound = SavedSOUND;
    MoveSOUND(Sound, CpuCYCLES - SavedCYCLE);
    BellLEFT = SavedBELL;
    BellPHASE = SavedPHASE;
    return;
  }
  Sound.wave.changes.clear();
  WaveREBASE(Sound.wave, CpuCYCLES, KEPT_CUSHION);
  Sound.horizon = Sound.last_fill = CpuCYCLES;
}

}  // namespace

// Every start is a power-on, also a reset's or the next content's in the
// same process.
bool RetroSTART(const RetroSETUP& setup, std::string& error) {
  MachineRESET();
  FrontendRESET();
  Setup = setup;
  CommandLINE();
  Program = {};
  StartERROR.clear();
  ProgramDUE = !setup.program.empty();
  ModelCPU = setup.cpu;
  KeptSTART(setup.hz);
  Paced = 0;
  Budget = 0;
  Spare = Frames = 0;
  {
    const std::lock_guard<std::mutex> lock(PendingLOCK);
    Pending.clear();
  }
  PadHELD = 0;
  Image = {};
  BellLEFT = 0;
  StartSOUND();
  SessionSTART(RetroBACKEND);
  FiberSTART(Machine);
  if (FiberRESUME()) return true;
  // The shell leaves its buffers to the process's end after a failed
  // start; the frontend's process goes on.
  FreeMEMORY();
  SessionEND();
  error = StartERROR.empty() ? "the machine did not start" : StartERROR;
  return false;
}

void RetroSTOP() {
  if (!FiberALIVE()) return;
  SessionQUIT();
  // Every wait gives way once the machine is told to quit, so one resume
  // ends it; a few more cost nothing if the console takes another turn.
  for (int turn = 0; turn < 16 && FiberRESUME(); ++turn) continue;
  SessionEND();
}

bool RetroRUNNING() { return FiberALIVE(); }

void RetroFRAME() {
  ++Frames;
  Budget = std::min<int64_t>(Budget, 0) + static_cast<int64_t>(FrameCYCLES());
  if (FiberALIVE()) {
    if (FiberRESUME()) RenderDISPLAY(Image, CursorON(NowMS()));
    else SessionEND();
  }
  if (Image.pixels.empty()) Image = {FRAME_W, FRAME_H, std::vector<uint32_t>(FRAME_W * FRAME_H)};
  KeptFILL(Sound, Samples, RETRO_SAMPLES);
  MixBELL();
}

const RgbIMAGE& RetroIMAGE() { return Image; }
const int16_t* RetroSOUND() { return Samples; }

void RetroKEY(bool down, uint8_t scan) {
  const std::lock_guard<std::mutex> lock(PendingLOCK);
  Pending.push_back({down, scan});
}

void RetroPAD(uint16_t held) {
  for (const PadKEY& key : PadKEYS) {
    const uint16_t bit = static_cast<uint16_t>(1u << key.button);
    if ((held ^ PadHELD) & bit) RetroKEY((held & bit) != 0, key.scan);
  }
  PadHELD = held;
}

// The budget left keeps its share of the frame; the running slice ends at
// the old clock's millisecond, the next ones at the new clock's.
void RetroCLOCK(uint32_t hz) {
  if (hz == 0 || hz == KeptHZ) return;
  Budget = Budget * static_cast<int64_t>(hz) / static_cast<int64_t>(KeptHZ);
  KeptSTART(hz);
  StartSOUND();
}

void RetroMODEL(CpuMODEL model) { ModelCPU = model; }

size_t RetroStateSIZE() { return StateLONGEST() + TRAILER_SIZE; }

bool RetroSAVE(uint8_t* out, size_t size, std::string& error) {
  if (!FiberALIVE()) {
    error = "the machine has ended";
    return false;
  }
  std::vector<uint8_t> file;
  if (!StatePACK(file, error)) return false;
  if (file.size() + TRAILER_SIZE > size) {
    error = "the frontend's buffer is too small for the state";
    return false;
  }
  std::memcpy(out, file.data(), file.size());
  WriteTRAILER(out + file.size());
  std::memset(out + file.size() + TRAILER_SIZE, 0, size - file.size() - TRAILER_SIZE);
  KeepSOUND(out, file.size() + TRAILER_SIZE);
  return true;
}

bool RetroLOAD(const uint8_t* in, size_t size, std::string& error) {
  if (!FiberALIVE()) {
    error = "the machine has ended";
    return false;
  }
  const size_t length = StateLENGTH(in, size);
  SavedMACHINE saved;
  if (!StateUNPACK(in, length, "the save state", saved, error)) return false;
  TRAILER trailer;
  const bool framed = ReadTRAILER(in + length, size - length, trailer);
  TakeTRAILER(framed ? &trailer : nullptr);
  StatePUT(saved);
  StartRESTORE(framed ? trailer.start : StartSTATE{}, Program);
  SoundAFTER(in, framed ? length + TRAILER_SIZE : length);
  return true;
}
