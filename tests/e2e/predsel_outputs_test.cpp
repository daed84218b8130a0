// How predsel writes its files: all of them or none (a full disk, a
// file-size limit or a closed standard output leave every file as it was),
// an output is never an input nor the standard output it writes to,
// --force replaces a file whole with its mode kept, devices, FIFOs and
// /dev/stdout are written in place, nothing needs hard links, a signal
// leaves no temporary file, and two spellings of one file are one name for
// two outputs.
#include <gtest/gtest.h>

#include <map>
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
  // The CSV table was whole, but not the JSON document: neither is put in
  // place, and no temporary file is left.
  EXPECT_EQ(r.files.at("listing"), "");
}

TEST(PredselOutputs, ForceReplacesAFileOrALinkAndWritesADeviceInPlace) {
  // A link is replaced itself: the file it points to is left alone.  A
  // device is written as it is, with or without --force.
  const std::string arguments = "allsubsets iris.csv --group species --best 1 --csv ";
  const harness::RunResult replaced =
      robustness::runPrepared("predsel",
                              "echo old > out.csv\necho kept > target.csv\nln -s target.csv link.csv\n"
                              "\"$PROGRAM\" " +
                                  arguments + "out.csv --force >/dev/null && \"$PROGRAM\" " + arguments +
                                  "link.csv --force >/dev/null && \"$PROGRAM\" " + arguments +
                                  "/dev/null --force >/dev/null && \"$PROGRAM\" " + arguments + "/dev/null",
                              "", {{"iris.csv", iris()}});
  EXPECT_EQ(replaced.exitStatus, 0) << replaced.error;
  EXPECT_EQ(replaced.error, "");
  EXPECT_EQ(replaced.output.rfind("predsel ", 0), 0u);  // the report of the last run
  EXPECT_EQ(replaced.files.at("out.csv").rfind("table,rank,size,variables,u_ratio\n", 0), 0u);
  EXPECT_EQ(replaced.files.at("link.csv"), replaced.files.at("out.csv"));
  EXPECT_EQ(replaced.files.at("target.csv"), "kept\n");
}

TEST(PredselOutputs, ClosedStandardOutputFailsTheRunAndNoFileIsWritten) {
  // Started with 0, 1 and 2 closed, the report has nowhere to go: the
  // status is 1 and the CSV table, written beside its name, is taken back.
  const std::string run = "\"$PROGRAM\" exchange iris.csv --group species --max-size 2 --csv ";
  const harness::RunResult r = robustness::runPrepared(
      "predsel", run + "open.csv >/dev/null\n" + run + "closed.csv <&- >&- 2>&-\necho $? > status\nls -A > listing", "",
      {{"iris.csv", iris()}});
  EXPECT_EQ(r.files.at("status"), "1\n");
  EXPECT_EQ(r.files.at("listing"), "iris.csv\nlisting\nopen.csv\nstatus\n");
}

struct RefusedCase {
  const char* what;
  std::string setup;    // shell commands before the run
  std::string command;  // the run, after the program
  std::string error;    // its standard error
};

// Each run is refused with status 2 before the search, and every file in
// the folder is as it was.
void expectRefusedAndNothingChanged(const std::vector<RefusedCase>& cases,
                                    const std::map<std::string, std::string>& files) {
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string snapshot = "ls -lAi --time-style=+ -I before -I after; cat *.csv";
    const harness::RunResult r =
        robustness::runPrepared("predsel",
                                c.setup + "\n(" + snapshot + ") > before\n\"$PROGRAM\" " + c.command +
                                    "\nstatus=$?\n(" + snapshot + ") > after\nexit $status",
                                "", files);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.files.at("after"), r.files.at("before"));
  }
}

TEST(PredselOutputs, AnOutputThatIsAnInputIsRefusedBeforeTheSearch) {
  const std::string hitrate = "hitrate in.csv --group species --groups setosa,versicolor ";
  const std::string matrices =
      "exchange --error-matrix E.csv --hypothesis-matrix H.csv --error-df 147 --hypothesis-df 2 ";
  const std::string matrixFolder = "tests/e2e/predsel/exchange_matrices/input/";
  expectRefusedAndNothingChanged(
      {
          {"the data file as the CSV table", "", hitrate + "--csv in.csv --force",
           "predsel: 'in.csv' is an input of this run; it is never written\n"},
          {"the data file, without --force", "", hitrate + "--csv in.csv",
           "predsel: 'in.csv' is an input of this run; it is never written\n"},
          {"the data file as the report, through ./", "", hitrate + "-o ./in.csv --force",
           "predsel: './in.csv' is an input of this run; it is never written\n"},
          {"a link to the data file", "ln -s in.csv link.csv", hitrate + "--json link.csv --force",
           "predsel: 'link.csv' is an input of this run; it is never written\n"},
          {"a second name of the data file", "ln in.csv other.csv", hitrate + "--subjects other.csv --force",
           "predsel: 'other.csv' is an input of this run; it is never written\n"},
          {"standard input, read from the data file", "",
           "hitrate - --group species --groups setosa,versicolor --csv in.csv --force < in.csv",
           "predsel: 'in.csv' is an input of this run; it is never written\n"},
          {"the report, standard output appended to the data file", "", hitrate + ">> in.csv",
           "predsel: standard output is an input of this run; give the report a name with -o\n"},
          {"the error matrix as the JSON document", "", matrices + "--json E.csv --force",
           "predsel: 'E.csv' is an input of this run; it is never written\n"},
          {"the hypothesis matrix as the CSV table", "", matrices + "--csv H.csv --force",
           "predsel: 'H.csv' is an input of this run; it is never written\n"},
      },
      {{"in.csv", iris()},
       {"E.csv", harness::readFile(harness::sourcePath(matrixFolder + "E.csv"))},
       {"H.csv", harness::readFile(harness::sourcePath(matrixFolder + "H.csv"))}});
}

