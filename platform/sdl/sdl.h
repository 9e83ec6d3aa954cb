// The desktop back end: one resizable SDL window, keyboard by physical
// position, the speaker as an audio square wave.
#pragma once

struct SdlOPTIONS {
  int scale = 0;          // window size in multiples of 640x480, the 4:3 picture at 1; 0: the largest that fits
  bool fullscreen = false;
};

void SdlSTART(const SdlOPTIONS& options);  // becomes the back end; the window opens at the first mode switch
void SdlSTOP();
