// The machine's entry point, behind whatever host back end main() chose.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// A host's own part of start-up. check runs once the images are loaded and
// before the display opens: it reads and checks what the host starts from
// (a saved state, a program file), and false, with its message given, ends
// the program with status 1. go runs after the banner and puts that into
// the machine. execute runs the machine until the console is asked for or
// the host quits: CPU_execute, or a host's own driver of it (the debugger).
// load fills the images for the names the banner shows: LoadIMAGES, or a
// host that carries images of its own (the libretro core). end runs at the
// normal end (the console's Esc, or the host quit), while the machine still
// stands where it stopped, before its buffers go.
struct StartSTEPS {
  bool (*check)() = nullptr;
  void (*go)() = nullptr;
  void (*execute)() = nullptr;
  int (*load)(const char* monitor, const char* disk) = nullptr;
  void (*end)() = nullptr;
};

int ZavikMAIN(int argc, char** argv, const StartSTEPS& start = {});  // the process exit status

// The machine's own options: HELP for a request for the help page or an
// option not accepted; otherwise RUN, with monitor and disk pointing into
// argv where the command line names an image and left as they were where
// it does not.
enum class Parsed { RUN, HELP };
Parsed ParseARGS(int argc, char** argv, const char*& monitor, const char*& disk);

// Opens both images, allocates the buffers and fills BufROM and BufDISK,
// padding short files with FFh: 0, or -1 after a message on standard error.
int LoadIMAGES(const char* monitor, const char* disk);

// A program file that CheckPROGRAM took, loaded into RAM page 0 and called
// at its load address with RAM page 0 selected, as the monitor's G calls
// one. On our monitor (the image this build assembled) the call is G's
// own: the stack at F400h and the warm start F815h pushed, so a program
// that returns finds the prompt below what it drew. On another monitor it
// is made from where the machine stands: its PC pushed on its stack, or,
// where that stack lies in the ROM or the ports, F800h on a stack at F400h.
// While the machine stands at its reset (the banner of start-up: --run, a
// drop or a script's drop step then) the program waits until the ROM has
// set the machine up: it is called at the first poll after the ROM's first
// read of the keyboard interface, where the ROM waits for a key, whichever
// loop runs the machine then (CPU_poll shows each poll to the shell). A ROM
// that reads none within a second of emulated time (a thousand polls at
// full speed) has it called from a stack at F400h back to the cold start
// F800h. A start while one waits takes its place and waits in turn.
void StartPROGRAM(const ProgramFILE& program);

// Loads a program file into RAM page 0 with the console loader's checks and
// starts it as StartPROGRAM does: 0, or -1 with the machine untouched and
// the loader's message, one line without its bell, in message.
int StartFILE(const std::string& path, std::string& message);

bool StartWAITS();  // a program waits for the ROM
// The machine's own loop up to a waiting program's start, polls and host
// events as always: true once it has started (at once when none waits),
// false when F10 or the host's quit stopped the loop first, the program
// waiting still.
bool BootPROGRAM();
// The machine at its reset with no program waiting, until its first poll;
// start-up calls it after CPU_reset, as MachineRESET does.
void StartRESET();

// What a saved state of the machine must hold of the start to go on
// exactly, for a host that saves and restores machines during the banner
// or the ROM's start-up (the libretro core's run-ahead): whether the
// machine is still at its reset, whether a program waits, and for its
// moment the keyboard read seen, the polls and the clock states run.
struct StartSTATE {
  bool at_reset = false, waits = false, read = false;
  uint32_t polls = 0;
  uint64_t cycles = 0;
};
StartSTATE StartSAVED();
// Once the restored machine and its clock are in place; program is the
// one that waits, when one does.
void StartRESTORE(const StartSTATE& state, const ProgramFILE& program);

// Every module of the machine and of the platform layer beneath it back at
// the state a fresh process gives it, for a machine started again in the
// same process (the tests, the fuzz targets): RAM cleared, the registers as
// a program starts with them (F 02h, PC F800h as CPU_reset leaves it), the
// latches, the display, the text screen, the keyboard and the console as
// before their first use. The host's side goes back to none: no host (a
// front end starts its own afterwards, as at start-up), full speed, the
// machine's own processor, silence, no start directory. The buffers
// stay allocated with their images; BufPAGE1[0] = FFh belongs to start-up
// (ZavikMAIN writes it once the images are loaded), not to the reset.
void MachineRESET();

// What the machine's reset line does, for a host's reset key: the processor
// starts again at F800h with the registers as the start-up leaves them, the
// system registers and both interfaces' latches read 0, the speaker stops;
// RAM and the common RAM keep what they hold. Between runs only.
void ResetLINE();
