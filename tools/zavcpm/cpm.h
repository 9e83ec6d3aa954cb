// A minimal CP/M environment on the real core and bus, enough for the classic
// processor test programs: the program at 0100h of RAM page 0, the BDOS entry
// at 0005h answering console output, and warm boot at 0000h ending the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

enum : uint16_t {
  CPM_BOOT = 0x0000,  // warm boot: a jump here ends the program
  CPM_BDOS = 0x0005,
  CPM_TPA = 0x0100,   // where a .COM file is loaded and entered
  CPM_TOP = 0xF000,   // first address above the program's RAM, kept at 0006h
};
constexpr size_t CPM_MAX_PROGRAM = CPM_TOP - CPM_TPA;

// A fresh machine holding the program; false when the buffers cannot be had.
bool CpmSTART(const std::vector<uint8_t>& program);

// Runs until the program jumps to 0000h, writing BDOS console output to
// `console`; returns the number of instructions executed.
uint64_t CpmRUN(std::FILE* console);
// The same through the kept-time loop, counting clock states in CpuCYCLES.
uint64_t CpmRunTIMED(std::FILE* console);
