// The machine's thread only publishes requests through atomics; the audio
// callback alone owns the waveform, so a tone change never waits for it.
#include "platform/sdl/audio.h"

#include <SDL.h>

#include <atomic>

namespace {

constexpr int SAMPLE_RATE = 48000;
constexpr int BUFFER_SAMPLES = 512;  // about 10 ms: the latency of a tone change
constexpr int LEVEL = 5000;          // each voice; tone and bell together stay far from clipping
constexpr unsigned BELL_HZ = 896;    // the pitch of a PC BIOS beep
constexpr unsigned BELL_MS = 150;

// Frequency in the low half, a count of requests in the high half: one load
// tells the callback both what to play and whether to restart the wave.
std::atomic<uint64_t> ToneREQUEST{0};
std::atomic<uint32_t> BellREQUESTS{0};

// The callback's own state.
uint32_t ToneSEEN = 0, BellSEEN = 0;
uint32_t TonePHASE = 0, BellPHASE = 0;  // a full turn is 2^32; the first half is high
unsigned BellLEFT = 0;                   // samples still to ring

SDL_AudioDeviceID Device = 0;

// Rounded up, so that the edge due exactly at a sample is already taken there.
uint32_t PhaseSTEP(unsigned hz, int rate) {
  const uint64_t per = static_cast<unsigned>(rate);
  return static_cast<uint32_t>(((static_cast<uint64_t>(hz) << 32) + per - 1) / per);
}

int Square(uint32_t phase) { return phase < 0x80000000u ? LEVEL : -LEVEL; }

void Callback(void*, Uint8* stream, int bytes) {
  AudioFILL(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)), SAMPLE_RATE);
}

}  // namespace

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

namespace {

void OpenDEVICE() {
  SDL_AudioSpec want{};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = BUFFER_SAMPLES;
  want.callback = Callback;
  // No changes allowed: SDL converts to whatever the device really takes,
  // so the callback always fills at SAMPLE_RATE.
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (Device != 0) SDL_PauseAudioDevice(Device, 0);
}

}  // namespace

// The subsystem stays up without a device, so that it reports the next one.
void AudioOPEN() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) OpenDEVICE();
}

void AudioEVENT(const SDL_AudioDeviceEvent& event) {
  if (event.iscapture) return;
  if (event.type == SDL_AUDIODEVICEREMOVED && Device != 0 && event.which == Device) {
    SDL_CloseAudioDevice(Device);
    Device = 0;
  } else if (event.type == SDL_AUDIODEVICEADDED && Device == 0 && SDL_WasInit(SDL_INIT_AUDIO)) {
    OpenDEVICE();
  }
}

void AudioCLOSE() {
  if (Device != 0) SDL_CloseAudioDevice(Device);
  Device = 0;
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
