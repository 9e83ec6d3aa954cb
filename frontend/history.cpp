// The machine's past: states and the input between them, in one list in
// the order they came, a state first. A state is the machine's state body
// (state/state.h) cut into pages; a page that did not change since the state
// before is that state's page, shared, and a changed one is packed with LZ4,
// so a state costs little more than what its interval wrote.
// With it go the counts the body leaves to the host: the session's count of
// instructions, the poll's full count, the clock states in kept time, and
// the session's own marks.
#include "frontend/history.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "cpu/cpu.h"
#include "debug/reverse.h"
#include "frontend/session.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// A state every second of the machine's time (at full speed 1,000 polls, 16
// million instructions, a few hundredths of a second of the host), and
// every 2^24 instructions where a fast kept clock runs more in a second:
// going to any instruction then replays at most that much. Half as far
// apart doubled what the states cost a machine at full speed (bench/README.md).
constexpr uint64_t STATE_INSTRUCTIONS = uint64_t{1} << 24;
constexpr uint64_t STATE_MS = 1000;
constexpr size_t PAGE_BYTES = 4096;

size_t HeldBYTES = 0;

// A page packed; the count of bytes held goes with it.
struct PackedPAGE {
  std::vector<uint8_t> bytes;
  explicit PackedPAGE(std::vector<uint8_t>&& packed) : bytes(std::move(packed)) { HeldBYTES += bytes.capacity(); }
  ~PackedPAGE() { HeldBYTES -= bytes.capacity(); }
  PackedPAGE(const PackedPAGE&) = delete;
  PackedPAGE& operator=(const PackedPAGE&) = delete;
};
using PagePTR = std::shared_ptr<const PackedPAGE>;

struct PastSTATE {
  uint64_t count, poll, cycles;
  SessionMARK mark;
  size_t size;  // of the body
  std::vector<PagePTR> pages;
  ~PastSTATE() { HeldBYTES -= sizeof *this + pages.capacity() * sizeof(PagePTR); }
};
using StatePTR = std::shared_ptr<const PastSTATE>;

struct PastENTRY {
  enum KIND : uint8_t { KEY, SHIFT, STATE } kind;
  bool down;
  uint8_t scan, shift;
  uint64_t count;
  StatePTR state;
};

unsigned Seconds = 0;
bool Running = false;
std::deque<PastENTRY> Entries;
uint64_t FirstINDEX = 0;  // the number of Entries.front() since the history started
size_t States = 0;

// The last state of the list, which every moment of the running machine
// asks after: kept as it is pushed, found again when the list is cut back.
const PastSTATE* LastSTATE = nullptr;

// Behind the present: the next entry to hand over, and the present itself.
bool Behind = false;
uint64_t Cursor = 0;
uint64_t PresentCOUNT = 0;
SessionMARK PresentMARK{};

// The body last taken or put, and the pages it is made of: a state taken
// next shares every page that is still the same, and a state put next
// unpacks only the pages that differ.
SavedMACHINE Raw;
std::vector<PagePTR> RawPAGES;

// The machine as the prompt left it, to see whether a command changed it.
bool Holding = false;
std::vector<uint8_t> HeldBODY;

uint64_t EndINDEX() { return FirstINDEX + Entries.size(); }
PastENTRY& EntryAT(uint64_t index) { return Entries[static_cast<size_t>(index - FirstINDEX)]; }

// LZ4, not zlib: a state is packed while the machine waits for it, and on
// pages of noise zlib's fastest level packs 34 MB a second where LZ4, told
// to give up early on what does not repeat, packs 2,300; the machine's
// usual pages, code, text and pictures, it packs as well as zlib, at 10 GB
// a second (bench/README.md). A page that does not shrink is kept as it is.
constexpr int LZ4_ACCELERATION = 8;

PagePTR PackPAGE(const uint8_t* bytes, size_t size) {
  static char packed[LZ4_COMPRESSBOUND(PAGE_BYTES)];
  const int n = LZ4_compress_fast(reinterpret_cast<const char*>(bytes), packed, static_cast<int>(size),
                                  static_cast<int>(sizeof packed), LZ4_ACCELERATION);
  const auto* from = n > 0 && size_t(n) < size ? reinterpret_cast<const uint8_t*>(packed) : bytes;
  return std::make_shared<const PackedPAGE>(std::vector<uint8_t>(from, from + (from == bytes ? size : size_t(n))));
}

