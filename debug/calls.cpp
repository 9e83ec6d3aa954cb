// The shadow stack of calls, its looks and its rebuilding, and bt's lines.
#include "debug/calls.h"

#include <algorithm>
#include <cstdio>

#include "cpu/cpu.h"
#include "cpu/stack.h"
#include "debug/show.h"

namespace {

constexpr unsigned SCAN_BYTES = 0x100;  // how far above SP a rebuilding looks for calls
constexpr uint16_t STACK_END = 0xF400;  // RAM ends there: no stack reaches the devices or the ROM

std::vector<CallFRAME> Frames;
bool Unseen = false;

// The last look, so that an instruction looked at before a run stopped is
// not counted again as the next run starts on it.
uint64_t LookedCOUNT = UINT64_MAX;
uint16_t LookedPC = 0;
bool LookedRETURN = false;
uint16_t LookedSP = 0;

uint8_t PeekAT(uint32_t a) { return BusPEEK(static_cast<uint16_t>(a), LastPAGE); }
uint16_t PeekWORD(uint32_t a) { return static_cast<uint16_t>(PeekAT(a) | PeekAT((a + 1) & 0xFFFF) << 8); }

uint16_t SlotOF(const CallFRAME& frame) { return static_cast<uint16_t>(frame.level - 2u); }

// The frames whose level SP has come back to are over.
void EndFRAMES(uint16_t sp) {
  while (!Frames.empty() && LevelREACHED(sp, Frames.back().level)) Frames.pop_back();
}

// CALL, RET, PCHL and RST always go; Ccc and Rcc as the flags say.
bool FlowTAKEN(uint8_t op) {
  return op == 0xCD || op == 0xC9 || op == 0xE9 || (op & 7) == 7 || Condition(reg_F, op);
}

// The call whose return address w would be: a CALL or Ccc ending at w, or an RST just before it.
bool CallBEFORE(uint16_t w, uint16_t& site) {
  if (w >= 3 && FlowKIND[PeekAT(w - 3u)] == FLOW_CALL && (PeekAT(w - 3u) & 7) != 7) return site = w - 3, true;
  if (w >= 1 && (PeekAT(w - 1u) & 0xC7) == 0xC7) return site = w - 1, true;
  return false;
}

// After a run that did not look: the frames still on the stack as they
// were pushed stay, the first that is not ends them; between SP and the
// innermost kept, a word that follows a call is taken for its return address.
void RebuildFRAMES() {
  Unseen = false;
  size_t kept = 0;
  while (kept < Frames.size() && !LevelREACHED(reg_SP, Frames[kept].level) &&
         PeekWORD(SlotOF(Frames[kept])) == Frames[kept].back)
    ++kept;
  Frames.resize(kept);
  const uint32_t top = kept ? SlotOF(Frames.back()) : std::min<uint32_t>(reg_SP + SCAN_BYTES, STACK_END);
  std::vector<CallFRAME> found;
  for (uint32_t a = reg_SP; a + 1 < top; a += 2) {
    uint16_t site = 0;
    const uint16_t w = PeekWORD(a);
    if (CallBEFORE(w, site)) found.push_back({site, LastPAGE, w, static_cast<uint16_t>(a + 2), true});
  }
  Frames.insert(Frames.end(), found.rbegin(), found.rend());
}

// What is left of the frame's return address on the stack now.
std::string FrameNOTE(const CallFRAME& frame) {
  char note[48] = "";
  const uint16_t there = PeekWORD(SlotOF(frame));
  if (LevelREACHED(reg_SP, frame.level)) std::snprintf(note, sizeof note, ", popped (SP=%04Xh)", unsigned(reg_SP));
  else if (there != frame.back) std::snprintf(note, sizeof note, ", now %04Xh there", unsigned(there));
  return note;
}

std::string FrameLINE(size_t number, const CallFRAME& frame) {
  char line[160];
  std::snprintf(line, sizeof line, "#%zu%s %-16s %-18s return %s at %04Xh%s", number, frame.guessed ? "?" : " ",
                PlaceNAME(frame.page, frame.site).c_str(), InstrAT({frame.site, frame.page}).text,
                PlaceNAME(frame.page, frame.back).c_str(), unsigned(SlotOF(frame)),
                FrameNOTE(frame).c_str());
  return line;
}

}  // namespace

bool CallLOOK(uint16_t pc, uint64_t count, uint16_t& sp_after) {
  if (count == LookedCOUNT && pc == LookedPC) return sp_after = LookedSP, LookedRETURN;
  if (Unseen) RebuildFRAMES();
  LookedCOUNT = count, LookedPC = pc, LookedRETURN = false;
  const uint8_t op = OpcodeAT(pc);
  if (!FlowKIND[op] || !FlowTAKEN(op)) return false;
  if (FlowKIND[op] == FLOW_CALL) {
    EndFRAMES(reg_SP);
    const uint16_t back = static_cast<uint16_t>(pc + ((op & 7) == 7 ? 1 : 3));
    Frames.push_back({pc, LastPAGE, back, reg_SP, false});
    return false;
  }
  LookedSP = sp_after = op == 0xE9 ? reg_SP : static_cast<uint16_t>(reg_SP + 2);
  EndFRAMES(sp_after);
  return LookedRETURN = true;
}

void CallsUNSEEN() {
  Unseen = true;
  LookedCOUNT = UINT64_MAX;  // the counts may start again from 0
}

const std::vector<CallFRAME>& CallFRAMES() {
  if (Unseen) RebuildFRAMES();
  return Frames;
}

void CallsRESET() {
  Frames.clear();
  Unseen = false;
  LookedCOUNT = UINT64_MAX;
  LookedPC = 0;
  LookedRETURN = false;
  LookedSP = 0;
}

std::vector<std::string> BacktraceLINES(uint64_t most) {
  const std::vector<CallFRAME>& frames = CallFRAMES();
  char here[96];
  std::snprintf(here, sizeof here, "#0  %-16s %s", PlaceNAME(LastPAGE, reg_PC).c_str(),
                InstrAT({reg_PC, ANY_PAGE}).text);
  std::vector<std::string> lines = {here};
  bool guessed = false;
  for (size_t i = 0; i < frames.size() && i < most; ++i) {
    const CallFRAME& frame = frames[frames.size() - 1 - i];
    lines.push_back(FrameLINE(i + 1, frame));
    guessed |= frame.guessed;
  }
  if (frames.size() > most) lines.push_back("and " + std::to_string(frames.size() - most) + " more (bt N shows N)");
  if (guessed)
    lines.push_back("?: found on the stack; the machine ran without looking at calls (c with nothing armed)");
  return lines;
}
