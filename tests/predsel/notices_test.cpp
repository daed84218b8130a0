// The notices beside a report: columns of numbers left out for a few other
// values, identifier-like predictors, labels grouped by value, groups of one
// record, and constant and dependent variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/commands/column_dependence.h"
#include "predsel/commands/search_data.h"
#include "predsel/input/data_notices.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"

namespace predsel {
namespace {

using Notices = std::vector<std::string>;

// With no predictors in the request, the columns are taken by default, which the identifier
// notices depend on.
GroupedData grouped(const std::string& text, const DataRequest& request = {.groupColumn = "g"}) {
  return groupData(parseDelimitedText(text, "d.csv"), request);
}

// A file of twelve records: `column` beside a numeric x and the group g.
std::string withColumn(const std::vector<std::string>& values) {
  // x gets values such as 0.0, 1.1 and 0.5, which are not all whole, so it draws no identifier
  // notice of its own and the notices compared are those of v.
  std::string text = "x,v,g\n";
  for (std::size_t k = 0; k < values.size(); ++k)
    text += std::to_string(k % 5) + "." + std::to_string(k) + "," + values[k] + "," + (k % 2 ? "a" : "b") + "\n";
  return text;
}

// A column with a value that is no number is left out of the predictors. The cases check which
// explanation the user gets for it: a missing-value mark, a decimal comma, or a plain count of the
// numbers with the first value that is not one.
TEST(DataNotices, ColumnsOfNumbersLeftOutForAFewOtherValues) {
  struct Case {
    const char* what;
    std::vector<std::string> values;
    Notices notices;
  };
  const std::vector<std::string> numbers = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  const auto plus = [&](const std::vector<std::string>& others) {
    std::vector<std::string> values = numbers;
    for (std::size_t k = 0; k < others.size(); ++k) values[2 + 3 * k] = others[k];
    return values;
  };
  // Advice to use --missing needs one mark that accounts for every other value: '?' twice or NULL
  // once. "1O" holds a digit and counts as a possible typo, "na" and "-" differ, and "n,a" holds a
  // comma, so these get the general notice. The '?' is quoted in the advice because a shell would
  // take it as a wildcard. A column mostly of text gets no notice.
  const Case cases[] = {
      {"a mark repeated",
       plus({"?", "?"}),
       {"column 'v' is not used: it holds numbers but for 2 values '?' (line 4 first); if '?' marks a missing value, "
        "give --missing '?'"}},
      {"a mark once, without digits",
       plus({"NULL"}),
       {"column 'v' is not used: it holds numbers but for 1 value 'NULL' (on line 4); if 'NULL' marks a missing "
        "value, give --missing NULL"}},
      {"a typo",
       plus({"1O"}),
       {"column 'v' is not used though 10 of its 11 values are numbers: '1O' on line 4 is not (a typo, a decimal "
        "mark of another kind, or a mark of a missing value?)"}},
      {"two marks",
       plus({"na", "-"}),
       {"column 'v' is not used though 9 of its 11 values are numbers: 'na' on line 4 is the first of 2 that are "
        "not (a typo, a decimal mark of another kind, or a mark of a missing value?)"}},
      {"decimal commas",
       plus({"\"3,5\"", "\"1,25\""}),
       {"column 'v' is not used: its values are numbers written with a decimal comma ('3,5' on line 4); give "
        "--decimal , to read them"}},
      {"a mark holding a comma",
       plus({"\"n,a\"", "\"n,a\""}),
       {"column 'v' is not used though 9 of its 11 values are numbers: 'n,a' on line 4 is the first of 2 that are "
        "not (a typo, a decimal mark of another kind, or a mark of a missing value?)"}},
      {"text", {"a", "b", "c", "4", "d", "e", "f", "g", "h", "i", "j"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(dataNotices(grouped(withColumn(c.values))), c.notices) << c.what;
}

TEST(DataNotices, PredictorsThatLookLikeIdentifiersWhenTakenByDefault) {
  // In these names "id" stands as a word of its own, set off by an underscore, a blank, a point or
  // a change of case.
  for (const std::string name : {"id", "ID", "patient_id", "patientId", "PatientID", "Subject ID", "id.1"}) {
    // The values are not whole and 1.5 occurs twice, so the name alone can cause the notice.
    const GroupedData data = grouped(name + ",x,g\n1.5,1,a\n2.5,4,b\n1.5,2,a\n");
    ASSERT_EQ(dataNotices(data).size(), 1u) << name;
    // The phrase follows "column '", the name and "' ", which is 8 + size + 2 characters; for "id"
    // it starts at position 12.
    EXPECT_EQ(dataNotices(data)[0].find("looks like an identifier (by its name)"), name.size() + 10) << name;
  }
  // These names contain the letters "id" only as part of a longer word.
  for (const std::string name : {"valid", "idx", "Ident", "lipid"})
    EXPECT_EQ(dataNotices(grouped(name + ",g\n1.5,a\n2.5,b\n")), Notices{}) << name;
  // A predictor asked for by name is taken as meant, even when it is called "id".
  EXPECT_EQ(dataNotices(grouped("id,g\n1.5,a\n2.5,b\n", {.groupColumn = "g", .predictors = {"id"}})), Notices{});

  // Whole numbers, all different: numbering ten records, or in thirty.
  const auto column = [](std::size_t n, double first, double step) {
    std::string text = "n,x,g\n";
    // Since 7 shares no factor with the sizes used here, (k * 7) % n takes each value from 0 to n
    // - 1 once, out of order. With n = 10, first = 1 and step = 1 the column runs 1, 8, 5, 2 and
    // so on. x repeats 0, 1, 2 and so stays unsuspected.
    for (std::size_t k = 0; k < n; ++k)
      text += std::to_string(first + step * static_cast<double>((k * 7) % n)) + "," + std::to_string(k % 3) + "," +
              (k % 2 ? "a" : "b") + "\n";
    return text;
  };
  const std::string numbering =
      "column 'n' looks like an identifier (a different whole number in every record), yet it is a predictor; leave "
      "it out with --exclude n";
  // Ten records numbered 1 to 10 are enough, nine are not. With gaps of 13, twelve records draw no
  // notice but thirty do. Steps of 0.5 give values that are not whole, so even thirty different
  // ones pass.
  EXPECT_EQ(dataNotices(grouped(column(10, 1, 1))), Notices{numbering});
  EXPECT_EQ(dataNotices(grouped(column(9, 1, 1))), Notices{});
  EXPECT_EQ(dataNotices(grouped(column(12, 100, 13))), Notices{});
  EXPECT_EQ(dataNotices(grouped(column(30, 100, 13))), Notices{numbering});
  EXPECT_EQ(dataNotices(grouped(column(30, 100, 0.5))), Notices{});
}

TEST(DataNotices, LabelsGroupedByValueAndGroupsOfOneRecord) {
  const GroupedData data = grouped("x,g\n1,0\n2,1\n3,1.0\n4,0.00\n5,1\n6,2\n");
  // The labels named are the spellings that differ from the first one met for their number: "1.0"
  // after "1", and "0.00" after "0".
  EXPECT_EQ(dataNotices(data),
            Notices{"the labels of 'g' are numbers, and one number is one group: 1.0 is group 1, 0.00 is group 0"});
  EXPECT_EQ(singleRecordGroups(searchDataOf(data)),
            Notices{"group '2' has a single record (line 7): it adds nothing within the groups; is its label "
                    "mistyped?"});
}

TEST(DependentVariables, ConstantsAndCombinationsNamedWithTheVariablesTheyDependOn) {
  // a, b, c = a + 2b (per group), k constant, w constant in each group, d
  // free: within the two groups.
  const GroupedData data = grouped(
      "a,b,c,k,w,d,g\n"
      "1,2,5,7,1,0.5,x\n"
      "2,1,4,7,1,0.25,x\n"
      "4,3,10,7,1,2,x\n"
      "3,5,13,7,2,1,y\n"
      "1,1,3,7,2,3,y\n"
      "2,4,10,7,2,0.75,y\n");
  const std::size_t p = data.variableCount();
  std::vector<double> within(p * p, 0.0);
  // One row of p means for each group, the group's number choosing the row.
  std::vector<double> mean(2 * p, 0.0);
  // Dividing by 3 holds because each group has exactly three records; change it along with the
  // data. The means must be complete before the products below are summed.
  for (std::size_t i = 0; i < data.recordCount(); ++i)
    for (std::size_t v = 0; v < p; ++v) mean[static_cast<std::size_t>(data.group[i]) * p + v] += data.value(i, v) / 3;
  // Sums of products of the deviations from the group means, stored by column. k and w do not vary
  // within a group, so their rows and columns are zero.
  for (std::size_t i = 0; i < data.recordCount(); ++i)
    for (std::size_t u = 0; u < p; ++u)
      for (std::size_t v = 0; v < p; ++v)
        within[u + v * p] += (data.value(i, u) - mean[static_cast<std::size_t>(data.group[i]) * p + u]) *
                             (data.value(i, v) - mean[static_cast<std::size_t>(data.group[i]) * p + v]);
  DependenceInput input;
  input.n = static_cast<int>(p);
  // The input takes the address of the array, so the vector must outlive the call and keep its
  // size.
  input.within = within.data();
  // The matrix cannot tell k from w, as both are zero in it; these two results separate them. k is
  // constant in both senses and is reported as constant throughout.
  input.constantWithinGroups = constantWithinGroups(data);
  input.constantOverall = constantThroughout(data);
  const std::vector<DependentVariable> dependent = dependentVariables(input);
  // c, k and w are found, in column order; d is free and absent.
  ASSERT_EQ(dependent.size(), 3u);
  EXPECT_EQ(dependent[0].kind, DependentVariable::Kind::combination);
  EXPECT_EQ(dependent[0].variable, 2u);
  // a could as well be written as c - 2b, but the variable reported is the last of the three, with
  // the earlier ones as what it depends on.
  EXPECT_EQ(dependent[0].of, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(dependent[1].kind, DependentVariable::Kind::constant);
  EXPECT_EQ(dependent[2].kind, DependentVariable::Kind::constantWithinGroups);
  // The three phrases go, in order, to variables constant throughout, constant within groups, and
  // combinations; each lands after the colon of its notice.
  EXPECT_EQ(dependenceNotices(dependent, data.variables, {"left out", "stops", "never all"}),
            (Notices{"column 'c' is a linear combination of 'a' and 'b' within the groups: never all; leave it out "
                     "with --exclude c, or one of them",
                     "column 'k' holds one value in every record: left out; leave it out with --exclude k",
                     "column 'w' holds one value in each group: stops; leave it out with --exclude w"}));
}

}  // namespace
}  // namespace predsel
