// predsel's hit-rate search shared among processes by mpirun: whatever the
// number of processes, the bytes of one process alone (the report, the
// CSV, the JSON, the subjects' scores, the messages and the exit status),
// and a failure of any process ends every one of them alike, with one
// message from the first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness/case_folder.h"
#include "tests/harness/run_program.h"

namespace {

using harness::RunResult;
using harness::RunSpec;

// mpirun as the tests start it: quiet (no lines of its own when processes
// end with a status other than 0), as many processes as asked on a machine
// of two cores, talking through shared memory only.
std::vector<std::string> mpirunOptions() {
  // OpenMPI refuses to start processes as root unless told.
  if (::geteuid() == 0) {
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  }
  return {"-q", "--oversubscribe", "--mca", "btl", "self,vader", "--mca", "btl_vader_single_copy_mechanism", "none"};
}

// "-n N predsel ARGUMENTS...", one application of an mpirun command line.
std::vector<std::string> application(int processes, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"-n", std::to_string(processes), harness::binaryPath("predsel")};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

RunResult alone(RunSpec spec) {
  spec.program = "predsel";
  return harness::runProgram(spec);
}

RunResult onProcesses(int processes, RunSpec spec) {
  std::vector<std::string> arguments = mpirunOptions();
  for (const std::string& word : application(processes, spec.arguments)) arguments.push_back(word);
  spec.program = PREDSEL_MPIEXEC;
  spec.arguments = arguments;
  return harness::runProgram(spec);
}

// Nothing when the two are the same bytes, else their first line that
// differs (a report is long, and one line tells what went wrong).
std::string firstDifference(const std::string& expected, const std::string& got) {
  if (expected == got) return "";
  std::size_t at = 0, line = 1;
  while (at < expected.size() && at < got.size() && expected[at] == got[at])
    if (expected[at++] == '\n') ++line;
  const std::size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const auto lineOf = [&](const std::string& text) {
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return harness::visible(text.substr(from, text.find('\n', from) - from));
  };
  return "line " + std::to_string(line) + ": expected " + lineOf(expected) + ", got " + lineOf(got);
}

void expectSameRun(const RunResult& expected, const RunResult& got) {
  ASSERT_FALSE(got.timedOut);
  EXPECT_EQ(got.exitStatus, expected.exitStatus);
  EXPECT_EQ(firstDifference(expected.output, got.output), "") << "standard output";
  EXPECT_EQ(got.error, expected.error);
  std::vector<std::string> expectedNames, gotNames;
  for (const auto& [name, bytes] : expected.files) expectedNames.push_back(name);
  for (const auto& [name, bytes] : got.files) gotNames.push_back(name);
  ASSERT_EQ(gotNames, expectedNames);
  for (const auto& [name, bytes] : expected.files) EXPECT_EQ(firstDifference(bytes, got.files.at(name)), "") << name;
}

RunSpec caseFolder(const std::string& name) {
  return harness::caseRun(harness::sourcePath("tests/e2e/predsel/" + name), "predsel");
}

// 30 subjects of small whole numbers, so that subsets often tie on their
// totals (the tables then depend on the order the subsets were offered
// in), and a column s = a + b, so that every subset holding all three is
// left out.
std::string tiedData() {
  std::string text = "g,a,b,c,d,e,f,h,i,j,s\n";
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<int>(state >> 16 & 3u);
  };
  for (int i = 0; i < 30; ++i) {
    const int group = i % 2;
    int v[9];
    for (int& x : v) x = next() + (group == 0 ? next() % 2 : 0);
    text += std::string(group == 0 ? "yes" : "no");
    for (int x : v) text += "," + std::to_string(x);
    text += "," + std::to_string(v[0] + v[1]) + "\n";
  }
  return text;
}

RunSpec hitRateOn(const std::string& file, const std::string& bytes, std::vector<std::string> arguments) {
  RunSpec spec;
  spec.files[file] = bytes;
  arguments.insert(arguments.begin(), {"hitrate", file});
  spec.arguments = arguments;
  return spec;
}

struct SameAsAlone {
  std::string name;
  RunSpec run;
  std::vector<int> processes;
};

