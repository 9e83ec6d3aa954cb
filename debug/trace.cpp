// The trace file, buffered in large blocks: a traced run writes a line per instruction.
#include "debug/trace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "debug/output.h"
#include "debug/show.h"
#include "memory/memory.h"
#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

std::FILE* TraceFILE = nullptr;
bool Held = false;
std::string TracePATH;
uint64_t TraceLIMIT = 0, TraceLINES = 0;
// TraceBYTES counts label lines too and starts again at each TraceOPEN; the limit stays from one
// trace to the next.
uint64_t SizeLIMIT = uint64_t{1} << 30, TraceBYTES = 0;
std::string SizeNOTE;  // said again at the end: the trace stopped at its size limit
char TraceBUFFER[1 << 16];

// A write that failed (a full disk) loses lines: the run ends as a failure.
bool WriteFAILED = false;

// Needs an open file. Closing comes before the message because buffered text may reach the disk
// only then; if that fails, the message tells of the failure in place of why. WriteFAILED stays
// set until TraceRESET.
void EndTRACE(const std::string& why, bool write_error = false) {
  const bool failed = CloseWRITING(TraceFILE) != 0;
  TraceFILE = nullptr;
  WriteFAILED = WriteFAILED || failed || write_error;
  DebugSAY("trace %s: %llu instructions in %s%s", failed ? "failed at the end" : why.c_str(),
           static_cast<unsigned long long>(TraceLINES), TracePATH.c_str(), failed ? " (the disk may be full)" : "");
}

// Writes text unless it would take the file past its size limit.
bool WriteTEXT(const char* text, size_t length) {
  // A trace with a line count ignores the size limit. Text that ends exactly at the limit still
  // goes in; one byte more ends the trace and closes the file.
  if (!TraceLIMIT && TraceBYTES + length > SizeLIMIT) {
    SizeNOTE = "the trace " + TracePATH + " stopped at its size limit of " + SizeTEXT(SizeLIMIT) + " after " +
               std::to_string(TraceLINES) + " instructions (--trace-limit sets it)";
    EndTRACE("stopped at its size limit of " + SizeTEXT(SizeLIMIT) + " (--trace-limit sets it)");
    return false;
  }
  TraceBYTES += length;
  std::fwrite(text, 1, length, TraceFILE);
  return true;
}

}  // namespace

bool TraceOPEN(const std::string& path, uint64_t limit, std::string& error) {
  // The old trace ends before the new file is opened, since both would share TraceBUFFER; it stays
  // ended if the opening fails.
  if (TraceFILE) TraceCLOSE();
  std::string why;
  std::FILE* file = OpenWRITING(FromSTART(path), "the trace", why);
  if (!file) {
    error = "cannot write the trace \"" + path + "\": " + why;
    return false;
  }
  std::setvbuf(file, TraceBUFFER, _IOFBF, sizeof TraceBUFFER);
  TraceFILE = file;
  TracePATH = path;
  TraceLIMIT = limit;
  TraceLINES = TraceBYTES = 0;
  SizeNOTE.clear();
  return true;
}

void TraceSIZE(uint64_t bytes) { SizeLIMIT = bytes; }

// Divides only while nothing is lost: 1048576 gives "1M", but 1536 stays "1536 bytes".
std::string SizeTEXT(uint64_t bytes) {
  const char* units = "KMGT";
  int unit = -1;
  while (unit < 3 && bytes >= 1024 && bytes % 1024 == 0) bytes /= 1024, ++unit;
  return std::to_string(bytes) + (unit < 0 ? " bytes" : std::string(1, units[unit]));
}

bool ParseSIZE(const std::string& text, uint64_t& bytes) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Fifteen digits fit in 64 bits, so stoull below cannot throw.
  if (digits == 0 || digits > 15) return false;
  const std::string unit = text.substr(digits);
  const char* units = "KMGT";
  const int letter = unit.size() == 1 ? std::toupper(static_cast<unsigned char>(unit[0])) : 0;
  // A zero letter must not reach strchr, which would find the string's end and pass it off as a
  // fifth unit.
  const char* found = letter ? std::strchr(units, letter) : nullptr;
  if (!unit.empty() && !found) return false;
  const uint64_t count = std::stoull(text.substr(0, digits));
  const int shift = found ? 10 * int(found - units + 1) : 0;
  bytes = count << shift;
  // Shifting back shows lost high bits: "1G" is 1 << 30 and returns to 1, while "99999999T" does
  // not return to its count and is refused, as is zero.
  return bytes > 0 && bytes >> shift == count;
}

void TraceEND() {
  TraceCLOSE();
  if (!SizeNOTE.empty()) DebugSAY("%s", SizeNOTE.c_str());
}

void TraceCLOSE() {
  if (TraceFILE) EndTRACE("ended");
}

void TraceRESET() {
  if (TraceFILE) CloseWRITING(TraceFILE);
  TraceFILE = nullptr;
  TracePATH.clear();
  TraceLIMIT = TraceLINES = 0;
  WriteFAILED = Held = false;
}

bool TraceON() { return TraceFILE != nullptr && !Held; }
void TraceHOLD(bool held) { Held = held; }
bool TraceFAILED() { return WriteFAILED; }

std::string TraceSTATUS() {
  if (!TraceFILE) return "no trace";
  std::string status = "tracing to " + TracePATH + ": " + std::to_string(TraceLINES) + " instructions";
  if (TraceLIMIT) status += " of at most " + std::to_string(TraceLIMIT);
  else status += ", up to " + SizeTEXT(SizeLIMIT);
  return status;
}

std::string TraceTEXT() {
  char fields[64], line[192];
  RegsFIELDS(fields, sizeof fields);
  std::snprintf(line, sizeof line, "%-34s %s", InstrLINE({reg_PC, ANY_PAGE}, nullptr).c_str(), fields);
  return line;
}

// Call it while TraceON. WriteTEXT may close the file, so a refusal has to end the line at once.
// Labels add to the bytes but not to the instruction count.
void TraceLINE() {
  for (const std::string& label : LabelLINES(reg_PC))
    if (!WriteTEXT((label + "\n").c_str(), label.size() + 1)) return;
  const std::string line = TraceTEXT() + "\n";
  if (!WriteTEXT(line.c_str(), line.size())) return;
  // Counted after the write, so a limit of 1 ends the trace after one instruction; a limit of 0
  // never matches.
  ++TraceLINES;
  if (std::ferror(TraceFILE)) EndTRACE("stopped by a write error", true);
  else if (TraceLINES == TraceLIMIT) EndTRACE("complete");
}
