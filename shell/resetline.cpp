// The reset key: what pulling the machine's reset line does, as opposed to
// the start-up, which also loads the images and shows the banner.
#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "video/video.h"

namespace {

// An 8080 keeps its registers through a reset, but nothing a program can
// rely on is left in them: they take the values the start-up leaves, so
// that a reset machine goes on as a freshly started one with the same RAM.
void ClearREGISTERS() {
  reg_A = reg_B = reg_C = reg_D = reg_E = reg_H = reg_L = 0;
  reg_F = 0x02;
  reg_SP = 0;
  LastByte = 0;
}

// Both parallel interfaces sit on the reset line too; their latches read
// 00h again, as after power-on.
void ClearLATCHES() {
  portF4_A = portF4_B = portF4_C = portF4_CFG = 0;
  portF5_A = portF5_B = portF5_C = portF5_CFG = 0;
}

// The speaker hangs on the processor's interrupt enable, which a reset
// clears: a tone that sounds stops.
void StopTONE() {
  if (SpeakerHZ() == 0) return;
  if (KeptHZ) SpeakerAT(0, CpuCYCLES);
  else nosound();
}

}  // namespace

void ResetLINE() {
  ClearREGISTERS();
  CPU_reset();
  ClearLATCHES();
  StopTONE();
  SetPollDISTANCE(POLL_MASK);  // the first poll after 16,383 instructions, as at start-up
  // The picture is made from RAM all the time: with page 0 and mode 0 it
  // shows what RAM holds there. In the console it is redrawn on the way out.
  if (DisplayMODE() == MODE_GRAPHICS) RedrawLATER();
}
