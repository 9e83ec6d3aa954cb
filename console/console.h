// The monitor console, shown in text mode while the machine is stopped.
// Results: 0 to go on, -1 for a failure already reported, 27 (Esc) to cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void ShowHELP();
int MainMENU();   // 27 ends the program, 0 resumes emulation
void PrintPSW();  // paging state, PC, SP, flags and registers at the cursor
int MenuVIEW();   // memory viewer; may set reg_PC
int LoadFILE();   // pick a program file and load it into RAM page 0
int LoadNAMED(const std::string& name);  // the same for a file already chosen: 0 or -1

// A program file read and checked as the loader checks it, without showing
// anything: the console's F5, --run and a file dropped on the window share it.
enum class ProgramFAULT {
  NONE,         // loadable
  EMPTY,        // a length of 0: the console loads nothing, and there is nothing to start
  OPEN,         // the file cannot be opened
  NOT_PROGRAM,  // 32 bytes or shorter, or another signature
  HEADER,       // a name character outside 20h-7Fh
  PLACE,        // the data would reach F000h
};

struct ProgramFILE {
  ProgramFAULT fault = ProgramFAULT::NONE;
  std::string name;  // the name characters read before the first bad one
  unsigned address = 0, length = 0;
  int flags = 0, kind = 0;    // bytes 28 and 29
  std::vector<uint8_t> data;  // length bytes, FFh past the end of the file
};

void CheckPROGRAM(const std::string& path, ProgramFILE& program);
// The loader's message for the fault, bell and line end as the console shows it.
std::string ProgramMESSAGE(const ProgramFILE& program, const std::string& path);
// The data written from the load address on into RAM page 0 through the
// bus, as processor stores; LastPAGE and reg_PC are kept.
void StorePROGRAM(const ProgramFILE& program);

// The viewer's page and address, kept from one visit to the next.
extern uint8_t ViewPAGE;
extern uint16_t ViewADDR;
void ViewRESET();  // page 0, address 0

// 256 bytes from address & FF00h as the processor reads them, addresses
// below F000h from RAM page page; LastPAGE and reg_PC are left as found.
void PrintDUMP(uint8_t page, uint16_t address);

// The full-screen file picker over the current directory: its
// sub-directories, then the files whose extension is extension (any case).
// 0 with the chosen file's real name in name, relative to the directory
// then current; 27 after Esc; -1 when the list could not be had.
int GetFileNAME(const char* extension, std::string& name);
void PickRESET();  // no list held, the first entry selected

// One list entry of 12 characters at its place on the screen; entries
// past 60 have no place and give -1.
int PrITEM(int highlight, int index, const char* text);
