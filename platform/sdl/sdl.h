// The desktop back end: one resizable SDL window, keyboard by physical
// position, the speaker as an audio square wave.
#pragma once

struct SdlOPTIONS {
  int scale = 0;          // integer zoom of the 640x400 / 320x200 picture; 0 picks one that fits
  bool fullscreen = false;
};

void SdlSTART(const SdlOPTIONS& options);  // becomes the back end; the window opens at the first mode switch
void SdlSTOP();
