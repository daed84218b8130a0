// The system around the programs: standard descriptors the program was
// started without, links and second names of files, a listing replaced
// while the run is killed or another run writes it too, output the system
// refuses to the very last byte, FIFOs and pipes as input files, input
// without line ends, memory and descriptor limits.  Every case ends with
// the run-time error report or a normal end, never with a file harmed that
// the run must not touch, a hang, or an abort.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "tests/e2e/robustness_support.h"

namespace {

using namespace robustness;

std::string iris() { return example("IRISVV.DAT"); }
std::string irisListing() {
  return maskClock(harness::readFile(harness::sourcePath("tests/e2e/hitrankr/iris/expected/files/HITRANKR.LIS")));
}
// The iris listing, or its part up to the begin time (what is written
// before the data are read), for a data file named `name` (at most 10
// characters, the length of the iris data's name).
std::string listingFor(const std::string& name) {
  std::string listing = irisListing();
  return listing.replace(listing.find("IRISVV.DAT"), 10, name + std::string(10 - name.size(), ' '));
}
std::string headerFor(const std::string& name) {
  const std::string listing = listingFor(name);
  const std::string end = "BEGIN TIME = hh:mm:ss:cc\r\n";
  return listing.substr(0, listing.find(end) + end.size());
}
// What allusets writes to its report before its observations are read.
std::string allusetsBanner() {
  const std::string report = harness::readFile(harness::sourcePath("tests/e2e/allusets/iris/expected/files/IRIS.RPT"));
  const std::string last = "IN DISCRIMINANT ANALYSIS.\r\n";
  return report.substr(0, report.find(last) + last.size());
}
std::string withReport(const std::string& input, const std::string& name) {
  std::string text = input;
  return text.replace(0, text.find('\n'), name);
}

struct SystemCase {
  const char* name;
  const char* program;
  std::string setup;
  std::string answers;
  std::map<std::string, std::string> files;
  int exitStatus;
  std::string error;                              // standard error, exactly
  std::string shown;                              // a text standard output holds, or ""
  std::map<std::string, std::string> filesAfter;  // every regular file after the run, clock masked
};

class System : public ::testing::TestWithParam<SystemCase> {};

TEST_P(System, EndsAsTheTableSaysAndHarmsNoFile) {
  const SystemCase& c = GetParam();
  const harness::RunResult r = runPrepared(c.program, c.setup, c.answers, c.files);
  if (r.exitStatus == noNamespace) GTEST_SKIP() << "no mount namespace here: " << r.error;
  ASSERT_FALSE(r.timedOut) << "the run did not end";
  EXPECT_EQ(r.exitStatus, c.exitStatus);
  EXPECT_EQ(harness::visible(r.error), harness::visible(c.error));
  EXPECT_NE(r.output.find(c.shown), std::string::npos) << harness::visible(r.output.substr(0, 2000));
  std::map<std::string, std::string> after;
  for (const auto& [name, bytes] : r.files) after[name] = maskClock(bytes);
  EXPECT_EQ(after, c.filesAfter);
}

const std::string refused = "write refused by the system";
const std::string linkRefused = "file is a symbolic link";
const std::string tooLong = "record longer than 1048576 characters";

// A run of PROGRAM whose descriptor limit drops to 3 (0, 1 and 2 taken)
// once it is waiting for its first answer: the program loader needs a
// descriptor of its own before, so a limit set in advance would stop it
// from starting at all.  The answers (standard input) follow then.
const std::string atDescriptorLimit =
    "mkfifo IN\n"
    "\"$PROGRAM\" < IN > OUT 2> ERR &\n"
    "pid=$!\n"
    "exec 3> IN\n"
    "while [ ! -s OUT ]; do sleep 0.01; done\n"
    "prlimit --pid $pid --nofile=3:3\n"
    "cat >&3\n"
    "exec 3>&-\n"
    "wait $pid\n"
    "status=$?\n"
    "cat OUT\ncat ERR >&2\nrm -f IN OUT ERR\n"
    "exit $status";

INSTANTIATE_TEST_SUITE_P(
    Cases, System,
    ::testing::Values(
        // Descriptors the program was started without: no file lands on
        // them, and the console's bytes sent to a closed output are lost
        // output, reported at the first flush.
        SystemCase{"standard_output_closed",
                   "hitrankr",
                   "exec >&-",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6421: WRITE(CON)", refused),
                   "",
                   {{"IRISVV.DAT", iris()}}},
        SystemCase{"standard_input_closed_reads_nothing",
                   "hitrankr",
                   "exec <&-",
                   "",
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6501: READ(CON)", "end of file encountered"),
                   "Enter number of discriminating variables",
                   {{"IRISVV.DAT", iris()}}},
        // The listing's name is hitrankr's own: a link in its place is never
        // followed; a second name of the data file is the same file.
        SystemCase{"listing_links_to_a_file_outside",
                   "hitrankr",
                   "mkdir OUTSIDE && echo keep > OUTSIDE/VICTIM && ln -s OUTSIDE/VICTIM HITRANKR.LIS",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6414: OPEN(HITRANKR.LIS)", linkRefused),
                   "Enter 1 (0 OTHERWISE) for Unequal Priors -",
                   {{"IRISVV.DAT", iris()}}},
        SystemCase{"listing_links_nowhere",
                   "hitrankr",
                   "ln -s NEWFILE HITRANKR.LIS",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6414: OPEN(HITRANKR.LIS)", linkRefused),
                   "Enter 1 (0 OTHERWISE) for Unequal Priors -",
                   {{"IRISVV.DAT", iris()}}},
        SystemCase{"listing_links_to_the_data",
                   "hitrankr",
                   "ln -s IRISVV.DAT HITRANKR.LIS",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6414: OPEN(HITRANKR.LIS)", linkRefused),
                   "Enter 1 (0 OTHERWISE) for Unequal Priors -",
                   {{"IRISVV.DAT", iris()}}},
        SystemCase{"listing_is_a_hard_link_to_the_data",
                   "hitrankr",
                   "ln IRISVV.DAT HITRANKR.LIS",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6413: OPEN(HITRANKR.LIS)", "file already connected to another unit"),
                   "Enter 1 (0 OTHERWISE) for Unequal Priors -",
                   {{"IRISVV.DAT", iris()}, {"HITRANKR.LIS", iris()}}},
        SystemCase{"data_named_as_the_listing_under_another_spelling",
                   "hitrankr",
                   "",
                   irisAnswers("./HITRANKR.LIS"),
                   {{"HITRANKR.LIS", iris()}},
                   1,
                   report("F6413: OPEN(HITRANKR.LIS)", "file already connected to another unit"),
                   "Enter 1 (0 OTHERWISE) for Unequal Priors -",
                   {{"HITRANKR.LIS", iris()}}},
        // Every flush is checked, the last one too.
        SystemCase{"hitrankr_console_on_dev_full",
                   "hitrankr",
                   "exec > /dev/full",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6422: WRITE(CON)", "disk full"),
                   "",
                   {{"IRISVV.DAT", iris()}}},
        SystemCase{"allusets_report_on_con_and_dev_full",
                   "allusets",
                   "exec > /dev/full",
                   "IRIS.INP\n",
                   {{"IRIS.INP", withReport(example("IRIS.INP"), "CON")}},
                   1,
                   report("F6422: WRITE(CON)", "disk full"),
                   "",
                   {{"IRIS.INP", withReport(example("IRIS.INP"), "CON")}}},
        SystemCase{"lambdsel_report_on_con_and_dev_full",
                   "lambdsel",
                   "exec > /dev/full",
                   "SEL.DAT\n",
                   {{"SEL.DAT", withReport(example("lambdsel/IRISSEL.DAT"), "CON")}},
                   1,
                   report("F6422: WRITE(CON)", "disk full"),
                   "",
                   {{"SEL.DAT", withReport(example("lambdsel/IRISSEL.DAT"), "CON")}}},
        // Files that are only read: a FIFO, a pipe or a file as /dev/fd/3;
        // end of file comes when the writer is done.
        SystemCase{"hitrankr_data_from_a_fifo",
                   "hitrankr",
                   "mv IRISVV.DAT SOURCE && mkfifo IRISVV.DAT\ncat SOURCE > IRISVV.DAT &",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   0,
                   "",
                   "Stop - Program terminated.",
                   {{"SOURCE", iris()}, {"HITRANKR.LIS", irisListing()}}},
        SystemCase{
            "hitrankr_data_from_a_pipe_as_dev_fd_3",
            "hitrankr",
            "cat SOURCE | \"$PROGRAM\" 3<&0 < ANSWERS",
            "",
            {{"SOURCE", iris()}, {"ANSWERS", irisAnswers("/dev/fd/3")}},
            0,
            "",
            "SUBJECTS READ =    100",
            {{"SOURCE", iris()}, {"ANSWERS", irisAnswers("/dev/fd/3")}, {"HITRANKR.LIS", listingFor("/dev/fd/3")}}},
        SystemCase{"hitrankr_data_from_a_file_as_dev_fd_3",
                   "hitrankr",
                   "exec 3< SOURCE",
                   irisAnswers("/dev/fd/3"),
                   {{"SOURCE", iris()}},
                   0,
                   "",
                   "SUBJECTS READ =    100",
                   {{"SOURCE", iris()}, {"HITRANKR.LIS", listingFor("/dev/fd/3")}}},
        // A listing that is a FIFO someone reads is written to it: opened
        // for reading only it would wait for ever for a writer.  The
        // program's own time limit makes a hang a failed run.
        SystemCase{"hitrankr_listing_is_a_fifo_read_by_cat",
                   "hitrankr",
                   "mkfifo HITRANKR.LIS\n"
                   "cat HITRANKR.LIS > COPY &\n"
                   "reader=$!\n"
                   "timeout 20 \"$PROGRAM\"\n"
                   "status=$?\n"
                   "[ $status -eq 0 ] || kill $reader\n"
                   "wait $reader\n"
                   "rm HITRANKR.LIS\n"
                   "exit $status",
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   0,
                   "",
                   "Stop - Program terminated.",
                   {{"IRISVV.DAT", iris()}, {"COPY", irisListing()}}},
        SystemCase{"lambdsel_input_fifo_whose_writer_stops_early",
                   "lambdsel",
                   "mkfifo SEL.DAT\nhead -c 200 SOURCE > SEL.DAT &",
                   "SEL.DAT\n",
                   {{"SOURCE", example("lambdsel/IRISSEL.DAT")}},
                   1,
                   report("F6501: READ(SEL.DAT)", "end of file encountered"),
                   "ENTER INPUT FILENAME:",
                   {{"SOURCE", example("lambdsel/IRISSEL.DAT")}, {"IRISSEL.RPT", ""}}},
        SystemCase{"allusets_input_fifo_whose_writer_stops_early",
                   "allusets",
                   "mkfifo IRIS.INP\nhead -c 400 SOURCE > IRIS.INP &",
                   "IRIS.INP\n",
                   {{"SOURCE", example("IRIS.INP")}},
                   1,
                   report("F6501: READ(IRIS.INP)", "end of file encountered"),
                   "ENTER INPUT FILENAME:",
                   {{"SOURCE", example("IRIS.INP")}, {"IRIS.RPT", allusetsBanner()}}},
        // Input without line ends meets the record limit.
        SystemCase{"hitrankr_answers_from_dev_zero",
                   "hitrankr",
                   "exec < /dev/zero",
                   "",
                   {},
                   1,
                   report("F6510: READ(CON)", tooLong),
                   "Enter number of discriminating variables",
                   {}},
        SystemCase{"hitrankr_data_from_dev_zero",
                   "hitrankr",
                   "",
                   irisAnswers("/dev/zero"),
                   {},
                   1,
                   report("F6510: READ(/dev/zero)", tooLong),
                   "BEGIN TIME = ",
                   {{"HITRANKR.LIS", headerFor("/dev/zero")}}},
        SystemCase{"allusets_input_a_sparse_file_of_2_gb",
                   "allusets",
                   "truncate -s 2G HUGE.INP\n\"$PROGRAM\"\nstatus=$?\nrm HUGE.INP\nexit $status",
                   "HUGE.INP\n",
                   {},
                   1,
                   report("F6510: READ(HUGE.INP)", tooLong),
                   "ENTER INPUT FILENAME:",
                   {}},
        // A descriptor limit is no wrong file name: the run ends.
        SystemCase{"hitrankr_data_open_at_the_descriptor_limit",
                   "hitrankr",
                   atDescriptorLimit,
                   irisAnswers(),
                   {{"IRISVV.DAT", iris()}},
                   1,
                   report("F6417: OPEN(IRISVV.DAT)", "too many open files"),
                   "Enter the data file name - ",
                   {{"IRISVV.DAT", iris()}}}),
    [](const ::testing::TestParamInfo<SystemCase>& info) { return std::string(info.param.name); });

TEST(LastFlush, RefusedItEndsTheRunWith6421AndKeepsWhatFitted) {
  // The prompt goes out before the answer is read; the report on CON and
  // the stop message only at the end, and 512 bytes fit under the limit.
  for (const auto& [program, answer, input] :
       {std::tuple{"allusets", "IRIS.INP", example("IRIS.INP")},
        std::tuple{"lambdsel", "IRISSEL.DAT", example("lambdsel/IRISSEL.DAT")}}) {
    const std::map<std::string, std::string> files = {{answer, withReport(input, "CON")}};
    const harness::RunResult whole = runPrepared(program, "", std::string(answer) + "\n", files);
    ASSERT_EQ(whole.exitStatus, 0) << program;
    ASSERT_GT(whole.output.size(), 512u) << program;
    const harness::RunResult r =
        runPrepared(program, "ulimit -f 1\ntrap '' XFSZ\nexec > OUT", std::string(answer) + "\n", files);
    EXPECT_EQ(r.exitStatus, 1) << program;
    EXPECT_EQ(r.error, report("F6421: CLOSE(CON)", refused)) << program;
    EXPECT_EQ(harness::fileLeft(r, "OUT"), whole.output.substr(0, 512)) << program;
  }
}

TEST(StandardOutputClosed, AtATerminalTheDataIsIntactAndTheRunEndsWith6421) {
  harness::RunSpec spec;
  spec.program = "/bin/sh";
  spec.arguments = {"-c", "exec " + harness::shellWord(harness::binaryPath("hitrankr")) + " >&-"};
  spec.mode = harness::ConsoleMode::terminal;
  spec.input = irisAnswers();
  spec.files = {{"IRISVV.DAT", iris()}};
  spec.timeoutSeconds = 60;
  const harness::RunResult r = harness::runProgram(spec);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, report("F6421: WRITE(CON)", refused));
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"IRISVV.DAT", iris()}}));
}

