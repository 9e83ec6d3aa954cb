// The machine's entry point, behind whatever host back end main() chose.
#pragma once

int ZavikMAIN(int argc, char** argv);  // the process exit status

// Opens both images, allocates the buffers and fills BufROM and BufDISK,
// padding short files with FFh: 0, or -1 after a message on standard error.
int LoadIMAGES(const char* monitor, const char* disk);