void UnpackPAGE(const PackedPAGE& page, uint8_t* into, size_t size) {
  if (page.bytes.size() == size) std::memcpy(into, page.bytes.data(), size);
  else LZ4_decompress_safe(reinterpret_cast<const char*>(page.bytes.data()), reinterpret_cast<char*>(into),
                           static_cast<int>(page.bytes.size()), static_cast<int>(size));
}

// The pages of a body of `size` bytes: all PAGE_BYTES long but the last.
size_t PageCOUNT(size_t size) { return (size + PAGE_BYTES - 1) / PAGE_BYTES; }
size_t PageLENGTH(size_t size, size_t page) { return std::min(PAGE_BYTES, size - page * PAGE_BYTES); }

bool SameAsRAW(const std::vector<uint8_t>& body, size_t page) {
  const size_t at = page * PAGE_BYTES;
  return Raw.body.size() == body.size() && page < RawPAGES.size() &&
         std::memcmp(Raw.body.data() + at, body.data() + at, PageLENGTH(body.size(), page)) == 0;
}

StatePTR TakeSTATE() {
  std::vector<uint8_t> body;
  StateTAKE(body);
  auto state = std::make_shared<PastSTATE>();
  state->count = InstrTOTAL();
  state->poll = PollCOUNT;
  state->cycles = CpuCYCLES;
  state->mark = SessionMARKED();
  state->pages.resize(PageCOUNT(body.size()));
  for (size_t i = 0; i < state->pages.size(); ++i)
    state->pages[i] = SameAsRAW(body, i) ? RawPAGES[i]
                                         : PackPAGE(body.data() + i * PAGE_BYTES, PageLENGTH(body.size(), i));
  state->size = body.size();
  HeldBYTES += sizeof *state + state->pages.capacity() * sizeof(PagePTR);
  Raw.body = std::move(body);
  RawPAGES = state->pages;
  return state;
}

void PutSTATE(const PastSTATE& state) {
  if (Raw.body.size() != state.size) {
    Raw.body.assign(state.size, 0);
    RawPAGES.clear();
  }
  for (size_t i = 0; i < state.pages.size(); ++i) {
    if (i < RawPAGES.size() && RawPAGES[i] == state.pages[i]) continue;
    UnpackPAGE(*state.pages[i], Raw.body.data() + i * PAGE_BYTES, PageLENGTH(state.size, i));
  }
  RawPAGES = state.pages;
  StatePUT(Raw);
  PollCOUNT = state.poll;
  SetInstrTOTAL(state.count);
  CpuCYCLES = state.cycles;
  // Between runs a slice always ends at the next whole millisecond.
  if (KeptHZ) CPU_newslice();
  SessionMARKAT(state.mark);
}

void Push(PastENTRY entry) {
  Entries.push_back(std::move(entry));
  if (Entries.back().kind != PastENTRY::STATE) return;
  ++States;
  LastSTATE = Entries.back().state.get();
}

void PushSTATE() {
  // A second state at the same count, with nothing between, stands for the first.
  if (!Entries.empty() && Entries.back().kind == PastENTRY::STATE && Entries.back().count == InstrTOTAL()) {
    Entries.pop_back();
    --States;
    LastSTATE = nullptr;
  }
  Push({PastENTRY::STATE, false, 0, 0, InstrTOTAL(), TakeSTATE()});
}

void FindLAST() {
  LastSTATE = nullptr;
  for (auto it = Entries.rbegin(); it != Entries.rend() && !LastSTATE; ++it)
    if (it->kind == PastENTRY::STATE) LastSTATE = it->state.get();
}

// Everything before the last state that is at least the kept time old goes;
// the list still starts with a state.
void Trim() {
  const uint64_t now = SessionMachineMS(), keep = uint64_t{Seconds} * 1000;
  if (now < keep) return;
  size_t from = 0;
  for (size_t i = 0; i < Entries.size(); ++i) {
    if (Entries[i].kind != PastENTRY::STATE) continue;
    if (Entries[i].state->mark.machine_ms > now - keep) break;
    from = i;
  }
  for (size_t i = 0; i < from; ++i)
    if (Entries[i].kind == PastENTRY::STATE) --States;
  Entries.erase(Entries.begin(), Entries.begin() + static_cast<std::ptrdiff_t>(from));
  FirstINDEX += from;
}

