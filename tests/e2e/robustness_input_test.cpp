// Input that is wrong in form, for each program: a missing file, letters in
// a number, a faulty FORMAT, a file that ends early, answers that end.
// Each ends the run with the library's run-time error report naming the
// statement and the file, exit status 1, and leaves the report or listing
// holding what was written before.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/e2e/robustness_support.h"
#include "tests/harness/answers.h"

namespace {

using namespace robustness;

// `text` with its `line`-th line (from 1) passed through `edit`.
std::string withLine(std::string text, int line, const std::string& from, const std::string& to) {
  std::size_t start = 0;
  for (int k = 1; k < line; ++k) start = text.find('\n', start) + 1;
  // Only the first occurrence at or after `start` is replaced, so the same text in an earlier line
  // stays as it is.
  const std::size_t at = text.find(from, start);
  // The search runs on to the end of the text, so a match behind this line's end belongs to a
  // later line and counts as not found. In a last line without '\n' the second find gives npos,
  // which no offset exceeds, so a match there is accepted. The placeholder replaces the whole
  // text, so that an edit that missed does not pass as unchanged data.
  if (at == std::string::npos || at > text.find('\n', start)) return "(no such text)";
  // Columns behind the edit keep their place only when both texts are equally long, as "  6.9" and
  // "2E309" are with five characters each.
  return text.replace(at, from.size(), to);
}

// What each program has written to its report or listing before the
// failure: hitrankr its header up to the begin time, allusets its banner,
// lambdsel nothing (its header follows the last matrix row).
std::string listingHeader() {
  // The clock is masked before the search, because the end marker below contains the masked time
  // and not a real one.
  const std::string listing =
      maskClock(harness::readFile(harness::sourcePath("tests/e2e/hitrankr/iris/expected/files/HITRANKR.LIS")));
  const std::string end = "BEGIN TIME = hh:mm:ss:cc\r\n";
  // Adding the marker's length keeps the whole begin-time line, its "\r\n" included.
  return listing.substr(0, listing.find(end) + end.size());
}
std::string banner() {
  // Unlike the listing, this text is not masked, yet the test compares it with masked bytes. It
  // therefore has to hold nothing that maskClock would change.
  const std::string report = harness::readFile(harness::sourcePath("tests/e2e/allusets/iris/expected/files/IRIS.RPT"));
  const std::string last = "IN DISCRIMINANT ANALYSIS.\r\n";
  return report.substr(0, report.find(last) + last.size());
}

// The cases fill this struct by position, so a change in the order of the fields must be made in
// every case too.
struct WrongInput {
  const char* name;
  const char* program;
  std::string answers;
  // Files present before the run. The test also uses their names to tell inputs from files the run
  // created.
  std::map<std::string, std::string> files;
  std::string error;                              // standard error, exactly
  // An empty map demands that no file was created; a name with "" demands a file that was created
  // but holds nothing, as for IRISSEL.RPT.
  std::map<std::string, std::string> filesAfter;  // every file the run created, clock masked
};

class FormWrong : public ::testing::TestWithParam<WrongInput> {};

TEST_P(FormWrong, EndsWithTheRunTimeErrorReportAndKeepsWhatWasWritten) {
  const WrongInput& c = GetParam();
  const harness::RunResult r = harness::runAnswering(c.program, c.answers, c.files);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(harness::visible(r.error), harness::visible(c.error));
  EXPECT_EQ(r.output.find("Stop - Program terminated."), std::string::npos);
  std::map<std::string, std::string> created;
  // Inputs are skipped by name, which leaves only what the run added.
  for (const auto& [name, bytes] : r.files)
    if (!c.files.count(name)) created[name] = maskClock(bytes);
  // Whole maps are compared, so an extra file, a missing one or a differing byte each fails the
  // case.
  EXPECT_EQ(created, c.filesAfter);
}

// Most cases damage one spot of a working example. In hitrankr_faulty_format the expected listing
// shows "(4F5.1,F3)" with two blanks behind it, because the listing keeps the 12 columns that
// "(4F5.1,F3.0)" fills. The lambda turns `name` into part of the test's name, so names must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormWrong,
    ::testing::Values(
        WrongInput{"hitrankr_letter_in_a_value",
                   "hitrankr",
                   irisAnswers(),
                   {{"IRISVV.DAT", withLine(example("IRISVV.DAT"), 3, "6.9", "6.x")}},
                   report("F6103: READ(IRISVV.DAT)", "characters left over after real number"),
                   {{"HITRANKR.LIS", listingHeader()}}},
        WrongInput{"hitrankr_value_beyond_the_range",
                   "hitrankr",
                   irisAnswers(),
                   {{"IRISVV.DAT", withLine(example("IRISVV.DAT"), 3, "  6.9", "2E309")}},
                   report("F6104: READ(IRISVV.DAT)", "real value out of range"),
                   {{"HITRANKR.LIS", listingHeader()}}},
        WrongInput{"hitrankr_faulty_format",
                   "hitrankr",
                   harness::answers({"4", "0", "1", "2", "10", "3", "-9", "IRISVV.DAT", "(4F5.1,F3)", "0"}),
                   {{"IRISVV.DAT", example("IRISVV.DAT")}},
                   report("F6987: READ(IRISVV.DAT)", "point missing after width in FORMAT"),
                   {{"HITRANKR.LIS", withLine(listingHeader(), 9, "(4F5.1,F3.0)", "(4F5.1,F3)  ")}}},
        WrongInput{"hitrankr_answers_end",
                   "hitrankr",
                   harness::answers({"4", "0", "1", "2", "10", "3", "-9", "NONE.DAT"}),
                   {},
                   report("F6501: READ(CON)", "end of file encountered"),
                   {}},
        WrongInput{"hitrankr_letter_in_an_answer",
                   "hitrankr",
                   harness::answers({"4", "0", "x"}),
                   {},
                   report("F6101: READ(CON)", "invalid character in integer"),
                   {}},
        WrongInput{"lambdsel_input_missing",
                   "lambdsel",
                   "NONE.DAT\n",
                   {},
                   report("F6416: OPEN(NONE.DAT)", "file or device not found"),
                   {}},
        WrongInput{"lambdsel_letter_in_a_value",
                   "lambdsel",
                   "SEL.DAT\n",
                   {{"SEL.DAT", withLine(example("lambdsel/IRISSEL.DAT"), 7, "13.630000", "13.63x0000")}},
                   report("F6103: READ(SEL.DAT)", "characters left over after real number"),
                   {{"IRISSEL.RPT", ""}}},
        WrongInput{"lambdsel_value_beyond_the_range",
                   "lambdsel",
                   "SEL.DAT\n",
                   {{"SEL.DAT", withLine(example("lambdsel/IRISSEL.DAT"), 6, "   38.956200", "  2.0E+308  ")}},
                   report("F6104: READ(SEL.DAT)", "real value out of range"),
                   {{"IRISSEL.RPT", ""}}},
        WrongInput{"lambdsel_faulty_format",
                   "lambdsel",
                   "SEL.DAT\n",
                   {{"SEL.DAT", withLine(example("lambdsel/IRISSEL.DAT"), 5, "(4F12.6)", "(4F12)")}},
                   report("F6987: READ(SEL.DAT)", "point missing after width in FORMAT"),
                   {{"IRISSEL.RPT", ""}}},
        WrongInput{"lambdsel_input_ends_early",
                   "lambdsel",
                   "SEL.DAT\n",
                   {{"SEL.DAT",
                     example("lambdsel/IRISSEL.DAT").substr(0, example("lambdsel/IRISSEL.DAT").find("   63.212133"))}},
                   report("F6501: READ(SEL.DAT)", "end of file encountered"),
                   {{"IRISSEL.RPT", ""}}},
        WrongInput{"lambdsel_no_answer", "lambdsel", "", {}, report("F6501: READ(CON)", "end of file encountered"), {}},
        WrongInput{"allusets_letter_in_a_value",
                   "allusets",
                   "IRIS.INP\n",
                   {{"IRIS.INP", withLine(example("IRIS.INP"), 6, "4.9", "4.x")}},
                   report("F6103: READ(IRIS.INP)", "characters left over after real number"),
                   {{"IRIS.RPT", banner()}}},
        WrongInput{"allusets_faulty_format",
                   "allusets",
                   "IRIS.INP\n",
                   {{"IRIS.INP", withLine(example("IRIS.INP"), 4, "(4F5.1)", "(4F5.1")}},
                   report("F6988: READ(IRIS.INP)", "FORMAT text ends too early"),
                   {{"IRIS.RPT", banner()}}},
        WrongInput{
            "allusets_no_answer", "allusets", "", {}, report("F6501: READ(CON)", "end of file encountered"), {}}),
    [](const ::testing::TestParamInfo<WrongInput>& info) { return std::string(info.param.name); });

}  // namespace
