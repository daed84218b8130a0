// The file system failing the programs: a full disk under the listing or a
// report, a file the system refuses to extend, names that are directories,
// links or unreadable, and report files that must never be overwritten.
// Every case ends with a clear message or the run-time error report, what
// was written before the failure stays written, and no file is harmed that
// the run must not touch.  The tests run as root, for whom permission bits
// refuse nothing, so refusals come from the system itself: /dev/full, a
// small file system mounted in a namespace of the test's own, a file-size
// limit, a directory, and /proc/self/mem (whose first page cannot be read).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/robustness_support.h"
#include "tests/harness/answers.h"

namespace {

using namespace robustness;

// What hitrankr writes for the iris example when nothing fails.
std::string irisConsole() {
  return maskClock(harness::readFile(harness::sourcePath("tests/e2e/hitrankr/iris/expected/stdout")));
}
std::string irisListing() {
  return maskClock(harness::readFile(harness::sourcePath("tests/e2e/hitrankr/iris/expected/files/HITRANKR.LIS")));
}

// The console of a run that ended early is the normal console up to the
// failure, then the line end written when the console is closed.
void expectConsolePrefix(const std::string& got, const std::string& whole) {
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
  const std::string shown = maskClock(got.substr(0, got.size() - 2));
  EXPECT_TRUE(startsWith(whole, shown)) << harness::visible(shown);
  EXPECT_EQ(got.find("Stop - Program terminated."), std::string::npos);
}

// A larger lambdsel report: 20 variables, every size from 1 to 19 reported
// (about 8 kB, so that it fills several buffers).
std::string twentyVariables(const std::string& reportName) {
  std::vector<double> e(20 * 20), h(20 * 20);
  for (int i = 0; i < 20; ++i) {
    e[static_cast<std::size_t>(i * 21)] = 10;
    h[static_cast<std::size_t>(i * 21)] = i + 1;
  }
  return selectionFile(reportName + "\n20100  3 119\n\nTWENTY UNCORRELATED VARIABLES\n(20F5.0)\n", 20, e, h, "%5.0f");
}

TEST(FullDisk, ListingOnAFullDiskEndsHitrankrWith6422AfterTheConsoleShowedEverythingBefore) {
  const harness::RunResult r =
      runInsideSmallDisk("hitrankr", 0, irisAnswers(), {{"IRISVV.DAT", example("IRISVV.DAT")}});
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  EXPECT_EQ(r.exitStatus, 1);
  ASSERT_EQ(r.files.count("HITRANKR.LIS"), 1u);  // created, then nothing fitted
  EXPECT_EQ(r.files.at("HITRANKR.LIS"), "");
  EXPECT_EQ(r.error, report("F6422: WRITE(HITRANKR.LIS)", "disk full"));
  expectConsolePrefix(r.output, irisConsole());
  EXPECT_NE(r.output.find("WITHIN-GROUP COVARIANCE MATRIX"), std::string::npos);
}

TEST(FullDisk, AnOldListingIsKeptWholeWhenItsReplacementMeetsAFullDisk) {
  // The old listing takes the disk's last page: nothing of the new one
  // fits, and a fragment must not take the old one's place.
  const harness::RunResult r = runInsideSmallDisk(
      "hitrankr", 4096, irisAnswers(), {{"IRISVV.DAT", example("IRISVV.DAT")}}, "echo old listing > HITRANKR.LIS");
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6422: WRITE(HITRANKR.LIS)", "disk full"));
  EXPECT_EQ(r.files.size(), 2u);  // the data and the listing: no replacement left beside them
  EXPECT_EQ(harness::fileLeft(r, "HITRANKR.LIS"), "old listing\n");
}

TEST(FullDisk, AStopWhoseListingIsStillBufferedReportsTheFailedCloseInsteadOfTheStop) {
  // The empty-group stop: the listing's few records are still in the buffer
  // when the program stops, so the close at the stop is their only write.
  const std::string answers = harness::answers({"1", "0", "1", "2", "5", "5", "-9", "EMPTY.DAT", "(F4.0,F2.0)", "0"});
  const harness::RunResult r = runInsideSmallDisk("hitrankr", 0, answers, {{"EMPTY.DAT", ""}});
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6422: CLOSE(HITRANKR.LIS)", "disk full"));
  EXPECT_NE(r.output.find("***ERROR:  At least one group is empty - check data."), std::string::npos);
  EXPECT_EQ(r.output.find("Stop - Program terminated."), std::string::npos);
}

TEST(FullDisk, AReportThatNeverReachesAFullDiskIsReportedNotStopped) {
  // The disk is full before the run: the whole report (825 bytes) is lost
  // at the final close, which must not pass for a successful stop.
  std::string input = example("IRIS.INP");
  input.replace(0, input.find('\n'), "FULL/IRIS.RPT");
  const harness::RunResult r = runOnSmallDisk("allusets", 0, "IRIS.INP\n", {{"IRIS.INP", input}});
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6422: CLOSE(FULL/IRIS.RPT)", "disk full"));
  EXPECT_EQ(r.output, "   ENTER INPUT FILENAME:  \r\n");  // column 1 is carriage control
  ASSERT_EQ(r.files.count("IRIS.RPT"), 1u);               // created, then nothing fitted
  EXPECT_EQ(r.files.at("IRIS.RPT"), "");
}

TEST(FullDisk, AReportLargerThanTheSpaceLeftKeepsEveryBufferThatFitted) {
  harness::RunSpec plain;
  plain.program = "lambdsel";
  plain.input = "BIG.DAT\n";
  plain.files = {{"BIG.DAT", twentyVariables("BIG.RPT")}};
  const harness::RunResult whole = harness::runProgram(plain);
  ASSERT_EQ(whole.exitStatus, 0) << whole.error;
  const std::string report = whole.files.at("BIG.RPT");
  ASSERT_GT(report.size(), 5120u);

  const harness::RunResult r =
      runOnSmallDisk("lambdsel", 4096, "BIG.DAT\n", {{"BIG.DAT", twentyVariables("FULL/BIG.RPT")}});
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, robustness::report("F6422: WRITE(FULL/BIG.RPT)", "disk full"));
  ASSERT_EQ(r.files.count("BIG.RPT"), 1u);
  // Four whole buffers of 1024 bytes reached the disk before it was full.
  EXPECT_EQ(r.files.at("BIG.RPT"), report.substr(0, 4096));
}

