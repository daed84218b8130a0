#include "hitrankr/report.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "fmtio/fmtio.h"
#include "tests/harness/clock_mask.h"
#include "tests/harness/in_process.h"

namespace hitrankr {
namespace {

using harness::InProcess;

// The total is derived from the two hit counts, so a record cannot contradict itself: subset({1,
// 3}, 7, 2) has size 2 and total 9. Variable numbers count from 1 but are stored from index 0.
SubsetRecord subset(std::initializer_list<int> variables, int hits1, int hits2) {
  SubsetRecord r;
  int k = 0;
  for (int v : variables) r.variable[k++] = static_cast<std::uint16_t>(v);
  r.size = k;
  r.hits[0] = hits1;
  r.hits[1] = hits2;
  r.total = hits1 + hits2;
  return r;
}

// Keeps the flat row list and the count per size in step, which the per-size table relies on. The
// size must be at least 1, because size s is counted at index s - 1.
void addBySize(SearchResult& t, const SubsetRecord& r) {
  t.bySize.push_back(r);
  // Grows to the largest size seen and never shrinks; sizes passed over start at 0, so a first
  // record of size 3 gives the counts 0, 0, 1.
  if (static_cast<int>(t.sizeCount.size()) < r.size) t.sizeCount.resize(static_cast<std::size_t>(r.size), 0);
  ++t.sizeCount[static_cast<std::size_t>(r.size - 1)];
}

// The tables of a run of `predictors` predictors that asked for `perSize`
// best subsets of each size, printed inside the test process.
struct Tables {
  Tables(int predictors, int perSize) {
    settings.predictorCount = predictors;
    settings.bestPerSize = perSize;
  }
  // Writes the tables with unit 7 open, closes it, and gives the file.
  std::string listing() {
    EXPECT_FALSE(run.run([&] {
      fmtio::openUnit(7, "HITRANKR.LIS");
      writeBestTables(settings, result);
      fmtio::closeUnit(7);
    })) << run.capture.error;
    return run.file("HITRANKR.LIS");
  }

  InProcess run;
  RunSettings settings;
  SearchResult result;
};

const char* const headings =
    "\r\n"
    "           HITS      VARIABLES\r\n"
    "\r\n"
    "       #1   #2  Total\r\n";

// Three predictors, no forced variables, five per size asked for: the size
// counts are 3, 3 and 1, so the per-size title shows 3; each size's rows in
// decreasing order of total, each size closed by a one-blank record.
TEST(BestTables, BothTablesWithSeparators) {
  Tables t(3, 5);
  for (const auto& r : {subset({1, 3}, 7, 2), subset({2}, 6, 2), subset({1, 2, 3}, 5, 2)})
    t.result.overall.push_back(r);
  // Insertion order, that of binary counting.
  for (const auto& r : {subset({1}, 3, 2), subset({2}, 6, 2), subset({1, 2}, 4, 2), subset({3}, 2, 2),
                        subset({1, 3}, 7, 2), subset({2, 3}, 1, 2), subset({1, 2, 3}, 5, 2)})
    addBySize(t.result, r);

  const std::string lis = t.listing();
  EXPECT_EQ(lis, std::string("\r\n"
                             " The   3 subsets with the highest total hit rate\r\n") +
                     headings +
                     "        7    2      9  1  3\r\n"
                     "        6    2      8  2\r\n"
                     "        5    2      7  1  2  3\r\n"
                     "\r\n"
                     " The (up to)  3 best subsets of each size\r\n" +
                     headings +
                     "        6    2      8  2\r\n"
                     "        3    2      5  1\r\n"
                     "        2    2      4  3\r\n"
                     " \r\n"
                     "        7    2      9  1  3\r\n"
                     "        4    2      6  1  2\r\n"
                     "        1    2      3  2  3\r\n"
                     " \r\n"
                     "        5    2      7  1  2  3\r\n"
                     " \r\n");
  EXPECT_EQ(t.settings.bestPerSize, 3);
  t.run.finish();
  // On the console the separator is a blank line.
  EXPECT_NE(t.run.capture.output.find("       2    2      4  3\r\n\r\n       7    2      9  1  3"), std::string::npos)
      << t.run.capture.output;
}

// Variable 1 forced: sizes 1, 2, 3 hold 1, 2 and 1 rows; the title shows 2.
TEST(BestTables, ForcedVariableLowersTheCountToTheLargestSize) {
  Tables t(3, 5);
  for (const auto& r : {subset({1}, 4, 4), subset({1, 2}, 5, 4), subset({1, 3}, 5, 5), subset({1, 2, 3}, 6, 6)})
    addBySize(t.result, r);
  const std::string lis = t.listing();
  const std::string perSize = lis.substr(lis.find(" The (up to)"));
  EXPECT_EQ(perSize, std::string(" The (up to)  2 best subsets of each size\r\n") + headings +
                         "        4    4      8  1\r\n"
                         " \r\n"
                         "        5    5     10  1  3\r\n"
                         "        5    4      9  1  2\r\n"
                         " \r\n"
                         "        6    6     12  1  2  3\r\n"
                         " \r\n");
}

TEST(BestTables, EmptyTablesPrintTitlesAndHeadingsOnly) {
  Tables t(2, 0);
  const std::string lis = t.listing();
  EXPECT_EQ(lis, std::string("\r\n The   0 subsets with the highest total hit rate\r\n") + headings +
                     "\r\n The (up to)  0 best subsets of each size\r\n" + headings);
}

TEST(BestTables, WideCountAndFullRow) {
  Tables t(14, 140);
  // A hand-made table with 100 rows of one size: the title's I3 runs into
  // "(up to)".
  for (int k = 0; k < 100; ++k) addBySize(t.result, subset({1}, 1, 1));
  t.result.overall.push_back(subset({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 300, 250));
  const std::string lis = t.listing();
  EXPECT_NE(lis.find("\r\n The (up to)100 best subsets of each size\r\n"), std::string::npos);
  EXPECT_NE(lis.find("\r\n      300  250    550  1  2  3  4  5  6  7  8  9 10 11 12 13 14\r\n"), std::string::npos);
  EXPECT_EQ(t.settings.bestPerSize, 100);
}

TEST(LeftOutNotice, CountReasonAndFirstSubset) {
  InProcess run("");
  ASSERT_FALSE(run.run([] {
    fmtio::openUnit(7, "HITRANKR.LIS");
    engines::hitrate::LeftOutSubsets none;
    writeLeftOutNotice(none);
    engines::hitrate::LeftOutSubsets some;
    some.count = 3;
    some.first = subset({2, 5}, 0, 0);
    writeLeftOutNotice(some);
    fmtio::closeUnit(7);
  }));
  EXPECT_EQ(run.file("HITRANKR.LIS"),
            "\r\n"
            " NOTE:     3 subset(s) left out: singular covariance within the subset\r\n"
            " First left out: variables  2  5\r\n");
}

TEST(FinishRun, EndTimeCloseAndStop) {
  InProcess run("");
  ASSERT_TRUE(run.run([] {
    fmtio::openUnit(7, "HITRANKR.LIS");
    finishRun();
  }));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(harness::maskClock(run.file("HITRANKR.LIS")), " END   TIME = hh:mm:ss:cc\r\n");
  EXPECT_EQ(harness::maskClock(run.capture.output), "END   TIME = hh:mm:ss:cc\r\nStop - Program terminated.\r\n\r\n");
}

}  // namespace
}  // namespace hitrankr