TEST(DistributedHitRate, AnyNumberOfProcessesWritesWhatOneProcessWrites) {
  const std::string wdbc = harness::readFile(harness::sourcePath("examples/data/wdbc.csv"));
  const SameAsAlone cases[] = {
      // 15 subsets: few shares, some processes with none.
      {"iris, two species", caseFolder("iris_hitrate"), {1, 2, 3, 4}},
      {"iris, three species",
       hitRateOn("iris.csv", harness::readFile(harness::sourcePath("examples/data/iris.csv")),
                 {"--group", "species", "--threads", "1", "--csv", "out.csv", "--json", "out.json", "--subjects",
                  "scores.csv"}),
       {1, 2, 3}},
      // 4095 subsets: many shares each, on one thread each.
      {"breast cancer, 12 predictors",
       hitRateOn("wdbc.csv", wdbc,
                 {"--group", "diagnosis", "--vars", "mean_radius:texture_error", "--best", "15", "--best-per-size", "4",
                  "--threads", "1", "--csv", "out.csv", "--json", "out.json", "--subjects", "scores.csv"}),
       {1, 2, 3, 4}},
      {"ties and subsets left out, forced, largest size, priors",
       hitRateOn("tied.csv", tiedData(), {"--group",
                                          "g",
                                          "--forced",
                                          "c",
                                          "--max-size",
                                          "6",
                                          "--priors",
                                          "0.4,0.6",
                                          "--best",
                                          "30",
                                          "--best-per-size",
                                          "6",
                                          "--threads",
                                          "2",
                                          "--csv",
                                          "out.csv",
                                          "--json",
                                          "out.json",
                                          "--subjects",
                                          "scores.csv",
                                          "--subjects-subset",
                                          "d,a",
                                          "-o",
                                          "report.txt"}),
       {2, 3, 4}},
      {"allsubsets on one process", caseFolder("iris_allsubsets"), {1}},
      {"help", caseFolder("hitrate_help"), {3}},
  };
  for (const SameAsAlone& c : cases) {
    const RunResult expected = alone(c.run);
    ASSERT_EQ(expected.exitStatus, 0) << c.name << ": " << expected.error;
    for (int n : c.processes) {
      SCOPED_TRACE(c.name + ", " + std::to_string(n) + " processes");
      expectSameRun(expected, onProcesses(n, c.run));
    }
  }
}

