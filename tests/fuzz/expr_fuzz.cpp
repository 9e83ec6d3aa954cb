// The debugger's expressions on any line of text, against a machine with memory:
// compiling either succeeds or gives one line saying what went wrong, and a
// compiled expression either has a value or one line saying why not.
// Evaluating reads memory only: RAM, the registers and the page stay.
#include <algorithm>
#include <string>

#include "cpu/cpu.h"
#include "debug/expr.h"
#include "memory/memory.h"
#include "tests/fuzz/fuzz.h"

namespace {

bool OneLINE(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool allocated = AllocMEMORY() == 0;
  Require(allocated, "the machine's memory");
  std::string text(reinterpret_cast<const char*>(data), size);
  text.erase(std::min(text.find('\n'), text.size()));  // a prompt's line
  reg_H = 0x12, reg_L = 0x34, reg_SP = 0xE000, reg_PC = 0x0100;
  LastPAGE = 1;
  BufPAGE1[0x1234] = 0x5A;
  ExprCODE code;
  std::string error;
  if (!ExprCOMPILE(text, code, error)) {
    Require(OneLINE(error), "a refusal in one line");
    return 0;
  }
  Require(code.root >= 0 && size_t(code.root) < code.nodes.size(), "a compiled expression has its root");
  int64_t value = 0;
  if (!ExprEVAL(code, value, error)) Require(!error.empty(), "a failed evaluation says why");
  Require(reg_PC == 0x0100 && LastPAGE == 1 && BufPAGE1[0x1234] == 0x5A, "evaluation changes nothing");
  return 0;
}
