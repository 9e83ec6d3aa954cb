// Reading command lines from standard input without holding the window up.
//
// On a terminal the line is edited with libedit, the BSD line editor, through
// its readline-compatible interface. GNU readline would do the same, but it
// is under the GPL, which would bind the whole program; libedit's licence
// asks nothing of ours. Its callback interface takes one character at a
// time, so the prompt goes on waiting in the same short polls, with the
// host's events taken in between.
#include "debug/terminal.h"

#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "debug/commands.h"
#include "debug/expr.h"
#include "debug/symbols.h"
#include "platform/hostlink.h"
#include "platform/platform.h"

namespace {

constexpr int WAIT_MS = 10;  // input is looked at this often while the window is kept going
constexpr size_t LINE_LIMIT = 4096;

constexpr int HISTORY_KEPT = 1000;

bool Window = false;
bool Editing = false;  // standard input is a terminal: lines are edited
std::string HistoryFILE;
std::string Pending;  // read but not yet taken as lines
bool Overlong = false;  // the line being read is past the limit and is thrown away
bool InputENDED = false;
bool Handling = false;         // Ctrl+C is ours, and Previous was its handling before
struct sigaction Previous = {};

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

// A word from the host waits to be said at the prompt.
bool Told = false;
std::string ToldWORD;

bool HostSAID() {
  if (!Told) Told = TakeHostTOLD(ToldWORD);
  return Told;
}

// Waits for input; false when the wait was cut short by the host.
bool WaitINPUT() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = poll(&input, 1, Window ? WAIT_MS : -1);
    if (ready != 0) return ready > 0 || errno != EINTR;
    HostIDLE();
    if (HostQUIT() || HostSTOP() || HostSAID()) return false;
  }
}

// Reads what is there; false at the end of the input.
bool ReadINPUT() {
  char buffer[4096];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got > 0) Pending.append(buffer, static_cast<size_t>(got));
  return got > 0 || (got < 0 && errno == EINTR);
}

// ---- the edited line

// The history is kept where the XDG base directories put a program's
// state: $XDG_STATE_HOME/zavemu/history, by default under ~/.local/state.
std::string HistoryPATH() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path dir;
  if (state && state[0] == '/') dir = state;
  else if (home && home[0] == '/') dir = std::filesystem::path(home) / ".local" / "state";
  else return "";
  std::error_code code;
  std::filesystem::create_directories(dir / "zavemu", code);
  return code ? "" : (dir / "zavemu" / "history").string();
}

// Completion: the commands for the first word; file names after the
// commands that take a file; registers and symbols elsewhere.
std::vector<std::string> Candidates;
size_t NextCANDIDATE;

char* NextMATCH(const char* text, int state) {
  if (state == 0) NextCANDIDATE = 0;
  const size_t length = std::strlen(text);
  while (NextCANDIDATE < Candidates.size()) {
    const std::string& candidate = Candidates[NextCANDIDATE++];
    if (strncasecmp(candidate.c_str(), text, length) == 0) return strdup(candidate.c_str());
  }
  return nullptr;
}

char** CompleteWORD(const char* text, int start, int) {
  const std::string before(rl_line_buffer, static_cast<size_t>(start));
  const size_t first = before.find_first_not_of(" \t");
  const std::string command =
      first == std::string::npos ? "" : before.substr(first, before.find_first_of(" \t", first) - first);
  rl_attempted_completion_over = 1;
  if (command.empty()) {
    Candidates = CommandNAMES();
  } else if (command == "sym" || command == "load" || command == "save" || command == "t") {
    rl_attempted_completion_over = 0;  // libedit's own: file names
    return nullptr;
  } else {
    Candidates = SymbolsSTARTING(text);
    for (const std::string& reg : ExprREGISTERS()) Candidates.push_back(reg);
  }
  return rl_completion_matches(text, NextMATCH);
}

std::string EditedTEXT;
bool EditedDONE = false, EditedENDED = false;

void TakeEDITED(char* text) {
  EditedDONE = true;
  EditedENDED = text == nullptr;
  if (text) EditedTEXT = text;
  std::free(text);
  rl_callback_handler_remove();
}

void EditSTART() {
  rl_readline_name = "zavemu";
  rl_catch_signals = 0;  // Ctrl+C stays the debugger's stop request
  static char breaks[] = " \t()[]{}+-*/%&|^~!<>=,:";
  rl_completer_word_break_characters = breaks;
  rl_attempted_completion_function = CompleteWORD;
  using_history();
  stifle_history(HISTORY_KEPT);
  HistoryFILE = HistoryPATH();
  if (!HistoryFILE.empty()) read_history(HistoryFILE.c_str());
}

void Remember(const std::string& line) {
  const HIST_ENTRY* last = history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
  if (line.empty() || (last && line == last->line)) return;
  add_history(line.c_str());
  if (!HistoryFILE.empty()) write_history(HistoryFILE.c_str());
}

PromptREAD EditLINE(const char* prompt, std::string& line) {
  EditedDONE = false;
  rl_callback_handler_install(prompt, TakeEDITED);
  while (!EditedDONE) {
    if (HostQUIT()) return rl_callback_handler_remove(), PromptREAD::QUIT;
    if (HostSTOP()) return rl_callback_handler_remove(), ClearSTOP(), PromptREAD::INTERRUPTED;
    if (HostSAID()) return rl_callback_handler_remove(), PromptREAD::TOLD;
    if (WaitINPUT()) rl_callback_read_char();
  }
  if (EditedENDED) return PromptREAD::ENDED;
  line = EditedTEXT;
  Remember(line);
  return line.size() > LINE_LIMIT ? PromptREAD::OVERLONG : PromptREAD::LINE;
}

}  // namespace

void TerminalSTART(bool window) {
  Window = window;
  struct sigaction action = {};
  action.sa_handler = OnINTERRUPT;
  sigemptyset(&action.sa_mask);
  if (!Handling) sigaction(SIGINT, nullptr, &Previous);
  Handling = true;
  sigaction(SIGINT, &action, nullptr);
  Editing = InputTERMINAL();
  if (Editing) EditSTART();
}

void TerminalRESET() {
  if (Handling) sigaction(SIGINT, &Previous, nullptr);
  Handling = false;
  Window = false;
  Pending.clear();
  Overlong = InputENDED = Told = false;
  ToldWORD.clear();
}

bool InputTERMINAL() { return isatty(STDIN_FILENO) == 1; }

std::string TakeTOLD() {
  Told = false;
  return std::move(ToldWORD);
}

PromptREAD PromptLINE(const char* prompt, std::string& line) {
  if (Editing) return EditLINE(prompt, line);
  std::fputs(prompt, stdout);
  std::fflush(stdout);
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
    if (HostSAID()) return PromptREAD::TOLD;
    if (WaitINPUT() && !ReadINPUT()) InputENDED = true;
  }
}
