// The machine's entry point, behind whatever host back end main() chose.
#pragma once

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

// A program file that CheckPROGRAM took, loaded into RAM page 0 and started
// at its load address with RAM page 0 selected.
void StartPROGRAM(const ProgramFILE& program);

// Loads a program file into RAM page 0 with the console loader's checks and
// starts it at its load address with RAM page 0 selected: 0, or -1 with the
// machine untouched and the loader's message, one line without its bell,
// in message.
int StartFILE(const std::string& path, std::string& message);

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
