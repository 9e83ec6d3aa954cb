// The machine's thread only publishes requests: the host-time tone through
// atomics, the kept-time tone changes under the device's lock once a slice.
// The audio callback alone makes the samples, so a tone change never waits
// for it.
#include "frontend/sdl/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/speaker.h"

namespace {

constexpr int SAMPLE_RATE = SPEAKER_RATE;
constexpr int BUFFER_SAMPLES = 480;  // 10 ms: the latency of a host-time tone change
constexpr int LEVEL = 5000;          // each voice; tone and bell together stay far from clipping
constexpr unsigned BELL_HZ = 896;    // the pitch of a PC BIOS beep
constexpr unsigned BELL_MS = 150;

// Frequency in the low half, a count of requests in the high half: one load
// tells the callback both what to play and whether to restart the wave.
std::atomic<uint64_t> ToneREQUEST{0};
std::atomic<uint32_t> BellREQUESTS{0};

// The user's volume, 0-100 of the level above, and the mute key's state:
// both only scale what the device plays.
std::atomic<int> VolumePERCENT{100};
std::atomic<bool> MUTED{false};

// The callback's own state.
uint32_t ToneSEEN = 0, BellSEEN = 0;
uint32_t TonePHASE = 0, BellPHASE = 0;  // a full turn is 2^32; the first half is high
unsigned BellLEFT = 0;                   // samples still to ring

// Kept time: the callback's wave, under the device's lock; the changes of
// the running slice wait on the machine's side.
KeptSOUND Kept;
std::vector<ToneCHANGE> Unpublished;

SDL_AudioDeviceID Device = 0;

// Rounded up, so that the edge due exactly at a sample is already taken there.
uint32_t PhaseSTEP(unsigned hz, int rate) {
  const uint64_t per = static_cast<unsigned>(rate);
  return static_cast<uint32_t>(((static_cast<uint64_t>(hz) << 32) + per - 1) / per);
}

int Square(uint32_t phase) { return phase < 0x80000000u ? LEVEL : -LEVEL; }

void MixINTO(int16_t* out, const int16_t* more, int samples) {
  for (int i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(out[i] + more[i], -32767, 32767));
}

void ScaleBY(int16_t* out, int samples, int percent) {
  for (int i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(out[i] * percent / 100);
}

void Callback(void*, Uint8* stream, int bytes) {
  AudioMIX(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)));
}

// Audio libraries report a missing or busy sound card on standard error, a
// line for each device they probe; the emulator says it once instead.
template <typename CALL>
auto Quietly(CALL call) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  const auto result = call();
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return result;
}

// The subsystem stays up without a device, so that it reports the next one.
bool OpenDEVICE() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = BUFFER_SAMPLES;
  want.callback = Callback;
  // No changes allowed: SDL converts to whatever the device really takes,
  // so the callback always fills at SAMPLE_RATE.
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (Device == 0) return false;
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

bool CloseDEVICE() {
  if (Device != 0) SDL_CloseAudioDevice(Device);
  Device = 0;
  return true;
}

bool CloseAUDIO() {
  CloseDEVICE();
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

}  // namespace

void AudioMIX(int16_t* out, int samples) {
  int16_t host[BUFFER_SAMPLES];
  const int percent = MUTED.load(std::memory_order_relaxed) ? 0 : VolumePERCENT.load(std::memory_order_relaxed);
  while (samples > 0) {
    const int n = std::min(samples, BUFFER_SAMPLES);
    if (KeptHZ != 0) KeptFILL(Kept, out, static_cast<size_t>(n));
    else std::fill(out, out + n, int16_t{0});
    AudioFILL(host, n, SAMPLE_RATE);
    MixINTO(out, host, n);
    if (percent != 100) ScaleBY(out, n, percent);
    out += n;
    samples -= n;
  }
}

void AudioVOLUME(int percent) { VolumePERCENT.store(std::clamp(percent, 0, 100), std::memory_order_relaxed); }
int AudioVolumeOF() { return VolumePERCENT.load(std::memory_order_relaxed); }