TEST(DistributedHitRate, AFailureEndsEveryProcessWithTheStatusAndMessageOfOne) {
  RunSpec missing = hitRateOn("data.csv", "", {"--group", "g"});
  missing.files.clear();
  RunSpec outputExists = hitRateOn("tied.csv", tiedData(), {"--group", "g", "--csv", "out.csv"});
  outputExists.files["out.csv"] = "kept\n";
  const struct {
    std::string name;
    RunSpec run;
  } cases[] = {
      {"an unknown option", caseFolder("unknown_option")},
      {"a short record", caseFolder("short_record")},
      {"a value that is not a number", caseFolder("bad_value")},
      {"an unknown column", caseFolder("unknown_column")},
      {"no data file", missing},
      // Only the first process writes, and so only it checks its outputs.
      {"an output that exists", outputExists},
      // Found by the first process after the search, when it scores them.
      {"subjects scored by a singular subset",
       hitRateOn("tied.csv", tiedData(), {"--group", "g", "--subjects", "scores.csv", "--subjects-subset", "a,b,s"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult expected = alone(c.run);
    ASSERT_NE(expected.exitStatus, 0);
    ASSERT_NE(expected.error, "");
    expectSameRun(expected, onProcesses(3, c.run));
  }
}

TEST(DistributedHitRate, WhatOneProcessAloneCanDoIsRefused) {
  const struct {
    RunSpec run;
    std::string message;
  } cases[] = {
      {caseFolder("stdin_three_groups"),
       "predsel: every process reads the data file itself, and only one has standard input: name a file that every "
       "process can read\n"},
      {caseFolder("iris_allsubsets"),
       "predsel: allsubsets runs on one process, not 2: run it without mpirun, or with mpirun -n 1\n"},
      {caseFolder("iris_exchange"),
       "predsel: exchange runs on one process, not 2: run it without mpirun, or with mpirun -n 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = onProcesses(2, c.run);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.error, c.message);
  }
}

// Processes of one group given different command lines (an mpirun command
// line of several applications), as when a data file is missing or
// different on some machines of a cluster.
RunResult onProcessesApart(const std::vector<std::string>& first, int others, const std::vector<std::string>& theirs,
                           const RunSpec& files) {
  RunSpec spec = files;
  spec.program = PREDSEL_MPIEXEC;
  spec.arguments = mpirunOptions();
  for (const std::string& word : application(1, first)) spec.arguments.push_back(word);
  spec.arguments.push_back(":");
  for (const std::string& word : application(others, theirs)) spec.arguments.push_back(word);
  return harness::runProgram(spec);
}

TEST(DistributedHitRate, TheFirstProcessSaysWhatWentWrongOnAnother) {
  RunSpec files = caseFolder("iris_hitrate");
  const std::string iris = files.files.at("iris.csv");
  // The last five virginica irises cut off.
  std::size_t end = iris.size() - 1;
  for (int line = 0; line < 5; ++line) end = iris.rfind('\n', end - 1);
  files.files["fewer.csv"] = iris.substr(0, end + 1);
  const std::vector<std::string> twoSpecies = {"--group", "species", "--groups", "versicolor,virginica"};
  const auto hitRate = [&](const std::string& file) {
    std::vector<std::string> words = {"hitrate", file};
    words.insert(words.end(), twoSpecies.begin(), twoSpecies.end());
    return words;
  };

  RunSpec gone = files;
  gone.arguments = hitRate("gone.csv");
  const RunResult goneAlone = alone(gone);
  ASSERT_EQ(goneAlone.error.rfind("predsel: ", 0), 0u);
  const RunResult missing = onProcessesApart(hitRate("iris.csv"), 2, hitRate("gone.csv"), files);
  EXPECT_EQ(missing.exitStatus, goneAlone.exitStatus);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.error, "predsel: process 1 of 3: " + goneAlone.error.substr(9));

  const RunResult other = onProcessesApart(hitRate("iris.csv"), 2, hitRate("fewer.csv"), files);
  EXPECT_EQ(other.exitStatus, 1);
  EXPECT_EQ(other.output, "");
  EXPECT_EQ(other.error,
            "predsel: process 1 of 3 read other data than process 0 of 3 (95 subjects and 4 predictors, against 100 "
            "and 4): every process must read the same file\n");
}

TEST(DistributedHitRate, ProcessesThatDifferInDataOrOptionsOfTheSameShapeAreRefused) {
  // Each process's data and options of the same size as the first's: only
  // checksums of both tell them apart.
  RunSpec files = caseFolder("iris_hitrate");
  const std::string iris = files.files.at("iris.csv");
  const std::size_t header = iris.find('\n') + 1;
  std::vector<std::string> lines;
  for (std::size_t at = header; at < iris.size(); at = iris.find('\n', at) + 1)
    lines.push_back(iris.substr(at, iris.find('\n', at) + 1 - at));
  std::string reversed = iris.substr(0, header);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) reversed += *line;
  files.files["reversed.csv"] = reversed;
  const auto hitRate = [](const std::string& file, const std::string& groups, const std::string& priors) {
    return std::vector<std::string>{"hitrate", file, "--group", "species", "--groups", groups, "--priors", priors};
  };
  const std::string both = "versicolor,virginica";
  const std::string data =
      "predsel: process 1 of 3 read other data than process 0 of 3 (as many subjects and predictors, other values, "
      "groups or names): every process must read the same file\n";
  const std::string options =
      "predsel: process 1 of 3 was given other options than process 0 of 3 (the columns, groups, predictors, "
      "priors, forced variables or table lengths): every process must run the same search\n";
  struct Case {
    const char* what;
    std::vector<std::string> theirs;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"the same records in another order", hitRate("reversed.csv", both, "equal"), data},
      {"other priors", hitRate("iris.csv", both, "0.4,0.6"), options},
      {"the groups swapped", hitRate("iris.csv", "virginica,versicolor", "equal"), options},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = onProcessesApart(hitRate("iris.csv", both, "equal"), 2, c.theirs, files);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.error, c.error);
  }
  // The same data under another name is the same search.
  files.files["copy.csv"] = iris;
  const RunResult copy =
      onProcessesApart(hitRate("iris.csv", both, "equal"), 2, hitRate("copy.csv", both, "equal"), files);
  EXPECT_EQ(copy.exitStatus, 0) << copy.error;
}

TEST(DistributedHitRate, AStoppedProcessHoldsTheOthersUntilItGoesOn) {
  // A process stopped (Ctrl-Z, SIGSTOP) is waited for, as any MPI job waits
  // for its slowest process; once it goes on, the run ends as it would
  // have, with nothing lost.
  RunSpec spec = caseFolder("iris_hitrate");
  const RunResult expected = alone(spec);
  std::string command = "\"" + std::string(PREDSEL_MPIEXEC) + "\"";
  for (const std::string& word : mpirunOptions()) command += " '" + word + "'";
  for (const std::string& word : application(2, spec.arguments)) command += " '" + word + "'";
  spec.program = "/bin/sh";
  spec.arguments = {"-c", command +
                              " &\nlauncher=$!\nwhile :; do\n  child=$(ps -o pid= --ppid $launcher | tail -n 1)\n"
                              "  [ -n \"$child\" ] && break\n  sleep 0.05\ndone\nkill -STOP $child\nsleep 1\n"
                              "kill -CONT $child\nwait $launcher"};
  const RunResult stopped = harness::runProgram(spec);
  expectSameRun(expected, stopped);
}

}  // namespace