// New input behind the present: what came after is no longer the machine's.
void Feed() {
  if (Behind) HistoryDROP();
}

// The machine held at the prompt was changed by the history itself.
void Rehold() {
  if (Holding) StateTAKE(HeldBODY);
}

bool Recording() { return Seconds && Running; }

void Hand(const PastENTRY& entry) {
  switch (entry.kind) {
    case PastENTRY::KEY: SessionPastKEY(entry.down, entry.scan, entry.shift); break;
    case PastENTRY::SHIFT: SessionPastSHIFT(entry.shift); break;
    case PastENTRY::STATE: PutSTATE(*entry.state); break;
  }
}

// The last state at or before the count, or the first state.
uint64_t StateBEFORE(uint64_t count) {
  uint64_t found = FirstINDEX;
  for (uint64_t i = FirstINDEX; i < EndINDEX() && EntryAT(i).count <= count; ++i)
    if (EntryAT(i).kind == PastENTRY::STATE) found = i;
  return found;
}

// The last state whose time is before ms, or the first state.
uint64_t StateBeforeMS(uint64_t ms) {
  uint64_t found = FirstINDEX;
  for (uint64_t i = FirstINDEX; i < EndINDEX(); ++i) {
    const PastENTRY& entry = EntryAT(i);
    if (entry.kind != PastENTRY::STATE) continue;
    if (entry.state->mark.machine_ms >= ms) break;
    found = i;
  }
  return found;
}

// Going back from the present keeps where it was, to come back to.
void LeavePRESENT() {
  if (Behind) return;
  Behind = true;
  PresentCOUNT = InstrTOTAL();
  PresentMARK = SessionMARKED();
}

void StartAT(uint64_t index) {
  Cursor = index + 1;
  PutSTATE(*EntryAT(index).state);
  HistoryHERE();
}

// One step of a replay: up to the next entry or `end`, what the machine
// does between runs, and the entries that come due there.
void ReplaySTEP(uint64_t end) {
  const uint64_t until = std::min(end, HistoryNEXT());
  CPU_between(until == UINT64_MAX ? CPU_run() : CPU_runTO(until));
  HistoryHERE();
}

}  // namespace

void HistorySTART(unsigned seconds) {
  Seconds = seconds;
  Running = Behind = Holding = false;
  Entries.clear();
  LastSTATE = nullptr;
  FirstINDEX = Cursor = PresentCOUNT = 0;
  States = 0;
  Raw.body.clear();
  RawPAGES.clear();
  HeldBODY.clear();
}

bool HistoryON() { return Seconds != 0; }
unsigned HistorySECONDS() { return Seconds; }

void HistoryENTER() {
  Running = Seconds != 0;
  if (!Running) return;
  Feed();
  PushSTATE();
}

void HistoryLEAVE() {
  Running = false;
  Holding = false;
}

bool HistoryRUNNING() { return Recording(); }

void HistoryKEY(bool down, uint8_t scan, uint8_t shift) {
  if (!Recording()) return;
  Feed();
  Push({PastENTRY::KEY, down, scan, shift, InstrTOTAL(), nullptr});
  Rehold();
}

void HistorySHIFT(uint8_t shift) {
  if (!Recording()) return;
  Feed();
  Push({PastENTRY::SHIFT, false, 0, shift, InstrTOTAL(), nullptr});
  Rehold();
}

void HistoryCUT() {
  if (!Recording()) return;
  Feed();
  PushSTATE();
  Rehold();
}

void HistoryTICK() {
  if (!Recording() || Behind) return;
  if (LastSTATE && InstrTOTAL() - LastSTATE->count < STATE_INSTRUCTIONS &&
      SessionMachineMS() - LastSTATE->mark.machine_ms < STATE_MS)
    return;
  PushSTATE();
  Trim();
}

bool HistoryBEHIND() { return Behind; }