void AudioSetMUTED(bool muted) { MUTED.store(muted, std::memory_order_relaxed); }
bool AudioMUTED() { return MUTED.load(std::memory_order_relaxed); }

void AudioTONE(unsigned hz) {
  const uint64_t requests = (ToneREQUEST.load(std::memory_order_relaxed) >> 32) + 1;
  ToneREQUEST.store(requests << 32 | hz, std::memory_order_release);
}

void AudioBELL() { BellREQUESTS.fetch_add(1, std::memory_order_release); }

void AudioFILL(int16_t* out, int samples, int rate) {
  const uint64_t tone = ToneREQUEST.load(std::memory_order_acquire);
  const unsigned hz = static_cast<uint32_t>(tone);
  if (static_cast<uint32_t>(tone >> 32) != ToneSEEN) {
    ToneSEEN = static_cast<uint32_t>(tone >> 32);
    TonePHASE = 0;
  }
  const uint32_t bells = BellREQUESTS.load(std::memory_order_acquire);
  if (bells != BellSEEN) {
    BellSEEN = bells;
    BellPHASE = 0;
    BellLEFT = static_cast<unsigned>(rate) * BELL_MS / 1000;
  }
  const uint32_t tone_step = PhaseSTEP(hz, rate), bell_step = PhaseSTEP(BELL_HZ, rate);
  for (int i = 0; i < samples; ++i) {
    int sample = 0;
    if (hz != 0) {
      sample += Square(TonePHASE);
      TonePHASE += tone_step;
    }
    if (BellLEFT != 0) {
      sample += Square(BellPHASE);
      BellPHASE += bell_step;
      --BellLEFT;
    }
    out[i] = static_cast<int16_t>(sample);
  }
}

int AudioLEAN() {
  if (Device == 0) return 0;
  SDL_LockAudioDevice(Device);
  const int lean = KeptLEAN(Kept, BUFFER_SAMPLES);
  SDL_UnlockAudioDevice(Device);
  return lean;
}

void AudioEDGE(unsigned hz, uint64_t cycle) { Unpublished.push_back({cycle, hz}); }

void AudioHORIZON(uint64_t cycle) {
  if (Device != 0) {
    SDL_LockAudioDevice(Device);
    for (const ToneCHANGE& change : Unpublished) WaveCHANGE(Kept.wave, change.tick, change.hz);
    Kept.horizon = cycle;
    SDL_UnlockAudioDevice(Device);
  }
  Unpublished.clear();
}

unsigned AudioUNDERRUNS() {
  if (Device == 0) return Kept.underruns;
  SDL_LockAudioDevice(Device);
  const unsigned underruns = Kept.underruns;
  SDL_UnlockAudioDevice(Device);
  return underruns;
}

void AudioRESET() {
  AudioTONE(0);
  ToneSEEN = static_cast<uint32_t>(ToneREQUEST.load() >> 32);
  BellSEEN = BellREQUESTS.load();
  TonePHASE = BellPHASE = 0;
  BellLEFT = 0;
  Kept = KeptSOUND{};
  Unpublished.clear();
}

void AudioOPEN() {
  AudioRESET();
  WaveSTART(Kept.wave, KeptHZ);
  if (!Quietly(OpenDEVICE))
    std::fprintf(stderr, "zavemu: no sound (%s); the machine runs on in silence\n", SDL_GetError());
}

// A device unplugged, or its sound server gone, is let go with a line on
// standard error; the next output device that appears takes its place.
void AudioEVENT(const SDL_AudioDeviceEvent& event) {
  if (event.iscapture) return;
  if (event.type == SDL_AUDIODEVICEREMOVED && Device != 0 && event.which == Device) {
    std::fprintf(stderr, "zavemu: the sound device went away; the machine runs on in silence\n");
    Quietly(CloseDEVICE);
  } else if (event.type == SDL_AUDIODEVICEADDED && Device == 0 && SDL_WasInit(SDL_INIT_AUDIO)) {
    Quietly(OpenDEVICE);
  }
}

void AudioCLOSE() { Quietly(CloseAUDIO); }
