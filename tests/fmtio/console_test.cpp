/*
 * Compares the bytes the console receives on unit 6 with what column one of each record, a
 * trailing backslash and overlong records call for. Each test writes its records, closes
 * everything and looks at the captured output last, since the close adds the final CR LF.
 */
#include "fmtio/units.h"
#include "tests/fmtio/unit_fixture.h"

namespace {

using fmtio_test::UnitFixture;

class ConsoleOutput : public UnitFixture {};

TEST_F(ConsoleOutput, CarriageControlOfColumnOne) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::string bytes;
  };
  const Case cases[] = {
      {"blank, line not open", {" A"}, "A"},
      {"blank after a record", {" A", " B"}, "A\r\nB"},
      {"0 after a record", {" A", "0B"}, "A\r\n\r\nB"},
      {"0 with the line not open", {"0B"}, "\r\nB"},
      {"1 new page", {"1P"}, "\r\n\f\b \rP"},
      {"+ same line", {"+  10 %", "+  20 %"}, "\r  10 %\r  20 %"},
      {"other character acts as blank", {" A", "XB"}, "A\r\nB"},
      {"empty record counts as one blank", {" A", ""}, "A\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart("");
    ASSERT_EQ(writeRecords(6, c.records), 0);
    fmtio::detail::closeEverything();
    // Closing the console ends the open line.
    EXPECT_EQ(capture.output, c.bytes + "\r\n");
  }
}

TEST_F(ConsoleOutput, BackslashContinuesTheLineWithColumnOneShown) {
  ASSERT_EQ(writeRecords(6, {"    ENTER:  "}, true), 0);
  // The x in column one is data here, not carriage control, because the record before left its
  // line open; the blank of the next record starts a new line again.
  ASSERT_EQ(writeRecords(6, {"xy"}), 0);
  ASSERT_EQ(writeRecords(6, {" z"}), 0);
  fmtio::detail::closeEverything();
  EXPECT_EQ(capture.output, "   ENTER:  xy\r\nz\r\n");
}

TEST_F(ConsoleOutput, RecordsLongerThanTheBufferStayOneLine) {
  std::string record = " " + std::string(300, 'a');
  ASSERT_EQ(writeRecords(6, {record, " b"}), 0);
  fmtio::detail::closeEverything();
  EXPECT_EQ(capture.output, std::string(300, 'a') + "\r\nb\r\n");
}

}  // namespace
