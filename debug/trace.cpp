// The trace file, buffered in large blocks: a traced run writes a line per instruction.
#include "debug/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "debug/output.h"
#include "debug/show.h"
#include "memory/memory.h"
#include "platform/files.h"

namespace {

std::FILE* TraceFILE = nullptr;
bool Held = false;
std::string TracePATH;
uint64_t TraceLIMIT = 0, TraceLINES = 0;
char TraceBUFFER[1 << 16];

void EndTRACE(const char* why) {
  const bool failed = std::fclose(TraceFILE) != 0;
  TraceFILE = nullptr;
  DebugSAY("trace %s: %llu instructions in %s%s", failed ? "failed at the end" : why,
           static_cast<unsigned long long>(TraceLINES), TracePATH.c_str(), failed ? " (the disk may be full)" : "");
}

}  // namespace

bool TraceOPEN(const std::string& path, uint64_t limit, std::string& error) {
  if (TraceFILE) TraceCLOSE();
  std::FILE* file = std::fopen(FromSTART(path).c_str(), "w");
  if (!file) {
    error = "cannot write the trace \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  std::setvbuf(file, TraceBUFFER, _IOFBF, sizeof TraceBUFFER);
  TraceFILE = file;
  TracePATH = path;
  TraceLIMIT = limit;
  TraceLINES = 0;
  return true;
}

void TraceCLOSE() {
  if (TraceFILE) EndTRACE("ended");
}

bool TraceON() { return TraceFILE != nullptr && !Held; }
void TraceHOLD(bool held) { Held = held; }

std::string TraceSTATUS() {
  if (!TraceFILE) return "no trace";
  std::string status = "tracing to " + TracePATH + ": " + std::to_string(TraceLINES) + " instructions";
  if (TraceLIMIT) status += " of at most " + std::to_string(TraceLIMIT);
  return status;
}

std::string TraceTEXT() {
  char fields[64], line[128];
  RegsFIELDS(fields, sizeof fields);
  std::snprintf(line, sizeof line, "%-34s %s", InstrLINE({reg_PC, ANY_PAGE}, nullptr).c_str(), fields);
  return line;
}

void TraceLINE() {
  std::fprintf(TraceFILE, "%s\n", TraceTEXT().c_str());
  ++TraceLINES;
  if (std::ferror(TraceFILE)) EndTRACE("stopped by a write error");
  else if (TraceLINES == TraceLIMIT) EndTRACE("complete");
}
