// The PC speaker as an SDL audio square wave, with the BIOS bell on top.
#pragma once

#include <cstdint>

void AudioOPEN();             // without an audio device the speaker stays silent
void AudioCLOSE();
void AudioTONE(unsigned hz);  // restarts the wave at the start of its high half; 0 silences
void AudioBELL();             // a short beep over the tone, which goes on unchanged
void AudioFILL(int16_t* out, int samples, int rate);  // the next samples the device plays
