// The program-file loader: the header line, then the data written from the
// load address on into RAM page 0. The data goes through the processor's own
// bus write, so each byte has the effect of a store by a program, screen
// update included.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/console.h"
#include "console/keys.h"
#include "console/programfile.h"
#include "cpu/cpu.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/scancodes.h"

namespace {

constexpr unsigned RELEASE_RECHECK_MS = 100;  // as the run loop looks for F10's release

// One key, an extended key's second half included, so that nothing of it
// is left for the next read; then its release, so that the machine, which
// resumes next, does not find it held down.
void WaitKEY() {
  if (getch() == 0) getch();
  const uint8_t pressed = KbdSCAN();
  if (pressed & SCAN_BREAK) return;
  while (KbdSCAN() == pressed && !HostQUIT()) delay(RELEASE_RECHECK_MS);
}

int ReadWORD(FILE* file) {
  const int low = std::fgetc(file) & 0xFF;
  return low | (std::fgetc(file) & 0xFF) << 8;
}

bool SignatureOK(FILE* file) {
  for (size_t i = 0; i < SIGNATURE_SIZE; ++i)
    if (std::fgetc(file) != uint8_t(signature[i])) return false;
  return true;
}

// Each name character is shown as soon as it is read, so a bad one is
// reported after those before it.
bool NameOK(FILE* file) {
  for (size_t i = 0; i < PROGRAM_NAME_SIZE; ++i) {
    const int c = std::fgetc(file);
    if (c < 0 || !ProgramNAMECHAR(unsigned(c))) return false;
    ConOUT("%c", c);
  }
  return true;
}

// A read past the end of the file gives EOF, whose low byte FFh is stored.
void CopyDATA(FILE* file, uint16_t address, unsigned length) {
  const uint8_t kept_page = LastPAGE;
  const uint16_t kept_pc = reg_PC;
  LastPAGE = 0;
  reg_PC = address;
  for (unsigned i = 0; i < length; ++i) {
    LastByte = uint8_t(std::fgetc(file));
    PutBYTE();
  }
  reg_PC = kept_pc;
  LastPAGE = kept_page;
}

int Refuse(FILE* file) {
  std::fclose(file);
  return -1;
}

}  // namespace

int LoadNAMED(const std::string& name) {
  FILE* file = OpenREADING(name.c_str());
  if (!file) {
    ConERR("Cannot open file: \"%s\"\n\a", name.c_str());
    return -1;
  }
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(name, error);
  if (error || size <= uintmax_t(PROGRAM_HEADER_SIZE) || !SignatureOK(file)) {
    ConERR("No Zavik-128 file: \"%s\"\n\a", name.c_str());
    return Refuse(file);
  }
  ConOUT("Loading file: ");
  if (!NameOK(file)) {
    ConERR("Header error in file: \"%s\"\n\a", name.c_str());
    return Refuse(file);
  }
  const unsigned address = unsigned(ReadWORD(file));
  ConOUT(" %.4Xh", address);
  const unsigned length = unsigned(ReadWORD(file));
  const int flags = std::fgetc(file), kind = std::fgetc(file);
  ConOUT(" %u/%.4Xh%c (%u)\n\n", length, length, flags & 0x80 ? '*' : ' ',
         unsigned(kind & 0x03));
  if (length == 0) {
    std::fclose(file);
    return 0;
  }
  if (address + length >= PROGRAM_RAM_END) {
    ConOUT("Incorrect file BaseAddr or Long!\a");
    return Refuse(file);
  }
  std::fseek(file, long{PROGRAM_HEADER_SIZE}, SEEK_SET);
  CopyDATA(file, uint16_t(address), length);
  std::fclose(file);
  ConOUT("Ok! Press any key");
  WaitKEY();
  return 0;
}

int LoadFILE() {
  std::string name;
  if (GetFileNAME("ZAV", name) != 0) return ESC_CODE;
  gotoxy(1, 24);
  ConOUT("\n");
  return LoadNAMED(name);
}
