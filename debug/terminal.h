// The prompt's input: lines from standard input. With the window, standard
// input is polled in short waits with the host's events taken in between,
// so the window goes on showing the machine and answering while the prompt
// waits; headless, the read simply blocks (the virtual clock stands still).
// Ctrl+C on the terminal becomes a stop request instead of ending the program.
// On a terminal the line can be edited, with a history kept across sessions
// and Tab completing commands, registers, symbols and file names; input
// from a file or a pipe is read as it comes.
#pragma once

#include <string>

// TOLD: the host did something to the machine meanwhile (TakeHostTOLD says what).
enum class PromptREAD { LINE, OVERLONG, INTERRUPTED, TOLD, ENDED, QUIT };

void TerminalSTART(bool window);
void TerminalRESET();  // nothing read, Ctrl+C's handling as it was before TerminalSTART
PromptREAD PromptLINE(const char* prompt, std::string& line);  // shows the prompt first
bool InputTERMINAL();  // standard input is a terminal, which echoes what is typed
std::string TakeTOLD();  // after TOLD: the host's word
