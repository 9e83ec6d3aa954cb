// The machine at power-on, within one process: each module puts back what
// it holds, in the order that start-up relies on.
#include "console/console.h"
#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/files.h"
#include "platform/hostlink.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "platform/tone.h"
#include "platform/vgaframe.h"
#include "shell/shell.h"

void MachineRESET() {
  // The host first, so that nothing below reaches a back end that has gone.
  HostRESET();
  ToneRESET();
  FilesRESET();
  ModelRESET();

  MemoryRESET();
  KbdPortRESET();
  DiskPortRESET();
  SysRegsRESET();
  RegsRESET();
  CPU_reset();
  LoopRESET();
  StartRESET();

  DisplayRESET();
  TextRESET();
  ConDISCARD();  // the line input is all the console streams keep
  KbdRESET();
  ViewRESET();
  PickRESET();
}
