// The page's entry point. The machine starts in the page's own folder,
// which the page keeps in the browser's storage: the visitor's program
// files, beside the bundled firmware and sample programs copied in afresh
// at each load. The file picker opens there.
//
// A page has no prompt to return to, so the machine starts again when its
// run ends (Esc in the console, the page's reset), until the page is closed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "cpu/cpu.h"
#include "frontend/history.h"
#include "frontend/session.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"
#include "memory/memory.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "shell/shell.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;

constexpr int PATH_MOST = 1024;
// The monitor has set up its stack and drawn its prompt once it has run this
// long, at any clock: half a second at 2 MHz. A program asked for by the
// page's address starts then, as one dropped at the prompt does.
constexpr uint64_t BOOTED_STATES = 1000000;

// What the page asked the run to start from.
struct StartFILES {
  std::string state, run;
  SavedMACHINE saved;
  bool resumed = false;
};
StartFILES Start;

std::string Asked(int (*ask)(char*, int)) {
  char path[PATH_MOST];
  return ask(path, sizeof path) ? std::string(path) : std::string();
}

}  // namespace

// A program the page's address names starts once the monitor is at its
// prompt, which on a machine resumed from a state it already is.
void RunWHEN(bool booted) {
  if (Start.run.empty() || !(booted || CpuCYCLES >= BOOTED_STATES)) return;
  SessionASK(HostACTION::DROP, Start.run);
  Start.run.clear();
}

namespace {

// With stdio: the file system library's copy brings in the C++ streams,
// which would make the page's wasm half as large again.
bool CopyFILE(const fs::path& from, const fs::path& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  bool copied = out != nullptr;
  char chunk[8192];
  for (size_t n; copied && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) copied = std::fwrite(chunk, 1, n, out) == n;
  std::fclose(in);
  if (out && std::fclose(out) != 0) copied = false;
  return copied;
}

void CopyBUNDLE() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(WEB_BUNDLE, error)) {
    if (!CopyFILE(entry.path(), fs::path(WEB_HOME) / entry.path().filename()))
      std::fprintf(stderr, "zavemu: cannot copy %s into %s\n", entry.path().c_str(), WEB_HOME);
  }
}

// A kept state that no longer fits (the firmware changed, another processor
// model was chosen) leaves the machine to start afresh, saying why.
bool CheckSTART() {
  Start.state = Asked(PageStartSTATE);
  Start.run = Asked(PageStartRUN);
  Start.resumed = false;
  std::string error;
  if (!Start.state.empty()) {
    Start.resumed = StateREAD(Start.state, Start.saved, error);
    if (!Start.resumed) SessionTELL("the machine starts afresh: " + error);
  }
  return true;
}

void GoSTART() {
  if (Start.resumed) StatePUT(Start.saved);
  Start.saved = {};
  KeepREADY(true);
  PageSTARTED(Start.resumed);
  if (Start.resumed) RunWHEN(true);
}

// Each run of the machine, the first and every one after the console,
// starts its history where it stands, as on the desktop.
bool Executing = false;

void ExecuteKEPT() {
  Executing = true;
  HistoryENTER();
  CPU_execute();
  HistoryLEAVE();
  Executing = false;
}

// Power-on for the next run: what the firmware and the loader do not set
// themselves.
void PowerON() {
  reg_A = reg_F = reg_B = reg_C = reg_D = reg_E = reg_H = reg_L = 0;
  reg_SP = 0;
  LastByte = 0;
  portF4_A = portF4_B = portF4_C = portF4_CFG = 0;
  portF5_A = portF5_B = portF5_C = portF5_CFG = 0;
  CpuCYCLES = 0;
  PollCOUNT = 1;
  ToneRESET();
}

}  // namespace

void KeepHISTORY(unsigned seconds) {
  HistorySTART(seconds);
  if (Executing) HistoryENTER();
}

int main() {
  // Emscripten's process starts with the mask 0777, which leaves a new file
  // no permissions at all, and its file system checks them: a state written
  // through a temporary file could not be read back.
  umask(022);
  CopyBUNDLE();
  if (chdir(WEB_HOME) != 0) std::perror(WEB_HOME);
  char program[] = "zavemu";
  char* argv[] = {program, nullptr};
  for (;;) {
    WebSTART();
    const int status = ZavikMAIN(1, argv, {.check = CheckSTART, .go = GoSTART, .execute = ExecuteKEPT});
    KeepREADY(false);
    WebSTOP();
    PageSTOPPED(status);
    if (status != 0) return status;
    PowerON();
  }
}
