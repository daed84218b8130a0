// The library's unit connections end to end: blank file names, the
// argument rule and the file-name prompt, the stop message and the
// run-time error report, through pipes and at a terminal.
#include <gtest/gtest.h>

#include "tests/harness/run_program.h"

namespace {

using harness::ConsoleMode;
using harness::visible;

// Ends without a line end because the cursor waits there for the answer. Only unit 9 asks when two
// arguments are given, since units 7 and 8 take those first.
const std::string prompt9 = "File name missing or blank - please enter file name\r\nUNIT 9? ";

harness::RunResult runNames(ConsoleMode mode, std::vector<std::string> arguments, std::string answers) {
  harness::RunSpec spec;
  spec.program = "fmtio_names";
  spec.arguments = std::move(arguments);
  spec.input = std::move(answers);
  spec.mode = mode;
  spec.timeoutSeconds = 30;
  return harness::runProgram(spec);
}

TEST(FmtioNames, ArgumentsThenThePromptThroughPipes) {
  // The empty first answer leaves the name blank, so the same prompt comes again; the second
  // answer loses its surrounding blanks and names third.txt.
  auto r = runNames(ConsoleMode::pipes, {"IN.DAT", "OUT.LIS"}, "\n  third.txt \n");
  EXPECT_EQ(r.exitStatus, 0);
  // Redirected, the answer does not end the prompt's line: the next record does.
  EXPECT_EQ(visible(r.output), visible(prompt9 + "\r\n" + prompt9 + "\r\nDONE\r\nStop - Program terminated.\r\n\r\n"));
  EXPECT_EQ(r.error, "");
  // I3 sets the 7 right-justified in three columns, hence two blanks before it; the leading blank
  // stays because a disk file keeps column 1 as data.
  EXPECT_EQ(r.files["IN.DAT"], " UNIT  7\r\n");
  EXPECT_EQ(r.files["OUT.LIS"], " UNIT  8\r\n");
  EXPECT_EQ(r.files["third.txt"], " UNIT  9\r\n");
  // Indexing with a missing name adds an empty entry, so the count is 3 only when the run wrote
  // exactly these names.
  EXPECT_EQ(r.files.size(), 3u);
}

TEST(FmtioNames, ArgumentsThenThePromptAtATerminal) {
  auto r = runNames(ConsoleMode::terminal, {"IN.DAT", "OUT.LIS"}, "\n  third.txt \n");
  EXPECT_EQ(r.exitStatus, 0);
  // At a terminal the typed Enter ended each line.
  EXPECT_EQ(visible(r.output), visible(prompt9 + prompt9 + "DONE\r\nStop - Program terminated.\r\n\r\n"));
  EXPECT_EQ(r.files["third.txt"], " UNIT  9\r\n");
  EXPECT_EQ(r.files.size(), 3u);
}

TEST(FmtioNames, EveryNameFromThePrompt) {
  for (ConsoleMode mode : {ConsoleMode::pipes, ConsoleMode::terminal}) {
    auto r = runNames(mode, {}, "a.txt\nb.txt\nc.txt\n");
    EXPECT_EQ(r.exitStatus, 0);
    // Piped answers are not echoed, so the next output has to end the prompt's line itself.
    const std::string between = mode == ConsoleMode::pipes ? "\r\n" : "";
    auto ask = [](int unit) {
      return "File name missing or blank - please enter file name\r\nUNIT " + std::to_string(unit) + "? ";
    };
    EXPECT_EQ(visible(r.output), visible(ask(7) + between + ask(8) + between + ask(9) + between +
                                         "DONE\r\nStop - Program terminated.\r\n\r\n"));
    EXPECT_EQ(r.files["a.txt"], " UNIT  7\r\n");
    EXPECT_EQ(r.files["b.txt"], " UNIT  8\r\n");
    EXPECT_EQ(r.files["c.txt"], " UNIT  9\r\n");
  }
}

// The one argument serves unit 7, and unit 8 then prompts on empty input. The report shows OPEN()
// with nothing between the parentheses because no name was obtained, and unit 7's record must
// survive the failure.
TEST(FmtioNames, EndOfInputAtThePromptEndsTheRun) {
  auto r = runNames(ConsoleMode::pipes, {"ONLY.DAT"}, "");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(visible(r.output), visible("File name missing or blank - please enter file name\r\nUNIT 8? \r\n"));
  EXPECT_EQ(visible(r.error), visible("\r\nrun-time error F6501: OPEN()\r\n- end of file encountered\r\n"));
  EXPECT_EQ(r.files["ONLY.DAT"], " UNIT  7\r\n");
}

harness::RunResult runFailure(ConsoleMode mode, std::string answers) {
  harness::RunSpec spec;
  spec.program = "fmtio_failure";
  spec.input = std::move(answers);
  spec.mode = mode;
  spec.timeoutSeconds = 30;
  return harness::runProgram(spec);
}

TEST(FmtioFailure, TheReportOnStandardErrorAndTheFilesKept) {
  const std::string report = "\r\nrun-time error F6416: OPEN(DATA.DAT)\r\n- file or device not found\r\n";
  std::string records;
  for (int i = 1; i <= 3000; ++i) {
    // Pads as I6 does: 1 gets five blanks, 3000 gets two. Each record is thus 15 bytes with its CR
    // LF, 45000 in all, so output lost when the run fails would show in the comparison.
    std::string n = std::to_string(i);
    records += " RECORD" + std::string(6 - n.size(), ' ') + n + "\r\n";
  }
  {
    auto r = runFailure(ConsoleMode::pipes, "3000\n");
    EXPECT_EQ(r.exitStatus, 1);
    // The prompt stopped at a backslash; redirected, the READ leaves the
    // line continued, so the next record follows with its column 1 shown.
    EXPECT_EQ(visible(r.output), visible("   HOW MANY RECORDS:   OPENING DATA.DAT\r\n"));
    EXPECT_EQ(visible(r.error), visible(report));
    EXPECT_EQ(r.files["OUT.LIS"], records);
  }
  {
    auto r = runFailure(ConsoleMode::terminal, "3000\n");
    EXPECT_EQ(r.exitStatus, 1);
    // One blank fewer than through pipes: the typed Enter ended the prompt's line, so this record
    // starts a new one and its column 1 is taken as carriage control.
    EXPECT_EQ(visible(r.output), visible("   HOW MANY RECORDS:  OPENING DATA.DAT\r\n"));
    EXPECT_EQ(visible(r.error), visible(report));
    EXPECT_EQ(r.files["OUT.LIS"], records);
  }
}

// The count is read before unit 7 is opened, so a failed READ must leave no OUT.LIS behind.
TEST(FmtioFailure, AMistypedAnswerEndsTheRunBeforeAnyFile) {
  auto r = runFailure(ConsoleMode::pipes, "3x\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(visible(r.output), visible("   HOW MANY RECORDS:  \r\n"));
  EXPECT_EQ(visible(r.error), visible("\r\nrun-time error F6101: READ(CON)\r\n- invalid character in integer\r\n"));
  EXPECT_TRUE(r.files.empty());
}

}  // namespace
