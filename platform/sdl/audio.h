// The PC speaker as an SDL audio square wave, with the BIOS bell on top.
#pragma once

#include <SDL.h>

#include <cstdint>

void AudioOPEN();             // without an audio device the speaker stays silent
void AudioCLOSE();
// A device unplugged, or its sound server gone: the speaker goes silent
// and comes back on the next output device that appears.
void AudioEVENT(const SDL_AudioDeviceEvent& event);
void AudioTONE(unsigned hz);  // restarts the wave at the start of its high half; 0 silences
void AudioBELL();             // a short beep over the tone, which goes on unchanged
void AudioFILL(int16_t* out, int samples, int rate);  // the next samples the device plays
