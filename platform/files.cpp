#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path StartDIR;  // empty when the current directory could not be had

}  // namespace

// Opened without waiting, since opening a FIFO for reading would wait for
// a writer; once it is known to be a regular file, reads may wait again.
FILE* OpenREADING(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  FILE* file = nullptr;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fcntl(fd, F_SETFL, 0) == 0)
    file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return nullptr;
  }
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

void FilesRESET() { StartDIR.clear(); }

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

// The share directory is found from where the binary is, not from the
// prefix it was built for, so a tree moved or unpacked elsewhere still
// finds its files.
std::string ShippedFILE(const char* name) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(name, error))) return name;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return name;
  const fs::path bin = program.parent_path();
  for (const fs::path& place : {bin, bin.parent_path() / "share" / "zavemu"}) {
    if (fs::is_regular_file(place / name, error)) return AsTYPED(place / name);
  }
  return name;
}
