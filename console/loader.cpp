// Program-file loader (in progress).
#include "console/console.h"

int LoadFILE() { return 27; }
