// Shared test fixtures.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "memory/memory.h"

inline std::string ReadPATH(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct RunRESULT {
  int status;  // -1 when the program did not exit normally
  std::string out, err;
};

// Appends one word for the shell, single-quoted.
inline void AppendQUOTED(std::string& command, const std::string& word) {
  command += ' ';
  command += '\'';
  for (char c : word) {
    if (c == '\'') command.append("'\\''");
    else command += c;
  }
  command += '\'';
}

// Runs program in dir with args, each passed as one word, standard input
// empty; its standard output and error are kept in dir as out.txt and err.txt.
inline RunRESULT RunPROGRAM(const std::filesystem::path& dir, const std::string& program,
                            const std::vector<std::string>& args) {
  std::string command("cd");
  AppendQUOTED(command, dir.string());
  command.append(" &&");
  AppendQUOTED(command, program);
  for (const std::string& arg : args) AppendQUOTED(command, arg);
  command.append(" >out.txt 2>err.txt </dev/null");
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadPATH(dir / "out.txt"), ReadPATH(dir / "err.txt")};
}

// A fresh temporary directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("zav-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    start_dir = std::filesystem::current_path();
  }
  // Tests may step into their directory; the next test starts where this one did.
  void TearDown() override {
    std::filesystem::current_path(start_dir);
    std::filesystem::remove_all(dir);
  }

  void WriteFILE(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string ReadFILE(const std::string& name) const { return ReadPATH(dir / name); }
  std::filesystem::path dir;
  std::filesystem::path start_dir;
};

// One bus access at an address, as an instruction would make it.
inline uint8_t BusPEEK(uint16_t a) {
  reg_PC = a;
  GetBYTE();
  return LastByte;
}

inline void BusPOKE(uint16_t a, uint8_t value) {
  reg_PC = a;
  LastByte = value;
  PutBYTE();
}
