// Shared test fixtures.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "frontend/headless/headless.h"
#include "frontend/session.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "shell/shell.h"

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
// from the file input (empty unless named); its standard output and error
// are kept in dir as out.txt and err.txt. A program still running after
// limit_s seconds is killed and counts as failed (status 124), so a hang
// fails its test instead of stopping the suite; the default leaves room for
// the long CPU exercisers in a sanitized build.
inline RunRESULT RunPROGRAM(const std::filesystem::path& dir, const std::string& program,
                            const std::vector<std::string>& args, const std::string& input = "/dev/null",
                            int limit_s = 1800) {
  std::string command("cd");
  AppendQUOTED(command, dir.string());
  command.append(" && timeout -k 5 " + std::to_string(limit_s));
  AppendQUOTED(command, program);
  for (const std::string& arg : args) AppendQUOTED(command, arg);
  command.append(" >out.txt 2>err.txt <");
  AppendQUOTED(command, input);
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
    // The emulator's settings and save slots live in the user's home: each
    // test's, and the runs it starts, are its own and empty at first.
    SetENV("XDG_CONFIG_HOME", (dir / "config").c_str());
    SetENV("XDG_STATE_HOME", (dir / "state").c_str());
  }
  // Tests may step into their directory and change the environment; the
  // next test starts where this one did, with the environment it had.
  void TearDown() override {
    std::filesystem::current_path(start_dir);
    std::filesystem::remove_all(dir);
    for (const auto& [name, value] : kept_env) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  // Sets an environment variable for this test alone; nullptr removes it.
  void SetENV(const std::string& name, const char* value) {
    if (!kept_env.count(name)) {
      const char* was = std::getenv(name.c_str());
      kept_env[name] = was ? std::optional<std::string>(was) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
  }

  void WriteFILE(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string ReadFILE(const std::string& name) const { return ReadPATH(dir / name); }
  std::filesystem::path dir;
  std::filesystem::path start_dir;
  std::map<std::string, std::optional<std::string>> kept_env;  // as they were before SetENV
};

// Bytes read or written through the bus, as the console reads and writes
// memory: they land wherever the address decodes, and reg_PC is kept.
inline uint8_t Peek(uint16_t a) { return BusPEEK(a, LastPAGE); }

inline void Poke(uint16_t a, std::initializer_list<uint8_t> bytes) {
  const uint16_t pc = reg_PC;
  reg_PC = a;
  for (uint8_t b : bytes) {
    LastByte = b;
    PutBYTE();
  }
  reg_PC = pc;
}

// The frame as anyone looking at it sees it: a full redraw that a mode or
// screen-page write put off is made first.
inline const uint8_t* ShownFRAME() {
  SettleFRAME();
  return FrameBUF;
}

// A program file: signature, header, data.
inline std::string ZavFILE(const std::string& name8, unsigned addr, unsigned length, uint8_t b28, uint8_t b29,
                           const std::string& data) {
  const auto word = [](unsigned value) { return std::string{char(value & 0xFF), char(value >> 8)}; };
  return "Zavik-128 file\r\n" + name8 + word(addr) + word(length) + char(b28) + char(b29) + std::string(2, '\0') +
         data;
}

// Text without its trailing blanks, and a row of the text screen so.
inline std::string Trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }
inline std::string Trimmed(int row) { return Trimmed(TextROW(row)); }

// The frequency of a recorded wave at `rate` samples a second, from its
// rising zero crossings after sample `from`, each placed between its two
// samples; 0 when it crosses fewer than twice.
inline double RisingHZ(const std::vector<int16_t>& wave, size_t from, int rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < wave.size(); ++i) {
    if (!(wave[i - 1] < 0 && wave[i] >= 0)) continue;
    const double at = double(i - 1) + double(-wave[i - 1]) / double(wave[i] - wave[i - 1]);
    if (first < 0) first = at;
    last = at;
    ++crossings;
  }
  return crossings > 1 ? (crossings - 1) * double(rate) / (last - first) : 0;
}

// Text lines without their line ends.
inline std::vector<std::string> SplitLINES(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The machine at power-on with no host behind it, whatever the tests before
// left: the processor's tests, which link the machine alone, start here.
class MachineOnlyTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MachineRESET();
  }
};

// The same with the front end's own modules as at start too: for tests that
// allocate the buffers themselves (start-up, image loading) or use the
// platform layer and a back end.
class PowerOnTest : public MachineOnlyTest {
 protected:
  void SetUp() override {
    MachineOnlyTest::SetUp();
    FrontendRESET();
  }
};

// The machine with its buffers allocated: RAM cleared, the images FFh.
class BareMachineTest : public MachineOnlyTest {
 protected:
  void SetUp() override {
    MachineOnlyTest::SetUp();
    ASSERT_EQ(AllocMEMORY(), 0);
  }
  void TearDown() override {
    FreeMEMORY();
    TempDirTest::TearDown();
  }
};

// The same with the scripted back end started; a key wait that the test
// does not provide fails it.
class MachineTest : public BareMachineTest {
 protected:
  void SetUp() override {
    BareMachineTest::SetUp();
    FrontendRESET();
    HeadlessSTART(ScriptEND::FAIL);
  }
};

// The same machine with the display in text mode, as the console sees it.
class ConsoleTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SetDisplayMODE(MODE_TEXT);
  }
};
