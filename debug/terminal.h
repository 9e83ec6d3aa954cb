// The prompt's input: lines from standard input. With the window, standard
// input is polled in short waits with the host's events taken in between,
// so the window goes on showing the machine and answering while the prompt
// waits; headless, the read simply blocks (the virtual clock stands still).
// Ctrl+C on the terminal becomes a stop request instead of ending the program.
#pragma once

#include <string>

enum class PromptREAD { LINE, OVERLONG, INTERRUPTED, ENDED, QUIT };

void TerminalSTART(bool window);
PromptREAD PromptLINE(const char* prompt, std::string& line);
bool InputTERMINAL();  // standard input is a terminal, which echoes what is typed
