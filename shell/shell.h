// The machine's entry point, behind whatever host back end main() chose.
#pragma once

int ZavikMAIN(int argc, char** argv);  // the process exit status

// The machine's own options: HELP for a request for the help page or an
// option not accepted; otherwise RUN, with monitor and disk pointing into
// argv where the command line names an image and left as they were where
// it does not.
enum class Parsed { RUN, HELP };
Parsed ParseARGS(int argc, char** argv, const char*& monitor, const char*& disk);

// Opens both images, allocates the buffers and fills BufROM and BufDISK,
// padding short files with FFh: 0, or -1 after a message on standard error.
int LoadIMAGES(const char* monitor, const char* disk);
