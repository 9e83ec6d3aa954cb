// Files as the machine's software opens them: for reading, as bytes.
#pragma once

#include <cstdio>

// The open file positioned at its start, or nullptr when it cannot be opened.
// A directory, or a file the system refuses to read, can still open as a
// stream on this host; its first read fails, so it counts as unopenable
// rather than as an empty file.
FILE* OpenREADING(const char* name);
