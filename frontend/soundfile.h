// The speaker's sound written to a WAV file (16-bit mono PCM) as the machine
// makes it: in emulated time when time is kept, so a run and its recording
// repeat exactly, otherwise in the back end's own time. The file's header is
// kept up to date as the samples go in, so a run that is killed still leaves
// a file that plays.
#pragma once

#include <cstdint>
#include <string>

// Ticks: emulated states at `rate` Hz in kept time, the back end's
// milliseconds (rate 1000) otherwise. false with a message in error.
bool RecordOPEN(const std::string& path, uint64_t rate, std::string& error);
bool RecordING();
void RecordTONE(unsigned hz, uint64_t tick);  // the tone starts (hz) or stops (0) at tick
void RecordTO(uint64_t tick);                 // time reached tick: the samples up to it go out
void RecordCLOSE();                           // the rest of the samples; the file is complete
bool RecordFAILED();                          // a write failed (a full disk): sound was lost
void RecordRESET();                           // RecordCLOSE, and nothing kept of the recording
