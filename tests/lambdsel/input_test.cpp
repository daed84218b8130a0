// The run checks on the parameters and order read from the input file, the
// default order and the total matrix.
#include "lambdsel/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/harness/test_names.h"

namespace lambdsel {
namespace {

// The starting order and the matrices are left as SelectionInput creates them; the order's first
// entry is then 0, which asks for the default order.
SelectionInput parameters(int n, int errorDf, int hypothesisDf, int minSize, int maxSize) {
  SelectionInput in;
  in.variableCount = static_cast<std::int16_t>(n);
  in.errorDf = static_cast<std::int16_t>(errorDf);
  in.hypothesisDf = static_cast<std::int16_t>(hypothesisDf);
  in.minSubsetSize = static_cast<std::int16_t>(minSize);
  in.maxSubsetSize = static_cast<std::int16_t>(maxSize);
  return in;
}

TEST(DefaultOrder, AFirstEntryOfZeroGivesOneToNWhateverTheOthersHold) {
  SelectionInput in = parameters(4, 20, 2, 1, 3);
  // The first entry stays 0 while later ones hold a repeated 4, to show that leftovers do not
  // survive.
  in.initialOrder[1] = 4;
  in.initialOrder[2] = 4;
  applyDefaultOrder(in);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(in.initialOrder[i], i + 1);

  // A first entry other than 0 marks an order that was given, and it must come through unchanged.
  SelectionInput custom = parameters(3, 20, 2, 1, 3);
  const std::int16_t order[3] = {3, 1, 2};
  std::memcpy(custom.initialOrder, order, sizeof order);
  applyDefaultOrder(custom);
  EXPECT_EQ(custom.initialOrder[0], 3);
  EXPECT_EQ(custom.initialOrder[2], 2);
}

TEST(TotalMatrix, IsErrorPlusHypothesisOverTheLeadingBlock) {
  SelectionInput in = parameters(2, 20, 2, 1, 1);
  element(in.errorSscp, 1, 1) = 4;
  element(in.errorSscp, 2, 1) = 1;
  element(in.errorSscp, 1, 2) = 1.5;
  // Before the call the total matrix holds the hypothesis matrix, and the sum replaces it in
  // place: 2 + 4 = 6 and 0.25 + 1 = 1.25. Element (1, 2) has no hypothesis part, so it becomes 1.5
  // and differs from (2, 1).
  element(in.totalSscp, 1, 1) = 2;
  element(in.totalSscp, 2, 1) = 0.25;
  element(in.totalSscp, 3, 3) = 7;  // outside the 2 by 2 block: untouched
  element(in.errorSscp, 3, 3) = 1;
  formTotalMatrix(in);
  EXPECT_EQ(element(in.totalSscp, 1, 1), 6);
  EXPECT_EQ(element(in.totalSscp, 2, 1), 1.25);
  EXPECT_EQ(element(in.totalSscp, 1, 2), 1.5);  // not symmetrised
  EXPECT_EQ(element(in.totalSscp, 3, 3), 7);
}

struct CheckCase {
  int n, errorDf, hypothesisDf, minSize, maxSize;
  std::vector<int> order;  // empty: the default order
  // The whole message is compared, so a change of wording in the checks must be made here too.
  const char* problem;     // nullptr: accepted
};

class InputCheck : public ::testing::TestWithParam<CheckCase> {};

// Builds the name from the case's numbers, adding the order when one is given. Two cases with
// identical numbers would get the same name, which GoogleTest does not accept.
std::string caseName(const ::testing::TestParamInfo<CheckCase>& info) {
  const CheckCase& c = info.param;
  std::string text = "n " + std::to_string(c.n) + " error df " + std::to_string(c.errorDf) + " hypothesis df " +
                     std::to_string(c.hypothesisDf) + " sizes " + std::to_string(c.minSize) + " to " +
                     std::to_string(c.maxSize);
  if (!c.order.empty()) text += " order";
  for (int v : c.order) text += " " + std::to_string(v);
  return harness::testName(text);
}

TEST_P(InputCheck, RejectsWhatTheSearchCannotHandle) {
  const CheckCase& c = GetParam();
  SelectionInput in = parameters(c.n, c.errorDf, c.hypothesisDf, c.minSize, c.maxSize);
  for (std::size_t i = 0; i < c.order.size(); ++i) in.initialOrder[i] = static_cast<std::int16_t>(c.order[i]);
  // Must come before the check, which demands that each variable is named once; the untouched
  // zeros of an empty order would fail it.
  applyDefaultOrder(in);
  const std::string problem = checkSelectionInput(in);
  EXPECT_EQ(problem, c.problem == nullptr ? "" : c.problem);
}

// The error degrees of freedom are held against the largest size the search reports, not the
// maximum asked for. With 6 variables and sizes 2 to 9 that size is 5, so 4 is refused and 5
// accepted; a minimum of 6 starts at the full set and needs 6. A maximum below the minimum is no
// error in itself. For an order such as 2, 2, 1, 3 the message points at the second 2, the entry
// that repeats.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputCheck,
    ::testing::Values(
        CheckCase{4, 20, 2, 1, 3, {}, nullptr}, CheckCase{20, 30, 1, 1, 19, {}, nullptr},
        CheckCase{1, 1, 1, 1, 1, {}, nullptr}, CheckCase{4, 20, 2, 1, 3, {2, 4, 1, 3}, nullptr},
        CheckCase{0, 20, 2, 1, 3, {}, "THE NUMBER OF VARIABLES IS 0; IT MUST BE 1 TO 20."},
        CheckCase{21, 20, 2, 1, 3, {}, "THE NUMBER OF VARIABLES IS 21; IT MUST BE 1 TO 20."},
        CheckCase{-3, 20, 2, 1, 3, {}, "THE NUMBER OF VARIABLES IS -3; IT MUST BE 1 TO 20."},
        CheckCase{4, 20, 2, 0, 3, {}, "THE MINIMUM SUBSET SIZE IS 0; IT MUST BE AT LEAST 1."},
        CheckCase{4, 20, 2, 5, 5, {}, "THE MINIMUM SUBSET SIZE IS 5; IT MUST NOT EXCEED THE NUMBER OF VARIABLES, 4."},
        CheckCase{4, 20, 0, 1, 3, {}, "THE D.F. FOR HYPOTHESIS IS 0; IT MUST BE AT LEAST 1."},
        CheckCase{4,
                  20,
                  2,
                  1,
                  3,
                  {2, 2, 1, 3},
                  "ENTRY 2 OF THE STARTING ORDER IS 2; THE ORDER MUST NAME EACH OF THE VARIABLES 1 TO 4 ONCE."},
        CheckCase{4,
                  20,
                  2,
                  1,
                  3,
                  {2, 5, 1, 3},
                  "ENTRY 2 OF THE STARTING ORDER IS 5; THE ORDER MUST NAME EACH OF THE VARIABLES 1 TO 4 ONCE."},
        CheckCase{4,
                  20,
                  2,
                  1,
                  3,
                  {2, -1, 1, 3},
                  "ENTRY 2 OF THE STARTING ORDER IS -1; THE ORDER MUST NAME EACH OF THE VARIABLES 1 TO 4 ONCE."},
        // df2 = errorDf - k + 1 must stay at least 1 for the largest size.
        CheckCase{6, 3, 2, 1, 3, {}, nullptr},
        CheckCase{6, 2, 2, 1, 3, {}, "THE D.F. FOR ERROR IS 2; A SUBSET OF 3 VARIABLES NEEDS AT LEAST 3."},
        CheckCase{6, 4, 2, 2, 9, {}, "THE D.F. FOR ERROR IS 4; A SUBSET OF 5 VARIABLES NEEDS AT LEAST 5."},
        CheckCase{6, 5, 2, 2, 9, {}, nullptr},
        CheckCase{6, 5, 2, 6, 2, {}, "THE D.F. FOR ERROR IS 5; A SUBSET OF 6 VARIABLES NEEDS AT LEAST 6."},
        CheckCase{6, 6, 2, 6, 2, {}, nullptr}),
    caseName);

// The maximum counts when it lies from the minimum up to n - 1. Otherwise the search runs on to n
// - 1, so 6 variables with a maximum of 6 give 5. A minimum equal to n leaves the full set as the
// one size reported, which is also why a single variable gives 1 and not 0.
TEST(LargestReportedSize, IsTheMaximumWhenReachableElseNMinusOneOrTheStartAtN) {
  EXPECT_EQ(largestReportedSize(parameters(6, 20, 2, 1, 3)), 3);
  EXPECT_EQ(largestReportedSize(parameters(6, 20, 2, 2, 6)), 5);
  EXPECT_EQ(largestReportedSize(parameters(6, 20, 2, 4, 2)), 5);  // below the minimum: never met
  EXPECT_EQ(largestReportedSize(parameters(6, 20, 2, 6, 6)), 6);
  EXPECT_EQ(largestReportedSize(parameters(1, 20, 2, 1, 1)), 1);
}

}  // namespace
}  // namespace lambdsel