// An old listing, and hitrankr stopped by a signal while it waits for its
// data (a FIFO whose writer sends nothing): the listing's replacement has
// been started, and the final name must still hold the old listing.
class KilledHalfWay : public ::testing::TestWithParam<int> {};

TEST_P(KilledHalfWay, TheOldListingStaysAndNoReplacementIsLeft) {
  const int signalNumber = GetParam();
  const std::string setup =
      "ulimit -c 0\n"  // SIGQUIT and SIGXFSZ leave no core file in the folder
      "echo old listing > HITRANKR.LIS\n"
      "mkfifo DATA.DAT\n"
      "sleep 30 > DATA.DAT &\n"
      "writer=$!\n"
      "( i=0\n"
      "  while ! ls | grep -q 'HITRANKR[.]LIS[.].*new$' && [ $i -lt 2000 ]; do i=$((i + 1)); sleep 0.01; done\n"
      "  kill -" +
      std::to_string(signalNumber) +
      " $(cat PID) ) &\n"
      "sh -c 'echo $$ > PID; exec \"$0\"' \"$PROGRAM\"\n"
      "status=$?\n"
      "kill $writer\n"
      "rm PID\n"
      "exit $status";
  const harness::RunResult r = runPrepared("hitrankr", setup, irisAnswers("DATA.DAT"));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 128 + signalNumber);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"HITRANKR.LIS", "old listing\n"}}));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledHalfWay, ::testing::Values(SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT, SIGXFSZ),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param));
                         });

