#include "platform/backend.h"

#include <csignal>

#include "platform/platform.h"

namespace {

void Nothing() {}
void NoTONE(unsigned) {}
void NoMODE(int) {}
void NoWAIT() { RequestQUIT(); }

// Until a back end is chosen there is no host to wait for: a key wait ends the machine.
HostBACKEND Current = {Nothing, NoWAIT, Nothing, NoTONE, Nothing, NoTONE, NoMODE};
bool QuitREQUESTED = false;
volatile std::sig_atomic_t StopREQUESTED = 0;
bool StopAccepted = false;

}  // namespace

void UseBACKEND(const HostBACKEND& backend) {
  Current = backend;
  QuitREQUESTED = false;
}

const HostBACKEND& Backend() { return Current; }
void RequestQUIT() { QuitREQUESTED = true; }
bool HostQUIT() { return QuitREQUESTED; }
void RequestSTOP() { StopREQUESTED = 1; }
bool HostSTOP() { return StopREQUESTED != 0; }
void ClearSTOP() { StopREQUESTED = 0; }
void AcceptSTOP() { StopAccepted = true; }
bool StopACCEPTED() { return StopAccepted; }
void HostPOLL() { Current.pump(); }

void sound(unsigned hz) { Current.tone(hz); }
void nosound() { Current.tone(0); }
void delay(unsigned ms) { Current.sleep(ms); }
