// Start-up and run loop: the command line, the two firmware images, the
// banner, then emulation and the monitor console in turn until Esc.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "cpu/cpu.h"
#include "platform/files.h"
#include "platform/scancodes.h"
#include "platform/platform.h"
#include "platform/wholefile.h"
#include "shell/shell.h"
#include "video/video.h"

Parsed ParseARGS(int argc, char** argv, const char*& monitor, const char*& disk) {
  if (argc == 2 && (argv[1][0] == '/' || argv[1][0] == '-') &&
      (argv[1][1] == '?' || argv[1][1] == 'h' || argv[1][1] == 'H'))
    return Parsed::HELP;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '/' && arg[0] != '-') continue;  // a bare file name changes nothing
    switch (arg[1]) {
      case 'e': case 'E': case 'v': case 'V': case 's': case 'S':
        continue;
      case 'm': case 'M':
        if (arg[2] != ':') return Parsed::HELP;
        monitor = arg + 3;
        continue;
      case 'd': case 'D':
        if (arg[2] != ':') return Parsed::HELP;
        disk = arg + 3;
        continue;
      default:
        return Parsed::HELP;
    }
  }
  return Parsed::RUN;
}

namespace {

constexpr const char* MONITOR_IMAGE = "monitor2.rom";
constexpr const char* DISK_IMAGE = "rom_disk.rom";
constexpr unsigned BANNER_MS = 1500;
constexpr unsigned RELEASE_RECHECK_MS = 100;

// While the key whose make code the keyboard last gave is held down.
void WaitRELEASE(uint8_t scan) {
  if (scan & SCAN_BREAK) return;
  while (KbdSCAN() == scan && !HostQUIT()) delay(RELEASE_RECHECK_MS);
}

// A host file that the user saves must never replace an image the machine runs on.
FILE* OpenIMAGE(const char* name) {
  FILE* file = OpenREADING(name);
  if (!file) ConERR("\nCan't open file: \"%s\"\n\a", name);
  else KeepINPUT(file, "a ROM image");
  return file;
}

// One read per position, so a short file leaves FFh (the low byte of EOF) behind it.
void FillIMAGE(uint8_t* buffer, uint32_t size, FILE* file) {
  for (uint32_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(std::fgetc(file));
  std::fclose(file);
}

}  // namespace

int LoadIMAGES(const char* monitor, const char* disk) {
  FILE* monitor_file = OpenIMAGE(monitor);
  if (!monitor_file) return -1;
  FILE* disk_file = OpenIMAGE(disk);
  if (!disk_file) {
    std::fclose(monitor_file);
    return -1;
  }
  if (AllocMEMORY() != 0) {
    ConERR("\nNot enough memory to allocate buffer\n\a");
    std::fclose(monitor_file);
    std::fclose(disk_file);
    return -1;
  }
  FillIMAGE(BufROM, ROM_SIZE, monitor_file);
  FillIMAGE(BufDISK, DISK_SIZE, disk_file);
  return 0;
}

int ZavikMAIN(int argc, char** argv, const StartSTEPS& start) {
  const char* named_monitor = nullptr;
  const char* named_disk = nullptr;
  if (ParseARGS(argc, argv, named_monitor, named_disk) == Parsed::HELP) {
    ShowHELP();
    return 0;
  }
  // An image named on the command line is taken as written; a default one
  // may also come from beside the program, where the build puts ours.
  const std::string monitor = named_monitor ? named_monitor : ShippedFILE(MONITOR_IMAGE);
  const std::string disk = named_disk ? named_disk : ShippedFILE(DISK_IMAGE);

  int (*const load)(const char*, const char*) = start.load ? start.load : LoadIMAGES;
  if (load(monitor.c_str(), disk.c_str()) != 0) return 1;
  BufPAGE1[0] = 0xFF;
  if (start.check && !start.check()) return 1;

  SetVideoMode(MODE_GRAPHICS);
  CPU_reset();
  StartRESET();
  clrscr();
  ConOUT("\"Zavik-128\" simulator v1.2\n");
  ConOUT("\n");
  ConOUT("Base ROM - \"%s\"\n", monitor.c_str());
  ConOUT("ROM-disk - \"%s\"\n", disk.c_str());
  delay(BANNER_MS);
  if (start.go) start.go();

  void (*const execute)() = start.execute ? start.execute : CPU_execute;
  for (;;) {
    // A program named to start waits for the ROM's start-up; F10 during it
    // opens the console as at any other time.
    if (BootPROGRAM()) execute();
    if (HostQUIT()) break;  // the window was closed: end as Esc would
    SetVideoMode(MODE_TEXT);
    WaitRELEASE(SCAN_F10);
    KbdDISCARD();
    if (MainMENU() != 0 || HostQUIT()) break;
    // The key that left the console is not the machine's to see.
    WaitRELEASE(KbdSCAN());
    SetVideoMode(MODE_GRAPHICS);
    Refresh();
  }
  if (start.end) start.end();
  nosound();
  FreeMEMORY();
  return 0;
}
