/*
 * Passes the machine's calls to the host through one replaceable table of function pointers, and
 * holds the flags and single message the two sides leave each other to collect.
 */
#include "platform/hostlink.h"

#include <csignal>
#include <utility>

#include "platform/platform.h"

uint32_t KeptHZ = 0;

namespace {

void Nothing() {}
void NoSLICE(uint64_t) {}
// With no host to queue a key, bioskey() would loop forever; the quit flag makes its next pass
// return Esc.
void NoWAIT() { RequestQUIT(); }
void NoSLEEP(unsigned) {}
void NoMODE(int) {}

constexpr HostLINK NO_HOST = {
    .poll = Nothing, .slice = NoSLICE, .wait = NoWAIT, .sleep = NoSLEEP, .mode = NoMODE, .bell = Nothing, .idle = Nothing};
HostLINK Host = NO_HOST;
bool QuitASKED = false;
volatile std::sig_atomic_t StopASKED = 0;
bool StopTAKEN = false;
std::string Word;
bool WordSAID = false;

}  // namespace

// Drops an earlier quit request, but a pending stop, its acceptance and KeptHZ carry over.
void UseHOST(const HostLINK& host) {
  Host = host;
  QuitASKED = false;
}

const HostLINK& CurrentHOST() { return Host; }

void HostRESET() {
  Host = NO_HOST;
  QuitASKED = false;
  StopASKED = 0;
  StopTAKEN = false;
  KeptHZ = 0;
  Word.clear();
  WordSAID = false;
}

void HostTELLS(const std::string& word) {
  Word = word;
  WordSAID = true;
}

// WordSAID, not the text, marks a waiting word, so even an empty one is delivered, once.
bool TakeHostTOLD(std::string& word) {
  if (!WordSAID) return false;
  word = std::move(Word);
  WordSAID = false;
  return true;
}
void RequestQUIT() { QuitASKED = true; }
bool HostQUIT() { return QuitASKED; }
void RequestSTOP() { StopASKED = 1; }
bool HostSTOP() { return StopASKED != 0; }
void ClearSTOP() { StopASKED = 0; }
void AcceptSTOP() { StopTAKEN = true; }
bool StopACCEPTED() { return StopTAKEN; }

void HostPOLL() { Host.poll(); }
void HostSLICE(uint64_t cycle) { Host.slice(cycle); }
void HostWAIT() { Host.wait(); }
void HostMODE(int mode) { Host.mode(mode); }
void HostBELL() { Host.bell(); }
void HostIDLE() { Host.idle(); }
void delay(unsigned ms) { Host.sleep(ms); }