void HistoryHERE() {
  if (!Behind) return;
  const uint64_t now = InstrTOTAL();
  while (Cursor < EndINDEX() && EntryAT(Cursor).count <= now) Hand(EntryAT(Cursor++));
  if (Cursor == EndINDEX() && now >= PresentCOUNT) Behind = false;
}

uint64_t HistoryNEXT() { return Behind && Cursor < EndINDEX() ? EntryAT(Cursor).count : UINT64_MAX; }

void HistoryDROP() {
  if (!Behind) return;
  Behind = false;
  for (uint64_t i = Cursor; i < EndINDEX(); ++i)
    if (EntryAT(i).kind == PastENTRY::STATE) --States;
  Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(Cursor - FirstINDEX), Entries.end());
  FindLAST();
}

uint64_t HistoryFIRST() { return Entries.empty() ? InstrTOTAL() : Entries.front().count; }
uint64_t HistoryPRESENT() { return Behind ? PresentCOUNT : InstrTOTAL(); }
uint64_t HistorySTATE(uint64_t count) { return Entries.empty() ? count : EntryAT(StateBEFORE(count)).count; }

uint64_t HistoryFirstMS() { return Entries.empty() ? SessionMachineMS() : Entries.front().state->mark.machine_ms; }

bool HistoryGO(uint64_t count) {
  if (Entries.empty()) return false;
  count = std::clamp(count, HistoryFIRST(), HistoryPRESENT());
  SessionQUIET(true);
  LeavePRESENT();
  StartAT(StateBEFORE(count));
  while (InstrTOTAL() < count && !HostQUIT()) ReplaySTEP(count);
  SessionQUIET(false);
  Rehold();
  return true;
}

bool HistoryGoMS(uint64_t ms) {
  if (Entries.empty()) return false;
  SessionQUIET(true);
  LeavePRESENT();
  StartAT(StateBeforeMS(ms));
  while (SessionMachineMS() < ms && InstrTOTAL() < PresentCOUNT && !HostQUIT()) ReplaySTEP(PresentCOUNT);
  SessionQUIET(false);
  Rehold();
  return true;
}

// Between two states the machine's time is taken to have gone on evenly
// with the host's; past the last state, up to the present.
uint64_t HistoryMsBACK(uint64_t wall) {
  const SessionMARK present = Behind ? PresentMARK : SessionMARKED();
  if (wall >= present.wall_ms) return HistoryFirstMS();
  const uint64_t at = present.wall_ms - wall;
  SessionMARK later = present;
  for (auto it = Entries.rbegin(); it != Entries.rend(); ++it) {
    if (it->kind != PastENTRY::STATE) continue;
    const SessionMARK& mark = it->state->mark;
    if (mark.wall_ms <= at) {
      const uint64_t span = later.wall_ms - mark.wall_ms;
      if (span == 0) return mark.machine_ms;
      return mark.machine_ms + (later.machine_ms - mark.machine_ms) * (at - mark.wall_ms) / span;
    }
    later = mark;
  }
  return HistoryFirstMS();
}

void HistoryHOLD() {
  if (!Recording()) return;
  Holding = true;
  StateTAKE(HeldBODY);
}

void HistoryRESUME() {
  if (!Holding) return;
  Holding = false;
  std::vector<uint8_t> body;
  StateTAKE(body);
  if (body == HeldBODY) return;
  Feed();
  PushSTATE();
}

HistorySIZE HistoryHELD() {
  return {States, Entries.size() - States, HeldBYTES + Entries.size() * sizeof(PastENTRY)};
}

namespace {

void SpanNOW(PastSPAN& span) {
  const HistorySIZE held = HistoryHELD();
  span = {HistoryFIRST(), HistoryPRESENT(), HistoryFirstMS(), SessionMachineMS(), held.states, held.inputs, held.bytes};
}

}  // namespace

PastLINK HistoryLINK() {
  return {.span = SpanNOW,
          .state_at = HistorySTATE,
          .go = HistoryGO,
          .quiet = SessionQUIET,
          .next = HistoryNEXT,
          .here = HistoryHERE,
          .hold = HistoryHOLD,
          .resume = HistoryRESUME};
}
