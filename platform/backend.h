// The seam between the platform models and a host back end. Only the CPU's
// keyboard poll, the end of each slice in kept time, EI and DI, and the
// console's waits cross it, never the rest of the instruction path.
#pragma once

#include <cstdint>

struct HostBACKEND {
  void (*pump)();               // fold pending host events into the models, without waiting
  void (*wait)();               // wait until at least one more host event has been folded in
  void (*present)();            // show the current display
  void (*tone)(unsigned hz);    // start a square wave; 0 silences
  void (*bell)();               // a short beep that leaves the tone alone
  void (*sleep)(unsigned ms);   // let ms milliseconds pass, folding in events meanwhile
  void (*mode)(int mode);       // the display switched to MODE_TEXT or MODE_GRAPHICS
  // Kept time: emulated time reached cycle; fold in events and, where the
  // host has a clock of its own, wait until it catches up.
  void (*slice)(uint64_t cycle);
  void (*edge)(unsigned hz, uint64_t cycle);  // kept time: the tone starts (hz) or stops (0) at that instant
  uint64_t (*now_ms)();                       // the back end's clock: the host's, or the script's
};

void UseBACKEND(const HostBACKEND& backend);
const HostBACKEND& Backend();
void BackendRESET();            // no back end, no request, silent: as the program starts
void RequestQUIT();             // the user closed the window or the script ended
// A stop into the debugger: Ctrl+F12 in the window, Ctrl+C on the terminal.
// Safe to call from a signal handler. Only a machine started with the
// debugger accepts it.
void RequestSTOP();
void AcceptSTOP();
bool StopACCEPTED();
