// Files as the machine's software opens them, and the host's own files.
#pragma once

#include <cstdio>
#include <string>

// The open file positioned at its start, or nullptr when it cannot be opened.
// Only a regular file opens: a directory, a FIFO or a device is refused at
// once, without waiting for a writer or reading forever. A file whose first
// read fails counts as unopenable rather than as an empty file.
FILE* OpenREADING(const char* name);

// The file picker moves the current directory, but the files a user asks
// the host for (screenshots, a script's dumps) belong in the directory the
// emulator was started in. A back end takes it when it starts.
void KeepStartDIR();
std::string FromSTART(const std::string& path);  // a relative path taken from there
void FilesRESET();  // no start directory kept: relative paths are taken as they are

// A file that ships with the emulator, such as a default firmware image:
// name itself when something of that name is in the current directory,
// else the file of that name beside the executable, else the one in
// ../share/zavemu from the executable's directory (where an install puts
// it), each relative to the current directory where that needs no "..";
// else name.
std::string ShippedFILE(const char* name);
