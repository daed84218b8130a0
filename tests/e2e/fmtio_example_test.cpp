// The worked example at the top of fmtio/fmtio.h does what the comment says,
// byte for byte, on the console and in the listing file.
#include <gtest/gtest.h>

#include "tests/harness/run_program.h"

namespace {

TEST(FmtioExample, TheHeadersWorkedExample) {
  harness::RunSpec spec;
  spec.program = "fmtio_example";
  const harness::RunResult r = harness::runProgram(spec);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.error, "");
  // On the console column 1 is carriage control: '1' starts a page, ' ' a line.
  EXPECT_EQ(r.output,
            "\r\n\f\b \rGROUP  1  N =   50"
            "\r\nMEANS    5.0060    3.4280    1.4620     .2460"
            "\r\nStop - Program terminated.\r\n\r\n")
      << harness::visible(r.output);
  // On a disk file it is an ordinary character, and every record ends with CR LF.
  EXPECT_EQ(harness::fileLeft(r, "MEANS.LIS"),
            "1GROUP  1  N =   50\r\n"
            " MEANS    5.0060    3.4280    1.4620     .2460\r\n");
}

}  // namespace
