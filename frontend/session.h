// The session: what every front end does around the machine, written once.
// It is the machine's host (platform/hostlink.h) and keeps
// - the session clock: one millisecond per keyboard poll at full speed, the
//   emulated milliseconds of each slice in kept time, a delay's length, and
//   at least one more at each key wait that ends. Host input reaches the
//   machine only at those moments, so a session that a back end records
//   replays exactly in the headless back end, whose script steps fall on
//   the same clock;
// - host input in order: keys and host actions wait in one queue and are
//   handed over as the machine can take them (below);
// - the host actions (states saved and restored, programs dropped,
//   screenshots, warp), carried out where the machine stands between runs
//   or waits in the console, never inside a run;
// - the speaker: the machine's tone changes taken between runs and passed to
//   the back end's sound and to the WAV recording;
// - the recording of the session as a key script.
// A back end only turns host events into SessionKEY and SessionASK and shows
// pixels and plays samples.
#pragma once

#include <cstdint>
#include <string>

struct BackEND {
  void (*pump)();                 // pending host events into the session, without waiting
  void (*poll)();                 // the machine polled and the events are in: show the display now and then
  void (*pace)(uint64_t cycle);   // kept time, before the events: hold the machine until the host's time reaches cycle
  uint64_t (*wait)();             // the console waits: until a host event is in; the milliseconds that took,
                                  // while the session's clock stands one past where the wait began
  void (*sleep)(unsigned ms);     // ms of the host's time, its events taken meanwhile
  void (*present)();              // show the display now
  void (*mode)(int mode);         // the display switched to MODE_TEXT or MODE_GRAPHICS
  void (*tone)(unsigned hz);      // the tone in the host's time: starts, restarting the wave, or stops (0)
  void (*edge)(unsigned hz, uint64_t cycle);  // kept time: the tone starts or stops at that emulated instant
  void (*bell)();
  void (*status)(const std::string& text);  // a lasting state for the user: the speed
  void (*notice)(const std::string& text);  // a short word for the user: what a host action did
  uint64_t (*now_ms)();           // the host's clock, which sound recorded at full speed follows
};

void SessionSTART(const BackEND& backend);  // the machine's host from now on, at time 0, with nothing queued
void SessionEND();                          // the recording ends where the session did
const BackEND& SessionBACKEND();

uint64_t SessionMS();  // the session clock now
uint64_t SessionAT();  // the time at which input is being handed over and recorded now

// Host input, queued in the order it came. A key press reaches the machine
// at the next poll or slice, one press at a time with the releases and
// modifiers before it, so each lasts until the machine has looked; in the
// console one event at each key wait; during a delay everything at its end.
// shift: the host's shift-state bits as they were at the key (SHIFT_AS_KEYS
// where the host has none: the keys' own).
enum : uint8_t { SHIFT_AS_KEYS = 0xFF };
void SessionKEY(bool down, uint8_t scan, uint8_t shift = SHIFT_AS_KEYS);
void SessionSHIFT(uint8_t shift);  // the host's own modifier state, at a window's opening or its focus

enum class HostACTION { SAVE, RESTORE, DROP, SHOT, WARP };
// A host action, carried out in its turn among the queued input. A path
// relative to where the emulator started is taken from there; a SHOT
// without a path is named after the time.
void SessionASK(HostACTION action, const std::string& path = {});
// The same at once, where the machine stands between runs: the headless
// back end's script steps. false when it failed, with the message said.
bool SessionDO(HostACTION action, const std::string& path);
// A key handed to the machine at once, as a script's step hands it: false,
// with nothing done, for the release of an F10 that the running machine has
// not polled since it went down, which must wait for the poll.
bool SessionKeyNOW(bool down, uint8_t scan);

// Kept time at hz from now on (a host's speed control), called where the
// machine stands between runs: the session clock goes on from where it
// stands, counting the emulated milliseconds at the new clock.
void SessionCLOCK(uint32_t hz);

// While the debugger's prompt waits: host events taken, the display shown,
// the clock standing still.
void SessionIDLE();

// A message on standard error, and for a while where the back end shows notices.
void SessionTELL(const std::string& message);

// The user ended the session (closed the window): the recording lasts until
// now, and the machine ends as the console's Esc would end it.
void SessionQUIT();

// The host actions that need more than the machine has: states and
// screenshots (frontend/actions.cpp; the page brings its own). Each says
// what it did, and records itself at SessionAT.
bool ActSAVE(const std::string& path);
bool ActRESTORE(const std::string& path);
bool ActSHOT(const std::string& path);  // empty: a name after the time, beside where the emulator started
