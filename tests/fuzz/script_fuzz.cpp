// The key-script parser on any text. A refusal names the line; a byte-order
// mark in front changes nothing, and neither do blanks at the ends of lines.
#include <string>

#include "frontend/headless/headless.h"
#include "tests/fuzz/fuzz.h"

namespace {

struct ParseRESULT {
  bool ok;
  std::string error;
  bool operator==(const ParseRESULT&) const = default;
};

ParseRESULT Parse(const std::string& text) {
  HeadlessSTART(ScriptEND::QUIT);
  ParseRESULT result{false, {}};
  result.ok = ScriptPARSE(text, "fuzz", result.error);
  return result;
}

std::string WithTrailingBLANKS(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += " \t";
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParseRESULT plain = Parse(text);
  Require(plain.ok == plain.error.empty(), "an error message exactly when the script is refused");
  if (!plain.ok) Require(plain.error.rfind("fuzz:", 0) == 0, "the message names the script and the line");
  if (text.rfind("\xEF\xBB\xBF", 0) != 0)
    Require(Parse("\xEF\xBB\xBF" + text) == plain, "a byte-order mark changes nothing");
  Require(Parse(WithTrailingBLANKS(text)) == plain, "blanks at the ends of lines change nothing");
  return 0;
}
