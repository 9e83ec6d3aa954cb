#include "platform/backend.h"

#include <csignal>

#include "platform/kepttime.h"
#include "platform/platform.h"
#include "platform/recorder.h"

namespace {

void Nothing() {}
void NoTONE(unsigned) {}
void NoMODE(int) {}
void NoWAIT() { RequestQUIT(); }
void NoSLICE(uint64_t) {}
void NoEDGE(unsigned, uint64_t) {}
uint64_t NoCLOCK() { return 0; }

// Until a back end is chosen there is no host to wait for: a key wait ends the machine.
constexpr HostBACKEND NO_HOST = {Nothing, NoWAIT, Nothing, NoTONE, Nothing, NoTONE, NoMODE, NoSLICE, NoEDGE, NoCLOCK};
HostBACKEND Current = NO_HOST;
bool QuitREQUESTED = false;
volatile std::sig_atomic_t StopREQUESTED = 0;
bool StopAccepted = false;
unsigned SpeakerTONE = 0;  // the tone asked for at full speed

// At full speed the recording follows the back end's clock, as the tone does.
bool RecordsHostTIME() { return KeptHZ == 0 && RecordING(); }

}  // namespace

void UseBACKEND(const HostBACKEND& backend) {
  Current = backend;
  QuitREQUESTED = false;
  SpeakerTONE = 0;  // a new host starts silent
}

void BackendRESET() {
  Current = NO_HOST;
  QuitREQUESTED = false;
  StopREQUESTED = 0;
  StopAccepted = false;
  SpeakerTONE = 0;
}

const HostBACKEND& Backend() { return Current; }
void RequestQUIT() { QuitREQUESTED = true; }
bool HostQUIT() { return QuitREQUESTED; }
void RequestSTOP() { StopREQUESTED = 1; }
bool HostSTOP() { return StopREQUESTED != 0; }
void ClearSTOP() { StopREQUESTED = 0; }
void AcceptSTOP() { StopAccepted = true; }
bool StopACCEPTED() { return StopAccepted; }

void HostPOLL() {
  Current.pump();
  if (RecordsHostTIME()) RecordTO(Current.now_ms());
}

void sound(unsigned hz) {
  SpeakerTONE = hz;
  if (RecordsHostTIME()) RecordTONE(hz, Current.now_ms());
  Current.tone(hz);
}

void nosound() { sound(0); }
unsigned SpeakerHZ() { return KeptHZ ? KeptTONE() : SpeakerTONE; }
void delay(unsigned ms) { Current.sleep(ms); }
