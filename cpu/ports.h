// IN and OUT have no I/O space of their own: the port number goes on both
// halves of the address bus, so port n is the memory address n * 257, with
// whatever the decoder puts there. EI and DI drive only the speaker, since
// the machine has no interrupts.
#pragma once

#include "cpu/core.h"
#include "platform/platform.h"

enum : unsigned { EI_TONE_HZ = 20 };

inline uint16_t PortADDRESS(uint8_t n) { return static_cast<uint16_t>(n * 0x0101); }

inline void OpIN(auto& k) {
  const uint8_t n = FetchBYTE(k);
  k.a = ReadBYTE(k, PortADDRESS(n));
}

inline void OpOUT(auto& k) {
  const uint8_t n = FetchBYTE(k);
  WriteBYTE(k, PortADDRESS(n), k.a);
}

// Asked of the platform every time, also when the tone already sounds. In
// kept time the speaker gets the emulated instant, so the sound follows the
// program's own timing and not the host's.
template <bool Timed>
inline void OpEI([[maybe_unused]] uint64_t cycles) {
  if constexpr (Timed) SpeakerAT(EI_TONE_HZ, cycles);
  else sound(EI_TONE_HZ);
}

template <bool Timed>
inline void OpDI([[maybe_unused]] uint64_t cycles) {
  if constexpr (Timed) SpeakerAT(0, cycles);
  else nosound();
}
