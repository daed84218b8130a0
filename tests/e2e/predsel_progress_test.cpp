// predsel's progress bar: drawn on standard error when it is a terminal and
// the search takes more than a second, wiped before the report, and never
// drawn with --quiet or into a pipe.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/harness/run_program.h"

namespace {

// Two groups of 500 records and 22 predictors, from a fixed generator: every
// subset on one thread takes a few seconds.
std::string slowSearchData() {
  std::string text = "group";
  for (int v = 1; v <= 22; ++v) text += ",x" + std::to_string(v);
  text += "\n";
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (int s = 0; s < 1000; ++s) {
    text += s % 2 == 0 ? "a" : "b";
    for (int v = 0; v < 22; ++v) {
      char value[32];
      std::snprintf(value, sizeof value, ",%.4f", next() + (s % 2 == 0 ? 0.05 * v : 0.0));
      text += value;
    }
    text += "\n";
  }
  return text;
}

harness::RunResult search(harness::ConsoleMode mode, bool quiet) {
  harness::RunSpec spec;
  spec.program = "predsel";
  spec.arguments = {"hitrate", "data.csv", "--group", "group", "--threads", "1", "--best", "1", "--best-per-size", "1"};
  if (quiet) spec.arguments.push_back("--quiet");
  spec.files = {{"data.csv", slowSearchData()}};
  spec.mode = mode;
  spec.errorAtTerminal = mode == harness::ConsoleMode::terminal;
  return harness::runProgram(spec);
}

const std::string wipe = "\r" + std::string(79, ' ') + "\r";

TEST(PredselProgress, AtATerminalTheBarRunsAndIsWipedBeforeTheReport) {
  const harness::RunResult r = search(harness::ConsoleMode::terminal, false);
  ASSERT_EQ(r.exitStatus, 0) << harness::visible(r.output);
  const std::size_t bar = r.output.find("\rhitrate [");
  const std::size_t wiped = r.output.find(wipe);
  const std::size_t report = r.output.find("predsel (predsel)");
  ASSERT_NE(bar, std::string::npos) << harness::visible(r.output.substr(0, 400));
  EXPECT_NE(r.output.find(" elapsed, ", bar), std::string::npos);
  EXPECT_NE(r.output.find(" left", bar), std::string::npos);
  ASSERT_NE(wiped, std::string::npos);
  EXPECT_LT(bar, wiped);
  EXPECT_EQ(wiped + wipe.size(), report);
}

TEST(PredselProgress, QuietOrThroughAPipeNothingButTheReport) {
  const harness::RunResult quiet = search(harness::ConsoleMode::terminal, true);
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.output.rfind("predsel (predsel)", 0), 0u) << harness::visible(quiet.output.substr(0, 200));
  const harness::RunResult piped = search(harness::ConsoleMode::pipes, false);
  EXPECT_EQ(piped.exitStatus, 0);
  EXPECT_EQ(piped.error, "");
  EXPECT_EQ(piped.output, quiet.output);
}

}  // namespace
