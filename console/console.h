// The monitor console, shown in text mode while the machine is stopped.
// Results: 0 to go on, -1 for a failure already reported, 27 (Esc) to cancel.
#pragma once

#include <cstdint>

void ShowHELP();
int MainMENU();   // 27 ends the program, 0 resumes emulation
void PrintPSW();  // paging state, PC, SP, flags and registers at the cursor
int MenuVIEW();   // memory viewer; may set reg_PC
int LoadFILE();   // pick a program file and load it into RAM page 0
