// What the machine asks of whoever drives it. It is crossed only where the
// machine stands between runs of the interpreter's loop (the keyboard poll,
// the end of a slice in kept time) and in the console's key waits and
// delays (and while a debugger's prompt waits), never from inside a run. A front end's session fills it in;
// until one does there is no host: nothing is shown, a delay passes at
// once and a key wait ends the machine.
#pragma once

#include <cstdint>
#include <string>

struct HostLINK {
  void (*poll)();                 // the keyboard poll: host events in, the display out now and then
  void (*slice)(uint64_t cycle);  // kept time: emulated time reached cycle; the host catches up
  void (*wait)();                 // the console waits for a key: until at least one more host event is in
  void (*sleep)(unsigned ms);     // delay(): ms pass, host events taken meanwhile
  void (*mode)(int mode);         // the display switched to MODE_TEXT or MODE_GRAPHICS
  void (*bell)();                 // a short beep that leaves the tone alone
  void (*idle)();                 // the machine stands (a debugger's prompt): host events in, the display out
};

void UseHOST(const HostLINK& host);
void HostRESET();  // no host, no quit or stop asked for, none accepted: as the program starts
const HostLINK& CurrentHOST();
void RequestQUIT();  // the user closed the window or the script ended
// A stop into the debugger: Ctrl+F12 in the window, Ctrl+C on the terminal.
// Safe to call from a signal handler. Only a machine started with the
// debugger accepts it.
void RequestSTOP();
void AcceptSTOP();
bool StopACCEPTED();

// What a host action did while the machine stood at a prompt beside it
// (a state restored in the window while the debugger's prompt waits), for
// that prompt to say too; a later word replaces one not yet taken.
void HostTELLS(const std::string& word);
bool TakeHostTOLD(std::string& word);
