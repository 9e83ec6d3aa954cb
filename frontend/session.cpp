#include "frontend/session.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "cpu/cpu.h"
#include "frontend/history.h"
#include "frontend/keytape.h"
#include "frontend/pace.h"
#include "frontend/soundfile.h"
#include "memory/memory.h"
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
  bool pasted = false;  // typed by a paste, which Esc in the window can cut off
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
// A paste's keys wait apart, behind whatever the host gives meanwhile: a
// key typed or a host key during a paste goes in at once, F10 too, however
// long the program takes to read the paste.
std::deque<HostEVENT> Pasted;
// F10 went down since the machine's last poll: its release waits for the
// poll, so that a tap between two polls still opens the console.
bool F10SEEN = false;
unsigned HeardHZ = 0, HeardSTARTS = 0;

// The machine's time on its timeline, and the host's time it ran, which a
// rewind follows; moments further apart than this stood between (the
// console, a stop), not ran.
uint64_t MachineMS = 0;
uint64_t RunWALL = 0, LastWALL = 0;
constexpr uint64_t RUN_GAP_MS = 50;
// The sound's instants are the clock states plus this: going back sets the
// states back, and the sound goes on from where it was.
uint64_t SoundSHIFT = 0;
unsigned QuietDEPTH = 0;
uint64_t QuietHEARD = 0;  // the sound's instant where the history's runs began
bool RewindHELD = false;
bool Idling = false;  // the debugger's prompt has the session

bool IsMODIFIER(uint8_t scan) { return ModifierBIT(scan) != 0; }

// The bits the keyboard model comes to at this key, for a host that keeps
// no modifier state of its own.
uint8_t BitsAT(const HostEVENT& key) {
  if (key.shift != SHIFT_AS_KEYS) return key.shift;
  const uint8_t bit = ModifierBIT(key.scan);
  return static_cast<uint8_t>(key.down ? KbdSHIFT() | bit : KbdSHIFT() & ~bit);
}

void PutKEY(bool down, uint8_t scan, uint8_t bits) {
  KbdSETSHIFT(bits);
  if (down) KeyDOWN(scan);
  else KeyUP(scan);
  if (down && scan == SCAN_F10) F10SEEN = true;
}

void HandKEY(const HostEVENT& key) {
  const uint8_t bits = BitsAT(key);
  TapeKEY(FoldAT, key.down, key.scan, bits);
  PutKEY(key.down, key.scan, bits);
  HistoryKEY(key.down, key.scan, bits);
}