TEST(TwentyAtOnce, EveryRunEndsNormallyAndTheListingIsOneRunsWhole) {
  // With and without an old listing in the folder: no run refuses another
  // (a file that appears between looking and creating), and the listing
  // left is whole, not records of two runs spliced together.
  for (const std::string before : {"", "echo old > HITRANKR.LIS\n"}) {
    const std::string setup = before +
                              "pids=\n"
                              "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do\n"
                              "  \"$PROGRAM\" < ANSWERS > /dev/null 2> ERR$i &\n"
                              "  pids=\"$pids $!\"\n"
                              "done\n"
                              "failed=0\n"
                              "for p in $pids; do wait $p || failed=$((failed + 1)); done\n"
                              "cat ERR* >&2\nrm ERR*\n"
                              "exit $failed";
    const harness::RunResult r =
        runPrepared("hitrankr", setup, "", {{"IRISVV.DAT", iris()}, {"ANSWERS", irisAnswers()}});
    EXPECT_EQ(r.exitStatus, 0) << before;
    EXPECT_EQ(r.error, "") << before;
    EXPECT_EQ(r.files.size(), 3u) << before;  // data, answers and the listing: nothing left beside them
    EXPECT_EQ(maskClock(harness::fileLeft(r, "HITRANKR.LIS")), irisListing()) << before;
  }
}

