// Shared test fixtures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "memory/memory.h"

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
  std::string ReadFILE(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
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
