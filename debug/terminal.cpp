// Reading command lines from standard input without holding the window up.
#include "debug/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/hostlink.h"
#include "platform/platform.h"

namespace {

constexpr int WAIT_MS = 10;  // input is looked at this often while the window is kept going
constexpr size_t LINE_LIMIT = 4096;

bool Window = false;
std::string Pending;  // read but not yet taken as lines
bool Overlong = false;  // the line being read is past the limit and is thrown away
bool InputENDED = false;

// A second Ctrl+C before the first was taken ends the program as usual, so
// a machine that never reaches its poll can still be stopped.
void OnINTERRUPT(int) {
  if (HostSTOP()) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
  RequestSTOP();
}

// A complete line from Pending, if there is one; a line past the limit is
// thrown away as it comes and reported once at its end.
bool TakeLINE(std::string& line, PromptREAD& read) {
  const size_t end = Pending.find('\n');
  if (end == std::string::npos) {
    if (Pending.size() > LINE_LIMIT) Pending.clear(), Overlong = true;
    return false;
  }
  line = Pending.substr(0, end);
  Pending.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  read = Overlong || line.size() > LINE_LIMIT ? PromptREAD::OVERLONG : PromptREAD::LINE;
  Overlong = false;
  return true;
}

// Waits for input; false when the wait was cut short by the host.
bool WaitINPUT() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = poll(&input, 1, Window ? WAIT_MS : -1);
    if (ready != 0) return ready > 0 || errno != EINTR;
    HostIDLE();
    if (HostQUIT() || HostSTOP()) return false;
  }
}

// Reads what is there; false at the end of the input.
bool ReadINPUT() {
  char buffer[4096];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got > 0) Pending.append(buffer, static_cast<size_t>(got));
  return got > 0 || (got < 0 && errno == EINTR);
}

}  // namespace

void TerminalSTART(bool window) {
  Window = window;
  struct sigaction action = {};
  action.sa_handler = OnINTERRUPT;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool InputTERMINAL() { return isatty(STDIN_FILENO) == 1; }

PromptREAD PromptLINE(std::string& line) {
  for (;;) {
    PromptREAD read;
    if (TakeLINE(line, read)) return read;
    if (InputENDED) {
      if (Pending.empty() && !Overlong) return PromptREAD::ENDED;
      Pending += '\n';  // the last line had no end
      continue;
    }
    if (HostQUIT()) return PromptREAD::QUIT;
    if (HostSTOP()) return ClearSTOP(), PromptREAD::INTERRUPTED;
    if (WaitINPUT() && !ReadINPUT()) InputENDED = true;
  }
}
