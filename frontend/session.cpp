#include "frontend/session.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "frontend/keytape.h"
#include "frontend/pace.h"
#include "frontend/soundfile.h"
#include "platform/files.h"
#include "platform/hostlink.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "shell/shell.h"

namespace {

// One piece of host input waiting for its turn.
struct HostEVENT {
  enum KIND { KEY, SHIFT, ACTION } kind = KEY;
  bool down = false;
  uint8_t scan = 0, shift = 0;
  HostACTION action = HostACTION::SAVE;
  std::string path;
};

HostEVENT KeyEVENT(bool down, uint8_t scan, uint8_t shift) {
  HostEVENT key;
  key.down = down, key.scan = scan, key.shift = shift;
  return key;
}

// Keys typed while the machine cannot take them (a long delay, a busy
// console) wait here; a full queue drops presses, never releases, so no key
// stays down.
constexpr size_t QUEUE_MOST = 256;

BackEND Back;
uint64_t ClockMS = 0;  // the session clock
uint64_t FoldAT = 0;   // the time of the moment now, at which input is handed over and recorded
uint64_t SliceMS = 0;  // kept time: the emulated milliseconds at the last slice
uint64_t LastCYCLE = 0;
std::deque<HostEVENT> Queue;
// F10 went down since the machine's last poll: its release waits for the
// poll, so that a tap between two polls still opens the console.
bool F10SEEN = false;
unsigned HeardHZ = 0, HeardSTARTS = 0;

bool IsMODIFIER(uint8_t scan) { return ModifierBIT(scan) != 0; }

// The bits the keyboard model comes to at this key, for a host that keeps
// no modifier state of its own.
uint8_t BitsAT(const HostEVENT& key) {
  if (key.shift != SHIFT_AS_KEYS) return key.shift;
  const uint8_t bit = ModifierBIT(key.scan);
  return static_cast<uint8_t>(key.down ? KbdSHIFT() | bit : KbdSHIFT() & ~bit);
}

void HandKEY(const HostEVENT& key) {
  const uint8_t bits = BitsAT(key);
  TapeKEY(FoldAT, key.down, key.scan, bits);
  KbdSETSHIFT(bits);
  if (key.down) KeyDOWN(key.scan);
  else KeyUP(key.scan);
  if (key.down && key.scan == SCAN_F10) F10SEEN = true;
}

void HandSHIFT(uint8_t bits) {
  TapeSHIFT(FoldAT, bits);
  KbdSETSHIFT(bits);
}

// The tone that sounds moves between the emulated-time sound and the
// host-time tone of full speed.
bool ToggleWARP() {
  if (KeptHZ == 0) {
    Back.notice("Ctrl+F11 warps only when a speed is kept (--speed MHZ)");
    return false;
  }
  const bool warp = !KeptWARP();
  if (const unsigned hz = SpeakerHZ()) {
    Back.edge(warp ? 0 : hz, LastCYCLE);
    Back.tone(warp ? hz : 0);
  }
  SetWARP(warp, LastCYCLE, HostNS());
  Back.status(PaceTEXT());
  return true;
}

// A program file starts at once; one the loader refuses leaves the machine as it was.
bool DropFILE(const std::string& path) {
  TapeSTEP(FoldAT, "drop", path);
  std::string error;
  if (StartFILE(FromSTART(path), error) != 0) return SessionTELL(error), false;
  SessionTELL("started " + std::filesystem::path(path).filename().string());
  return true;
}

bool Perform(HostACTION action, const std::string& path) {
  switch (action) {
    case HostACTION::SAVE: return ActSAVE(path);
    case HostACTION::RESTORE: return ActRESTORE(path);
    case HostACTION::DROP: return DropFILE(path);
    case HostACTION::SHOT: return ActSHOT(path);
    case HostACTION::WARP: return ToggleWARP();
  }
  return false;
}

void Take(const HostEVENT& event) {
  switch (event.kind) {
    case HostEVENT::KEY: HandKEY(event); break;
    case HostEVENT::SHIFT: HandSHIFT(event.shift); break;
    case HostEVENT::ACTION: Perform(event.action, event.path); break;
  }
}

// How much of the queue a moment takes: while the machine runs, the
// releases, modifiers and actions up to the first press and that press (a
// press of a key released in the same batch waits, as does the release of
// an F10 the machine has not yet polled); in the console's key wait one
// event; at the end of a delay everything.
enum class HandRULE { RUNNING, ONE, ALL };

// What the moment now takes, while the machine's poll, slice or prompt, or
// the console's wait or delay, has the session.
HandRULE Moment = HandRULE::RUNNING;

bool HoldsF10(bool down, uint8_t scan) { return Moment == HandRULE::RUNNING && !down && scan == SCAN_F10 && F10SEEN; }

bool WaitsFOR(const HostEVENT& event, HandRULE rule, int released) {
  if (rule != HandRULE::RUNNING || event.kind != HostEVENT::KEY) return false;
  return event.down ? event.scan == released : HoldsF10(false, event.scan);
}

void Hand(HandRULE rule) {
  int released = -1;
  while (!Queue.empty() && !WaitsFOR(Queue.front(), rule, released)) {
    const HostEVENT event = std::move(Queue.front());
    Queue.pop_front();
    Take(event);
    if (rule == HandRULE::ONE) return;
    if (event.kind != HostEVENT::KEY || IsMODIFIER(event.scan)) continue;
    if (event.down && rule == HandRULE::RUNNING) return;
    if (!event.down) released = event.scan;
  }
}

// While the machine runs, the host is asked for its events at most once a
// millisecond of its own time: the poll comes tens of thousands of times a
// second.
uint64_t LastPUMP = UINT64_MAX;

void TakeINPUT(HandRULE rule) {
  Moment = rule;
  const uint64_t now = Back.now_ms();
  if (rule != HandRULE::RUNNING || now != LastPUMP) Back.pump();
  LastPUMP = now;
  Hand(rule);
}

// Full speed: what the machine did to the speaker during the run, as at the
// time it ran. Only the last tone of a run is heard, restarted if it was
// started again: the host hears the machine once a poll.
void HearTONE() {
  const unsigned hz = SpeakerHZ(), starts = ToneSTARTS();
  if (hz == HeardHZ && starts == HeardSTARTS) return;
  HeardHZ = hz;
  HeardSTARTS = starts;
  RecordTONE(hz, Back.now_ms());
  Back.tone(hz);
}

// Kept time: every change with its emulated instant.
void HearEDGES() {
  std::vector<ToneCHANGE>& edges = ToneEDGES();
  for (const ToneCHANGE& edge : edges) {
    RecordTONE(edge.hz, edge.tick);
    if (KeptWARP()) Back.tone(edge.hz);
    else Back.edge(edge.hz, edge.tick);
  }
  edges.clear();
}

// In kept time the events come at the slices instead.
void Poll() {
  F10SEEN = false;
  if (KeptHZ) return;
  HearTONE();
  FoldAT = ++ClockMS;
  TakeINPUT(HandRULE::RUNNING);
  RecordTO(Back.now_ms());
  Back.poll();
}

// A slice still in the millisecond of the last one takes no input: the
// headless run would have taken it at that moment already.
void Slice(uint64_t cycle) {
  LastCYCLE = cycle;
  HearEDGES();
  RecordTO(cycle);
  Back.pace(cycle);
  const uint64_t ms = cycle * 1000 / KeptHZ;
  const bool moved = ms > SliceMS;
  if (moved) ClockMS += ms - SliceMS;
  SliceMS = ms;
  if (!moved) return;
  FoldAT = ClockMS;
  TakeINPUT(HandRULE::RUNNING);
  Back.poll();
}

// The clock moves on at least 1 ms, so that the headless run, which jumps
// to the next recorded event, cannot take this one at the moment before;
// the first of them at once, so that whoever looks during the wait (a
// page's key script taken then) sees a moment after the wait began.
void Wait() {
  Back.present();
  const uint64_t began = ClockMS++;
  const uint64_t took = Queue.empty() ? Back.wait() : 0;
  ClockMS = began + std::max<uint64_t>(1, took);
  FoldAT = ClockMS;
  TakeINPUT(HandRULE::ONE);
}

// Input that comes during the delay counts at its end: the headless run
// takes it within the same delay, and nothing in the machine looks between.
void Sleep(unsigned ms) {
  FoldAT = ClockMS + ms;
  Back.sleep(ms);
  ClockMS += ms;
  TakeINPUT(HandRULE::ALL);
}

void Mode(int mode) { Back.mode(mode); }
void Bell() { Back.bell(); }

}  // namespace

