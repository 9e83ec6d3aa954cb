// The machine inside the libretro core: a back end of the session
// (frontend/session.h) whose run loop, the shell's own, lives on a coroutine
// (fiber.h). Each frame resumes it for one frame of emulated time at the
// kept clock; where the console waits for a key or the machine delays, the
// frame ends there and the wait goes on in the next ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cpu/cpu.h"
#include "frontend/render.h"
#include "platform/speaker.h"

constexpr unsigned RETRO_FPS = 60;
constexpr unsigned RETRO_SAMPLES = SPEAKER_RATE / RETRO_FPS;  // one frame's sound

struct RetroSETUP {
  std::string program;        // a .ZAV file started after the banner, as --run starts it; empty: the monitor's prompt
  std::string monitor, disk;  // image files; empty: the ones built into the core
  CpuMODEL cpu = CpuMODEL::ZAVIK;
  uint32_t hz = 2000000;  // the kept clock
};

// The machine started and showing its banner; false, with the images' or
// the program loader's message, when it ended instead.
bool RetroSTART(const RetroSETUP& setup, std::string& error);
void RetroSTOP();     // ends the machine as closing the window would, and lets its stack unwind
bool RetroRUNNING();  // false once it has ended (Esc in the console) or was stopped

// One frame: the input given since the last one goes in, emulated time
// passes, and the display and the sound come out.
void RetroFRAME();
const RgbIMAGE& RetroIMAGE();
const int16_t* RetroSOUND();  // RETRO_SAMPLES samples, mono

void RetroKEY(bool down, uint8_t scan);  // a host key, for the machine's next look at its input
void RetroPAD(uint16_t held);            // the joypad's buttons held now (a bit per button id); changes become keys

void RetroCLOCK(uint32_t hz);  // the kept clock from the next frame on
void RetroMODEL(CpuMODEL model);

// States as the frontend keeps them, between frames: the state file, then
// the core's own place in its frame, then zeros up to RetroStateSIZE.
size_t RetroStateSIZE();
bool RetroSAVE(uint8_t* out, size_t size, std::string& error);
bool RetroLOAD(const uint8_t* in, size_t size, std::string& error);
