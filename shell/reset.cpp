// The machine at power-on, within one process: each module puts back what
// it holds, in the order that start-up relies on.
#include "console/console.h"
#include "cpu/cpu.h"
#include "memory/memory.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/kepttime.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/textscreen.h"
#include "platform/vgaframe.h"
#include "shell/shell.h"

void MachineRESET() {
  // The host first, so that nothing below reaches a back end that has gone.
  BackendRESET();
  RecordRESET();
  KeptRESET();
  FilesRESET();
  ModelRESET();

  MemoryRESET();
  KbdPortRESET();
  DiskPortRESET();
  SysRegsRESET();
  RegsRESET();
  CPU_reset();
  LoopRESET();

  DisplayRESET();
  TextRESET();
  ConDISCARD();  // the line input is all the console streams keep
  KbdRESET();
  ViewRESET();
  PickRESET();
}