TEST(Replacing, TheNewListingKeepsTheOldListingsModeAndANewOneHasTheModeOfANewFile) {
  const std::tuple<std::string, std::string> cases[] = {
      {"umask 022\necho old > HITRANKR.LIS\nchmod 600 HITRANKR.LIS", "600\n"},  // kept private
      {"umask 077\necho old > HITRANKR.LIS\nchmod 644 HITRANKR.LIS", "644\n"},  // more than the umask lets through
      {"umask 022", "644\n"},
      {"umask 027", "640\n"},
  };
  for (const auto& [setup, mode] : cases) {
    const harness::RunResult r =
        runPrepared("hitrankr", setup, irisAnswers(), {{"IRISVV.DAT", iris()}}, "stat -c %a HITRANKR.LIS > MODE");
    EXPECT_EQ(r.exitStatus, 0) << setup;
    EXPECT_EQ(harness::fileLeft(r, "MODE"), mode) << setup;
    EXPECT_EQ(maskClock(harness::fileLeft(r, "HITRANKR.LIS")), irisListing()) << setup;
  }
}

TEST(OutOfMemory, IsARunTimeErrorAndTheFilesKeepWhatWasWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  const harness::RunResult r = runPrepared(harness::binaryPath("fmtio_memory"), "ulimit -v 400000", "");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, "\r\nrun-time error F6600\r\n- out of memory\r\n");
  EXPECT_EQ(r.output, "ALLOCATING\r\n");  // column 1 is carriage control
  EXPECT_EQ(harness::fileLeft(r, "OUT.LIS"), " BEFORE\r\n");
#endif
}

}  // namespace
