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

// Stops at the first character outside 20h-7Fh; those before it are kept,
// since the console shows them ahead of its message.
bool ReadNAME(FILE* file, std::string& name) {
  for (size_t i = 0; i < PROGRAM_NAME_SIZE; ++i) {
    const int c = std::fgetc(file);
    if (c < 0 || !ProgramNAMECHAR(unsigned(c))) return false;
    name += char(c);
  }
  return true;
}

// A read past the end of the file gives EOF, whose low byte FFh is kept.
void ReadDATA(FILE* file, ProgramFILE& program) {
  std::fseek(file, long{PROGRAM_HEADER_SIZE}, SEEK_SET);
  program.data.resize(program.length);
  for (uint8_t& byte : program.data) byte = uint8_t(std::fgetc(file));
}

ProgramFAULT ReadPROGRAM(FILE* file, const std::string& path, ProgramFILE& program) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size <= uintmax_t(PROGRAM_HEADER_SIZE) || !SignatureOK(file)) return ProgramFAULT::NOT_PROGRAM;
  if (!ReadNAME(file, program.name)) return ProgramFAULT::HEADER;
  program.address = unsigned(ReadWORD(file));
  program.length = unsigned(ReadWORD(file));
  program.flags = std::fgetc(file);
  program.kind = std::fgetc(file);
  if (program.length == 0) return ProgramFAULT::EMPTY;
  if (program.address + program.length >= PROGRAM_RAM_END) return ProgramFAULT::PLACE;
  ReadDATA(file, program);
  return ProgramFAULT::NONE;
}

// The place message goes to standard output, the file messages to standard error.
int Refuse(const ProgramFILE& program, const std::string& path) {
  const std::string message = ProgramMESSAGE(program, path);
  if (program.fault == ProgramFAULT::PLACE) ConOUT("%s", message.c_str());
  else ConERR("%s", message.c_str());
  return -1;
}

}  // namespace

// The header line comes out as far as the file was good: the name
// characters before a bad one are on the screen ahead of its message.
int LoadNAMED(const std::string& path) {
  ProgramFILE program;
  CheckPROGRAM(path, program);
  if (program.fault == ProgramFAULT::OPEN || program.fault == ProgramFAULT::NOT_PROGRAM) return Refuse(program, path);
  ConOUT("Loading file: %s", program.name.c_str());
  if (program.fault == ProgramFAULT::HEADER) return Refuse(program, path);
  ConOUT(" %.4Xh", program.address);
  ConOUT(" %u/%.4Xh%c (%u)\n\n", program.length, program.length, program.flags & 0x80 ? '*' : ' ',
         unsigned(program.kind & 0x03));
  if (program.fault == ProgramFAULT::EMPTY) return 0;
  if (program.fault == ProgramFAULT::PLACE) return Refuse(program, path);
  StorePROGRAM(program);
  ConOUT("Ok! Press any key");
  WaitKEY();
  return 0;
}

void CheckPROGRAM(const std::string& path, ProgramFILE& program) {
  program = ProgramFILE{};
  FILE* file = OpenREADING(path.c_str());
  if (!file) {
    program.fault = ProgramFAULT::OPEN;
    return;
  }
  program.fault = ReadPROGRAM(file, path, program);
  std::fclose(file);
}

std::string ProgramMESSAGE(const ProgramFILE& program, const std::string& path) {
  switch (program.fault) {
    case ProgramFAULT::OPEN: return "Cannot open file: \"" + path + "\"\n\a";
    case ProgramFAULT::NOT_PROGRAM: return "No Zavik-128 file: \"" + path + "\"\n\a";
    case ProgramFAULT::HEADER: return "Header error in file: \"" + path + "\"\n\a";
    // Only a start refuses an empty program: its length is what is wrong.
    case ProgramFAULT::EMPTY:
    case ProgramFAULT::PLACE: return "Incorrect file BaseAddr or Long!\a";
    case ProgramFAULT::NONE: break;
  }
  return "";
}

void StorePROGRAM(const ProgramFILE& program) {
  const uint8_t kept_page = LastPAGE;
  const uint16_t kept_pc = reg_PC;
  LastPAGE = 0;
  reg_PC = uint16_t(program.address);
  for (uint8_t byte : program.data) {
    LastByte = byte;
    PutBYTE();
  }
  reg_PC = kept_pc;
  LastPAGE = kept_page;
}

int LoadFILE() {
  std::string name;
  if (GetFileNAME("ZAV", name) != 0) return ESC_CODE;
  gotoxy(1, 24);
  ConOUT("\n");
  return LoadNAMED(name);
}
