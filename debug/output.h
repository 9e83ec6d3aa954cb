// Where the debugger speaks: the terminal's standard output while it has a
// prompt there; with a trace alone, standard error, as the emulator's other
// notes.
#pragma once

void SayAT(bool prompt);
void DebugSAY(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // one line
void DebugFLUSH();
