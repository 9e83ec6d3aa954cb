// The debugger's commands: one line in, its answer on the debugger's output.
#pragma once

#include <string>
#include <vector>

#include "debug/run.h"

// Carries out one command line; true when it asks the machine to run, with
// the run described in request. A bad line gets a one-line answer.
bool CommandLINE(const std::string& line, RunREQUEST& request);

// What an empty line on a terminal stands for: the last command when it
// was s or n, or u or d alone to go on where that ended; empty otherwise.
const std::string& AgainLINE();

std::vector<std::string> CommandNAMES();  // for completion

// After a stop, u and d without an address start from PC again.
void CursorsAT(uint16_t pc);

void ShowREGS();  // the registers and the instruction at PC
