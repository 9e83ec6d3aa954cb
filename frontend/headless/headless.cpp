// The scripted back end. Time is the session's clock: each CPU keyboard
// poll costs one millisecond (in kept time, each emulated millisecond does),
// a delay() jumps the clock, and a key wait jumps straight to the next
// scripted event, so runs take no wall time and repeat exactly.
#include "frontend/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "frontend/keynames.h"
#include "frontend/numbers.h"
#include "frontend/screenshot.h"
#include "frontend/session.h"
#include "platform/files.h"
#include "platform/hostlink.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "platform/wholefile.h"

namespace {

enum class StepKIND { PRESS, RELEASE, SHIFT, SHOT, TEXT, SAVE, RESTORE, DROP, RESET, PASTE, REWIND };

struct ScriptSTEP {
  uint64_t due_ms;
  StepKIND kind;
  uint8_t scan;
  std::string path;
  uint64_t ms = 0;  // a rewind's
};

constexpr unsigned KEY_HOLD_MS = 30;
constexpr uint64_t RUN_PAST_END_MS = 60000;  // a test that runs this long past its script is stuck

std::vector<ScriptSTEP> Steps;
size_t NextSTEP = 0;
uint64_t ScriptTIME = 0;  // when the next step added will be due
ScriptEND AtEND = ScriptEND::QUIT;
unsigned Bells = 0;
bool DumpFAILED = false;
bool StepFAILED = false;

// A file the run was asked for and could not write ends the run: what
// follows in the script would only miss more of them.
void DumpWRITTEN(bool written, const std::string& path, const std::string& why) {
  if (written) return;
  std::fprintf(stderr, "zavemu: cannot write %s: %s\n", path.c_str(), why.c_str());
  DumpFAILED = true;
  RequestQUIT();
}

// A state or program file named by the script; a failure is reported and
// the run goes on, as the window's host keys and a refused drop do, to end
// as a failure.
// A step that fails is remembered for the run's status.
void RunFILE(const ScriptSTEP& step) {
  HostACTION action = HostACTION::DROP;
  if (step.kind == StepKIND::SAVE) action = HostACTION::SAVE;
  if (step.kind == StepKIND::RESTORE) action = HostACTION::RESTORE;
  if (!SessionDO(action, step.path)) StepFAILED = true;
}

// false when the step must wait (a release the machine may not take yet).
bool RunSTEP(const ScriptSTEP& step) {
  std::string why;
  switch (step.kind) {
    case StepKIND::PRESS: return SessionKeyNOW(true, step.scan);
    case StepKIND::RELEASE: return SessionKeyNOW(false, step.scan);
    case StepKIND::SHIFT: SessionShiftNOW(step.scan); break;
    case StepKIND::REWIND: SessionREWIND(step.ms); break;
    case StepKIND::SAVE:
    case StepKIND::RESTORE:
    case StepKIND::DROP: RunFILE(step); break;
    case StepKIND::RESET: SessionDO(HostACTION::RESET, ""); break;
    case StepKIND::PASTE: SessionPASTE(step.path); break;
    case StepKIND::SHOT: DumpWRITTEN(WriteDisplayPNG(FromSTART(step.path), why), step.path, why); break;
    case StepKIND::TEXT: DumpWRITTEN(WriteTextDUMP(FromSTART(step.path), why), step.path, why); break;
  }
  return true;
}

// Once the run has ended (a dump failed), no further step is taken.
bool StepDUE(uint64_t by_ms) {
  return !HostQUIT() && NextSTEP < Steps.size() && Steps[NextSTEP].due_ms <= by_ms;
}

bool ScriptDONE() { return NextSTEP == Steps.size() && SessionMS() >= ScriptTIME; }

[[noreturn]] void FailRUN(const char* why) {
  std::fprintf(stderr, "headless run failed at %llu ms: %s\n", static_cast<unsigned long long>(SessionMS()), why);
  std::fflush(stderr);
  std::_Exit(3);
}

void CheckEND() {
  if (!ScriptDONE() || AtEND == ScriptEND::RUN_ON) return;
  if (AtEND == ScriptEND::QUIT) RequestQUIT();
  else if (SessionMS() > ScriptTIME + RUN_PAST_END_MS)
    FailRUN("the program ran 60 s past the end of the script without stopping");
}

// The steps due by the session's clock now.
void Pump() {
  while (StepDUE(SessionMS()) && RunSTEP(Steps[NextSTEP])) ++NextSTEP;
  CheckEND();
}

// A key wait jumps to the next step; at the end of the script there is none.
uint64_t Wait() {
  const uint64_t now = SessionMS() - 1;  // where the wait began
  if (NextSTEP == Steps.size()) {
    if (AtEND == ScriptEND::FAIL) FailRUN("the program waits for a key that the script does not give");
    RequestQUIT();
    return ScriptTIME > now ? ScriptTIME - now : 0;
  }
  const uint64_t due = Steps[NextSTEP].due_ms;
  return due > now ? due - now : 0;
}

void Nothing() {}
void NoPACE(uint64_t) {}
void NoSLEEP(unsigned) {}
void NoMODE(int) {}
void NoTONE(unsigned) {}
void NoEDGE(unsigned, uint64_t) {}
void NoTEXT(const std::string&) {}
void Bell() { ++Bells; }

void AddSTEP(StepKIND kind, uint8_t scan, const std::string& path = {}) {
  Steps.push_back({ScriptTIME, kind, scan, path});
}

bool UnescapeTEXT(const std::string& raw, std::string& text) {
  text.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      text += raw[i];
      continue;
    }
    if (++i == raw.size()) return false;
    switch (raw[i]) {
      case 'n': text += '\r'; break;
      case 't': text += '\t'; break;
      case 's': text += ' '; break;
      case '\\': text += '\\'; break;
      case '#': text += '#'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

void HeadlessSTART(ScriptEND at_end) {
  Steps.clear();
  NextSTEP = 0;
  ScriptTIME = 0;
  AtEND = at_end;
  Bells = 0;
  DumpFAILED = StepFAILED = false;
  SessionSTART({.pump = Pump,
                .poll = Nothing,
                .pace = NoPACE,
                .wait = Wait,
                .sleep = NoSLEEP,
                .present = Nothing,
                .mode = NoMODE,
                .tone = NoTONE,
                .edge = NoEDGE,
                .bell = Bell,
                .status = NoTEXT,
                .notice = NoTEXT,
                .now_ms = SessionMS});
}

void ScriptWAIT(unsigned ms) { ScriptTIME += ms; }
void ScriptPRESS(uint8_t scan) { AddSTEP(StepKIND::PRESS, scan); }
void ScriptRELEASE(uint8_t scan) { AddSTEP(StepKIND::RELEASE, scan); }

void ScriptKEY(uint8_t scan) {
  ScriptPRESS(scan);
  ScriptWAIT(KEY_HOLD_MS);
  ScriptRELEASE(scan);
  ScriptWAIT(KEY_HOLD_MS);
}

void ScriptTYPE(const std::string& text) {
  for (char c : text) {
    uint8_t scan = 0;
    bool shifted = false;
    if (!CharKEY(c, scan, shifted)) continue;
    if (shifted) ScriptPRESS(SCAN_LSHIFT);
    ScriptPRESS(scan);
    ScriptWAIT(KEY_HOLD_MS);
    ScriptRELEASE(scan);
    if (shifted) ScriptRELEASE(SCAN_LSHIFT);
    ScriptWAIT(KEY_HOLD_MS);
  }
}

void ScriptSHOT(const std::string& png_path) { AddSTEP(StepKIND::SHOT, 0, png_path); }
void ScriptTEXT(const std::string& txt_path) { AddSTEP(StepKIND::TEXT, 0, txt_path); }
void ScriptSHIFT(uint8_t bits) { AddSTEP(StepKIND::SHIFT, bits); }
void ScriptSAVE(const std::string& path) { AddSTEP(StepKIND::SAVE, 0, path); }
void ScriptRESTORE(const std::string& path) { AddSTEP(StepKIND::RESTORE, 0, path); }
void ScriptDROP(const std::string& path) { AddSTEP(StepKIND::DROP, 0, path); }
void ScriptRESET() { AddSTEP(StepKIND::RESET, 0); }
void ScriptPASTE(const std::string& text) { AddSTEP(StepKIND::PASTE, 0, text); }

void ScriptREWIND(unsigned ms) {
  AddSTEP(StepKIND::REWIND, 0);
  Steps.back().ms = ms;
}

namespace {

// A script step's verb and what reading its argument does; false with a
// message in error refuses the line.
struct StepVERB {
  const char* verb;
  bool (*read)(const std::string& verb, const std::string& rest, std::string& error);
};

// wait and rewind: a count of milliseconds up to a day.
bool ReadMS(const std::string& verb, const std::string& rest, std::string& error) {
  constexpr unsigned long long DAY_MS = 24ULL * 3600 * 1000;
  unsigned long long ms = 0;
  if (!WholeNUMBER(rest, ms) || ms > DAY_MS) {
    error = verb + " takes milliseconds from 0 to " + std::to_string(DAY_MS) + " (a day), not \"" + rest + "\"";
    return false;
  }
  if (verb == "wait") ScriptWAIT(static_cast<unsigned>(ms));
  else ScriptREWIND(static_cast<unsigned>(ms));
  return true;
}

bool ReadKEY(const std::string& verb, const std::string& rest, std::string& error) {
  uint8_t scan = 0;
  if (!KeyFROM(rest, scan)) {
    error = "unknown key \"" + rest + "\"";
    return false;
  }
  if (verb == "press") ScriptPRESS(scan);
  else if (verb == "release") ScriptRELEASE(scan);
  else ScriptKEY(scan);
  return true;
}

bool ReadTYPE(const std::string& verb, const std::string& rest, std::string& error) {
  std::string text;
  if (!UnescapeTEXT(rest, text)) {
    error = "bad escape in \"" + rest + "\" (use \\n \\t \\s \\\\ \\#)";
    return false;
  }
  if (verb == "paste") ScriptPASTE(text);
  else ScriptTYPE(text);
  return true;
}

bool ReadRESET(const std::string&, const std::string& rest, std::string& error) {
  if (!rest.empty()) {
    error = "reset takes nothing, not \"" + rest + "\"";
    return false;
  }
  ScriptRESET();
  return true;
}

bool ReadFILE(const std::string& verb, const std::string& rest, std::string& error) {
  if (rest.empty()) {
    error = verb + " needs a file name";
    return false;
  }
  if (verb == "shot") ScriptSHOT(rest);
  else if (verb == "text") ScriptTEXT(rest);
  else if (verb == "save") ScriptSAVE(rest);
  else if (verb == "restore") ScriptRESTORE(rest);
  else ScriptDROP(rest);
  return true;
}

bool ReadSHIFT(const std::string&, const std::string& rest, std::string& error) {
  char* end = nullptr;
  const unsigned long bits = std::strtoul(rest.c_str(), &end, 16);
  if (rest.empty() || *end || bits > 0x0F) {
    error = "shift takes the shift-state bits 0x00-0x0F, not \"" + rest + "\"";
    return false;
  }
  ScriptSHIFT(static_cast<uint8_t>(bits));
  return true;
}

constexpr StepVERB StepVERBS[] = {
    {"wait", ReadMS}, {"press", ReadKEY}, {"release", ReadKEY}, {"key", ReadKEY},
    {"type", ReadTYPE}, {"shot", ReadFILE}, {"text", ReadFILE}, {"shift", ReadSHIFT},
    {"save", ReadFILE}, {"restore", ReadFILE}, {"drop", ReadFILE},
    {"reset", ReadRESET}, {"paste", ReadTYPE}, {"rewind", ReadMS},
};

// One line: blank and comment lines are nothing; otherwise a verb and the
// rest of the line as its argument. Blanks at either end are not part of
// it (a space that matters is written \s).
bool ReadLINE(std::string line, std::string& error) {
  // A NUL would end a number or a file name early where the C library reads them.
  if (line.find('\0') != std::string::npos) {
    error = "the line holds a NUL byte";
    return false;
  }
  line.erase(line.find_last_not_of(" \t\r") + 1);
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '#') return true;
  const size_t gap = line.find_first_of(" \t", start);
  const std::string verb = line.substr(start, gap - start);
  std::string rest;
  if (gap != std::string::npos) {
    const size_t arg = line.find_first_not_of(" \t", gap);
    if (arg != std::string::npos) rest = line.substr(arg);
  }
  for (const StepVERB& step : StepVERBS)
    if (verb == step.verb) return step.read(verb, rest, error);
  error = "unknown step \"" + verb + "\"";
  return false;
}

// A script longer than this is no script a person or a recording wrote;
// the cap keeps an endless stream (a device, a pipe that never ends) from
// taking all memory. A FIFO is read to its end: that is one way to feed a
// script.
constexpr size_t SCRIPT_MAX = size_t{16} << 20;

constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";

}  // namespace

bool ScriptLOAD(const std::string& path, std::string& error) {
  std::string text, why;
  if (!ReadWHOLE(path, SCRIPT_MAX, ReadFROM::STREAMS, text, why)) {
    error = "cannot read the script \"" + path + "\": " + why;
    return false;
  }
  return ScriptPARSE(text, path, error);
}

bool ScriptPARSE(const std::string& text, const std::string& origin, std::string& error) {
  std::istringstream lines(text.compare(0, 3, UTF8_BOM) == 0 ? text.substr(3) : text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (ReadLINE(line, error)) continue;
    error = origin + ":" + std::to_string(number) + ": " + error;
    return false;
  }
  return true;
}

unsigned BellCOUNT() { return Bells; }
bool HeadlessFAILED() { return DumpFAILED || StepFAILED; }

bool WriteTextDUMP(const std::string& path, std::string& why) {
  std::string dump;
  for (int row = 1; row <= TEXT_ROWS; ++row) {
    std::string text = TextROW(row);
    text.erase(text.find_last_not_of(' ') + 1);
    dump += text + '\n';
  }
  return WriteREPLACING(path, dump.data(), dump.size(), why);
}
