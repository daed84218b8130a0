// The layer on the public data sets kept beside the source tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"
#include "tests/harness/run_program.h"

namespace predsel {
namespace {

using Names = std::vector<std::string>;

// A missing data file throws, which fails the test that asked for it and names the path, instead
// of passing on no data.
GroupedData readShared(const std::string& name, const std::string& groupColumn) {
  const std::string path = harness::sourcePath("examples/data/" + name);
  if (!harness::fileExists(path)) throw std::runtime_error("missing " + path);
  return groupData(readDelimitedFile(path), {.groupColumn = groupColumn});
}

TEST(SharedData, Iris) {
  const GroupedData data = readShared("iris.csv", "species");
  EXPECT_EQ(data.variables, (Names{"sepal_length", "sepal_width", "petal_length", "petal_width"}));
  EXPECT_EQ(data.groupLabels, (Names{"setosa", "versicolor", "virginica"}));
  EXPECT_EQ(data.groupSizes, (std::vector<std::size_t>{50, 50, 50}));
  EXPECT_EQ(data.recordsRead, 150u);
  EXPECT_EQ(data.recordCount(), 150u);
  EXPECT_EQ(data.value(0, 0), 5.1);
  // Indices count from 0, record first and then variable: this is petal_width of the last of the
  // 150 records.
  EXPECT_EQ(data.value(149, 3), 1.8);
  EXPECT_TRUE(data.unusedColumns.empty());
}

TEST(SharedData, BreastCancer) {
  const GroupedData data = readShared("wdbc.csv", "diagnosis");
  // Asserted, not just expected, because the lines below index the list and take its front and
  // back, which a shorter list would not allow.
  ASSERT_EQ(data.variableCount(), 30u);
  EXPECT_EQ(data.variables.front(), "mean_radius");
  EXPECT_EQ(data.variables[9], "mean_fractal_dimension");
  EXPECT_EQ(data.variables.back(), "worst_fractal_dimension");
  // Not alphabetical order: malignant comes before benign, and the sizes below follow the same
  // order.
  EXPECT_EQ(data.groupLabels, (Names{"malignant", "benign"}));
  EXPECT_EQ(data.groupSizes, (std::vector<std::size_t>{212, 357}));
  EXPECT_EQ(data.recordCount(), 569u);
  EXPECT_EQ(data.value(0, 0), 17.99);
  EXPECT_EQ(data.value(0, 3), 1001);
  EXPECT_EQ(data.value(1, 29), 0.08902);
  // Record 568 is the last of 569; counting lines from 1 with the header first, record i stands on
  // line i + 2.
  EXPECT_EQ(data.lines[568], 570u);
}

TEST(SharedData, WineWithTwoCultivarsAskedFor) {
  const GroupedData all = readShared("wine.csv", "cultivar");
  EXPECT_EQ(all.variableCount(), 13u);
  EXPECT_EQ(all.groupLabels, (Names{"1", "2", "3"}));
  EXPECT_EQ(all.groupSizes, (std::vector<std::size_t>{59, 71, 48}));
  EXPECT_EQ(all.value(0, 12), 1065);

  const std::string path = harness::sourcePath("examples/data/wine.csv");
  // Groups keep the order asked for, so "3" becomes group 0 and "1" group 1, while variables keep
  // the file's order although proline is named first. The range alcohol:ash takes in malic_acid
  // between its ends.
  const GroupedData two =
      groupData(readDelimitedFile(path),
                {.groupColumn = "cultivar", .groups = {"3", "1"}, .predictors = {"proline", "alcohol:ash"}});
  EXPECT_EQ(two.variables, (Names{"alcohol", "malic_acid", "ash", "proline"}));
  EXPECT_EQ(two.groupSizes, (std::vector<std::size_t>{48, 59}));
  EXPECT_EQ(two.leftOutOtherGroup(), 71u);
  // 48 + 59 records stay; the 71 of cultivar 2 are counted as left out.
  EXPECT_EQ(two.recordCount(), 107u);
  EXPECT_EQ(two.value(0, 3), 1065);
  EXPECT_EQ(two.group[0], 1);
}

}  // namespace
}  // namespace predsel
