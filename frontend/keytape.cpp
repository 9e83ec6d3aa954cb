#include "frontend/keytape.h"

#include <algorithm>
#include <cstdio>

#include "frontend/keynames.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/wholefile.h"

namespace {

constexpr uint64_t LONGEST_WAIT_MS = 24ULL * 3600 * 1000;  // what one wait step of a script may hold

FILE* Script = nullptr;
uint64_t ScriptMS = 0;  // the time the steps written so far add up to

void WriteWAIT(uint64_t at_ms) {
  while (at_ms > ScriptMS) {
    const uint64_t ms = std::min(at_ms - ScriptMS, LONGEST_WAIT_MS);
    std::fprintf(Script, "wait %llu\n", static_cast<unsigned long long>(ms));
    ScriptMS += ms;
  }
}

void WriteSTEP(uint64_t at_ms, const std::string& step) {
  WriteWAIT(at_ms);
  std::fprintf(Script, "%s\n", step.c_str());
  std::fflush(Script);
}

void WriteSHIFT(uint64_t at_ms, uint8_t shift) {
  char step[16];
  std::snprintf(step, sizeof step, "shift 0x%02X", shift & 0x0F);
  WriteSTEP(at_ms, step);
}

}  // namespace

bool TapeSTART(const std::string& path, const std::string& replay_options, std::string& error) {
  std::string why;
  Script = OpenWRITING(path, "the recording", why);
  if (!Script) {
    error = "cannot write the recording \"" + path + "\": " + why;
    return false;
  }
  ScriptMS = 0;
  std::fprintf(Script,
               "# A zavemu session, recorded. Replay it with the same ROM images,\n"
               "# in a directory holding the same files: zavemu --headless%s%s --script FILE\n",
               replay_options.empty() ? "" : " ", replay_options.c_str());
  return true;
}

void TapeSTOP() {
  if (Script) CloseWRITING(Script);
  Script = nullptr;
}

void TapeKEY(uint64_t at_ms, bool down, uint8_t scan, uint8_t shift) {
  if (!Script) return;
  const uint8_t bit = ModifierBIT(scan), model = KbdSHIFT();
  const bool same = down ? (shift | bit) == (model | bit) : (shift & ~bit) == (model & ~bit);
  if (!same) WriteSHIFT(at_ms, shift);
  WriteSTEP(at_ms, (down ? "press " : "release ") + KeyNAME(scan));
}

void TapeSHIFT(uint64_t at_ms, uint8_t shift) {
  if (Script && (shift & 0x0F) != KbdSHIFT()) WriteSHIFT(at_ms, shift);
}

// A step takes the rest of its line as the file name, so a name with a line
// break in it cannot be written down; a step without one (reset) is its verb.
void TapeSTEP(uint64_t at_ms, const std::string& verb, const std::string& file) {
  if (!Script) return;
  if (file.empty()) WriteSTEP(at_ms, verb);
  else if (file.find_first_of("\r\n") == std::string::npos) WriteSTEP(at_ms, verb + " " + file);
  else WriteSTEP(at_ms, "# not recorded: " + verb + " of a file whose name holds a line break");
}

void TapeEND(uint64_t at_ms) {
  if (!Script) return;
  WriteWAIT(at_ms);
  std::fflush(Script);
}
