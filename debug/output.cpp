/*
 * Prints each message as one line, on standard output as it stands under a prompt, otherwise on
 * standard error behind a program prefix.
 */
#include "debug/output.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool AtPROMPT = false;

}  // namespace

void SayAT(bool prompt) { AtPROMPT = prompt; }

void DebugSAY(const char* fmt, ...) {
  std::FILE* const out = AtPROMPT ? stdout : stderr;
  if (!AtPROMPT) std::fputs("zavemu: ", out);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(out, fmt, args);
  va_end(args);
  std::fputc('\n', out);
}

void DebugFLUSH() { std::fflush(stdout); }
