// The PC speaker as an SDL audio square wave, with the BIOS bell on top.
// At full speed the tone follows sound() and nosound() as they come; in
// kept time it is made from the emulated instants of the tone changes.
#pragma once

#include <SDL.h>

#include <cstdint>

void AudioOPEN();             // without an audio device the speaker stays silent, said once on stderr
void AudioCLOSE();
// Silent, with no bell left to ring from before: as a device opens, and for
// a machine started again in the same process.
void AudioRESET();
// A device unplugged, or its sound server gone: the speaker goes silent
// and comes back on the next output device that appears; the loss is said
// in one line on standard error.
void AudioEVENT(const SDL_AudioDeviceEvent& event);
void AudioTONE(unsigned hz);  // restarts the wave at the start of its high half; 0 silences
void AudioBELL();             // a short beep over the tone, which goes on unchanged
void AudioFILL(int16_t* out, int samples, int rate);  // the next samples of the host-time tone and bell
// What the device plays next: in kept time the machine's sound, the
// host-time tone and the bell over it, at the volume. The device's callback
// calls it with the device locked.
void AudioMIX(int16_t* out, int samples);

// The sound the user hears, never what --audio records: a volume of 0-100
// (100, the default, is the speaker's full level) and the mute key.
void AudioVOLUME(int percent);
int AudioVolumeOF();
void AudioSetMUTED(bool muted);
bool AudioMUTED();

// Kept time: a tone change at an emulated instant, and how far emulated time
// has come; the changes reach the device together with the instant.
void AudioEDGE(unsigned hz, uint64_t cycle);
void AudioHORIZON(uint64_t cycle);
unsigned AudioUNDERRUNS();  // times the device caught up with a running machine
int AudioLEAN();  // KeptLEAN of the device's sound; 0 without a device
