// What the commands share: the note before a long search, the clock of the
// progress bar, and the pieces of the reports.
#include "predsel/commands/command_support.h"

#include <gtest/gtest.h>

#include "predsel/input/data_loading.h"
#include "predsel/output/progress_bar.h"
#include "predsel/output/text_table.h"

namespace predsel {
namespace {

// An estimate of 9.9 seconds gives no note at all. From there on the time is written as minutes
// and seconds, 75.4 as 1:15, with hours in front once there are any.
TEST(LongSearch, OneLineOnlyWhenTheEstimateIsTenSecondsOrMore) {
  EXPECT_EQ(longSearchNote(1000, "subsets", 9.9), "");
  EXPECT_EQ(longSearchNote(1048575, "subsets", 75.4),
            "predsel: evaluating 1048575 subsets, about 1:15 on this machine\n");
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds; minutes below ten get a leading zero after
  // the hours.
  EXPECT_EQ(longSearchNote(5, "subsets", 3725), "predsel: evaluating 5 subsets, about 1:02:05 on this machine\n");
}

TEST(ReportPieces, NumbersNamesAndFields) {
  EXPECT_EQ(shortest(0.1), "0.1");
  EXPECT_EQ(shortest(1e-20), "1e-20");
  EXPECT_EQ(shortest(0.036884110985634516), "0.036884110985634516");
  // The f suffix matters: the digits are the fewest that read back as the same float, and the same
  // value held as a double would need more.
  EXPECT_EQ(shortest(1.5154499e-15f), "1.5154499e-15");
  EXPECT_EQ(fixedPoint(97.0, 2), "97.00");
  EXPECT_EQ(csvField("plain"), "plain");
  EXPECT_EQ(csvField("leaf, width"), "\"leaf, width\"");
  EXPECT_EQ(csvField("herb \"tall\""), "\"herb \"\"tall\"\"\"");
  const std::vector<std::string> names = {"a", "b b", "c"};
  // Variables are numbered from 1, so {1, 3} picks "a" and "c".
  EXPECT_EQ(namedVariables(names, {1, 3}), "a (1), c (3)");
  EXPECT_EQ(joinedNames(names, {2, 3}), "b b;c");
  // Bit k stands for variable k + 1: bits 1, 2 and 4 are set here, which gives 2, 3 and 5.
  EXPECT_EQ(membersOf(0b10110), (std::vector<int>{2, 3, 5}));
  TextTable table({"rank", "lambda", "variables"});
  table.add({"1", "0.5", "a (1)"});
  table.add({"10", "0.25", "b b (2), c (3)"});
  EXPECT_EQ(table.render(),
            "  rank  lambda  variables\n"
            "     1     0.5  a (1)\n"
            "    10    0.25  b b (2), c (3)\n");
}

}  // namespace
}  // namespace predsel
