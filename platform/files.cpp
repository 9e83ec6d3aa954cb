#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path StartDIR;  // empty when the current directory could not be had

}  // namespace

FILE* OpenREADING(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (!file) return nullptr;
  if (std::fgetc(file) == EOF && std::ferror(file)) {
    std::fclose(file);
    return nullptr;
  }
  std::rewind(file);
  return file;
}

void KeepStartDIR() {
  std::error_code error;
  StartDIR = fs::current_path(error);
}

std::string FromSTART(const std::string& path) {
  const fs::path given(path);
  if (given.is_absolute() || StartDIR.empty()) return path;
  return (StartDIR / given).string();
}
