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
// - the recording of the session as a key script;
// - the machine's history (frontend/history.*): what it hands the machine
//   while it runs is recorded there, and going back in time puts the
//   machine where it was, the moments of its runs then handing it the
//   recorded input again.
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
// The front end's own modules as the program starts: no clock kept, no
// sound file or recording open; the machine's are MachineRESET's.
void FrontendRESET();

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

enum class HostACTION { SAVE, RESTORE, DROP, SHOT, WARP, RESET, SLOT_SAVE, SLOT_RESTORE, AUTOSAVE, REWIND };
// A host action, carried out in its turn among the queued input. A path
// relative to where the emulator started is taken from there; a SHOT
// without a path is named after the time. SLOT_SAVE and SLOT_RESTORE take
// the slot's number as their path (1-9; 0 restores the automatic save);
// RESET and AUTOSAVE take none.
void SessionASK(HostACTION action, const std::string& path = {});
// The same at once, where the machine stands between runs: the headless
// back end's script steps. false when it failed, with the message said.
bool SessionDO(HostACTION action, const std::string& path);
// The host's modifier state handed at once, as a script's shift step hands it.
void SessionShiftNOW(uint8_t shift);
// A key handed to the machine at once, as a script's step hands it: false,
// with nothing done, for the release of an F10 that the running machine has
// not polled since it went down, which must wait for the poll.
bool SessionKeyNOW(bool down, uint8_t scan);

// Text typed into the machine as a paste: each character as the US-layout
// key that types it, with Shift where it needs it and no other modifier.
// The paste waits apart from the host's own input, which goes first: a key
// typed or F10 during a long paste is not held up by it. While the machine
// runs, a pasted key goes down at a poll of its own and up once the program
// has read its column of the key matrix, and the next goes down once it has
// read the release, however long it was busy; a console key wait takes one
// event and a delay none. CR LF is one Enter; characters that no key of the
// machine types (beyond printable ASCII, tab and the line ends) are
// skipped, and those past PASTE_MOST left out.
inline constexpr size_t PASTE_MOST = 10000;
struct PasteCOUNT {
  size_t typed = 0, skipped = 0, left_out = 0;
};
PasteCOUNT SessionPASTE(const std::string& utf8);
size_t SessionPasteLEFT();  // characters of pastes not yet handed to the machine
// The rest of the pastes dropped from the queue, the releases of keys
// already down kept: the characters that will not be typed.
size_t SessionPasteDROP();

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
// The numbered slots and the automatic save (frontend/slots.cpp): SLOT_SAVE,
// SLOT_RESTORE and AUTOSAVE with the path SessionASK describes.
bool ActSLOT(HostACTION action, const std::string& slot);

// ---- Time travel

// The machine's own time in milliseconds, as the session clock counts it
// while the machine runs (a poll at full speed, an emulated millisecond in
// kept time), without the console, along the machine's timeline: going back
// sets it back. The session clock itself only ever moves on.
uint64_t SessionMachineMS();

// The session's part of a moment of the machine, which the history keeps
// with each state and puts back with it.
struct SessionMARK {
  uint64_t machine_ms;
  uint64_t slice_ms;  // kept time: the emulated millisecond of the last slice
  uint64_t wall_ms;   // the host's milliseconds the machine has run, for a rewind at that speed
  bool f10_seen;      // F10 went down since the last poll
};
SessionMARK SessionMARKED();
void SessionMARKAT(const SessionMARK& mark);

// Recorded input handed to the machine again: into the keyboard model only.
void SessionPastKEY(bool down, uint8_t scan, uint8_t shift);
void SessionPastSHIFT(uint8_t shift);

// The history's own runs of the machine (going back, the debugger looking
// through the past), nested: while any is on the machine's moments hand it
// only its recorded input, take nothing from the host and show nothing, and
// the sound stands silent; once the last is over the sound goes on from
// the tone of where the machine then stands, at the instant it stopped.
void SessionQUIET(bool on);

// The window's rewind key, held: from the next moment the machine runs
// backwards through its history at about the speed it ran, silent, the
// picture following; once released it goes on from there, and what was
// after is dropped. Only while the machine runs, not at the debugger's prompt.
void SessionRewindKEY(bool down);
// The same at once, by the machine's time: a script's step. false, with the
// message said, when there is nothing to go back in.
bool SessionREWIND(uint64_t ms);
