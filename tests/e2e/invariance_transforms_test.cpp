// The same lists whatever the units, the origin, the order of the columns
// and the order of the records: every column times 1.4, each times its own
// power of ten, each moved 1e8 of its spreads from 0, the columns reversed,
// the records reversed.  predsel's three searches and hitrankr, against
// their lists on the data as generated: the same subsets, sizes and hits,
// and ratios to 1e-10 relative.
#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/awkward_data.h"

namespace {

using awkward::Records;

// Values on a grid of 2^-16, so that an offset of a whole number below
// 2^36 leaves them exact: the moved data are the same numbers.
Records gridded(Records records) {
  // Scaling by 2^16, rounding and dividing back snaps each value to the nearest multiple of
  // 1/65536: 0.3 becomes 19660.8, then 19661, then 0.3000030517578125.
  for (awkward::Record& r : records)
    for (double& x : r.x) x = std::round(std::ldexp(x, 16)) / 65536.0;
  return records;
}

// Five variables, which sets both the 31 subsets the hit-rate test expects and the column count
// that powersOfTen can serve.
Records twoGroups() {
  return gridded(
      awkward::normalGroups(91, {35, 30}, {{5, 10, 0, 2, 7}, {5.6, 10.3, 0.5, 2.2, 7.4}}, {1.0, 2.0, 0.5, 0.8, 1.5}));
}

Records threeGroups() {
  return gridded(awkward::normalGroups(92, {30, 25, 28},
                                       {{5, 10, 0, 2, 7}, {5.6, 10.3, 0.5, 2.2, 7.4}, {5.2, 9.2, 0.3, 2.9, 7.1}},
                                       {1.0, 2.0, 0.5, 0.8, 1.5}));
}

// A data set changed, with its column names (which travel with the columns).
struct Changed {
  // The programs' answers are translated through names, so names[j] must always label x[j] of each
  // record.
  Records records;
  std::vector<std::string> names;
};

using Change = Changed (*)(const Records&);

// Sample standard deviation of column j in two passes, mean first and then squared deviations,
// accumulated in long double. The divisor is size - 1, so it needs at least two records.
double spread(const Records& records, std::size_t j) {
  long double mean = 0, squares = 0;
  for (const awkward::Record& r : records) mean += r.x[j];
  mean /= records.size();
  for (const awkward::Record& r : records) squares += (r.x[j] - mean) * (r.x[j] - mean);
  return static_cast<double>(std::sqrt(squares / (records.size() - 1)));
}

// The starting copy for the other changes as well as the reference data. It takes the number of
// columns from the first record, so the records must not be empty.
Changed unchanged(const Records& records) { return {records, awkward::namesOf(records.front().x.size())}; }

// 1.4 has no exact binary form, so the products are rounded again, unlike the shifted values; the
// ratios are therefore compared within a tolerance.
Changed timesOnePointFour(const Records& records) {
  Changed c = unchanged(records);
  for (awkward::Record& r : c.records)
    for (double& x : r.x) x *= 1.4;
  return c;
}

Changed powersOfTen(const Records& records) {
  Changed c = unchanged(records);
  // Indexed by column, so a record may have no more than five variables.
  const double power[5] = {1e-6, 1e3, 1, 1e6, 1e-3};
  for (awkward::Record& r : c.records)
    for (std::size_t j = 0; j < r.x.size(); ++j) r.x[j] *= power[j];
  return c;
}

Changed farFromTheOrigin(const Records& records) {
  Changed c = unchanged(records);
  for (std::size_t j = 0; j < records.front().x.size(); ++j) {
    // Rounding to a whole number keeps the sum on the 2^-16 grid. A spread of 2 gives an offset of
    // 200000000, well below 2^36 (about 6.9e10), so no digit is lost.
    const double offset = std::round(1e8 * spread(records, j));
    for (awkward::Record& r : c.records) r.x[j] += offset;
  }
  return c;
}

Changed columnsReversed(const Records& records) {
  Changed c = unchanged(records);
  // Values and names must be reversed together: column 1 then holds the former fifth variable and
  // carries its name, so subsets still compare by name.
  for (awkward::Record& r : c.records) std::reverse(r.x.begin(), r.x.end());
  std::reverse(c.names.begin(), c.names.end());
  return c;
}

Changed recordsReversed(const Records& records) {
  Changed c = unchanged(records);
  std::reverse(c.records.begin(), c.records.end());
  return c;
}

struct Transform {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  Change change;
};

const Transform transforms[] = {{"times_1_4", timesOnePointFour},
                                {"powers_of_ten", powersOfTen},
                                {"offset_1e8_spreads", farFromTheOrigin},
                                {"columns_reversed", columnsReversed},
                                {"records_reversed", recordsReversed}};

// Sets of names.
using NameSet = std::set<std::string>;

// The numbers count columns from 1, hence the v - 1: {3, 1} with names a, b, c gives {a, c}. A set
// forgets the order, so a subset listed in another column order still compares equal.
NameSet namesOf(const std::vector<int>& numbers, const std::vector<std::string>& names) {
  NameSet set;
  for (int v : numbers) set.insert(names[static_cast<std::size_t>(v - 1)]);
  return set;
}

// ----------------------------------------------------------- the hit rate

std::map<NameSet, std::pair<int, int>> hitRates(const Changed& c) {
  std::map<NameSet, std::pair<int, int>> named;
  for (const auto& [numbers, hits] : awkward::predselHits(c.records, c.names)) named[namesOf(numbers, c.names)] = hits;
  return named;
}

// hitrankr is given the records without names; its column numbers become names only here, which
// makes runs with reordered columns comparable.
std::map<NameSet, std::pair<int, int>> classicHitRates(const Changed& c) {
  std::map<NameSet, std::pair<int, int>> named;
  const harness::RunResult r = awkward::runHitrankr(c.records);
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  for (const auto& [numbers, hits] : awkward::hitrankrHits(r)) named[namesOf(numbers, c.names)] = hits;
  return named;
}

class HitRateInvariance : public ::testing::TestWithParam<Transform> {};

TEST_P(HitRateInvariance, SameHitsOfEverySubset) {
  const Records records = twoGroups();
  const Changed original = unchanged(records);
  const Changed changed = GetParam().change(records);
  const auto expected = hitRates(original);
  // Five variables have 2^5 - 1 = 31 non-empty subsets. The check keeps two empty or partial maps
  // from passing as equal.
  ASSERT_EQ(expected.size(), 31u);
  EXPECT_EQ(hitRates(changed), expected) << "predsel hitrate";
  EXPECT_EQ(classicHitRates(changed), classicHitRates(original)) << "hitrankr";
}

INSTANTIATE_TEST_SUITE_P(Transforms, HitRateInvariance, ::testing::ValuesIn(transforms),
                         [](const ::testing::TestParamInfo<Transform>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ Wilks' lambda

struct Listed {
  int size;
  NameSet variables;
  double ratio;
};

// The rows of a CSV table of predsel's: size (field 2), variables (3) and
// the ratio (4).
std::vector<Listed> listed(const harness::RunResult& r, const std::vector<std::string>& names) {
  std::vector<Listed> rows;
  // The variables field is turned into column numbers and back into names, giving a set that does
  // not depend on column order.
  for (const std::vector<std::string>& f : awkward::csvRows(harness::fileLeft(r, "out.csv"), "size"))
    rows.push_back({std::stoi(f[2]), namesOf(awkward::numbersOf(f[3], names), names), std::stod(f[4])});
  return rows;
}

void expectSameLists(const std::vector<Listed>& got, const std::vector<Listed>& want) {
  // Stops this helper before the loop could index past the shorter list. Rows are then compared
  // position by position, so the order of the lists must agree too.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].size, want[k].size) << k;
    EXPECT_EQ(got[k].variables, want[k].variables) << k;
    // The tolerance is relative to the expected ratio: 0.02 allows a difference of 2e-12.
    EXPECT_NEAR(got[k].ratio, want[k].ratio, 1e-10 * want[k].ratio) << k;
  }
}

// The extra options follow the fixed arguments, whose --csv name must stay the one that listed
// reads back.
std::vector<Listed> run(const std::string& command, const Changed& c, std::vector<std::string> extra) {
  std::vector<std::string> arguments = {command, "data.csv", "--group", "group", "--csv", "out.csv"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const harness::RunResult r =
      harness::runWithFiles("predsel", arguments, {{"data.csv", awkward::csvOf(c.records, c.names)}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  return listed(r, c.names);
}

class LambdaInvariance : public ::testing::TestWithParam<Transform> {};

TEST_P(LambdaInvariance, SameListsOfAllSubsetsAndOfTheExchangeSearch) {
  const Records records = threeGroups();
  const Changed original = unchanged(records);
  const Changed changed = GetParam().change(records);
  for (const char* method : {"exhaustive", "bound"}) {
    SCOPED_TRACE(method);
    const std::vector<std::string> options = {"--best", "4", "--method", method};
    // Each method is compared with itself on the unchanged data, not with the other method.
    expectSameLists(run("allsubsets", changed, options), run("allsubsets", original, options));
  }
  SCOPED_TRACE("exchange");
  expectSameLists(run("exchange", changed, {}), run("exchange", original, {}));
}

INSTANTIATE_TEST_SUITE_P(Transforms, LambdaInvariance, ::testing::ValuesIn(transforms),
                         [](const ::testing::TestParamInfo<Transform>& info) { return std::string(info.param.name); });

}  // namespace
