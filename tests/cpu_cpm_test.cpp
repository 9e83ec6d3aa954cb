// The CP/M processor test programs, run by zavcpm on the real core and bus.
// TST8080 and 8080PRE must print exactly what silicon prints. CPUTEST and
// 8080EXM see the places where this machine's flag rules differ from silicon:
// AC after a subtraction, comparison or decrement is a half-borrow, AC after
// AND is bit 3 of the result, and POP PSW keeps bits 1, 3 and 5 as popped.
// Their outputs are pinned under data/cpu/, and the structure of each is
// checked against the silicon transcript. With --cpu 8080 the flags are the
// chip's, and all four print exactly what silicon prints, after exactly the
// instructions that a silicon-exact core runs.
//
// The programs and their silicon transcripts are third-party test data kept
// outside the repository. Where they are missing these tests are skipped,
// saying where they were looked for; with ZAV_REQUIRE_CPU_TESTS=1 (CI, which
// has them) they fail instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

RunRESULT RunCPM(const std::vector<std::string>& args) {
  const fs::path dir = fs::temp_directory_path() / ("zavcpm-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  RunRESULT run = RunPROGRAM(dir, ZAV_CPM_BINARY, args);
  fs::remove_all(dir);
  return run;
}

std::string Program(const char* name) { return std::string(ZAV_CPU_TESTS "/") + name + ".COM"; }
std::string Silicon(const char* name) { return ReadPATH(fs::path(ZAV_CPU_TESTS) / "expected" / (std::string(name) + ".out")); }
std::string Pinned(const char* name) { return ReadPATH(fs::path(ZAV_TEST_DATA) / "cpu" / (std::string(name) + ".out")); }

// What keeps the programs from running, or empty when they are all there.
std::string ProgramsMISSING() {
  std::error_code error;
  if (!fs::is_directory(ZAV_CPU_TESTS, error)) return "there is no folder " ZAV_CPU_TESTS;
  std::string missing;
  for (const char* name : {"TST8080", "8080PRE", "CPUTEST", "8080EXM"}) {
    for (const std::string& file : {std::string(name) + ".COM", "expected/" + std::string(name) + ".out"}) {
      if (!fs::is_regular_file(fs::path(ZAV_CPU_TESTS) / file, error)) missing += (missing.empty() ? "" : ", ") + file;
    }
  }
  return missing.empty() ? "" : ZAV_CPU_TESTS " lacks " + missing;
}

bool RequiredPROGRAMS() {
  const char* const required = std::getenv("ZAV_REQUIRE_CPU_TESTS");
  return required && *required && std::string(required) != "0";
}

// Skips the test, or fails it where the programs are required, when any of
// them is missing; GoogleTest then does not run the test's body.
void NeedPROGRAMS() {
  const std::string missing = ProgramsMISSING();
  if (missing.empty()) return;
  const std::string why = "CP/M processor test programs not found: " + missing +
                          "; put them there or configure with -DZAV_CPU_TESTS=DIR (README, \"Processor test programs\")";
  if (RequiredPROGRAMS()) FAIL() << why << " (ZAV_REQUIRE_CPU_TESTS is set)";
  GTEST_SKIP() << why;
}

}  // namespace

class CpmProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { NeedPROGRAMS(); }
};

