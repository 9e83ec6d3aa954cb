// A stack of its own for the machine inside a host that calls it once a
// frame. The machine's run loop and its console are written as code that
// waits (for the host's clock, a key, a delay), and a libretro core must
// return from every frame: so the machine runs on a coroutine, and each of
// its waits hands the thread back to the frame, which resumes it on the
// next one. One thread throughout, so the machine's state needs no lock and
// a save state taken between frames sees it standing still.
#pragma once

// A new coroutine that will run body from its first resume; the one before
// must have ended.
void FiberSTART(void (*body)());
// Runs the coroutine until it yields or its body returns: false once it has ended.
bool FiberRESUME();
// On the coroutine: back to the FiberRESUME that ran it.
void FiberYIELD();
bool FiberALIVE();
