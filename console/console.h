// The monitor console, shown in text mode while the machine is stopped.
// Results: 0 to go on, -1 for a failure already reported, 27 (Esc) to cancel.
#pragma once

#include <cstdint>
#include <string>

void ShowHELP();
int MainMENU();   // 27 ends the program, 0 resumes emulation
void PrintPSW();  // paging state, PC, SP, flags and registers at the cursor
int MenuVIEW();   // memory viewer; may set reg_PC
int LoadFILE();   // pick a program file and load it into RAM page 0
int LoadNAMED(const std::string& name);  // the same for a file already chosen: 0 or -1

// The viewer's page and address, kept from one visit to the next.
extern uint8_t ViewPAGE;
extern uint16_t ViewADDR;

// 256 bytes from address & FF00h as the processor reads them, addresses
// below F000h from RAM page page; LastPAGE and reg_PC are left as found.
void PrintDUMP(uint8_t page, uint16_t address);

// The full-screen file picker over the current directory: its
// sub-directories, then the files whose extension is extension (any case).
// 0 with the chosen file's real name in name, relative to the directory
// then current; 27 after Esc; -1 when the list could not be had.
int GetFileNAME(const char* extension, std::string& name);

// One list entry of 12 characters at its place on the screen; entries
// past 60 have no place and give -1.
int PrITEM(int highlight, int index, const char* text);
