// The desktop back end: one resizable SDL window, keyboard by physical
// position, the speaker as an audio square wave.
#pragma once

#include <span>
#include <string>

struct SdlOPTIONS {
  int scale = 0;          // window size in multiples of 640x480, the 4:3 picture at 1; 0: the largest that fits
  bool fullscreen = false;
  std::string state = "zavemu.state";  // the machine state file of Shift+F11 (save) and Shift+F12 (restore)
  int volume = 100;       // of the speaker's full level, 0-100
};

// The window's host keys, one line each, for --help.
struct HostKeyLINE {
  const char* keys;
  const char* what;
};
std::span<const HostKeyLINE> SdlKeyLINES();

void SdlSTART(const SdlOPTIONS& options);  // becomes the back end; the window opens at the first mode switch
void SdlSTOP();

// The window title after the machine's name: a lasting status (the speed, a
// mode), and a notice that goes after a few seconds (a screenshot saved, a
// file refused).
void SdlSTATUS(const std::string& status);
void SdlNOTICE(const std::string& notice);
