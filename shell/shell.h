// The machine's entry point, behind whatever host back end main() chose.
#pragma once

int ZavikMAIN(int argc, char** argv);  // the process exit status