TEST(WriteRefused, AListingBeyondTheFileSizeLimitEndsWith6421AndKeepsWhatWasWritten) {
  // The limit (1024 bytes) makes the system refuse the write (EFBIG)
  // instead of stopping the program with a signal.  The first buffer fits;
  // the rest of the listing goes out when hitrankr closes it at the end.
  const harness::RunResult r =
      runPrepared("hitrankr", "ulimit -f 2\ntrap '' XFSZ", irisAnswers(), {{"IRISVV.DAT", example("IRISVV.DAT")}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6421: CLOSE(HITRANKR.LIS)", "write refused by the system"));
  ASSERT_EQ(r.files.count("HITRANKR.LIS"), 1u);
  const std::string kept = maskClock(r.files.at("HITRANKR.LIS"));
  EXPECT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), irisListing().size());
  EXPECT_TRUE(startsWith(irisListing(), kept)) << harness::visible(kept);
  expectConsolePrefix(r.output, irisConsole());
}

TEST(WriteRefused, ReportsBeyondTheFileSizeLimitEndWith6421AndKeepWhatFitted) {
  // allusets: its 825-byte report goes out when the program stops, and
  // 512 bytes of it fit.  lambdsel: its larger report fills whole buffers.
  const std::string allusetsReport =
      harness::readFile(harness::sourcePath("tests/e2e/allusets/iris/expected/files/IRIS.RPT"));
  harness::RunResult r =
      runPrepared("allusets", "ulimit -f 1\ntrap '' XFSZ", "IRIS.INP\n", {{"IRIS.INP", example("IRIS.INP")}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6421: CLOSE(IRIS.RPT)", "write refused by the system"));
  EXPECT_EQ(r.files["IRIS.RPT"], allusetsReport.substr(0, 512));
  EXPECT_EQ(r.output.find("Stop - Program terminated."), std::string::npos);

  harness::RunSpec plain;
  plain.program = "lambdsel";
  plain.input = "BIG.DAT\n";
  plain.files = {{"BIG.DAT", twentyVariables("BIG.RPT")}};
  const std::string lambdselReport = harness::runProgram(plain).files["BIG.RPT"];
  r = runPrepared("lambdsel", "ulimit -f 4\ntrap '' XFSZ", "BIG.DAT\n", {{"BIG.DAT", twentyVariables("BIG.RPT")}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6421: WRITE(BIG.RPT)", "write refused by the system"));
  EXPECT_EQ(r.files["BIG.RPT"], lambdselReport.substr(0, 2048));
}

TEST(WriteRefused, AReadOnlyListingEndsHitrankrWith6421AtItsFirstRecord) {
  // An old listing on a file system mounted read-only: it opens for
  // reading only, and the first record written to it is refused.
  const harness::RunResult r = runPrepared("hitrankr",
                                           "mkdir RO && cp IRISVV.DAT RO/ && echo old > RO/HITRANKR.LIS && cd RO\n" +
                                               std::string(inOwnNamespace) +
                                               "mount --bind . . && mount -o remount,bind,ro . || exit 77\n"
                                               "cd ../RO && \"$0\"' \"$PROGRAM\"",
                                           irisAnswers(), {{"IRISVV.DAT", example("IRISVV.DAT")}});
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6421: WRITE(HITRANKR.LIS)", "write refused by the system"));
  // Each header record goes to the console first, then to the listing.
  EXPECT_NE(r.output.find("***TWO GROUP PREDICTOR VARIABLE SELECTION***"), std::string::npos);
}

struct OpenCase {
  const char* name;
  const char* program;
  const char* setup;
  std::string answers;
  std::map<std::string, std::string> files;
  std::string error;                              // standard error, exactly
  const char* shown;                              // a text the console shows, or ""
  std::map<std::string, std::string> filesAfter;  // every regular file after the run
};

class OpenFailure : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFailure, EndsWithAClearReportAndLeavesEveryOtherFileAlone) {
  const OpenCase& c = GetParam();
  const harness::RunResult r = runPrepared(c.program, c.setup, c.answers, c.files);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(harness::visible(r.error), harness::visible(c.error));
  EXPECT_NE(r.output.find(c.shown), std::string::npos) << harness::visible(r.output);
  EXPECT_EQ(r.output.find("Stop - Program terminated."), std::string::npos);
  std::map<std::string, std::string> after;
  for (const auto& [name, bytes] : r.files) after[name] = maskClock(bytes);
  EXPECT_EQ(after, c.filesAfter);
}

std::string irisWithReport(const std::string& name) {
  std::string input = example("IRIS.INP");
  return input.replace(0, input.find('\n'), name);
}
std::string lambdselWithReport(const std::string& name) {
  std::string input = example("lambdsel/IRISSEL.DAT");
  return input.replace(0, input.find('\n'), name);
}

// The listing file of the iris run up to the failed READ of its data file:
// the header, the priors and the begin time.
std::string irisHeader() {
  const std::string listing = irisListing();
  const std::string end = "BEGIN TIME = hh:mm:ss:cc\r\n";
  return listing.substr(0, listing.find(end) + end.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailure,
    ::testing::Values(OpenCase{"hitrankr_listing_is_a_directory",
                               "hitrankr",
                               "mkdir HITRANKR.LIS",
                               irisAnswers(),
                               {{"IRISVV.DAT", example("IRISVV.DAT")}},
                               report("F6414: OPEN(HITRANKR.LIS)", "access denied"),
                               "Enter 1 (0 OTHERWISE) for Unequal Priors -",
                               {{"IRISVV.DAT", example("IRISVV.DAT")}}},
                      OpenCase{
                          "hitrankr_data_unreadable",
                          "hitrankr",
                          "ln -s /proc/self/mem MEM.DAT",
                          irisAnswers("MEM.DAT"),
                          {},
                          report("F6500: READ(MEM.DAT)", "read failure reported by the system"),
                          "BEGIN TIME = ",
                          {{"HITRANKR.LIS", irisHeader().replace(irisHeader().find("IRISVV.DAT"), 10, "MEM.DAT   ")}}},
                      OpenCase{"allusets_input_is_a_directory",
                               "allusets",
                               "mkdir IRIS.INP",
                               "IRIS.INP\n",
                               {},
                               report("F6414: OPEN(IRIS.INP)", "access denied"),
                               "ENTER INPUT FILENAME:",
                               {}},
                      OpenCase{"allusets_input_unreadable",
                               "allusets",
                               "ln -s /proc/self/mem IRIS.INP",
                               "IRIS.INP\n",
                               {},
                               report("F6500: READ(IRIS.INP)", "read failure reported by the system"),
                               "ENTER INPUT FILENAME:",
                               {}},
                      OpenCase{"allusets_report_is_a_directory",
                               "allusets",
                               "mkdir IRIS.RPT",
                               "IRIS.INP\n",
                               {{"IRIS.INP", example("IRIS.INP")}},
                               report("F6415: OPEN(IRIS.RPT)", "file already exists"),
                               "ENTER INPUT FILENAME:",
                               {{"IRIS.INP", example("IRIS.INP")}}},
                      OpenCase{"allusets_report_links_nowhere",
                               "allusets",
                               "ln -s VICTIM.TXT OUT.RPT",
                               "IRIS.INP\n",
                               {{"IRIS.INP", irisWithReport("OUT.RPT")}},
                               report("F6415: OPEN(OUT.RPT)", "file already exists"),
                               "ENTER INPUT FILENAME:",
                               {{"IRIS.INP", irisWithReport("OUT.RPT")}}},
                      OpenCase{"allusets_report_links_to_a_file",
                               "allusets",
                               "ln -s KEEP.TXT OUT.RPT",
                               "IRIS.INP\n",
                               {{"IRIS.INP", irisWithReport("OUT.RPT")}, {"KEEP.TXT", "keep me\n"}},
                               report("F6415: OPEN(OUT.RPT)", "file already exists"),
                               "ENTER INPUT FILENAME:",
                               {{"IRIS.INP", irisWithReport("OUT.RPT")}, {"KEEP.TXT", "keep me\n"}}},
                      OpenCase{"lambdsel_input_is_a_directory",
                               "lambdsel",
                               "mkdir SEL.DAT",
                               "SEL.DAT\n",
                               {},
                               report("F6414: OPEN(SEL.DAT)", "access denied"),
                               "ENTER INPUT FILENAME:",
                               {}},
                      OpenCase{"lambdsel_input_unreadable",
                               "lambdsel",
                               "ln -s /proc/self/mem SEL.DAT",
                               "SEL.DAT\n",
                               {},
                               report("F6500: READ(SEL.DAT)", "read failure reported by the system"),
                               "ENTER INPUT FILENAME:",
                               {}},
                      OpenCase{"lambdsel_report_links_to_dev_full",
                               "lambdsel",
                               "ln -s /dev/full OUT.RPT",
                               "SEL.DAT\n",
                               {{"SEL.DAT", lambdselWithReport("OUT.RPT")}},
                               report("F6415: OPEN(OUT.RPT)", "file already exists"),
                               "ENTER INPUT FILENAME:",
                               {{"SEL.DAT", lambdselWithReport("OUT.RPT")}}},
                      OpenCase{"lambdsel_report_links_nowhere",
                               "lambdsel",
                               "ln -s VICTIM.TXT OUT.RPT",
                               "SEL.DAT\n",
                               {{"SEL.DAT", lambdselWithReport("OUT.RPT")}},
                               report("F6415: OPEN(OUT.RPT)", "file already exists"),
                               "ENTER INPUT FILENAME:",
                               {{"SEL.DAT", lambdselWithReport("OUT.RPT")}}}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(DataFileIsADirectory, HitrankrAsksAgainAndRunsOnTheNextName) {
  const std::string answers =
      harness::answers({"4", "0", "1", "2", "10", "3", "-9", "DATA", "IRISVV.DAT", "(4F5.1,F3.0)", "0"});
  const harness::RunResult r = runPrepared("hitrankr", "mkdir DATA", answers, {{"IRISVV.DAT", example("IRISVV.DAT")}});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.error, "");
  const std::string message = "***ERROR:  An input problem - check file name.";
  ASSERT_NE(r.output.find(message), std::string::npos);
  EXPECT_EQ(r.output.find(message), r.output.rfind(message));
  EXPECT_EQ(maskClock(r.files.at("HITRANKR.LIS")), irisListing());
}

}  // namespace
