#include "platform/files.h"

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
