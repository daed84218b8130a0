// Subset blocks written to a real report file inside the test process, for
// the values the search produces only from degenerate input: an F ratio that
// is 0, infinite or not a number, and a subset of more than ten members.
#include "lambdsel/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fmtio/fmtio.h"
#include "lambdsel/input.h"
#include "tests/harness/in_process.h"

namespace lambdsel {
namespace {

// The report unit connected to a fresh file in a scratch folder; the file's
// bytes once the unit is closed.
class ReportFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fmtio::openUnit(reportUnit, run_.path("R.RPT"), "NEW"), 0); }
  std::string written() {
    fmtio::closeUnit(reportUnit);
    return run_.file("R.RPT");
  }

  harness::InProcess run_;
};

const std::string separator = "," + std::string(75, '.') + "\r\n";

// One block; `members` are the member records, each with its CR LF.
std::string block(const std::string& size, const std::string& members, const std::string& lambda,
                  const std::string& fLine, const std::string& probability) {
  std::string text = separator + "\r\n*** SUBSET OF SIZE " + size + " ***\r\n";
  for (std::size_t at = 0; at < members.size();) {
    const std::size_t end = members.find("\r\n", at) + 2;
    text += "\r\n" + members.substr(at, end - at);
    at = end;
  }
  return text + "\r\nWILKS' LAMBDA = " + lambda + "\r\n\r\nMAXIMUM ADJUSTED F-RATIO = " + fLine +
         " D.F. \r\n PROBABILITY OF A GREATER F-RATIO = " + probability + "\r\n\r\n\r\n" + separator;
}

TEST_F(ReportFile, ElevenMembersTakeTwoMemberRecordsInTheirWorkingOrder) {
  const int order[20] = {12, 3, 20, 1, 5, 6, 7, 8, 9, 10, 4, 2};
  writeSubsetBlock(order, 11, 0.012345678, 2.5, 2, 30);
  EXPECT_EQ(written(), block("11",
                             "X(12)   X( 3)   X(20)   X( 1)   X( 5)   X( 6)   X( 7)   X( 8)   X( 9)   X(10)\r\n"
                             "X( 4)\r\n",
                             " .01235", "    2.500 WITH    2 AND   30", "  .097"));
}

TEST_F(ReportFile, DegenerateRatiosArePrintedAsWhatTheyAre) {
  const int order[20] = {2};
  writeSubsetBlock(order, 1, 1.0, 0.0, 3, 20);  // a best candidate of ratio 1: P(F > 0) = 1
  writeSubsetBlock(order, 1, 0.0, std::numeric_limits<double>::infinity(), 3, 20);
  writeSubsetBlock(order, 1, std::nan(""), std::nan(""), 3, 20);
  EXPECT_EQ(written(), block(" 1", "X( 2)\r\n", "1.00000", "     .000 WITH    3 AND   20", " 1.000") +
                           block(" 1", "X( 2)\r\n", " .00000", " Infinity WITH    3 AND   20", "  .000") +
                           block(" 1", "X( 2)\r\n", "    NaN", "      NaN WITH    3 AND   20", "   NaN"));
}

TEST_F(ReportFile, RedundancyNoticeFollowsAnEmptyRecord) {
  writeRedundancyNotice();
  EXPECT_EQ(written(), "\r\n**** THE REMAINING VARIABLES ARE REDUNDANT.\r\n");
}

TEST_F(ReportFile, NoticesOfVariablesLeftOutAndOfASizeThatCameBack) {
  writeLeftOutNotice({4, 12});
  writeCycleNotice(3);
  EXPECT_EQ(written(),
            "\r\n**** X( 4) HAS NO VARIATION WITHIN GROUPS (ITS ERROR VARIANCE IS 0):\r\n"
            "     IT IS LEFT OUT OF THE SEARCH.\r\n"
            "\r\n**** X(12) HAS NO VARIATION WITHIN GROUPS (ITS ERROR VARIANCE IS 0):\r\n"
            "     IT IS LEFT OUT OF THE SEARCH.\r\n"
            "\r\n**** THE EXCHANGES FOR SIZE  3 CAME BACK TO A SUBSET MET BEFORE;\r\n"
            "     THE SUBSET OF THE LOWEST LAMBDA MET IS REPORTED.\r\n");
}

}  // namespace
}  // namespace lambdsel
