// The page's entry point. The machine starts from the folder of the page's
// file system that holds the bundled firmware and sample programs, and that
// the page adds the user's program files to: the file picker opens there.
#include <unistd.h>

#include <cstdio>

#include "frontend/web/imports.h"
#include "frontend/web/web.h"
#include "shell/shell.h"

int main() {
  if (chdir(WEB_HOME) != 0) std::perror(WEB_HOME);
  WebSTART();
  char program[] = "zavemu";
  char* argv[] = {program, nullptr};
  const int status = ZavikMAIN(1, argv);
  PageSTOPPED(status);
  return status;
}
