// predsel under hostile conditions and bytes: threads the system refuses,
// --best at its largest, a group column of identifiers, NUL bytes, escape
// sequences, UTF-16 and CR-only text, names that hold the CSV list's
// separator, non-blocking standard streams, a sparse file of 100 GB,
// priors that do not sum to 1, and a process bound to one processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/robustness_support.h"

namespace {

std::string iris() { return robustness::example("data/iris.csv"); }

// The bytes of a literal, NUL bytes included.
template <std::size_t n>
std::string bytes(const char (&literal)[n]) {
  return std::string(literal, n - 1);
}

// p predictors and two groups of n / 2 records of small random numbers.
std::string randomData(int p, int n) {
  std::string text = "g";
  for (int v = 1; v <= p; ++v) text += ",x" + std::to_string(v);
  text += "\n";
  std::uint32_t state = 2027;
  for (int i = 0; i < n; ++i) {
    text += i % 2 == 0 ? "a" : "b";
    for (int v = 0; v < p; ++v) {
      state = state * 1103515245u + 12345u;
      // Values from 0 to 31, so that no column of more than 32 records is
      // all different whole numbers, which would look like an identifier.
      text += "," + std::to_string(state >> 16 & 31u);
    }
    text += "\n";
  }
  return text;
}

harness::RunResult run(const std::string& command, const std::map<std::string, std::string>& files,
                       const std::string& input = "") {
  return robustness::runPrepared("predsel", command, input, files);
}

TEST(PredselHostile, AThreadTheSystemRefusesIsACleanFailure) {
  // Two threads allowed: the third of six fails to start.
  for (const std::string command :
       {"allsubsets iris.csv --group species --threads 6", "exchange iris.csv --group species --exact --threads 6",
        "hitrate iris.csv --group species --groups setosa,versicolor --threads 6"}) {
    SCOPED_TRACE(command);
    const harness::RunResult r =
        run(robustness::withFaults("FAULT_THREADS=2") + "\"$PROGRAM\" " + command + " --csv out.csv",
            {{"iris.csv", iris()}});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.error,
              "predsel: cannot start 6 threads: Resource temporarily unavailable; give fewer with --threads\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.files.count("out.csv"), 0u);
  }
}

TEST(PredselHostile, TheDefaultThreadsAreTheProcessorsTheRunMayUse) {
  // Bound to one processor, the search runs on the calling thread alone,
  // so that no thread need be started at all.
  const harness::RunResult bound =
      run("taskset -c 0 true 2>/dev/null || exit 77\n" + robustness::withFaults("FAULT_THREADS=0") +
              "taskset -c 0 \"$PROGRAM\" hitrate iris.csv --group species --groups setosa,versicolor --quiet",
          {{"iris.csv", iris()}});
  if (bound.exitStatus == 77) GTEST_SKIP() << "no taskset here";
  EXPECT_EQ(bound.exitStatus, 0) << bound.error;
  EXPECT_EQ(bound.output.rfind("predsel ", 0), 0u);
}

TEST(PredselHostile, TheLargestBestCostsWhatItKeeps) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space limit and a sanitizer's shadow memory do not go together";
#endif
  // Under a limit of 1 GB of address space: the 15 subsets of the iris on
  // four threads, and every one of the 262 143 subsets of 18 predictors,
  // each in one CSV line.
  const harness::RunResult r =
      run("ulimit -v 1000000\n\"$PROGRAM\" allsubsets iris.csv --group species --best 1000000 --threads 4 "
          "--csv iris_best.csv --quiet -o /dev/null && \"$PROGRAM\" allsubsets p18.csv --group g --best 1000000 "
          "--method exhaustive --threads 4 --csv all.csv --quiet -o /dev/null\nstatus=$?\nwc -l < all.csv > lines\n"
          "rm all.csv\nexit $status",
          {{"iris.csv", iris()}, {"p18.csv", randomData(18, 60)}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_EQ(std::count(r.files.at("iris_best.csv").begin(), r.files.at("iris_best.csv").end(), '\n'), 16);
  EXPECT_EQ(r.files.at("lines"), "262144\n");
}

TEST(PredselHostile, ListsBeyondTheDocumentedBoundAreRefusedBeforeTheSearch) {
  const std::map<std::string, std::string> files = {{"p20.csv", randomData(20, 60)}};
  const harness::RunResult hitrate = run("\"$PROGRAM\" hitrate p20.csv --group g --best 1000000", files);
  EXPECT_EQ(hitrate.exitStatus, 2);
  EXPECT_EQ(hitrate.error,
            "predsel: --best 1000000 and --best-per-size 5 would list 1000096 subsets in all, more than the 1000000 "
            "a run lists; ask for fewer\n");
  const harness::RunResult allsubsets = run("\"$PROGRAM\" allsubsets p20.csv --group g --best 200000", files);
  EXPECT_EQ(allsubsets.exitStatus, 2);
  EXPECT_EQ(allsubsets.error,
            "predsel: --best 200000 would list 1048575 subsets in all, more than the 1000000 a run lists; ask for "
            "fewer\n");
}

TEST(PredselHostile, AGroupColumnOfIdentifiersIsRefused) {
  // 200 000 records, each its own group: matched by hash, then refused.
  std::string ids = "id,x,y\n";
  for (int i = 0; i < 200000; ++i)
    ids += std::to_string(i) + "," + std::to_string(i % 7) + "," + std::to_string(i % 5) + "\n";
  const harness::RunResult r = run("\"$PROGRAM\" exchange ids.csv --group id", {{"ids.csv", ids}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error,
            "predsel: ids.csv: column 'id' makes a group of every record (200000 groups of 200000 records), which "
            "leaves no degrees of freedom within the groups; is it the column of the groups?\n");
}

TEST(PredselHostile, ANulByteInAValueIsShownInTheWholeMessage) {
  const harness::RunResult r = run("\"$PROGRAM\" allsubsets nul.csv --group g --vars x,y",
                                   {{"nul.csv", bytes("g,x,y\na,1,2\na,1\0x,3\nb,2,3\nb,3,1\n")}});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error, "predsel: nul.csv:3: column 'x': '1\\x00x' is not a number\n");
}

TEST(PredselHostile, ControlCharactersInNamesAndLabelsAreShownEscapedInTheReport) {
  // A label that would clear the screen, a name that would set the
  // window's title, a name with a line break and one with a NUL byte.
  const std::string data = bytes("g,\"x\x1b]0;pwned\x07\",\"two\nlines\",\"n\0ul\"\n") +
                           "a\x1b[2J,1,2,3\na\x1b[2J,2,3,1\nb,2,3,2\nb,3,1,1\nb,4,4,3\n";
  const harness::RunResult r =
      run("\"$PROGRAM\" allsubsets esc.csv --group g --max-size 1 --csv out.csv", {{"esc.csv", data}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_NE(r.output.find("Groups (g): a\\x1b[2J 2, b 3\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Predictors (3): x\\x1b]0;pwned\\x07 (1), two\\nlines (2), n\\x00ul (3)\n"),
            std::string::npos)
      << r.output;
  EXPECT_TRUE(std::none_of(r.output.begin(), r.output.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7f;
  })) << harness::visible(r.output);
  // The CSV table is data: its fields keep the bytes, quoted.
  EXPECT_NE(r.files.at("out.csv").find("\"two\nlines\""), std::string::npos);
}

TEST(PredselHostile, TextInAnotherEncodingOrWithCrAloneIsRefusedWithWhatItIs) {
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("g,x\na,1\na,2\nb,3\nb,4\n")) utf16 += std::string{c, '\0'};
  const harness::RunResult wide = run("\"$PROGRAM\" allsubsets wide.csv --group g", {{"wide.csv", utf16}});
  EXPECT_EQ(wide.exitStatus, 1);
  EXPECT_EQ(wide.error, "predsel: wide.csv: the file is UTF-16 (little-endian) text; save it as UTF-8 and run again\n");
  const harness::RunResult mac =
      run("\"$PROGRAM\" allsubsets mac.csv --group g", {{"mac.csv", "g,x\ra,3.2\ra,3.2\rb,1\rb,2\r"}});
  EXPECT_EQ(mac.exitStatus, 1);
  EXPECT_EQ(mac.error,
            "predsel: mac.csv: the lines end in CR alone (no LF); save the file with LF or CR LF line ends and run "
            "again\n");
}

TEST(PredselHostile, ANameHoldingTheListSeparatorIsQuotedInTheCsvList) {
  const harness::RunResult r =
      run("\"$PROGRAM\" allsubsets semi.csv --group g --min-size 2 --csv out.csv --quiet -o /dev/null",
          {{"semi.csv", "g,\"a;b\",\"say \"\"c\"\"\"\nx,1,2\nx,2,1\nx,3,3\ny,5,6\ny,6,4\ny,7,7\n"}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  const std::string& csv = r.files.at("out.csv");
  EXPECT_NE(csv.find(",2,\"\"\"a;b\"\";\"\"say \"\"\"\"c\"\"\"\"\"\"\","), std::string::npos) << csv;
}

TEST(PredselHostile, NonBlockingStandardStreamsAreWaitedOn) {
  // Standard input arrives late and standard output is read slowly, both
  // non-blocking: every byte is read and written all the same.
  const std::map<std::string, std::string> files = {{"p12.csv", randomData(12, 40)}};
  const std::string command = "\"$PROGRAM\" allsubsets - --group g --best 200 --quiet";
  const harness::RunResult expected = run("\"$PROGRAM\" allsubsets p12.csv --group g --best 200 --quiet", files);
  ASSERT_GT(expected.output.size(), 70000u);  // more than a pipe holds
  const harness::RunResult r = run(
      "(sleep 0.3; cat p12.csv) | " + robustness::withFaults("FAULT_NONBLOCKING=1") + command + " | (sleep 0.3; cat)",
      files);
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, [&] {
    std::string report = expected.output;
    const std::string name = "Data: p12.csv";
    report.replace(report.find(name), name.size(), "Data: <stdin>");
    return report;
  }());
}

TEST(PredselHostile, ASparseFileOf100GbIsRefusedByItsFirstLine) {
  const harness::RunResult r =
      run("truncate -s 100G sparse.csv 2>/dev/null || exit 77\n\"$PROGRAM\" allsubsets sparse.csv --group g\n"
          "status=$?\nrm -f sparse.csv\nexit $status",
          {});
  if (r.exitStatus == 77) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.error,
            "predsel: sparse.csv:1: the line is longer than 64 MiB without a line end; is this a text file?\n");
}

TEST(PredselHostile, PriorsThatDoNotSumToOneAreRefused) {
  // Every command that takes priors reads them by one rule.
  for (const std::string command : {"hitrate iris.csv --group species --groups setosa,versicolor",
                                    "rule iris.csv --group species --groups setosa,versicolor --vars petal_length",
                                    "allsubsets iris.csv --group species --groups setosa,versicolor --validate 5"}) {
    SCOPED_TRACE(command);
    const std::string run1 = "\"$PROGRAM\" " + command + " --priors ";
    const harness::RunResult off = run(run1 + "0.5,0.5000001", {{"iris.csv", iris()}});
    EXPECT_EQ(off.exitStatus, 2);
    EXPECT_EQ(off.error, "predsel: --priors: '0.5,0.5000001' must sum to 1\n");
    // Decimals that sum to 1 as written do, to the last bit of their reading.
    const harness::RunResult thirds =
        run(run1 + "0.3333333333333333,0.6666666666666667 > /dev/null", {{"iris.csv", iris()}});
    EXPECT_EQ(thirds.exitStatus, 0) << thirds.error;
  }
}

}  // namespace
