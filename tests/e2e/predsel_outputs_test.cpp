// How predsel writes its files: a full disk ends the run with a message and
// leaves nothing behind, --force replaces a file but never a device, and an
// existing file is kept without it, and closed standard streams are never
// taken by a file, and two spellings of one file are one name for two
// outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/robustness_support.h"

namespace {

std::string iris() { return robustness::example("data/iris.csv"); }

TEST(PredselOutputs, AFullDiskEndsTheRunAndLeavesNoFileBehind) {
  // A file system of one 4 KiB page in a mount namespace of the test's own:
  // the CSV table takes it, the JSON document of the iris lists finds no
  // room.
  const harness::RunResult r =
      robustness::runPrepared("predsel",
                              "mkdir FULL\n" + std::string(robustness::inOwnNamespace) +
                                  "mount -t tmpfs -o size=4096 tmpfs FULL || exit 77\n"
                                  "\"$0\" allsubsets iris.csv --group species --json FULL/out.json --csv FULL/out.csv\n"
                                  "status=$?\nls -A FULL > listing\nexit $status' \"$PROGRAM\"",
                              "", {{"iris.csv", iris()}});
  if (r.exitStatus == robustness::noNamespace) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error.rfind("predsel: cannot write 'FULL/out.json': No space left on device", 0), 0u) << r.error;
  EXPECT_EQ(r.output, "");  // the report waits for the files
  // The CSV table came first and was whole; the JSON document and its
  // temporary file are gone.
  EXPECT_EQ(r.files.at("listing"), "out.csv\n");
}

TEST(PredselOutputs, ForceReplacesAFileOrALinkButNeverADevice) {
  // A link is replaced itself: the file it points to is left alone.
  const std::string arguments = "allsubsets iris.csv --group species --best 1 --csv ";
  const harness::RunResult replaced =
      robustness::runPrepared("predsel",
                              "echo old > out.csv\necho kept > target.csv\nln -s target.csv link.csv\n"
                              "\"$PROGRAM\" " +
                                  arguments + "out.csv --force >/dev/null && \"$PROGRAM\" " + arguments +
                                  "link.csv --force >/dev/null && \"$PROGRAM\" " + arguments + "/dev/null --force",
                              "", {{"iris.csv", iris()}});
  EXPECT_EQ(replaced.exitStatus, 2);
  EXPECT_EQ(replaced.error, "predsel: '/dev/null' is not a regular file\n");
  EXPECT_EQ(replaced.files.at("out.csv").rfind("table,rank,size,variables,u_ratio\n", 0), 0u);
  EXPECT_EQ(replaced.files.at("link.csv"), replaced.files.at("out.csv"));
  EXPECT_EQ(replaced.files.at("target.csv"), "kept\n");
}

TEST(PredselOutputs, ClosedStandardStreamsTakeNoFileAndAClosedOutputIsAFailure) {
  // Started with 0, 1 and 2 closed, the files are whole and the report,
  // which has nowhere to go, makes the status 1.
  const std::string run = "\"$PROGRAM\" exchange iris.csv --group species --max-size 2 --csv ";
  const harness::RunResult r = robustness::runPrepared(
      "predsel", run + "open.csv >/dev/null\n" + run + "closed.csv <&- >&- 2>&-\necho $? > status", "",
      {{"iris.csv", iris()}});
  EXPECT_EQ(r.files.at("status"), "1\n");
  EXPECT_EQ(r.files.at("closed.csv"), r.files.at("open.csv"));
}

struct SameFileCase {
  const char* what;
  std::string setup;    // shell commands before the run
  std::string outputs;  // the output options
  std::string named;    // the name the message quotes
};

TEST(PredselOutputs, TwoSpellingsOfOneFileAreOneNameForTwoOutputsAndNothingIsWritten) {
  const std::string run = "\"$PROGRAM\" hitrate iris.csv --group species --groups setosa,versicolor --quiet ";
  const std::vector<SameFileCase> cases = {
      {"a new file, with and without ./", "", "--plot ./r.svg --plot-scores r.svg -o r.txt", "r.svg"},
      {"a new file through a folder and back", "mkdir a\n", "--plot a/../r.svg --plot-scores r.svg", "r.svg"},
      {"the tables, one a path", "", "--csv ./x.csv --json x.csv", "x.csv"},
      {"a file that exists, with --force", "echo old > r.svg\n", "--plot ./r.svg --plot-scores r.svg --force", "r.svg"},
      {"two links of one file, with --force", "echo old > r.svg\nln r.svg s.svg\n",
       "--plot r.svg --plot-scores s.svg --force", "s.svg"},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const harness::RunResult r =
        robustness::runPrepared("predsel",
                                c.setup + "ls -A -I before -I after > before\n" + run + c.outputs +
                                    "\nstatus=$?\nls -A -I before -I after > after\nexit $status",
                                "", {{"iris.csv", iris()}});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.error, "predsel: '" + c.named + "' is named for two outputs\n");
    EXPECT_EQ(r.output, "");
    // Nothing new and nothing replaced.
    EXPECT_EQ(r.files.at("after"), r.files.at("before"));
    if (r.files.count("r.svg") != 0) {
      EXPECT_TRUE(r.files.at("r.svg") == "old\n") << "r.svg was replaced";
    }
  }
}

}  // namespace
