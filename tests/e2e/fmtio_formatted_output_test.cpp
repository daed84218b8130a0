// The library's formatted output end to end: every record of the driver on
// the console (carriage control, lazy line ends, prompts) and in the listing
// file (column 1 as data, CR LF), through pipes and at a terminal.
#include <gtest/gtest.h>

#include "tests/harness/run_program.h"

namespace {

using harness::ConsoleMode;
using harness::visible;

harness::RunResult runDriver(ConsoleMode mode) {
  harness::RunSpec spec;
  spec.program = "fmtio_formatted_output";
  spec.input = "first.dat\nsecond.dat\n";
  spec.mode = mode;
  spec.timeoutSeconds = 30;
  return harness::runProgram(spec);
}

// The screen up to the first prompt, the same in both modes.
const std::string reportRecords =
    "    3     .2500"
    "\r\n    3     .2500"
    "\r  10 % COMPLETE.\r  20 % COMPLETE.\r  30 % COMPLETE."
    "\r\n\r\nPRIORS =      .5000     .5000"
    "\r\n\f\b \r"
    "\r\n***\r\n-99\r\n007\r\n  +7"
    "\r\n1.00000\r\n*******\r\n  -.1235E-03\r\n  .000"
    "\r\n 10.00    |\r\n  .123E+05|"
    "\r\n   ENTER INPUT FILENAME:  ";

const std::string listing =
    "     3     .2500\r\n"
    "     3     .2500\r\n"
    "+  10 % COMPLETE.\r\n"
    "+  20 % COMPLETE.\r\n"
    "+  30 % COMPLETE.\r\n"
    "\r\n"
    " PRIORS =      .5000     .5000\r\n"
    "1\r\n"
    " ***\r\n"
    " -99\r\n"
    " 007\r\n"
    "   +7\r\n"
    " 1.00000\r\n"
    " *******\r\n"
    "   -.1235E-03\r\n"
    "   .000\r\n"
    "  10.00    |\r\n"
    "   .123E+05|\r\n"
    " NAME = first.dat   \r\n"
    " second.dat  \r\n"
    " \r\n";

TEST(FmtioFormattedOutput, ThroughPipes) {
  auto r = runDriver(ConsoleMode::pipes);
  EXPECT_EQ(r.exitStatus, 0);
  // Redirected, a READ leaves the output's line as it was: the record after
  // the backslash prompt continues its line whole, column 1 included; the
  // record after the list-directed prompt ends its line.
  EXPECT_EQ(visible(r.output), visible(reportRecords + " NAME = first.dat   " + "\r\nEnter the data file name - " +
                                       "\r\nsecond.dat  " + "\r\n" + "\r\nStop - Program terminated.\r\n\r\n"));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(visible(r.files["OUT.LIS"]), visible(listing));
  EXPECT_EQ(r.files.size(), 1u);
}

TEST(FmtioFormattedOutput, AtATerminal) {
  auto r = runDriver(ConsoleMode::terminal);
  EXPECT_EQ(r.exitStatus, 0);
  // One connection: the backslash prompt keeps the answer on its line and
  // the typed Enter ends it; the list-directed prompt's line is ended by the
  // READ (CR LF) before the answer is typed.
  EXPECT_EQ(visible(r.output), visible(reportRecords + "NAME = first.dat   " + "\r\nEnter the data file name - " +
                                       "\r\n" + "second.dat  " + "\r\n" + "\r\nStop - Program terminated.\r\n\r\n"));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(visible(r.files["OUT.LIS"]), visible(listing));
}

}  // namespace
