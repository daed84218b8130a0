/*
 * Checks how a parsed table and a DataRequest become the data set of the analysis: which columns
 * are predictors, which records are kept, how they are numbered by group, and how everything left
 * out is accounted for. Each test goes from text through parseDelimitedText to groupData by way of
 * `grouped`, or of failureFor when an error is expected. The source is named "d.csv" throughout,
 * which is why the messages begin with or mention that name. Faults in the file are expected with
 * exit status 1 and faults in the request with 2.
 */
#include "predsel/input/grouped_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/input/delimited_text.h"
#include "tests/predsel/command_failure.h"

namespace predsel {
namespace {

using testing::failureOf;
using Names = std::vector<std::string>;

GroupedData grouped(const std::string& text, const DataRequest& request) {
  return groupData(parseDelimitedText(text, "d.csv"), request);
}

// An error from parsing and one from grouping are caught alike, and an input that is accepted
// gives an empty message with status 0.
testing::Failure failureFor(const std::string& text, const DataRequest& request) {
  return failureOf([&] { grouped(text, request); });
}

// Seven records of three groups; `note` is text, `empty` holds nothing.
const std::string mixed =
    "id,x,group,y,note,empty\n"
    "1,1.5,M,10,first,\n"
    "2,2.5,B,20,,\n"
    "3,3.5,C,30,third,NA\n"
    "4,4.5,M,40,,\n"
    "5,5.5,B,50,fifth,\n"
    "6,6.5,C,60,,\n"
    "7,7.5,M,70,,\n";

TEST(GroupedData, KeptRecordsInFileOrderRowByRow) {
  const GroupedData data = grouped(mixed, {.groupColumn = "group", .predictors = {"y", "x"}});
  EXPECT_EQ(data.variables, (Names{"x", "y"}));  // file order, not the order asked
  EXPECT_EQ(data.groupLabels, (Names{"M", "B", "C"}));
  // Groups are numbered from 0 in the order in which their labels first occur: M, B, C. Each entry
  // is the index of its record's label in groupLabels.
  EXPECT_EQ(data.group, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(data.lines, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(data.groupSizes, (std::vector<std::size_t>{3, 2, 2}));
  // One record after another, with the variables side by side. value(3, 1) is therefore element 3
  // * 2 + 1 = 7, which is 40.
  EXPECT_EQ(data.values, (std::vector<double>{1.5, 10, 2.5, 20, 3.5, 30, 4.5, 40, 5.5, 50, 6.5, 60, 7.5, 70}));
  EXPECT_EQ(data.value(3, 1), 40);
  EXPECT_EQ(data.recordsRead, 7u);
  EXPECT_EQ(data.leftOutMissing + data.leftOutOtherGroup(), 0u);
  ASSERT_EQ(data.unusedColumns.size(), 3u);
  EXPECT_EQ(data.unusedColumns[0].name, "id");
  EXPECT_EQ(data.unusedColumns[0].reason, "not among the predictors asked for");
}

TEST(GroupedData, ByDefaultEveryNumericColumnButTheGroup) {
  const GroupedData data = grouped(mixed, {.groupColumn = "group"});
  EXPECT_EQ(data.variables, (Names{"id", "x", "y"}));
  ASSERT_EQ(data.unusedColumns.size(), 2u);
  EXPECT_EQ(data.unusedColumns[0].name, "note");
  // The first text that is neither empty nor a missing-value token decides, and is quoted with its
  // line as evidence.
  EXPECT_EQ(data.unusedColumns[0].reason, "holds text ('first' on line 2)");
  EXPECT_EQ(data.unusedColumns[1].name, "empty");
  // The NA in this column counts as missing like the empty fields around it, so it does not make
  // the column text.
  EXPECT_EQ(data.unusedColumns[1].reason, "holds no values");
  EXPECT_EQ(data.recordCount(), 7u);  // what the unused columns hold does not matter
}

TEST(GroupedData, AnUnnamedFirstColumnIsTheRecordsNames) {
  // As R's write.csv and pandas' to_csv write a data frame by default: the
  // row names, or the index, under an empty name.  They are never a
  // predictor, whether the predictors are asked for or taken by default.
  const std::string written = "\"\",\"x\",\"y\",\"g\"\n\"1\",1.5,2,\"a\"\n\"2\",2.5,1,\"b\"\n\"3\",0.5,3,\"a\"\n";
  // An empty list takes the default predictors and "x:y" asks for a range; both must give the same
  // variables and the same reason.
  for (const Names& predictors : {Names{}, Names{"x:y"}}) {
    const GroupedData data = grouped(written, {.groupColumn = "g", .predictors = predictors});
    EXPECT_EQ(data.variables, (Names{"x", "y"}));
    ASSERT_EQ(data.unusedColumns.size(), 1u);
    EXPECT_EQ(data.unusedColumns[0].name, "column 1");
    EXPECT_EQ(data.unusedColumns[0].reason,
              "no name: the records' names, as R's write.csv and pandas' to_csv write them");
  }
  // An empty name anywhere else is still a fault of the header, and an
  // empty item names no column.
  EXPECT_EQ(failureFor("x,\"\",g\n1,2,a\n", {.groupColumn = "g"}).message, "d.csv:1: column 2 has no name");
  // An empty item is a fault of the request, hence status 2, even though this file does have a
  // column whose name is empty.
  EXPECT_EQ(failureFor(written, {.groupColumn = "g", .predictors = {""}}).exitStatus, 2);
}

TEST(GroupedData, GroupsAskedForInTheirOrderAndTheOthersCounted) {
  const GroupedData data = grouped(mixed, {.groupColumn = "group", .groups = {"B", "M"}, .predictors = {"x"}});
  EXPECT_EQ(data.groupLabels, (Names{"B", "M"}));
  // The order of the request sets the numbers: B is 0 and M is 1, whatever comes first in the
  // file. The records keep their file order, and the two of group C are gone.
  EXPECT_EQ(data.group, (std::vector<int>{1, 0, 1, 0, 1}));
  EXPECT_EQ(data.groupSizes, (std::vector<std::size_t>{2, 3}));
  ASSERT_EQ(data.leftOutOtherGroups.size(), 1u);
  EXPECT_EQ(data.leftOutOtherGroups[0].label, "C");
  EXPECT_EQ(data.leftOutOtherGroups[0].records, 2u);
  EXPECT_EQ(data.leftOutOtherGroup(), 2u);
  EXPECT_EQ(data.values, (std::vector<double>{1.5, 2.5, 4.5, 5.5, 7.5}));

  const testing::Failure unknown = failureFor(mixed, {.groupColumn = "group", .groups = {"M", "X"}});
  EXPECT_EQ(unknown.message, "group 'X' does not occur in column 'group' of d.csv; its groups are M, B, C");
  EXPECT_EQ(unknown.exitStatus, 2);
  // A repeated label would give two groups with the same records, so it is refused.
  EXPECT_EQ(failureFor(mixed, {.groupColumn = "group", .groups = {"M", "M"}}).message, "group 'M' is asked for twice");
}

TEST(GroupedData, LabelsThatAreAllNumbersAreGroupedByValue) {
  // The NA on the last line is a missing label and does not stop the others from counting as
  // numbers. The seven that remain fall into three values: 2, 1 and zero, where -0 and 0.0e0 are
  // equal.
  const GroupedData data =
      grouped("x,g\n1,2\n2,1\n3,1.0\n4, 2 \n5,\" 2\"\n6,-0\n7,0.0e0\n8,NA\n", {.groupColumn = "g"});
  EXPECT_EQ(data.labelKind, LabelKind::number);
  EXPECT_EQ(data.groupLabels, (Names{"2", "1", "-0"}));  // as first written
  EXPECT_EQ(data.group, (std::vector<int>{0, 1, 1, 0, 0, 2, 2}));
  // Only spellings that differ from the group's label are listed. The unquoted " 2 " loses its
  // blanks in parsing and becomes "2", so it is not among them.
  ASSERT_EQ(data.otherSpellings.size(), 3u);
  EXPECT_EQ(data.otherSpellings[0].text, "1.0");
  EXPECT_EQ(data.otherSpellings[0].group, "1");
  EXPECT_EQ(data.otherSpellings[1].text, " 2");  // quoted, its blank kept in the text
  EXPECT_EQ(data.otherSpellings[2].text, "0.0e0");
  EXPECT_EQ(data.otherSpellings[2].group, "-0");

  // --groups names them by value too; one text that is no number makes
  // every label text.
  const GroupedData asked = grouped("x,g\n1,2\n2,1\n3,1.0\n", {.groupColumn = "g", .groups = {"1.00", "2"}});
  // The label shown is the file's spelling "1", not the "1.00" of the request.
  EXPECT_EQ(asked.groupLabels, (Names{"1", "2"}));
  EXPECT_EQ(asked.groupSizes, (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(failureFor("x,g\n1,2\n2,1\n", {.groupColumn = "g", .groups = {"1", "1.0"}}).message,
            "group '1.0' is asked for twice");
  const GroupedData text = grouped("x,g\n1,2\n2,1\n3,1.0\n4,b\n", {.groupColumn = "g"});
  EXPECT_EQ(text.labelKind, LabelKind::text);
  // As text, "1" and "1.0" are two different groups, although they were one as long as every label
  // was a number.
  EXPECT_EQ(text.groupLabels, (Names{"2", "1", "1.0", "b"}));
  // The key is one normal spelling of the value, with a decimal point whatever mark the input
  // uses, so equal numbers get equal keys.
  EXPECT_EQ(labelKey("1,5", LabelKind::number, DecimalMark::comma), "1.5");
  EXPECT_EQ(labelKey(" 1e3", LabelKind::number, DecimalMark::point), "1000");
}

struct MissingCase {
  std::string field;
  Names extraTokens;
  bool missing;
};

TEST(GroupedData, MissingValueTokens) {
  // Blanks are stripped before a token is compared, even inside quotes, but the comparison is of
  // text and not of value: "-99.0" does not match the token "-99". Extra tokens apply only where
  // they are given, so a plain "-99" is a number.
  const MissingCase cases[] = {
      {"", {}, true},         {"NA", {}, true},          {"NaN", {}, true},           {".", {}, true},
      {"\" NA \"", {}, true}, {"\"\"", {}, true},        {"-99", {"-99", "?"}, true}, {"?", {"-99", "?"}, true},
      {"-99", {}, false},     {"-99.0", {"-99"}, false},
  };
  for (const MissingCase& c : cases) {
    // The field under test is in the second of two records of group a. Leaving it out still leaves
    // each group a complete record, without which the data would be refused.
    const std::string text = "x,y,g\n1,2,a\n" + c.field + ",3,a\n4,5,b\n";
    const GroupedData data = grouped(text, {.groupColumn = "g", .missingTokens = c.extraTokens});
    EXPECT_EQ(data.leftOutMissing, c.missing ? 1u : 0u) << c.field;
    EXPECT_EQ(data.recordCount(), c.missing ? 2u : 3u) << c.field;
  }
  // The tokens are matched by exact case. The predictor is asked for by name here because a column
  // holding text would otherwise be set aside, not reported.
  for (const std::string text : {"na", "nan", "N/A"})
    EXPECT_EQ(failureFor("x,g\n1,a\n" + text + ",b\n", {.groupColumn = "g", .predictors = {"x"}}).message,
              "d.csv:3: column 'x': '" + text + "' is not a number");
}

TEST(GroupedData, ListwiseByTheFirstMissingValueInFileOrder) {
  const std::string text =
      "g,a,b,c,note\n"
      "1,1,2,3,\n"
      "1,NA,2,.,\n"  // a first
      "2,1,,,x\n"    // b first
      ",,,,\n"       // the group label itself comes first
      "2,4,5,6,NA\n"
      "3,,,,\n"  // another group: counted there, whatever it misses
      "2,7,8,NA,\n"
      "1,9,8,7,\n";
  const GroupedData data = grouped(text, {.groupColumn = "g", .groups = {"1", "2"}, .predictors = {"a:c"}});
  EXPECT_EQ(data.variables, (Names{"a", "b", "c"}));
  EXPECT_EQ(data.recordsRead, 8u);
  EXPECT_EQ(data.recordCount(), 3u);
  EXPECT_EQ(data.lines, (std::vector<std::size_t>{2, 6, 9}));
  EXPECT_EQ(data.leftOutMissing, 4u);
  ASSERT_EQ(data.missingByColumn.size(), 4u);
  const std::pair<std::string, std::size_t> expected[] = {{"g", 1}, {"a", 1}, {"b", 1}, {"c", 1}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(data.missingByColumn[k].name, expected[k].first);
    EXPECT_EQ(data.missingByColumn[k].records, expected[k].second);
  }
  ASSERT_EQ(data.leftOutOtherGroups.size(), 1u);
  EXPECT_EQ(data.leftOutOtherGroups[0].label, "3");
  EXPECT_EQ(data.groupSizes, (std::vector<std::size_t>{2, 1}));
}

TEST(GroupedData, NumbersAndBadValues) {
  // A leading plus sign, and a point with digits on one side only, are accepted.
  const GroupedData data = grouped("x,g\n+2,a\n-1.5e3,a\n.25,b\n7.,b\n", {.groupColumn = "g", .predictors = {"x"}});
  EXPECT_EQ(data.values, (std::vector<double>{2, -1500, 0.25, 7}));
  struct Case {
    std::string field, message;
  };
  // Text that a C library would read as a number, such as hexadecimal or infinity, is refused, and
  // so is a second sign. A number too large for a double gets its own message. The last case shows
  // that the message quotes the field without its outer blanks.
  const Case cases[] = {
      {"abc", "d.csv:3: column 'area': 'abc' is not a number"},
      {"\"1,5\"", "d.csv:3: column 'area': '1,5' is not a number"},
      {"1e999", "d.csv:3: column 'area': '1e999' is out of range"},
      {"-inf", "d.csv:3: column 'area': '-inf' is not a number"},
      {"Infinity", "d.csv:3: column 'area': 'Infinity' is not a number"},
      {"+-1", "d.csv:3: column 'area': '+-1' is not a number"},
      {"0x1p3", "d.csv:3: column 'area': '0x1p3' is not a number"},
      {"\" 5 x\"", "d.csv:3: column 'area': '5 x' is not a number"},
  };
  for (const Case& c : cases) {
    // A bad value is an error even in a record that would be left out.
    const std::string text = "area,g\n1,a\n" + c.field + ",\n2,b\n";
    const testing::Failure failure = failureFor(text, {.groupColumn = "g", .predictors = {"area"}});
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.exitStatus, 1);
  }
}

TEST(GroupedData, ColumnsAskedForThatCannotBe) {
  struct Case {
    const char* what;
    DataRequest request;
    std::string message;
  };
  // Nine columns are enough for the list in a message to be shortened to the first four and the
  // last two. One name holds a colon, the sign that also marks a range.
  const std::string wide = "a,b,c,d,e,f,g,h:i,Area\n1,2,3,4,5,6,7,8,9\n";
  const Case cases[] = {
      {"unknown group column",
       {.groupColumn = "grp"},
       "d.csv has no column 'grp'; its 9 columns are a, b, c, d, ..., h:i, Area"},
      {"unknown predictor, near miss in case",
       {.groupColumn = "a", .predictors = {"area"}},
       "d.csv has no column 'area'; its 9 columns are a, b, c, d, ..., h:i, Area; did you mean 'Area'?"},
      {"unknown end of a range",
       {.groupColumn = "a", .predictors = {"b:z"}},
       "d.csv has no column 'z'; its 9 columns are a, b, c, d, ..., h:i, Area"},
      {"unknown start of a range",
       {.groupColumn = "a", .predictors = {"y:c"}},
       "d.csv has no column 'y'; its 9 columns are a, b, c, d, ..., h:i, Area"},
      {"group column named",
       {.groupColumn = "a", .predictors = {"b", "a"}},
       "'a' is the group column and cannot be a predictor"},
      {"group column within a range",
       {.groupColumn = "c", .predictors = {"b:d"}},
       "'c' is the group column and cannot be a predictor (predictor range 'b:d')"},
      {"named twice",
       {.groupColumn = "a", .predictors = {"c", "b:d"}},
       "predictor 'c' is asked for twice ('c' and 'b:d')"},
      {"range backwards",
       {.groupColumn = "a", .predictors = {"d:b"}},
       "predictor range 'd:b' runs backwards: 'd' comes after 'b' in d.csv"},
  };
  // These are all faults of what was asked, not of the file, hence status 2.
  for (const Case& c : cases) {
    const testing::Failure failure = failureFor(wide, c.request);
    EXPECT_EQ(failure.message, c.message) << c.what;
    EXPECT_EQ(failure.exitStatus, 2) << c.what;
  }
  // A name holding a colon is that column; a range may end at one.
  EXPECT_EQ(grouped(wide, {.groupColumn = "a", .predictors = {"h:i"}}).variables, (Names{"h:i"}));
  // The item is read as the range from f to "h:i"; splitting at the last colon instead would look
  // for a column "f:h", which does not exist.
  EXPECT_EQ(grouped(wide, {.groupColumn = "a", .predictors = {"f:h:i"}}).variables, (Names{"f", "g", "h:i"}));
  EXPECT_EQ(failureFor("x,g\n1,a\n", {.groupColumn = "g", .predictors = {"gg"}}).message,
            "d.csv has no column 'gg'; its 2 columns are x, g");
}

TEST(GroupedData, HeaderAndContentThatCannotMakeADataSet) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"empty name", "x,y,g,\"\",z\n1,2,a,3,4\n", "d.csv:1: column 4 has no name"},
      {"duplicate name", "\n\nx,y,g,x\n1,2,a,3\n", "d.csv:3: two columns are named 'x'"},
      {"no records", "x,g\n", "d.csv: no records after the header"},
      {"no labels", "x,g\n1,\n2,NA\n", "d.csv: column 'g' holds no group labels (every value is missing)"},
      {"a group with no complete record", "x,g\n1,a\n.,b\n2,a\n",
       "d.csv: every record of group 'b' has a missing value"},
  };
  for (const Case& c : cases) {
    const testing::Failure failure = failureFor(c.text, {.groupColumn = "g"});
    EXPECT_EQ(failure.message, c.message) << c.what;
    EXPECT_EQ(failure.exitStatus, 1) << c.what;
  }
}

}  // namespace
}  // namespace predsel
