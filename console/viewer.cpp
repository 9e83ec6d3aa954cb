// Memory viewer (in progress).
#include "console/console.h"

int MenuVIEW() { return 0; }
