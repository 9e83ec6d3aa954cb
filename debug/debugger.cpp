// The debugger's session: the prompt, the runs it starts, and what it says
// when the machine stops. A run that F10 interrupts for the monitor console
// resumes when the console hands the machine back.
#include "debug/debugger.h"

#include <cstdio>

#include "cpu/cpu.h"
#include "debug/commands.h"
#include "debug/output.h"
#include "debug/reverse.h"
#include "debug/run.h"
#include "debug/show.h"
#include "debug/terminal.h"
#include "debug/trace.h"
#include "memory/memory.h"
#include "platform/hostlink.h"
#include "platform/platform.h"

namespace {

bool Active = false, Prompt = false, Echo = false;
bool Resume = false;  // the last run was cut short (F10, a change of loop) and goes on without a prompt
bool Started = false;
RunREQUEST Request;

std::string InstrCOUNT(uint64_t n) {
  return std::to_string(n) + (n == 1 ? " instruction" : " instructions");
}

void SayWHY(StopWHY why) {
  const std::string after = " after " + InstrCOUNT(Request.done);
  const std::string here = BarePLACE(LastPAGE, reg_PC);
  switch (why) {
    case StopWHY::BREAK: DebugSAY("break %d at %s%s", StopPOINT->number, here.c_str(), after.c_str()); break;
    case StopWHY::WATCH: DebugSAY("stopped by a watchpoint%s", after.c_str()), ShowHITS(); break;
    case StopWHY::STEPS: DebugSAY("stepped %s", InstrCOUNT(Request.done).c_str()); break;
    case StopWHY::TARGET: DebugSAY("reached %s%s", here.c_str(), after.c_str()); break;
    case StopWHY::USER: DebugSAY("stopped by the user%s", after.c_str()); break;
    default: break;
  }
}

void SaySTOP(StopWHY why) {
  SayWHY(why);
  ShowREGS();
  CursorsAT(reg_PC);
}

// Input that is not a terminal is shown after the prompt, so the output
// reads as the session did; control characters show as '?'.
void EchoLINE(std::string line) {
  for (char& c : line)
    if ((c >= 0 && c < 0x20) || c == 0x7F) c = '?';
  std::printf("%s\n", line.c_str());
}

// Reads commands until one runs the machine; false when the session ends.
bool PromptRUN() {
  for (;;) {
    std::fputs("zav> ", stdout);
    DebugFLUSH();
    std::string line;
    const PromptREAD read = PromptLINE(line);
    if (read == PromptREAD::LINE && Echo) EchoLINE(line);
    if (read == PromptREAD::OVERLONG) DebugSAY("the line is too long; nothing done");
    if (read == PromptREAD::INTERRUPTED) std::fputc('\n', stdout);
    if (read == PromptREAD::ENDED) std::fputc('\n', stdout), RequestQUIT();
    if (read == PromptREAD::LINE && CommandLINE(line, Request)) return true;
    if (HostQUIT()) return false;
  }
}

void SayFIRST() {
  DebugSAY("zavemu debugger; h lists the commands");
  DebugSAY("stopped before the first instruction");
  ShowREGS();
  CursorsAT(reg_PC);
}

}  // namespace

bool DebugSTART(const DebugOPTIONS& options, std::string& error) {
  Active = options.prompt || !options.trace.empty();
  Prompt = options.prompt;
  SayAT(Prompt);
  if (!options.trace.empty() && !TraceOPEN(options.trace, options.trace_count, error)) return false;
  if (!Prompt) return true;
  // Line by line, so what the debugger says is there before the machine
  // runs on, also when the output goes to a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  AcceptSTOP();
  TerminalSTART(options.window);
  Echo = !InputTERMINAL();
  return true;
}

bool DebugACTIVE() { return Active; }

// As CPU_execute: runs until the console is asked for or the session ends.
// A run that F10 cut short goes on after the console without a prompt; a
// stop that fell at that same poll is reported once the console is left.
void DebugEXECUTE() {
  if (Prompt && !Started) SayFIRST();
  Started = true;
  for (;;) {
    if (PendingSTOP != StopWHY::NONE) {
      SaySTOP(PendingSTOP);
      PendingSTOP = StopWHY::NONE;
      Resume = false;
    }
    if (Prompt && !Resume) {
      ReverseHOLD();
      if (!PromptRUN()) break;
      ClearSTOP();
      ReverseRESUME();
    }
    Resume = false;
    const StopWHY why = RunMACHINE(Request);
    if (why == StopWHY::CONSOLE) {
      Resume = PendingSTOP == StopWHY::NONE;
      break;
    }
    if (why == StopWHY::QUIT) break;
    SaySTOP(why);
  }
  CPU_leave();
}

void DebugEND() {
  TraceCLOSE();
  DebugFLUSH();
}