TEST(PredselOutputs, AFileThatIsTheReportsStandardOutputIsNotReplaced) {
  // The shell has cut out.txt for the report; the CSV table would replace
  // it and the report would go to a file no longer there.
  const harness::RunResult r = robustness::runPrepared(
      "predsel", "\"$PROGRAM\" allsubsets iris.csv --group species --csv out.txt --force > out.txt", "",
      {{"iris.csv", iris()}});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.error,
            "predsel: 'out.txt' is the standard output the report goes to; give the report a name with -o, or "
            "write this output elsewhere\n");
  // With the report named, standard output is free to be replaced.
  const harness::RunResult named = robustness::runPrepared(
      "predsel", "\"$PROGRAM\" allsubsets iris.csv --group species -o r.txt --csv out.txt --force > out.txt", "",
      {{"iris.csv", iris()}});
  EXPECT_EQ(named.exitStatus, 0) << named.error;
  EXPECT_EQ(named.files.at("out.txt").rfind("table,rank,size,variables,u_ratio\n", 0), 0u);
}

TEST(PredselOutputs, AReplacedFileKeepsItsModeAndANewOneGetsTheUmasks) {
  const harness::RunResult r = robustness::runPrepared(
      "predsel",
      "echo old > r.txt\necho old > c.csv\nchmod 600 r.txt\nchmod 640 c.csv\numask 022\n"
      "\"$PROGRAM\" allsubsets iris.csv --group species -o r.txt --csv c.csv --json new.json --force\n"
      "status=$?\nstat -c '%n %a' r.txt c.csv new.json > modes\nexit $status",
      "", {{"iris.csv", iris()}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_EQ(r.files.at("modes"), "r.txt 600\nc.csv 640\nnew.json 644\n");
  EXPECT_EQ(r.files.at("r.txt").rfind("predsel ", 0), 0u);
}

TEST(PredselOutputs, TheSuperuserKeepsAReplacedFilesOwnerAndAnotherUserIsRefusedIt) {
  // Run as root, a file of user 4321 stays theirs; run as user 4321, a
  // file of root's in a folder open to all is not taken over.
  const harness::RunResult r = robustness::runPrepared(
      "predsel",
      "[ \"$(id -u)\" = 0 ] && command -v setpriv >/dev/null || exit 77\n"
      "chmod 755 .\nmkdir open\nchmod 777 open\ncp iris.csv open/\necho old > open/theirs.csv\nchown 4321:4321 "
      "open/theirs.csv\n"
      "echo old > open/root.csv\n"
      "\"$PROGRAM\" allsubsets open/iris.csv --group species --csv open/theirs.csv --force -o /dev/null\n"
      "echo $? > status\nstat -c '%u:%g' open/theirs.csv > owner\n"
      "setpriv --reuid 4321 --regid 4321 --clear-groups \"$PROGRAM\" allsubsets open/iris.csv --group species "
      "--csv open/root.csv --force -o /dev/null 2> refused\necho $? >> refused\ncat open/root.csv >> refused",
      "", {{"iris.csv", iris()}});
  if (r.exitStatus == 77) GTEST_SKIP() << "not the superuser, or no setpriv";
  EXPECT_EQ(r.files.at("status"), "0\n");
  EXPECT_EQ(r.files.at("owner"), "4321:4321\n");
  EXPECT_EQ(r.files.at("refused"), "predsel: 'open/root.csv' belongs to another user; it is not replaced\n2\nold\n");
}

TEST(PredselOutputs, DevicesFifosAndStandardOutputAreWrittenInPlace) {
  const std::string run = "\"$PROGRAM\" allsubsets iris.csv --group species --best 1 --quiet ";
  // /dev/stdout, with or without --force, is standard output itself (a
  // pipe here): the CSV table comes through it after the report, and again
  // alone when the report has a name.
  const harness::RunResult stdoutLink =
      robustness::runPrepared("predsel", run + "--csv /dev/stdout --force && " + run + "--csv /dev/stdout -o r.txt", "",
                              {{"iris.csv", iris()}});
  EXPECT_EQ(stdoutLink.exitStatus, 0) << stdoutLink.error;
  const std::size_t table = stdoutLink.output.find("table,rank,size,variables,u_ratio\n");
  ASSERT_NE(table, std::string::npos) << stdoutLink.output;
  EXPECT_EQ(stdoutLink.output.rfind("predsel ", 0), 0u);
  const std::string csv = stdoutLink.output.substr(table, (stdoutLink.output.size() - table) / 2);
  EXPECT_EQ(stdoutLink.output.substr(table), csv + csv);
  // A FIFO is written, not replaced by a file.
  const harness::RunResult fifo = robustness::runPrepared(
      "predsel",
      "mkfifo pipe.csv\ncat pipe.csv > through.csv &\n" + run +
          "--csv pipe.csv -o r.txt\nstatus=$?\nwait\ntest -p pipe.csv || echo replaced\nexit $status",
      "", {{"iris.csv", iris()}});
  EXPECT_EQ(fifo.exitStatus, 0) << fifo.error;
  EXPECT_EQ(fifo.output, "");
  EXPECT_EQ(fifo.files.at("through.csv"), csv);
}

TEST(PredselOutputs, AFileSizeLimitFailsTheRunCleanlyAndKeepsTheOldFiles) {
  // The report and the CSV table fit under the limit, the JSON document
  // does not: no SIGXFSZ, a message, and every file as it was.  Standard
  // output under the limit fails the same way.
  const harness::RunResult r = robustness::runPrepared(
      "predsel",
      "echo old > c.csv\n(ulimit -f 4; exec \"$PROGRAM\" allsubsets iris.csv --group species -o r.txt --csv c.csv "
      "--json j.json --force)\nstatus=$?\nls -A > listing\n"
      "(ulimit -f 1; exec \"$PROGRAM\" allsubsets iris.csv --group species --quiet) > big.txt\necho $? >> listing\n"
      "exit $status",
      "", {{"iris.csv", iris()}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error,
            "predsel: cannot write 'j.json': File too large\n"
            "predsel: cannot write the report to standard output: File too large\n");
  EXPECT_EQ(r.files.at("c.csv"), "old\n");
  EXPECT_EQ(r.files.at("listing"), "c.csv\niris.csv\nlisting\n1\n");
}

TEST(PredselOutputs, ASignalWhileTheFilesAreWrittenLeavesNoTemporaryFile) {
  // SIGTERM arrives once the first file is complete beside its name: the
  // run ends by it, every temporary file is gone and the old file stays.
  const harness::RunResult r = robustness::runPrepared(
      "predsel",
      "echo old > c.csv\n" + robustness::withFaults("FAULT_TERM_AT_FSYNC=2") +
          "\"$PROGRAM\" allsubsets iris.csv --group species -o r.txt --csv c.csv --json j.json --force\n"
          "echo $? > status\nls -A > listing",
      "", {{"iris.csv", iris()}});
  EXPECT_EQ(r.files.at("status"), "143\n");  // 128 + SIGTERM
  EXPECT_EQ(r.files.at("listing"), "c.csv\niris.csv\nlisting\nstatus\n");
  EXPECT_EQ(r.files.at("c.csv"), "old\n");
}

TEST(PredselOutputs, NewFilesNeedNoHardLinksAndAnExistingNameIsStillRefused) {
  // A file system without hard links (vfat, SMB, many FUSE mounts) and
  // without RENAME_NOREPLACE: new outputs are put in place all the same.
  const std::string faults = robustness::withFaults("FAULT_LINK=EPERM FAULT_RENAMEAT2=EINVAL");
  const std::string run = "\"$PROGRAM\" allsubsets iris.csv --group species --quiet ";
  const harness::RunResult r = robustness::runPrepared(
      "predsel",
      run + "-o plain.txt --csv plain.csv\n" + faults + run + "-o r.txt --csv c.csv --json j.json\nstatus=$?\n" +
          faults + run + "--csv c.csv 2> refused\necho $? >> refused\nls -A > listing\nexit $status",
      "", {{"iris.csv", iris()}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_EQ(r.files.at("r.txt"), r.files.at("plain.txt"));
  EXPECT_EQ(r.files.at("c.csv"), r.files.at("plain.csv"));
  EXPECT_EQ(r.files.at("refused"), "predsel: 'c.csv' exists; give --force to replace it\n2\n");
  EXPECT_EQ(r.files.at("listing"), "c.csv\niris.csv\nj.json\nlisting\nplain.csv\nplain.txt\nr.txt\nrefused\n");
}

TEST(PredselOutputs, ANameTooLongIsRefusedBeforeTheSearch) {
  const std::string longName(300, 'x');
  const harness::RunResult r = robustness::runPrepared(
      "predsel", "\"$PROGRAM\" hitrate iris.csv --group species --groups setosa,versicolor --csv " + longName + ".csv",
      "", {{"iris.csv", iris()}});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.error, "predsel: cannot write '" + longName.substr(0, 64) + "...': File name too long\n");
  EXPECT_EQ(r.output, "");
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
