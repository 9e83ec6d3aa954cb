// The debugger's session: the prompt, the runs it starts, and what it says
// when the machine stops. A run that F10 interrupts for the monitor console
// resumes when the console hands the machine back.
#include "debug/debugger.h"

#include <cstdio>

#include "cpu/cpu.h"
#include "debug/calls.h"
#include "debug/commands.h"
#include "debug/output.h"
#include "debug/reverse.h"
#include "debug/run.h"
#include "debug/show.h"
#include "debug/symbols.h"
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
  const std::string here = PlaceNAME(LastPAGE, reg_PC);
  switch (why) {
    case StopWHY::BREAK:
      DebugSAY("%sbreak %d at %s%s%s", StopPOINT->rule.temporary ? "temporary " : "", StopPOINT->number,
               here.c_str(), after.c_str(), StopPOINT->rule.temporary ? " (deleted)" : "");
      break;
    case StopWHY::WATCH: DebugSAY("stopped by a watchpoint%s", after.c_str()), ShowHITS(); break;
    case StopWHY::STEPS: DebugSAY("stepped %s", InstrCOUNT(Request.done).c_str()); break;
    case StopWHY::TARGET: DebugSAY("reached %s%s", here.c_str(), after.c_str()); break;
    case StopWHY::RETURN: DebugSAY("returned to %s%s", here.c_str(), after.c_str()); break;
    case StopWHY::USER: DebugSAY("stopped by the user%s", after.c_str()); break;
    default: break;
  }
}

void SaySTOP(StopWHY why) {
  SayWHY(why);
  const std::string note = StopNOTE();
  if (!note.empty()) DebugSAY("  the condition of %s; stopped", note.c_str());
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

// The window's host keys work while the prompt waits: what one did to the
// machine is said here, with the machine as it now stands.
void SayTOLD(const std::string& word) {
  std::fputc('\n', stdout);
  DebugSAY("%s", word.c_str());
  ShowREGS();
  CursorsAT(reg_PC);
}

// Reads commands until one runs the machine; false when the session ends.
bool PromptRUN() {
  for (;;) {
    std::string line;
    const PromptREAD read = PromptLINE("zav> ", line);
    if (read == PromptREAD::LINE && line.empty() && !Echo) line = AgainLINE();
    if (read == PromptREAD::LINE && Echo) EchoLINE(line);
    if (read == PromptREAD::OVERLONG) DebugSAY("the line is too long; nothing done");
    if (read == PromptREAD::INTERRUPTED) std::fputc('\n', stdout);
    if (read == PromptREAD::TOLD) SayTOLD(TakeTOLD());
    if (read == PromptREAD::ENDED) std::fputc('\n', stdout), RequestQUIT();
    if (read == PromptREAD::LINE && CommandLINE(line, Request)) return true;
    if (HostQUIT()) return false;
  }
}

void SayFIRST(const std::string& monitor_symbols) {
  DebugSAY("zavemu debugger; h lists the commands");
  if (!monitor_symbols.empty()) DebugSAY("the monitor's symbols from %s", monitor_symbols.c_str());
  DebugSAY("stopped before the first instruction");
  ShowREGS();
  CursorsAT(reg_PC);
}

}  // namespace

void DebugRESET() {
  Active = Prompt = Echo = Resume = Started = false;
  Request = {};
  PointsRESET();
  CallsRESET();
  TraceRESET();
  TerminalRESET();
  SayAT(false);
  CursorsAT(0);
}

bool DebugSTART(const DebugOPTIONS& options, std::string& error) {
  DebugRESET();
  Active = options.prompt || !options.trace.empty();
  Prompt = options.prompt;
  SayAT(Prompt);
  SyntaxSET(options.z80 ? DisasmSYNTAX::Z80 : DisasmSYNTAX::INTEL);
  TraceSIZE(options.trace_limit);
  for (const std::string& path : options.symbols) {
    std::vector<std::string> problems;
    const bool loaded = SymbolLOAD(path, problems, error);
    for (const std::string& problem : problems) DebugSAY("%s", problem.c_str());
    if (!loaded) return false;
  }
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
// The images are loaded by now, so the monitor's own symbols can be told
// from another image's.
void DebugEXECUTE() {
  if (!Started) {
    const std::string monitor_symbols = MonitorSYMBOLS(BufROM, ROM_SIZE);
    if (Prompt) SayFIRST(monitor_symbols);
    CallsUNSEEN();  // a state or a program may have been started inside calls
  }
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
  TraceEND();
  DebugFLUSH();
}
