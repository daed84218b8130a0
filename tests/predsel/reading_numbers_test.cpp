// Numbers written with a decimal comma: reading them, finding that a file
// uses them, and the columns --exclude leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/input/decimal_detection.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"
#include "predsel/input/values.h"
#include "tests/predsel/command_failure.h"

namespace predsel {
namespace {

using testing::failureOf;
using Names = std::vector<std::string>;

TEST(DecimalMark, ACommaReadsAsThePointAndAPointIsThenNoNumber) {
  struct Case {
    const char* text;
    DecimalMark mark;
    NumberReading reading;
    double value;
  };
  // With a comma as the mark, a point is refused even as a thousands mark, as in "1.234,5".
  // "-1,5e3" is -1.5 times 1000. "1,5e999" is well formed but too large for a double, which is
  // reported apart from text that is no number.
  const Case cases[] = {
      {"30,2", DecimalMark::comma, NumberReading::number, 30.2},
      {"-1,5e3", DecimalMark::comma, NumberReading::number, -1500},
      {"7", DecimalMark::comma, NumberReading::number, 7},
      {",5", DecimalMark::comma, NumberReading::number, 0.5},
      {"30.2", DecimalMark::comma, NumberReading::notANumber, 0},
      {"1,5,2", DecimalMark::comma, NumberReading::notANumber, 0},
      {"1.234,5", DecimalMark::comma, NumberReading::notANumber, 0},
      {"30,2", DecimalMark::point, NumberReading::notANumber, 0},
      {"1,5e999", DecimalMark::comma, NumberReading::outOfRange, 0},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(readNumber(c.text, value, c.mark), c.reading) << c.text;
    // The value is compared for readings that succeed; the 0 in the other rows only fills the
    // field.
    if (c.reading == NumberReading::number) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_EQ(decimalMarkFromName(","), DecimalMark::comma);
  EXPECT_EQ(decimalMarkFromName("point"), DecimalMark::point);
  // A wrong option value ends with status 2, unlike data that cannot be used, which ends with 1 in
  // the next test.
  const testing::Failure bad = failureOf([] { decimalMarkFromName(";"); });
  EXPECT_EQ(bad.message, "--decimal: ';' is no decimal mark (use '.' or ',')");
  EXPECT_EQ(bad.exitStatus, 2);
}

// A comma is detected when the fields are separated by semicolons, some number is written with a
// comma, and none with a point.
TEST(DecimalMark, ACommaIsDetectedInSemicolonSeparatedNumbersOnly) {
  struct Case {
    const char* what;
    std::string text;
    DecimalMark expected;
  };
  // One field "2.5" is enough to keep the point, and "a,b" does not count since it is no number.
  // "NA" and "." are set aside as missing values first, so the lone "." is not taken for a decimal
  // point.
  const Case cases[] = {
      {"as write.csv2 writes", "\"x\";\"y\";\"g\"\n1,5;2;\"a\"\n3;4,25;\"b\"\n", DecimalMark::comma},
      {"whole numbers only", "x;y;g\n1;2;a\n3;4;b\n", DecimalMark::point},
      {"a point in one field", "x;y;g\n1,5;2.5;a\n3;4,25;b\n", DecimalMark::point},
      {"commas only in text", "x;y;g\n1;2;a,b\n3;4;b\n", DecimalMark::point},
      {"missing values apart", "x;y;g\n1,5;NA;a\n3;.;b\n", DecimalMark::comma},
      {"another delimiter", "x\ty\tg\n1,5\t2\ta\n3\t4,25\tb\n", DecimalMark::point},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detectDecimalMark(parseDelimitedText(c.text, "d.csv"), MissingValues()), c.expected) << c.what;
  // No mark is requested, so groupData detects the comma itself. The values lie record by record:
  // 1.5 and 2, then 3 and 4.25.
  const GroupedData data = groupData(parseDelimitedText(cases[0].text, "d.csv"), {.groupColumn = "g"});
  EXPECT_EQ(data.decimalMark, DecimalMark::comma);
  EXPECT_EQ(data.values, (std::vector<double>{1.5, 2, 3, 4.25}));
  // Read with a point, the columns are text, and the message says what
  // reads them.
  const testing::Failure asked = failureOf([&] {
    // A mark given in the request overrides detection.
    groupData(parseDelimitedText(cases[0].text, "d.csv"), {.groupColumn = "g", .decimalMark = DecimalMark::point});
  });
  EXPECT_EQ(asked.message,
            "d.csv: no column is left to be a predictor: x holds text ('1,5' on line 2), y holds text ('4,25' on "
            "line 3) (to read 'x', give --decimal ,)");
  EXPECT_EQ(asked.exitStatus, 1);
}

TEST(Exclude, LeavesColumnsOutOfEitherSelectionAndRefusesWhatCannotBe) {
  const std::string text = "id,a,b,c,g\n1,1,2,3,x\n2,4,5,7,y\n3,7,8,8,x\n";
  // Without predictors in the request, the numeric columns are taken and the excluded ones
  // removed; these are still listed as unused, with the reason.
  const GroupedData byDefault =
      groupData(parseDelimitedText(text, "d.csv"), {.groupColumn = "g", .excluded = {"id", "c"}});
  EXPECT_EQ(byDefault.variables, (Names{"a", "b"}));
  ASSERT_EQ(byDefault.unusedColumns.size(), 2u);
  EXPECT_EQ(byDefault.unusedColumns[1].reason, "left out by --exclude");
  // A range follows the order of the file: "id:c" is id, a, b, c, and taking out "b:c" leaves id
  // and a. Overlap between ranges is accepted, whereas a column named singly in both lists is
  // refused below.
  const GroupedData ranged =
      groupData(parseDelimitedText(text, "d.csv"), {.groupColumn = "g", .predictors = {"id:c"}, .excluded = {"b:c"}});
  EXPECT_EQ(ranged.variables, (Names{"id", "a"}));

  struct Case {
    DataRequest request;
    std::string message;
    int status;
  };
  // Every refusal here comes from the request, so the status is 2. That includes having no
  // predictor left, which gave 1 above where the values themselves were the cause.
  const Case cases[] = {
      {{.groupColumn = "g", .excluded = {"zz"}}, "d.csv has no column 'zz'; its 5 columns are id, a, b, c, g", 2},
      {{.groupColumn = "g", .excluded = {"g"}}, "'g' is the group column; --exclude leaves out predictors", 2},
      {{.groupColumn = "g", .predictors = {"a", "b"}, .excluded = {"a"}},
       "'a' is both asked for (--vars) and left out (--exclude)",
       2},
      {{.groupColumn = "g", .excluded = {"id:c"}},
       "d.csv: no column is left to be a predictor: id left out by --exclude, a left out by --exclude, b left out by "
       "--exclude, c left out by --exclude",
       2},
  };
  for (const Case& c : cases) {
    const testing::Failure failure = failureOf([&] { groupData(parseDelimitedText(text, "d.csv"), c.request); });
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.exitStatus, c.status);
  }
}

}  // namespace
}  // namespace predsel
