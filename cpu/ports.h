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

// Asked of the platform every time, also when the tone already sounds.
inline void OpEI() { sound(EI_TONE_HZ); }
inline void OpDI() { nosound(); }
