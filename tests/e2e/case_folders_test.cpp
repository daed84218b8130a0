// Every folder tests/e2e/<program>/<case>/ is one end-to-end case:
//   args              optional, one program argument per line
//   answers           optional, the bytes of standard input (typed line by line at a terminal)
//   input/            optional, files placed in the working folder
//   expected/status   the exit status
//   expected/stdout   standard output through pipes
//   expected/stdout.tty  optional: run at a pseudo-terminal too, expecting these bytes
//   expected/stderr   optional, standard error (empty when absent)
//   expected/files/   every file the run creates or changes, byte for byte
// Clock digits after "BEGIN TIME = " and "END   TIME = " are masked.
// PREDSEL_BLESS=1 writes what a run produced into expected/ (check it by hand!).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "tests/harness/case_folder.h"
#include "tests/harness/clock_mask.h"
#include "tests/harness/run_program.h"

namespace {

using harness::folderEntries;
using harness::maskClock;

struct Case {
  std::string program;
  std::string name;
  std::string folder;
};

std::vector<Case> allCases() {
  std::vector<Case> cases;
  std::string root = harness::sourcePath("tests/e2e");
  for (const auto& program : folderEntries(root, true))
    for (const auto& name : folderEntries(root + "/" + program, true))
      cases.push_back({program, name, root + "/" + program + "/" + name});
  return cases;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Shown in test names and messages as program/case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.program << "/" << c.name; }

// The cases that also run at a terminal: those with a terminal expectation
// (all of them while blessing terminal output).
std::vector<Case> terminalCases() {
  std::vector<Case> cases;
  for (const Case& c : allCases())
    if (harness::fileExists(c.folder + "/expected/stdout.tty") || std::getenv("PREDSEL_BLESS_TTY")) cases.push_back(c);
  return cases;
}

class ThroughPipes : public ::testing::TestWithParam<Case> {};
class AtTerminal : public ::testing::TestWithParam<Case> {};

void check(const Case& c, harness::ConsoleMode mode) {
  harness::RunSpec spec = harness::caseRun(c.folder, c.program);
  spec.mode = mode;

  harness::RunResult r = harness::runProgram(spec);
  ASSERT_FALSE(r.timedOut) << "the run did not end";
  std::string expected = c.folder + "/expected";
  bool tty = mode == harness::ConsoleMode::terminal;
  std::string stdoutName = tty ? "/stdout.tty" : "/stdout";

  if (std::getenv("PREDSEL_BLESS")) {
    mkdir(expected.c_str(), 0755);
    writeBytes(expected + stdoutName, r.output);
    if (tty) return;
    writeBytes(expected + "/status", std::to_string(r.exitStatus) + "\n");
    if (!r.error.empty()) writeBytes(expected + "/stderr", r.error);
    mkdir((expected + "/files").c_str(), 0755);
    for (const auto& [name, bytes] : r.files)
      if (!spec.files.count(name) || spec.files.at(name) != bytes) writeBytes(expected + "/files/" + name, bytes);
    return;
  }

  EXPECT_EQ(std::atoi(harness::readFile(expected + "/status").c_str()), r.exitStatus) << "exit status";
  std::string wantOut = maskClock(harness::readFile(expected + stdoutName));
  std::string gotOut = maskClock(r.output);
  EXPECT_EQ(harness::visible(wantOut), harness::visible(gotOut)) << "standard output";
  EXPECT_EQ(harness::visible(maskClock(harness::readFile(expected + "/stderr"))), harness::visible(maskClock(r.error)))
      << "standard error";

  std::map<std::string, std::string> wantFiles = spec.files;
  for (const auto& f : folderEntries(expected + "/files", false))
    wantFiles[f] = harness::readFile(expected + "/files/" + f);
  for (const auto& [name, bytes] : wantFiles) {
    auto it = r.files.find(name);
    if (it == r.files.end()) {
      ADD_FAILURE() << "file not written: " << name;
      continue;
    }
    EXPECT_EQ(harness::visible(maskClock(bytes)), harness::visible(maskClock(it->second))) << "file " << name;
  }
  for (const auto& [name, bytes] : r.files)
    if (!wantFiles.count(name)) ADD_FAILURE() << "unexpected file written: " << name;
}

TEST_P(ThroughPipes, MatchesTheFixture) { check(GetParam(), harness::ConsoleMode::pipes); }
TEST_P(AtTerminal, MatchesTheFixture) { check(GetParam(), harness::ConsoleMode::terminal); }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string n = info.param.program + "_" + info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(CaseFolders, ThroughPipes, ::testing::ValuesIn(allCases()), caseName);
INSTANTIATE_TEST_SUITE_P(CaseFolders, AtTerminal, ::testing::ValuesIn(terminalCases()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ThroughPipes);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AtTerminal);

}  // namespace
