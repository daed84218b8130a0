/*
 * Feeds scripted answers to the start-up dialogue and checks the settings it returns, the prompts
 * it prints and the header block written from those settings. Each test queues its answers first,
 * puts any data file into the temporary folder, runs the code in process, and then looks at the
 * results. The answers are consumed strictly in order, so a question that is asked again must have
 * its extra answer at that place in the list. Most tests call finish() before comparing output, so
 * that the console text is complete.
 */
#include "hitrankr/dialogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fmtio/fmtio.h"
#include "hitrankr/report.h"
#include "tests/harness/answers.h"
#include "tests/harness/clock_mask.h"
#include "tests/harness/in_process.h"

namespace hitrankr {
namespace {

using harness::answers;
using harness::InProcess;

// Steps on by one character after each hit, so overlapping matches would count too. `part` must
// not be empty.
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One scripted dialogue and the settings expected from it. `lines` holds every answer, the
// rejected ones included, while the other fields give the values that finally stand. Group codes
// and the missing code have no field because every case answers 1, 2 and -9.
struct DialogueCase {
  const char* name;
  std::vector<std::string> lines;
  int p;
  std::vector<int> forced;
  int bestTotal;
  int bestPerSize;
  double prior1, prior2;
  // Null when no complaint is expected; messageCount is then 0, which the test still checks
  // against the output.
  const char* message;  // a message expected `messageCount` times
  int messageCount;
};

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

// Runs one table row through runDialogue and compares the settings field by field. The prior and
// logarithm comparisons are exact, with no tolerance, so a change in how these values are read or
// rounded shows up here.
TEST_P(Dialogue, SettingsAfterTheAnswers) {
  const DialogueCase& c = GetParam();
  InProcess run(answers(c.lines));
  // The dialogue asks again for a file it cannot find, so D.DAT must exist before the run starts.
  run.putFile("D.DAT", "1 1\n");
  RunSettings s;
  // run() gives true when the code ended the program, so false here means that the dialogue
  // returned normally. The captured text is printed on failure to show which question went wrong.
  ASSERT_FALSE(run.run([&] { s = runDialogue(); })) << run.capture.output << run.capture.error;
  run.finish();
  EXPECT_EQ(s.predictorCount, c.p);
  // Stops the test on a wrong count before the indices are compared one by one. Their order
  // matters: "3 1" must stay 3, 1 and a repeated "2 2" must stay two entries.
  ASSERT_EQ(s.forcedCount, static_cast<int>(c.forced.size()));
  for (size_t k = 0; k < c.forced.size(); ++k) EXPECT_EQ(s.forcedVariables[k], c.forced[k]);
  EXPECT_EQ(s.groupOneCode, 1);
  EXPECT_EQ(s.groupTwoCode, 2);
  EXPECT_EQ(s.bestTotal, c.bestTotal);
  EXPECT_EQ(s.bestPerSize, c.bestPerSize);
  EXPECT_EQ(s.missingCode, -9.0);
  // The name is a fixed field of 64 characters filled up with blanks, so it is compared by length:
  // 5 characters of D.DAT and 59 blanks.
  EXPECT_EQ(std::string(s.dataFileName, 64), "D.DAT" + std::string(59, ' '));
  EXPECT_EQ(s.priors[0], c.prior1);
  EXPECT_EQ(s.priors[1], c.prior2);
  // The quotient and its logarithm are taken in long double and rounded to double once at the end.
  // Dividing in double first could change the last bit and break the exact comparison. Priors 0.3
  // and 0.7 give log(0.7 / 0.3); equal priors give 0.
  EXPECT_EQ(s.logPriorRatio, static_cast<double>(std::log(static_cast<long double>(c.prior2) / c.prior1)));
  if (c.message) {
    EXPECT_EQ(occurrences(run.capture.output, c.message), c.messageCount) << run.capture.output;
  }
  // Counts complaints of any kind. Together with the check above it shows that the expected
  // message was the sole one, or that there was none at all.
  EXPECT_EQ(occurrences(run.capture.output, "***ERROR:"), c.messageCount) << run.capture.output;
}

// p, f, [indices], codes, total, per size, missing code, file, FORMAT, priors.
const DialogueCase dialogueCases[] = {
    {"FourteenAccepted",
     {"14", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     14,
     {},
     10,
     3,
     0.5,
     0.5,
     nullptr,
     0},
    {"FifteenReasked",
     {"15", "2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     2,
     {},
     10,
     3,
     0.5,
     0.5,
     "***ERROR:  Number of variables must be <  15",
     1},
    {"ZeroAndNegativeReasked",
     {"0", "-3", "2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     2,
     {},
     10,
     3,
     0.5,
     0.5,
     "***ERROR:  Number of variables must be >   0",
     2},
    {"OnePredictorForcesNone",
     {"1", "1", "-1", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     1,
     {},
     10,
     3,
     0.5,
     0.5,
     "***ERROR:  Number of FORCED variables must be between 0 and   0",
     2},
    {"AllButOneForced",
     {"5", "5", "4", "1 2", "3 4", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     5,
     {1, 2, 3, 4},
     10,
     3,
     0.5,
     0.5,
     "***ERROR:  Number of FORCED variables must be between 0 and   4",
     1},
    {"RepeatedIndicesPass",
     {"3", "2", "2 2", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     3,
     {2, 2},
     10,
     3,
     0.5,
     0.5,
     nullptr,
     0},
    {"IndexOutOfRangeReasksAll",
     {"3", "2", "1 4", "0 1", "3 1", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "0"},
     3,
     {3, 1},
     10,
     3,
     0.5,
     0.5,
     "***ERROR:  FORCED variable indices must be between 1 and   3",
     2},
    {"TotalCapped",
     {"3", "0", "1", "2", "500", "3", "-9", "D.DAT", "(F1.0)", "0"},
     3,
     {},
     280,
     3,
     0.5,
     0.5,
     nullptr,
     0},
    {"PerSizeCappedAtFourteen",
     {"14", "0", "1", "2", "10", "25", "-9", "D.DAT", "(F1.0)", "0"},
     14,
     {},
     10,
     20,
     0.5,
     0.5,
     nullptr,
     0},
    {"PerSizeCappedAtThree",
     {"3", "0", "1", "2", "10", "32767", "-9", "D.DAT", "(F1.0)", "0"},
     3,
     {},
     10,
     93,
     0.5,
     0.5,
     nullptr,
     0},
    {"UnequalPriors",
     {"2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "1", "0.3", "0.7"},
     2,
     {},
     10,
     3,
     0.3,
     0.7,
     nullptr,
     0},
    {"SumAtLowerEdge",
     {"2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "1", "0.5", "0.49999"},
     2,
     {},
     10,
     3,
     0.5,
     0.49999,
     nullptr,
     0},
    {"SumAtUpperEdge",
     {"2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "1", "0.5", "0.50001"},
     2,
     {},
     10,
     3,
     0.5,
     0.50001,
     nullptr,
     0},
    {"SumTooLowReasked",
     {"2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "1", "0.5", "0.49998", "0.2", "0.8"},
     2,
     {},
     10,
     3,
     0.2,
     0.8,
     "***ERROR:  Priors must sum to 1.0",
     1},
    {"PriorNotPositiveReasked",
     {"2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "1", "0", "1", "1.5", "-0.5", "0.6", "0.4"},
     2,
     {},
     10,
     3,
     0.6,
     0.4,
     "***ERROR:  Priors must be greater than 0.",
     2},
    {"OnlyOneMeansUnequal",
     {"2", "0", "1", "2", "10", "3", "-9", "D.DAT", "(F1.0)", "2"},
     2,
     {},
     10,
     3,
     0.5,
     0.5,
     nullptr,
     0},
    {"MissingFileReasked",
     {"2", "0", "1", "2", "10", "3", "-9", "NONE.DAT", "NONE.DAT", "D.DAT", "(F1.0)", "0"},
     2,
     {},
     10,
     3,
     0.5,
     0.5,
     "***ERROR:  An input problem - check file name.",
     2},
};

INSTANTIATE_TEST_SUITE_P(Answers, Dialogue, ::testing::ValuesIn(dialogueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The format is stored in cells whose first four characters carry text and whose next four are
// blank. Eighty characters therefore fill 20 cells.
TEST(DialogueFormat, KeepsTheFirstEightyCharactersFourToACell) {
  std::string line = "(4F5.1,F3.0)";
  // 12 characters of format, 70 blanks and 3 letters make 85. The cut after 80 drops two blanks
  // and XYZ, so a letter in the kept text would mean that the cut came too late.
  line += std::string(70, ' ') + "XYZ";  // 85 characters; the last five are lost
  InProcess run(answers({"4", "0", "1", "2", "10", "3", "-9", "D.DAT", line, "0"}));
  run.putFile("D.DAT", "");
  RunSettings s;
  ASSERT_FALSE(run.run([&] { s = runDialogue(); }));
  std::string kept;
  for (const auto& cell : s.dataFormat) {
    EXPECT_EQ(std::string(cell + 4, 4), "    ");
    kept += std::string(cell, 4);
  }
  EXPECT_EQ(kept, line.substr(0, 80));
}

TEST(DialogueFile, BlankNameTakesTheProgramArgument) {
  // The empty answer stands where the file name is asked for, and the list after the answers holds
  // the program's arguments. ARG.DAT is the one file put in the folder, so a run without
  // complaints means that the argument was used.
  InProcess run(answers({"2", "0", "1", "2", "10", "3", "-9", "", "(F1.0)", "0"}), {"ARG.DAT"});
  run.putFile("ARG.DAT", "");
  RunSettings s;
  ASSERT_FALSE(run.run([&] { s = runDialogue(); })) << run.capture.output << run.capture.error;
  run.finish();
  EXPECT_EQ(occurrences(run.capture.output, "***ERROR:"), 0);
  // The header shows the name as typed.
  EXPECT_EQ(std::string(s.dataFileName, 64), std::string(64, ' '));
}

// A letter where the number of forced variables is expected is not asked again like an
// out-of-range number; it ends the run with status 1 and an error report.
TEST(DialogueErrors, MistypedAnswerEndsTheRunWithTheReport) {
  InProcess run(answers({"3", "x"}));
  ASSERT_TRUE(run.run([] { runDialogue(); }));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.capture.error.find("run-time error F6101: READ(CON)"), std::string::npos) << run.capture.error;
}

TEST(DialogueErrors, EndOfInputEndsTheRunWithTheReport) {
  // The answers stop after the code of group one, so the read for group two meets the end of the
  // input.
  InProcess run(answers({"3", "0", "1"}));
  ASSERT_TRUE(run.run([] { runDialogue(); }));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.capture.error.find("run-time error F6501: READ(CON)"), std::string::npos) << run.capture.error;
}

// The whole dialogue through pipes: every prompt once, each after the line
// end the next record writes; nothing of the answers is echoed.
TEST(DialogueConsole, PromptsThroughPipes) {
  // One forced variable brings up the index prompt, and the answer 1 for unequal priors brings up
  // the last three lines. The limits shown follow from p = 3: at most 3 - 1 = 2 forced variables
  // and 280 / 3 = 93 subsets of each size.
  InProcess run(answers({"3", "1", "2", "7", "8", "10", "3", "-9", "D.DAT", "(3F2.0,F2.0)", "1", "0.3", "0.7"}));
  run.putFile("D.DAT", "");
  ASSERT_FALSE(run.run([] { runDialogue(); }));
  run.finish();
  EXPECT_EQ(run.capture.output,
            "Enter number of discriminating variables (MAX set to  14) - \r\n"
            "Enter # (0 to   2) of variables to be \"FORCED\" to remain in final subsets - \r\n"
            "Enter  1 variable indices (separated by spaces) to be \"FORCED\" - \r\n"
            "Enter integer group identifiers \r\n"
            "Group one = \r\n"
            "Group two = \r\n"
            "Total number of best subsets to identify (MAX set to 280) - \r\n"
            "Number of best subsets of each size (MAX set to  93) - \r\n"
            "Enter listwise missing data code - \r\n"
            "Enter the data file name - \r\n"
            "Enter FORTRAN-type format (GROUP MEMBERSHIP LAST) - \r\n"
            "Enter 1 (0 OTHERWISE) for Unequal Priors -\r\n"
            "Enter Priors for Groups -\r\n"
            "Group one = \r\n"
            "Group two = \r\n");
}

// At a terminal every read ends the prompt's line first.
TEST(DialogueConsole, PromptsAtTerminal) {
  // With one predictor no variable can be forced, so the index prompt is absent, and the per-size
  // limit is the full 280. Zeros for both table sizes and for the missing code are accepted
  // without a complaint.
  InProcess run(answers({"1", "0", "1", "2", "0", "0", "0", "D.DAT", "(2F2.0)", "0"}), {},
                harness::ConsoleMode::terminal);
  run.putFile("D.DAT", "");
  ASSERT_FALSE(run.run([] { runDialogue(); }));
  run.finish();
  EXPECT_EQ(run.capture.output,
            "Enter number of discriminating variables (MAX set to  14) - \r\n"
            "Enter # (0 to   0) of variables to be \"FORCED\" to remain in final subsets - \r\n"
            "Enter integer group identifiers \r\n"
            "Group one = \r\n"
            "Group two = \r\n"
            "Total number of best subsets to identify (MAX set to 280) - \r\n"
            "Number of best subsets of each size (MAX set to 280) - \r\n"
            "Enter listwise missing data code - \r\n"
            "Enter the data file name - \r\n"
            "Enter FORTRAN-type format (GROUP MEMBERSHIP LAST) - \r\n"
            "Enter 1 (0 OTHERWISE) for Unequal Priors -\r\n");
}

// The header block, forced variables, priors and begin time in the listing
// file, byte for byte, and the same records on the console.
TEST(RunHeader, ListingFileBytes) {
  // Answers chosen to show in the header what the dialogue changed and what it kept: the total of
  // 500 is lowered to 280, 50 per size stays because it is below 93, and the forced variables keep
  // the typed order 3, 1. The codes -1 and 32767 try a sign and the full five digits.
  InProcess run(
      answers({"3", "2", "3 1", "-1", "32767", "500", "50", "-9.5", "D.DAT", "(3F2.0,F2.0)", "1", "0.25", "0.75"}));
  run.putFile("D.DAT", "");
  run.putFile("HITRANKR.LIS", std::string(5000, 'x') + "\r\n");  // an old listing is replaced whole
  RunSettings s;
  ASSERT_FALSE(run.run([&] {
    s = runDialogue();
    writeRunHeader(s);
    fmtio::closeUnit(7);
  }));
  run.finish();
  // The time differs from run to run, so its digits are masked before the comparison of bytes.
  const std::string lis = harness::maskClock(run.file("HITRANKR.LIS"));
  // Fixed-width fields decide the blanks: the format's 12 characters are filled up to 80 with 68
  // blanks. The missing code -9.5 is printed without decimals and so appears as -10., and the
  // priors are printed without a leading zero.
  const std::string expected = std::string(17, ' ') + "***TWO GROUP PREDICTOR VARIABLE SELECTION***\r\n" +
                               std::string(21, ' ') + "***BY THE PREDSEL MAINTAINERS***\r\n" + std::string(23, ' ') +
                               "***THE PREDSEL PROJECT***\r\n" + "\r\n" + std::string(13, ' ') +
                               "***SEND QUESTIONS AND COMMENTS TO THE PREDSEL MAINTAINERS***\r\n" +
                               "\r\n"
                               "\r\n"
                               " FILE NAME = " +
                               std::string(16, ' ') + "D.DAT" + std::string(59, ' ') + "\r\n" +
                               " FORMAT = (3F2.0,F2.0)" + std::string(68, ' ') + "\r\n" +
                               " PREDICTORS =     3\r\n"
                               " GROUP ONE INDEX =    -1\r\n"
                               " GROUP TWO INDEX = 32767\r\n"
                               " MISSING DATA CODE =  -10.\r\n"
                               " NUMBER OF BEST SUBSETS =   280\r\n"
                               " NUMBER OF BEST SUBSETS OF EACH SIZE =    50\r\n"
                               " FORCED VARIABLES =  3  1\r\n"
                               "\r\n"
                               " PRIORS =      .2500     .7500\r\n"
                               "\r\n"
                               " BEGIN TIME = hh:mm:ss:cc\r\n";
  EXPECT_EQ(lis, expected);
  EXPECT_EQ(s.bestPerSize, 50);
  // On the console: column 1 consumed, each record after the line end the
  // next one writes; the block follows the last prompt's open line.
  const std::string console = harness::maskClock(run.capture.output);
  // The 17 and 21 leading blanks of the listing are 16 and 20 here, because the console takes the
  // first one as carriage control.
  EXPECT_NE(
      console.find("Group two = \r\n" + std::string(16, ' ') + "***TWO GROUP PREDICTOR VARIABLE SELECTION***\r\n" +
                   std::string(20, ' ') + "***BY THE PREDSEL MAINTAINERS***\r\n"),
      std::string::npos)
      << console;
  EXPECT_NE(console.find("\r\n\r\nPRIORS =      .2500     .7500\r\n\r\nBEGIN TIME = hh:mm:ss:cc"), std::string::npos)
      << console;
  // 13 characters are the 11 of the masked time and the line end, which is there because finish()
  // has closed the console's open line.
  EXPECT_EQ(console.substr(console.size() - 13), "hh:mm:ss:cc\r\n");
}

}  // namespace
}  // namespace hitrankr
