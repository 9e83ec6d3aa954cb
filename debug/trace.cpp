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

void TraceRESET() {
  if (TraceFILE) std::fclose(TraceFILE);
  TraceFILE = nullptr;
  TracePATH.clear();
  TraceLIMIT = TraceLINES = 0;
}

bool TraceON() { return TraceFILE != nullptr; }

std::string TraceSTATUS() {
  if (!TraceFILE) return "no trace";
  std::string status = "tracing to " + TracePATH + ": " + std::to_string(TraceLINES) + " instructions";
  if (TraceLIMIT) status += " of at most " + std::to_string(TraceLIMIT);
  return status;
}

void TraceLINE() {
  char fields[64];
  RegsFIELDS(fields, sizeof fields);
  const std::string instr = InstrLINE({reg_PC, ANY_PAGE}, nullptr);
  std::fprintf(TraceFILE, "%-34s %s\n", instr.c_str(), fields);
  ++TraceLINES;
  if (std::ferror(TraceFILE)) EndTRACE("stopped by a write error");
  else if (TraceLINES == TraceLIMIT) EndTRACE("complete");
}