TEST_F(CpmProgramTest, Tst8080PassesExactly) {
  const RunRESULT run = RunCPM({"--stats", Program("TST8080")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Silicon("TST8080"));
  EXPECT_NE(run.err.find("instructions: 648\n"), std::string::npos) << run.err;
}

TEST_F(CpmProgramTest, Prelim8080PassesExactly) {
  const RunRESULT run = RunCPM({"--stats", Program("8080PRE")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Silicon("8080PRE"));
  EXPECT_NE(run.err.find("instructions: 1059\n"), std::string::npos) << run.err;
}

TEST_F(CpmProgramTest, CputestStopsAtItsFirstAuxiliaryCarryCheck) {
  const RunRESULT run = RunCPM({Program("CPUTEST")});
  EXPECT_EQ(run.status, 0);
  const std::string silicon = Silicon("CPUTEST");
  const std::string ok_line = "CPU TESTS OK\r\n";
  ASSERT_GE(silicon.size(), ok_line.size());
  const std::string before = silicon.substr(0, silicon.size() - ok_line.size());
  EXPECT_EQ(run.out.substr(0, before.size()), before);
  const std::string after = run.out.substr(std::min(before.size(), run.out.size()));
  EXPECT_NE(after.find("REGISTER f CONTAINS 46H\r\nBUT SHOULD CONTAIN 56H\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("TEST NUMBER  0011H\r\n"), std::string::npos) << after;
  EXPECT_EQ(run.out, Pinned("CPUTEST"));
}

TEST_F(CpmProgramTest, Exerciser8080PassesLxiAndMviAndPinsTheOtherCrcs) {
  const RunRESULT run = RunCPM({Program("8080EXM")});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> ours = SplitLINES(run.out), silicon = SplitLINES(Silicon("8080EXM"));
  ASSERT_EQ(ours.size(), silicon.size());
  int passed = 0, failed = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const bool group = silicon[i].find("PASS! crc is:") != std::string::npos;
    if (!group) {
      EXPECT_EQ(ours[i], silicon[i]);
      continue;
    }
    const std::string name = silicon[i].substr(0, silicon[i].find("  PASS!"));
    const bool expected_pass = name.find("lxi <b,d,h,sp>,nnnn") != std::string::npos ||
                               name.find("mvi <b,c,d,e,h,l,m,a>,nn") != std::string::npos;
    if (expected_pass) {
      EXPECT_EQ(ours[i], silicon[i]);
      ++passed;
    } else {
      // The exerciser prints its silicon CRC as the one it expected.
      const std::string crc = silicon[i].substr(silicon[i].find("crc is:") + 7, 8);
      EXPECT_EQ(ours[i].substr(0, name.size()), name);
      EXPECT_NE(ours[i].find("ERROR **** crc expected:" + crc + " found:"), std::string::npos) << ours[i];
      ++failed;
    }
  }
  EXPECT_EQ(passed, 2);
  EXPECT_EQ(failed, 23);
  EXPECT_EQ(run.out, Pinned("8080EXM"));
}

namespace {

struct SiliconRUN {
  const char* program;
  const char* instructions;
};

void PrintTo(const SiliconRUN& run, std::ostream* out) { *out << run.program; }
std::string SiliconRunNAME(const ::testing::TestParamInfo<SiliconRUN>& run) { return run.param.program; }

}  // namespace

class ChipCpmTest : public ::testing::TestWithParam<SiliconRUN> {
 protected:
  void SetUp() override { NeedPROGRAMS(); }
};

TEST_P(ChipCpmTest, PrintsExactlyWhatSiliconPrints) {
  const RunRESULT run = RunCPM({"--cpu", "8080", "--stats", Program(GetParam().program)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Silicon(GetParam().program));
  EXPECT_NE(run.err.find(std::string("instructions: ") + GetParam().instructions + "\n"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Chip8080, ChipCpmTest,
                         ::testing::Values(SiliconRUN{"TST8080", "648"}, SiliconRUN{"8080PRE", "1059"},
                                           SiliconRUN{"CPUTEST", "33971128"}, SiliconRUN{"8080EXM", "2919050420"}),
                         SiliconRunNAME);

TEST_F(CpmProgramTest, MachineModelByNameIsTheDefault) {
  const RunRESULT run = RunCPM({"--cpu", "zavik", Program("CPUTEST")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Pinned("CPUTEST"));
}

TEST(CpmRunnerTest, BadArgumentsAndUnreadableFiles) {
  // One byte more than fits between 0100h and the top of the program's RAM at F000h.
  const fs::path big = fs::temp_directory_path() / ("zavcpm-big-" + std::to_string(::getpid()) + ".com");
  std::ofstream(big, std::ios::binary) << std::string(0xF000 - 0x0100 + 1, '\0');
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_has;
  };
  const Case cases[] = {
      {{}, 2, "no program given"},
      {{"--fast", Program("TST8080")}, 2, "unknown option --fast"},
      {{Program("TST8080"), "--cpu"}, 2, "--cpu needs a value: zavik or 8080"},
      {{"--cpu=", Program("TST8080")}, 2, "--cpu needs a value: zavik or 8080"},
      {{"--cpu", "z80", Program("TST8080")}, 2, "--cpu takes zavik or 8080, not \"z80\""},
      {{"--cpu=8085", Program("TST8080")}, 2, "--cpu takes zavik or 8080, not \"8085\""},
      {{"--cpus", Program("TST8080")}, 2, "unknown option --cpus"},
      {{Program("TST8080"), Program("8080PRE")}, 2, "more than one program"},
      {{"/nonexistent/PROGRAM.COM"}, 1, "cannot read /nonexistent/PROGRAM.COM"},
      {{"/"}, 1, "cannot read /"},
      {{big.string()}, 1, "at most 61184 fit below F000h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const RunRESULT run = RunCPM(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
  }
  fs::remove(big);
}
