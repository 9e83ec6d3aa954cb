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

namespace {

// The path as a user at the current directory would type it.
std::string AsTYPED(const fs::path& path) {
  std::error_code error;
  const fs::path relative = path.lexically_relative(fs::current_path(error));
  if (error || relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
}

}  // namespace

std::string ShippedFILE(const char* name) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(name, error))) return name;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return name;
  const fs::path beside = program.parent_path() / name;
  if (!fs::is_regular_file(beside, error)) return name;
  return AsTYPED(beside);
}