void SessionSTART(const BackEND& backend) {
  Back = backend;
  ClockMS = FoldAT = SliceMS = LastCYCLE = 0;
  Queue.clear();
  F10SEEN = false;
  Moment = HandRULE::RUNNING;
  LastPUMP = UINT64_MAX;
  ToneEDGES().clear();
  HeardHZ = SpeakerHZ();
  HeardSTARTS = ToneSTARTS();
  KbdRESET();
  KeepStartDIR();
  UseHOST({.poll = Poll, .slice = Slice, .wait = Wait, .sleep = Sleep, .mode = Mode, .bell = Bell, .idle = SessionIDLE});
}

void SessionEND() {
  if (KeptHZ == 0) RecordTO(Back.now_ms());
  RecordCLOSE();
}

const BackEND& SessionBACKEND() { return Back; }
uint64_t SessionMS() { return ClockMS; }
uint64_t SessionAT() { return FoldAT; }

void SessionKEY(bool down, uint8_t scan, uint8_t shift) {
  if (down && Queue.size() >= QUEUE_MOST) return;
  Queue.push_back(KeyEVENT(down, scan, shift));
}

void SessionSHIFT(uint8_t shift) {
  HostEVENT event;
  event.kind = HostEVENT::SHIFT, event.shift = shift;
  Queue.push_back(event);
}

void SessionASK(HostACTION action, const std::string& path) {
  HostEVENT event;
  event.kind = HostEVENT::ACTION, event.action = action, event.path = path;
  Queue.push_back(std::move(event));
}

bool SessionDO(HostACTION action, const std::string& path) { return Perform(action, path); }

bool SessionKeyNOW(bool down, uint8_t scan) {
  if (HoldsF10(down, scan)) return false;
  HandKEY(KeyEVENT(down, scan, SHIFT_AS_KEYS));
  return true;
}

void SessionCLOCK(uint32_t hz) {
  if (hz == 0 || hz == KeptHZ) return;
  const bool warp = KeptWARP();
  KeptSTART(hz);
  SetWARP(warp, LastCYCLE, HostNS());
  SliceMS = LastCYCLE * 1000 / hz;
  Back.status(PaceTEXT());
}

void SessionIDLE() {
  TakeINPUT(HandRULE::RUNNING);
  Back.poll();
}

void SessionTELL(const std::string& message) {
  std::fprintf(stderr, "zavemu: %s\n", message.c_str());
  Back.notice(message);
}

void SessionQUIT() {
  TapeEND(FoldAT);
  RequestQUIT();
}
