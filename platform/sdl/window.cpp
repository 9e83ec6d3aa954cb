// Placeholder until the window back end lands: runs without a window.
#include "platform/headless/headless.h"
#include "platform/sdl/sdl.h"

void SdlSTART(const SdlOPTIONS&) { HeadlessSTART(ScriptEND::QUIT); }
void SdlSTOP() {}
