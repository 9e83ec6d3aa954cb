// glibc's ucontext: makecontext gives the coroutine its stack and
// swapcontext switches both ways. A second thread handed control back and
// forth would need two wake-ups and a lock per switch, and would run the
// machine on a thread the frontend knows nothing of, while its calls (a save
// state, a reset) come between frames on its own; here everything stays on
// the frontend's thread and a switch costs a register swap.
//
// The address sanitizer is told of every switch, so that it checks each
// stack against its own bounds instead of reporting the other's frames.
#include "frontend/libretro/fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ZAV_FIBER_ASAN 1
#endif

namespace {

// As deep as a thread's default stack, for the console and the sanitizers'
// red zones; pages are backed only once touched. The guard page below it
// makes an overflow a fault instead of a write into other memory.
constexpr size_t STACK_SIZE = size_t{8} << 20;

ucontext_t Host, Fiber;
char* Mapping = nullptr;
size_t GuardSIZE = 0;
void (*Body)() = nullptr;
bool Alive = false;

#ifdef ZAV_FIBER_ASAN
void* HostFAKE = nullptr;
void* FiberFAKE = nullptr;
const void* HostBOTTOM = nullptr;
size_t HostSIZE = 0;
#endif

char* StackBOTTOM() { return Mapping + GuardSIZE; }

void MapSTACK() {
  if (Mapping) return;
  GuardSIZE = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, GuardSIZE + STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                      -1, 0);
  if (mapped == MAP_FAILED || mprotect(mapped, GuardSIZE, PROT_NONE) != 0) {
    std::fprintf(stderr, "zavik_libretro: cannot map the machine's stack\n");
    std::abort();
  }
  Mapping = static_cast<char*>(mapped);
}

// On the coroutine, each time it has been switched to.
void Arrived() {
#ifdef ZAV_FIBER_ASAN
  __sanitizer_finish_switch_fiber(FiberFAKE, &HostBOTTOM, &HostSIZE);
#endif
}

void Run() {
  Arrived();
  Body();
  Alive = false;
#ifdef ZAV_FIBER_ASAN
  __sanitizer_start_switch_fiber(nullptr, HostBOTTOM, HostSIZE);  // this stack's frames are gone
#endif
  setcontext(&Host);
}

}  // namespace

void FiberSTART(void (*body)()) {
  MapSTACK();
#ifdef ZAV_FIBER_ASAN
  ASAN_UNPOISON_MEMORY_REGION(StackBOTTOM(), STACK_SIZE);  // the last coroutine's frames left their red zones
#endif
  Body = body;
  getcontext(&Fiber);
  Fiber.uc_stack.ss_sp = StackBOTTOM();
  Fiber.uc_stack.ss_size = STACK_SIZE;
  Fiber.uc_link = nullptr;
  makecontext(&Fiber, Run, 0);
  Alive = true;
}

bool FiberRESUME() {
  if (!Alive) return false;
#ifdef ZAV_FIBER_ASAN
  __sanitizer_start_switch_fiber(&HostFAKE, StackBOTTOM(), STACK_SIZE);
#endif
  swapcontext(&Host, &Fiber);
#ifdef ZAV_FIBER_ASAN
  __sanitizer_finish_switch_fiber(HostFAKE, nullptr, nullptr);
#endif
  return Alive;
}

void FiberYIELD() {
#ifdef ZAV_FIBER_ASAN
  __sanitizer_start_switch_fiber(&FiberFAKE, HostBOTTOM, HostSIZE);
#endif
  swapcontext(&Fiber, &Host);
  Arrived();
}

bool FiberALIVE() { return Alive; }
