/*
 * Checks how a run ends and what it leaves on the two console streams. The ending call goes to
 * runEnds as a lambda, and the status it gives is compared with the text held in capture. Run-time
 * errors end with 1 and a report on the error stream, a stop with 0 and its message on the output
 * stream.
 */
#include "tests/fmtio/unit_fixture.h"

namespace {

using fmtio::openUnit;
using fmtio_test::UnitFixture;

class RunEnd : public UnitFixture {};

TEST_F(RunEnd, ReportOfAnOpenOfAMissingFile) {
  EXPECT_EQ(runEnds([] { openUnit(5, "DATA.DAT", "OLD"); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6416: OPEN(DATA.DAT)\r\n- file or device not found\r\n");
  EXPECT_EQ(capture.output, "");
}

TEST_F(RunEnd, ReturnedErrorsDoNotEndTheRun) {
  // The first option makes the open hand back 6416, so no report is written.
  EXPECT_EQ(openUnit(5, "DATA.DAT", "OLD", "NULL", {true, false}), 6416);
  EXPECT_EQ(capture.error, "");
}

TEST_F(RunEnd, EndOfFileWithoutAnEndStatusIs6501NamingTheFile) {
  putFile("IN.DAT", "");
  ASSERT_EQ(openUnit(4, "IN.DAT", "OLD"), 0);
  std::string r;
  EXPECT_EQ(runEnds([&] { readRecord(4, r); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6501: READ(IN.DAT)\r\n- end of file encountered\r\n");
}

TEST_F(RunEnd, ConsoleEndOfFileNamesCon) {
  std::string r;
  EXPECT_EQ(runEnds([&] { readRecord(fmtio::starUnit, r); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
}

TEST_F(RunEnd, StopAfterAnOpenLine) {
  ASSERT_EQ(writeRecords(6, {" WORKING"}), 0);
  EXPECT_EQ(runEnds([] { fmtio::stopProgram(); }), 0);
  EXPECT_EQ(capture.output, "WORKING\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(capture.error, "");
}

TEST_F(RunEnd, StopWithTheLineNotOpen) {
  EXPECT_EQ(runEnds([] { fmtio::stopProgram(); }), 0);
  EXPECT_EQ(capture.output, "Stop - Program terminated.\r\n\r\n");
}

TEST_F(RunEnd, ARunTimeErrorEndsTheOpenConsoleLine) {
  // The true leaves the prompt's line open; the CR LF expected below comes from the error ending.
  ASSERT_EQ(writeRecords(6, {" ENTER:"}, true), 0);
  EXPECT_EQ(runEnds([] { openUnit(5, "NOPE", "OLD"); }), 1);
  EXPECT_EQ(capture.output, "ENTER:\r\n");
}

}  // namespace