void HandSHIFT(uint8_t bits) {
  TapeSHIFT(FoldAT, bits);
  KbdSETSHIFT(bits);
  HistorySHIFT(bits);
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

// The machine's reset line pulled: RAM keeps what it holds.
bool ResetNOW() {
  TapeSTEP(FoldAT, "reset", "");
  ResetLINE();
  SessionTELL("reset: the machine starts again at F800h, RAM as it was");
  return true;
}

// A machine changed by a host action starts its history anew from there.
bool Cut(bool changed) {
  if (changed) HistoryCUT();
  return changed;
}

bool RunBACKWARDS();

bool Perform(HostACTION action, const std::string& path) {
  switch (action) {
    case HostACTION::SAVE: return ActSAVE(path);
    case HostACTION::RESTORE: return Cut(ActRESTORE(path));
    case HostACTION::DROP: return Cut(DropFILE(path));
    case HostACTION::SHOT: return ActSHOT(path);
    case HostACTION::WARP: return ToggleWARP();
    case HostACTION::RESET: return ResetNOW();
    case HostACTION::SLOT_SAVE:
    case HostACTION::SLOT_RESTORE:
    case HostACTION::AUTOSAVE: return ActSLOT(action, path);
    case HostACTION::REWIND: return RunBACKWARDS();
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

// A program sees a key only while it reads the key's column, and may be
// busy for many polls (drawing a dump, scrolling the screen): a pasted key
// stays down, and then its release stays, until the program has read that
// column. A typist needs no such wait: no one types that fast.
int LookCOLUMN = -1;  // the column of the last pasted key handed over, -1 when none

bool LookPENDING() { return LookCOLUMN >= 0 && !(ColumnsREAD & (1u << LookCOLUMN)); }

void WatchLOOK(const HostEVENT& event) {
  if (!event.pasted || IsMODIFIER(event.scan)) return;
  LookCOLUMN = MatrixCOLUMN(event.scan);
  ColumnsREAD = 0;
}

bool HoldsF10(bool down, uint8_t scan) { return Moment == HandRULE::RUNNING && !down && scan == SCAN_F10 && F10SEEN; }

// While the machine runs a pasted key also waits for the program to have
// looked at the one before (LookPENDING).
bool WaitsFOR(const HostEVENT& event, HandRULE rule, int released) {
  if (rule != HandRULE::RUNNING || event.kind != HostEVENT::KEY) return false;
  if (event.pasted && LookPENDING()) return true;
  return event.down ? event.scan == released : HoldsF10(false, event.scan);
}

// True when the moment has taken all it may.
bool HandFROM(std::deque<HostEVENT>& queue, HandRULE rule, int& released) {
  while (!queue.empty() && !WaitsFOR(queue.front(), rule, released)) {
    const HostEVENT event = std::move(queue.front());
    queue.pop_front();
    Take(event);
    WatchLOOK(event);
    if (rule == HandRULE::ONE) return true;
    if (event.kind != HostEVENT::KEY || IsMODIFIER(event.scan)) continue;
    if (event.down && rule == HandRULE::RUNNING) return true;
    if (!event.down) released = event.scan;
  }
  return false;
}

// A paste is typed only where the machine takes one key at a time, never
// at a delay's end, and only once the host's own input is in.
void Hand(HandRULE rule) {
  int released = -1;
  if (HandFROM(Queue, rule, released) || !Queue.empty() || rule == HandRULE::ALL) return;
  HandFROM(Pasted, rule, released);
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
    const uint64_t heard = edge.tick + SoundSHIFT;
    RecordTONE(edge.hz, heard);
    if (KeptWARP()) Back.tone(edge.hz);
    else Back.edge(edge.hz, heard);
  }
  edges.clear();
}

// The host's time the machine ran, up to a moment of its run.
void RunTO(uint64_t now) {
  if (now > LastWALL) RunWALL += std::min(now - LastWALL, RUN_GAP_MS);
  LastWALL = now;
}

// At a moment of the machine behind the present, what was handed there
// before is handed again first. The session clock counts only moments
// that make new history.
void Advance(uint64_t ms) {
  if (!HistoryBEHIND()) ClockMS += ms;
  FoldAT = ClockMS;
}

// In kept time the events come at the slices instead.
void Poll() {
  F10SEEN = false;
  if (!KeptHZ) ++MachineMS;
  if (HistoryBEHIND()) HistoryHERE();
  if (KeptHZ || QuietDEPTH) return;
  HearTONE();
  RunTO(Back.now_ms());
  Advance(1);
  TakeINPUT(HandRULE::RUNNING);
  HistoryTICK();
  RecordTO(Back.now_ms());
  Back.poll();
}

// A slice still in the millisecond of the last one takes no input: the
// headless run would have taken it at that moment already.
void Slice(uint64_t cycle) {
  const uint64_t ms = cycle * 1000 / KeptHZ;
  const uint64_t moved = ms > SliceMS ? ms - SliceMS : 0;
  SliceMS = ms;
  MachineMS += moved;
  if (HistoryBEHIND()) HistoryHERE();
  if (QuietDEPTH) return;
  LastCYCLE = cycle + SoundSHIFT;
  HearEDGES();
  RecordTO(LastCYCLE);
  Back.pace(LastCYCLE);
  if (!moved) return;
  RunTO(Back.now_ms());
  Advance(moved);
  TakeINPUT(HandRULE::RUNNING);
  HistoryTICK();
  Back.poll();
}

// The sound stops where the machine stood when the history's runs began,
// and goes on from the same instant with the tone of where they left it.
void BeginQUIET() {
  QuietHEARD = CpuCYCLES + SoundSHIFT;
  if (KeptHZ) {
    HearEDGES();
    RecordTONE(0, QuietHEARD);
    if (KeptWARP()) Back.tone(0);
    else Back.edge(0, QuietHEARD);
  } else {
    RecordTONE(0, Back.now_ms());
    Back.tone(0);
  }
}

void EndQUIET() {
  SoundSHIFT = QuietHEARD - CpuCYCLES;
  ToneEDGES().clear();
  if (KeptHZ && SpeakerHZ()) ToneEDGES().push_back({CpuCYCLES, SpeakerHZ()});
  HeardHZ = 0;
  HeardSTARTS = ToneSTARTS() - 1;
  LastWALL = Back.now_ms();
}

// Backwards, only where the machine runs and makes its history.
bool CanREWIND() {
  if (!HistoryON()) {
    SessionTELL("no history is kept (--history 0)");
    return false;
  }
  if (!HistoryRUNNING() || Moment != HandRULE::RUNNING || Idling) {
    SessionTELL(Idling ? "at the debugger's prompt rs, rn and rc go back" : "the machine goes back only while it runs");
    return false;
  }
  return true;
}

std::string SecondsTEXT(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", double(ms) / 1000);
  return text;
}

// Back from the present: the recording says by how much of the machine's
// time, which takes a replay back to the same moment.
void Rewound(uint64_t from_ms) {
  HistoryDROP();
  const uint64_t back = from_ms - MachineMS;
  TapeSTEP(FoldAT, "rewind", std::to_string(back));
  SessionTELL("went back " + SecondsTEXT(back) + (MachineMS == HistoryFirstMS() ? ", to the start of the history" : ""));
}

// A frame's worth of the host's time at a step; each step goes back as far
// as the machine had run in the host's time since the key went down.
constexpr unsigned REWIND_STEP_MS = 1000 / 60;

bool RunBACKWARDS() {
  if (!RewindHELD || !CanREWIND()) {
    RewindHELD = false;
    return false;
  }
  const uint64_t from_ms = MachineMS, since = Back.now_ms();
  SessionQUIET(true);
  while (RewindHELD && !HostQUIT()) {
    Back.sleep(REWIND_STEP_MS);
    HistoryGoMS(HistoryMsBACK(Back.now_ms() - since));
    Back.notice("rewinding: " + SecondsTEXT(from_ms - MachineMS) + " back");
    Back.present();
  }
  SessionQUIET(false);
  Rewound(from_ms);
  // The key the machine last saw down in its past is not held now.
  if (!(KbdSCAN() & SCAN_BREAK)) HandKEY(KeyEVENT(false, KbdSCAN(), SHIFT_AS_KEYS));
  return true;
}

// The clock moves on at least 1 ms, so that the headless run, which jumps
// to the next recorded event, cannot take this one at the moment before;
// the first of them at once, so that whoever looks during the wait (a
// page's key script taken then) sees a moment after the wait began.
void Wait() {
  Back.present();
  const uint64_t began = ClockMS++;
  const uint64_t took = Queue.empty() && Pasted.empty() ? Back.wait() : 0;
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
  MachineMS = RunWALL = SoundSHIFT = 0;
  LastWALL = Back.now_ms();
  QuietDEPTH = 0;
  RewindHELD = Idling = false;
  HistorySTART(0);
  Queue.clear();
  Pasted.clear();
  F10SEEN = false;
  Moment = HandRULE::RUNNING;
  LastPUMP = UINT64_MAX;
  LookCOLUMN = -1;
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

void FrontendRESET() {
  KeptRESET();
  RecordRESET();
  TapeSTOP();
}
uint64_t SessionMS() { return ClockMS; }
uint64_t SessionAT() { return FoldAT; }

void SessionKEY(bool down, uint8_t scan, uint8_t shift) {
  if (down && Queue.size() >= QUEUE_MOST) return;
  Queue.push_back(KeyEVENT(down, scan, shift));
}

namespace {

void QueuePASTED(bool down, uint8_t scan, uint8_t shift) {
  HostEVENT key = KeyEVENT(down, scan, shift);
  key.pasted = true;
  Pasted.push_back(key);
}

// Printable ASCII, tab and the line ends: what a US-layout key types
// without Ctrl or Alt.
bool PasteKEY(char c, uint8_t& scan, bool& shifted) {
  const unsigned char u = static_cast<unsigned char>(c);
  const bool text = (u >= 0x20 && u < 0x7F) || c == '\t' || c == '\r' || c == '\n';
  return text && CharKEY(c == '\r' ? '\n' : c, scan, shifted);
}

bool LineFEED(const std::string& text, size_t i) { return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'; }

}  // namespace

PasteCOUNT SessionPASTE(const std::string& utf8) {
  PasteCOUNT count;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((utf8[i] & 0xC0) == 0x80 || LineFEED(utf8, i)) continue;  // a character's later bytes; CR before LF
    uint8_t scan = 0;
    bool shifted = false;
    if (!PasteKEY(utf8[i], scan, shifted)) {
      ++count.skipped;
      continue;
    }
    if (count.typed == PASTE_MOST) {
      ++count.left_out;
      continue;
    }
    const uint8_t bits = shifted ? SHIFT_LEFT : 0;
    if (shifted) QueuePASTED(true, SCAN_LSHIFT, bits);
    QueuePASTED(true, scan, bits);
    QueuePASTED(false, scan, bits);
    if (shifted) QueuePASTED(false, SCAN_LSHIFT, 0);
    ++count.typed;
  }
  return count;
}

size_t SessionPasteLEFT() {
  return static_cast<size_t>(std::count_if(Pasted.begin(), Pasted.end(), [](const HostEVENT& event) {
    return event.down && !IsMODIFIER(event.scan);
  }));
}

// A release goes with the press before it of the same key: dropped with it,
// kept where that press has reached the machine.
size_t SessionPasteDROP() {
  size_t dropped = 0;
  int presses[128] = {};
  std::deque<HostEVENT> kept;
  for (HostEVENT& event : Pasted) {
    const int key = event.scan & 0x7F;
    const bool drop = event.down || presses[key] > 0;
    if (drop && event.down) {
      ++presses[key];
      dropped += !IsMODIFIER(event.scan);
    } else if (drop) {
      --presses[key];
    }
    if (!drop) kept.push_back(std::move(event));
  }
  Pasted = std::move(kept);
  LookCOLUMN = -1;
  return dropped;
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

void SessionShiftNOW(uint8_t shift) { HandSHIFT(shift); }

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

// A host action carried out now is said at the prompt too.
void SessionIDLE() {
  Idling = true;
  TakeINPUT(HandRULE::RUNNING);
  Idling = false;
  Back.poll();
}

void SessionTELL(const std::string& message) {
  std::fprintf(stderr, "zavemu: %s\n", message.c_str());
  Back.notice(message);
  if (Idling) HostTELLS(message);
}

void SessionQUIT() {
  TapeEND(FoldAT);
  RequestQUIT();
}

uint64_t SessionMachineMS() { return MachineMS; }

SessionMARK SessionMARKED() { return {MachineMS, SliceMS, RunWALL, F10SEEN}; }

void SessionMARKAT(const SessionMARK& mark) {
  MachineMS = mark.machine_ms;
  SliceMS = mark.slice_ms;
  RunWALL = mark.wall_ms;
  F10SEEN = mark.f10_seen;
}

void SessionPastKEY(bool down, uint8_t scan, uint8_t shift) { PutKEY(down, scan, shift); }
void SessionPastSHIFT(uint8_t shift) { KbdSETSHIFT(shift); }

void SessionQUIET(bool on) {
  if (on && QuietDEPTH++ == 0) BeginQUIET();
  if (!on && --QuietDEPTH == 0) EndQUIET();
}

void SessionRewindKEY(bool down) {
  if (down && !RewindHELD) SessionASK(HostACTION::REWIND);
  RewindHELD = down;
}

bool SessionREWIND(uint64_t ms) {
  if (!CanREWIND()) return false;
  const uint64_t from_ms = MachineMS;
  HistoryGoMS(from_ms > ms ? from_ms - ms : 0);
  Rewound(from_ms);
  return true;
}
