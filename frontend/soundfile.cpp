#include "frontend/soundfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/speaker.h"
#include "platform/wholefile.h"

namespace {

// Samples go out a tenth of a second at a time, each write followed by the
// header's sizes, so the file plays whenever the run stops.
constexpr size_t BATCH_SAMPLES = SPEAKER_RATE / 10;
constexpr uint32_t HEADER_BYTES = 44;
// A WAV file counts its bytes in 32 bits.
constexpr uint64_t MAX_SAMPLES = (0xFFFFFFFFull - HEADER_BYTES) / sizeof(int16_t);

std::FILE* File = nullptr;
std::string FilePATH;
SpeakerWAVE Wave;
std::vector<int16_t> Pending;
uint64_t Written = 0;

void PutLE(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// RIFF, then the format (PCM, one channel, 16 bits at SPEAKER_RATE), then
// the data's size; the samples follow it.
bool WriteHEADER() {
  const uint32_t data = static_cast<uint32_t>(Written * sizeof(int16_t));
  uint8_t header[HEADER_BYTES];
  std::memcpy(header, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
  PutLE(header + 4, HEADER_BYTES - 8 + data, 4);
  PutLE(header + 24, SPEAKER_RATE, 4);
  PutLE(header + 28, SPEAKER_RATE * sizeof(int16_t), 4);
  PutLE(header + 32, sizeof(int16_t), 2);
  PutLE(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLE(header + 40, data, 4);
  return std::fseek(File, 0, SEEK_SET) == 0 && std::fwrite(header, sizeof header, 1, File) == 1 &&
         std::fseek(File, 0, SEEK_END) == 0 && std::fflush(File) == 0;
}

// A write that failed (a full disk) loses sound: the run ends as a failure.
bool WriteFAILED = false;

void StopRECORDING(const char* what, bool failed) {
  std::fprintf(stderr, "zavemu: the sound file \"%s\" %s; recording stopped\n", FilePATH.c_str(), what);
  CloseWRITING(File);
  File = nullptr;
  WriteFAILED = WriteFAILED || failed;
}

bool WriteSAMPLES() {
  std::vector<uint8_t> bytes(Pending.size() * sizeof(int16_t));
  for (size_t i = 0; i < Pending.size(); ++i) PutLE(&bytes[i * 2], static_cast<uint16_t>(Pending[i]), 2);
  return std::fwrite(bytes.data(), 1, bytes.size(), File) == bytes.size();
}

void WritePENDING() {
  if (!File || Pending.empty()) return;
  const bool written = WriteSAMPLES();
  Written += Pending.size();
  Pending.clear();
  if (!written || !WriteHEADER()) StopRECORDING("cannot be written", true);
}

void Render(size_t n) {
  if (Written + Pending.size() + n > MAX_SAMPLES) {
    WritePENDING();
    if (File) StopRECORDING("is full (4 GB)", false);
    return;
  }
  const size_t from = Pending.size();
  Pending.resize(from + n);
  WaveRENDER(Wave, Pending.data() + from, n);
  if (Pending.size() >= BATCH_SAMPLES) WritePENDING();
}

}  // namespace

bool RecordOPEN(const std::string& path, uint64_t rate, std::string& error) {
  std::string why;
  File = OpenWRITING(path, "the sound file", why);
  Written = 0;
  if (File && !WriteHEADER()) {
    why = std::strerror(errno);
    CloseWRITING(File);
    File = nullptr;
  }
  if (!File) {
    error = "cannot write the sound file \"" + path + "\": " + why;
    return false;
  }
  FilePATH = path;
  WaveSTART(Wave, rate);
  Pending.clear();
  return true;
}

bool RecordING() { return File != nullptr; }

void RecordTONE(unsigned hz, uint64_t tick) {
  if (File) WaveCHANGE(Wave, tick, hz);
}

void RecordTO(uint64_t tick) {
  if (File) Render(WaveREADY(Wave, tick));
}

void RecordCLOSE() {
  WritePENDING();
  if (File && CloseWRITING(File) != 0) {
    std::fprintf(stderr, "zavemu: the sound file \"%s\" cannot be written to its end\n", FilePATH.c_str());
    WriteFAILED = true;
  }
  File = nullptr;
}

bool RecordFAILED() { return WriteFAILED; }

void RecordRESET() {
  RecordCLOSE();
  WriteFAILED = false;
  FilePATH.clear();
  Wave = SpeakerWAVE{};
  Written = 0;
}
