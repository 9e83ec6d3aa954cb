// The speaker as the machine drives it, for the host to hear between runs:
// at full speed the tone asked for last and how many starts there were,
// in kept time every change with its emulated instant. Nothing here calls
// the host: EI and DI run inside the interpreter's loop.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/speaker.h"

unsigned ToneSTARTS();  // full speed: tones started so far, each restarting the wave
// Kept time: the changes since the host last took them, oldest first.
std::vector<ToneCHANGE>& ToneEDGES();
void ToneRESET();  // silent, no change pending
