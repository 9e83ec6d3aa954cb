// The debugger's command lines, any text. Every line gets its answer and
// no more: a few lines, or as many as a dump, a disassembly, a backtrace,
// the list of points or symbols or the help asked for; and after all of them the session still
// answers `r` with the registers and the next instruction.
//
// Input: command lines, one a line, as the prompt would take them (at most
// 4,096 bytes; an empty one repeats the last step or listing). Relative
// names are taken from a temporary directory that the fuzzer removes; a
// line of a command that names a file (save, load, a trace, symbols) is
// left out when a word of it holds a '/', so that nothing is written or
// read anywhere else.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "cpu/cpu.h"
#include "debug/commands.h"
#include "debug/output.h"
#include "debug/parse.h"
#include "debug/points.h"
#include "debug/symbols.h"
#include "debug/trace.h"
#include "frontend/headless/headless.h"
#include "memory/memory.h"
#include "memory/sysregs.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz.h"
#include "video/video.h"

namespace {

constexpr size_t LINE_LIMIT = 4096;  // a longer line never reaches the commands
constexpr size_t FEW_LINES = 3;
constexpr size_t HELP_LINES = 64;
constexpr size_t SYMBOL_PROBLEMS = 11;  // the lines a symbol file's bad lines are told in

std::string TempDIR;
int Answers = -1;  // standard output, where the debugger answers at its prompt

void RemoveTEMP() { std::filesystem::remove_all(TempDIR); }

void Setup() {
  for (std::string dir : {"/dev/shm/zav-debugger-fuzz.XXXXXX", "/tmp/zav-debugger-fuzz.XXXXXX"}) {
    if (!::mkdtemp(dir.data())) continue;
    TempDIR = dir;
    break;
  }
  Require(!TempDIR.empty(), "a directory for the files");
  std::atexit(RemoveTEMP);
  Require(AllocMEMORY() == 0, "the machine's buffers");
  Answers = ::memfd_create("answers", 0);
  Require(Answers >= 0 && ::dup2(Answers, STDOUT_FILENO) >= 0, "the answers caught");
  SayAT(true);
}

// The lines written since the last call.
size_t AnswerLINES() {
  std::fflush(stdout);
  const off_t size = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
  std::string text(size_t(size), '\0');
  Require(::pread(STDOUT_FILENO, text.data(), text.size(), 0) == size, "the answers read back");
  Require(::ftruncate(STDOUT_FILENO, 0) == 0 && ::lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "the answers cleared");
  Require(text.empty() || text.back() == '\n', "an answer ends its line");
  return size_t(std::count(text.begin(), text.end(), '\n'));
}

bool NamesFILE(const std::string& command) {
  for (const char* name : {"save", "load", "t", "trace", "sym", "symbols"})
    if (command == name) return true;
  return false;
}

// A line that names a file elsewhere than the temporary directory.
bool LeavesTEMP(const std::string& line) {
  WordLIST words;
  std::string error;
  if (!SplitWORDS(line, words, error) || words.empty() || !NamesFILE(words[0])) return false;
  return std::any_of(words.begin() + 1, words.end(), [](const std::string& w) { return w.find('/') != w.npos; });
}

size_t SymbolCOUNT() {
  size_t count = 0;
  for (const SymbolFILE& file : SymbolFILES()) count += file.symbols.size() + 1;
  return count;
}

// How many lines a command may answer with: a few, or what it asked for.
size_t LinesALLOWED(const std::string& line) {
  WordLIST words;
  std::string error;
  if (!SplitWORDS(line, words, error) || words.empty()) return 1;
  const std::string& command = words[0];
  if (command == "u" || command == "dis" || command == "bt" || command == "where") return 65536;
  if (command == "d" || command == "dump") return 4096;
  if (command == "l" || command == "list") return PointLIST().size() + 1;
  if (command == "h" || (command == "?" && words.size() == 1)) return HELP_LINES;
  if (command == "sym" && words.size() == 1) return SymbolCOUNT() + FEW_LINES;
  if (command == "sym") return (words.size() - 1) * (SYMBOL_PROBLEMS + FEW_LINES);
  return FEW_LINES;
}

// The back end takes the directory it starts in as the one relative names
// are taken from; the fuzzer's own files stay where its command line named
// them.
void FreshMACHINE() {
  const std::filesystem::path here = std::filesystem::current_path();
  Require(::chdir(TempDIR.c_str()) == 0, "into the directory");
  HeadlessSTART(ScriptEND::RUN_ON);
  Require(::chdir(here.c_str()) == 0, "back");
  Require(FromSTART("x") == TempDIR + "/x", "names are taken from the directory");
  for (uint8_t* block : {BufPAGE0, BufPAGE1, BufPAGE2, BufPAGE3}) std::memset(block, 0, RAM_PAGE_SIZE);
  std::memset(BufUCRAM, 0, UCRAM_SIZE);
  for (size_t i = 0; i < ROM_SIZE; ++i) BufROM[i] = uint8_t(i * 13);
  CPU_reset();
  DeleteALL();
  SymbolCLEAR();
  SyntaxSET(DisasmSYNTAX::INTEL);
  CursorsAT(reg_PC);
}

void FreshDIR() {
  for (const auto& entry : std::filesystem::directory_iterator(TempDIR)) std::filesystem::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Answers < 0) Setup();
  FreshMACHINE();
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) line = AgainLINE();  // as the prompt repeats a step or a listing
    if (line.size() > LINE_LIMIT || LeavesTEMP(line)) continue;
    const size_t allowed = LinesALLOWED(line);
    RunREQUEST request;
    CommandLINE(line, request);  // a run it asks for is not made
    Require(AnswerLINES() <= allowed, "a line is answered in as many lines as it asked for");
  }
  TraceCLOSE();
  AnswerLINES();
  RunREQUEST request;
  Require(!CommandLINE("r", request) && AnswerLINES() == 2, "the session goes on");
  FreshDIR();
  return 0;
}
