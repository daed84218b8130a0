/*
 * Exercises how units are connected to disk files, devices and the console, using OPEN, CLOSE and
 * whole records rather than FORMATs. A typical test puts a file in its private folder, opens a
 * unit on it, moves records with writeRecords and readRecord, closes the unit and then looks at
 * the bytes, since output is buffered and a replaced file keeps its old content until the close.
 * Statements return a failure when the options ask for it; otherwise it ends the run, which
 * runEnds turns into an exit status while capture keeps the report. Tests that need program
 * arguments or keyboard input call restart before their first OPEN.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fmtio/console.h"
#include "tests/fmtio/unit_fixture.h"

namespace {

using fmtio::closeUnit;
using fmtio::IoOptions;
using fmtio::openUnit;
using fmtio_test::statusBack;
using fmtio_test::UnitFixture;

class DiskFiles : public UnitFixture {};

TEST_F(DiskFiles, RecordsAreWrittenWithCrLfAndReadBack) {
  ASSERT_EQ(openUnit(7, "OUT.LIS", "NEW"), 0);
  // On disk a record is written as it is: column one is not taken off as carriage control, as it
  // is on the console.
  ASSERT_EQ(writeRecords(7, {" first", "", "1 column one is data"}), 0);
  ASSERT_EQ(closeUnit(7), 0);
  EXPECT_EQ(fileBytes("OUT.LIS"), " first\r\n\r\n1 column one is data\r\n");

  ASSERT_EQ(openUnit(7, "OUT.LIS", "OLD"), 0);
  std::string r;
  ASSERT_EQ(readRecord(7, r), 0);
  EXPECT_EQ(r, " first");
  ASSERT_EQ(readRecord(7, r), 0);
  EXPECT_EQ(r, "");
  ASSERT_EQ(readRecord(7, r), 0);
  EXPECT_EQ(r, "1 column one is data");
  EXPECT_EQ(readRecord(7, r, {false, true}), fmtio::endOfFile);
}

TEST_F(DiskFiles, RecordsLongerThanTheBufferAndManyRecords) {
  std::string longRecord(3000, 'x');
  // Marks the middle, so that pieces joined in the wrong order do not compare equal.
  longRecord[1500] = 'y';
  ASSERT_EQ(openUnit(8, "BIG.DAT", "UNKNOWN"), 0);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(writeRecords(8, {std::to_string(i)}), 0);
  ASSERT_EQ(writeRecords(8, {longRecord}), 0);
  ASSERT_EQ(closeUnit(8), 0);
  ASSERT_EQ(openUnit(8, "BIG.DAT", "OLD"), 0);
  std::string r;
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(readRecord(8, r), 0);
    ASSERT_EQ(r, std::to_string(i));
  }
  ASSERT_EQ(readRecord(8, r), 0);
  EXPECT_EQ(r, longRecord);
}

TEST_F(DiskFiles, UnknownOnAnExistingFileReplacesItsContentAtTheFirstWrite) {
  std::string old;
  for (int i = 1; i <= 10; ++i) old += "old record " + std::to_string(i) + "\r\n";
  putFile("REPORT.LIS", old);
  ASSERT_EQ(openUnit(7, "REPORT.LIS", "UNKNOWN"), 0);
  ASSERT_EQ(writeRecords(7, {"a", "b", "c"}), 0);
  ASSERT_EQ(closeUnit(7), 0);
  EXPECT_EQ(fileBytes("REPORT.LIS"), "a\r\nb\r\nc\r\n");
}

TEST_F(DiskFiles, WritingAfterReadingCutsTheFileThere) {
  putFile("MIX.DAT", "one\ntwo\nthree\nfour\n");
  ASSERT_EQ(openUnit(3, "MIX.DAT"), 0);
  std::string r;
  ASSERT_EQ(readRecord(3, r), 0);
  ASSERT_EQ(readRecord(3, r), 0);
  EXPECT_EQ(r, "two");
  // The two records already read keep their LF ends; the new one follows them with CR LF, and
  // three and four are gone.
  ASSERT_EQ(writeRecords(3, {"new"}), 0);
  ASSERT_EQ(closeUnit(3), 0);
  EXPECT_EQ(fileBytes("MIX.DAT"), "one\ntwo\nnew\r\n");
}

TEST_F(DiskFiles, InputRecordStructure) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> records;
  };
  // The literal with NUL bytes needs its length, as the conversion from const char* would stop at
  // the first one. Its 7 bytes are a, LF, b, Ctrl-Z and three NULs, the last being the literal's
  // own terminator.
  const Case cases[] = {
      {"last line without LF", "a\nlast", {"a", "last"}},
      {"Ctrl-Z after the last LF", "a\nb\n\x1a", {"a", "b"}},
      {"Ctrl-Z and NUL bytes at the very end", std::string("a\nb\x1a\0\0", 7), {"a", "b"}},
      {"CR ends the data", "12\r\n3\r4\n", {"12", "3"}},
      {"Ctrl-Z inside the file is data", "\x1a\nb\n", {"\x1a", "b"}},
      {"empty file", "", {}},
      {"empty lines are records", "\n\n", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putFile("IN.DAT", c.bytes);
    ASSERT_EQ(openUnit(5, "IN.DAT", "OLD"), 0);
    std::string r;
    for (const std::string& expected : c.records) {
      ASSERT_EQ(readRecord(5, r), 0);
      EXPECT_EQ(r, expected);
    }
    EXPECT_EQ(readRecord(5, r, {false, true}), fmtio::endOfFile);
    // The unit must be closed before the next case: it is marked as past the end, and opening the
    // same name again would not start over.
    ASSERT_EQ(closeUnit(5), 0);
  }
}

TEST_F(DiskFiles, EveryStatementAfterEndOfFileFailsWith6405UntilClosed) {
  putFile("IN.DAT", "x\n");
  ASSERT_EQ(openUnit(5, "IN.DAT", "OLD"), 0);
  std::string r;
  ASSERT_EQ(readRecord(5, r), 0);
  // The first READ past the end returns -1 and marks the unit. From then on reads and writes alike
  // give 6405, until a close and a new OPEN start at the first record again.
  EXPECT_EQ(readRecord(5, r, {false, true}), fmtio::endOfFile);
  EXPECT_EQ(readRecord(5, r, statusBack), 6405);
  EXPECT_EQ(writeRecords(5, {"y"}, false, statusBack), 6405);
  ASSERT_EQ(closeUnit(5), 0);
  ASSERT_EQ(openUnit(5, "IN.DAT", "OLD"), 0);
  EXPECT_EQ(readRecord(5, r), 0);
  EXPECT_EQ(r, "x");
}

TEST_F(DiskFiles, ScratchFilesVanishAtClose) {
  ASSERT_EQ(openUnit(9, "TEMP.TMP", "scratch"), 0);
  ASSERT_EQ(writeRecords(9, {"tmp"}), 0);
  struct stat st;
  EXPECT_EQ(stat("TEMP.TMP", &st), 0);
  ASSERT_EQ(closeUnit(9), 0);
  EXPECT_NE(stat("TEMP.TMP", &st), 0);
}

TEST_F(DiskFiles, ProgramEndClosesEveryUnitSoFilesKeepTheirRecords) {
  ASSERT_EQ(openUnit(7, "A.LIS", "NEW"), 0);
  ASSERT_EQ(openUnit(8, "B.LIS", "NEW"), 0);
  ASSERT_EQ(writeRecords(7, {"kept a"}), 0);
  ASSERT_EQ(writeRecords(8, {"kept b"}), 0);
  // The test closes no unit itself, so the records reach the files only if the end of the program
  // does it.
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_EQ(fileBytes("A.LIS"), "kept a\r\n");
  EXPECT_EQ(fileBytes("B.LIS"), "kept b\r\n");
  EXPECT_EQ(capture.output, "");
}

}  // namespace

namespace {

class Opening : public UnitFixture {};

TEST_F(Opening, BlankNamesTakeTheArgumentsInOrderThenPrompt) {
  restart("  data.txt \n", false, {"IN.DAT", "OUT.LIS"});
  putFile("IN.DAT", "in\n");
  // Units 5 and 6 take the two arguments in order. None is left for unit 7, so it prompts and
  // takes data.txt from the keyboard line, without the blanks around it.
  ASSERT_EQ(openUnit(5, "   ", "OLD"), 0);
  ASSERT_EQ(openUnit(6, "", "NEW"), 0);
  ASSERT_EQ(openUnit(7, ""), 0);
  EXPECT_EQ(capture.output, "File name missing or blank - please enter file name\r\nUNIT 7? ");
  ASSERT_EQ(writeRecords(6, {"to out"}), 0);
  ASSERT_EQ(writeRecords(7, {"to data"}), 0);
  std::string r;
  ASSERT_EQ(readRecord(5, r), 0);
  EXPECT_EQ(r, "in");
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_EQ(fileBytes("OUT.LIS"), "to out\r\n");
  EXPECT_EQ(fileBytes("data.txt"), "to data\r\n");
}

TEST_F(Opening, ThePromptIsRepeatedWhileTheAnswerIsBlank) {
  const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 12? ";
  // Redirected: the output's line stays open across each answer.
  restart("\n   \nX.DAT\n", false);
  ASSERT_EQ(writeRecords(6, {" OPENING"}), 0);
  ASSERT_EQ(openUnit(12, " "), 0);
  ASSERT_EQ(writeRecords(6, {" OPENED"}), 0);
  fmtio::detail::flushStandardStreams();
  // The answers are empty, blank and X.DAT, hence three prompts. OPENED has no CR LF yet because a
  // console line is ended by what comes after it.
  EXPECT_EQ(capture.output, "OPENING\r\n" + prompt + "\r\n" + prompt + "\r\n" + prompt + "\r\nOPENED");
  // At a terminal the user's Enter ended each line.
  restart("\n   \nX.DAT\n", true);
  ASSERT_EQ(writeRecords(6, {" OPENING"}), 0);
  ASSERT_EQ(openUnit(12, " "), 0);
  ASSERT_EQ(writeRecords(6, {" OPENED"}), 0);
  EXPECT_EQ(capture.output, "OPENING\r\n" + prompt + prompt + prompt + "OPENED");
}

TEST_F(Opening, NamesAreTrimmedAndCut) {
  std::string longName(100, 'n');
  // The argument is cut before it is trimmed: its first 80 characters are the blank and 79 n, so
  // the file name has 79. A name given to the OPEN keeps 81 of its 100.
  restart("", false, {" " + longName});
  ASSERT_EQ(openUnit(1, ""), 0);        // at most 80 characters of an argument
  ASSERT_EQ(openUnit(2, longName), 0);  // at most 81 of a given name
  ASSERT_EQ(openUnit(3, "  spaced.dat  "), 0);
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_TRUE(std::filesystem::exists(std::string(79, 'n')));  // the leading blank counted
  EXPECT_TRUE(std::filesystem::exists(std::string(81, 'n')));
  EXPECT_TRUE(std::filesystem::exists("spaced.dat"));
}

TEST_F(Opening, EndOfInputAtThePromptFailsTheOpen) {
  restart("");
  // There is no argument and no input line, so the prompt meets the end of input. No name was
  // found, so the report shows OPEN().
  EXPECT_EQ(runEnds([] { openUnit(7, ""); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6501: OPEN()\r\n- end of file encountered\r\n");
}

TEST_F(Opening, AUnitNotConnectedIsConnectedByABlankName) {
  restart("", false, {"AUTO.DAT"});
  putFile("AUTO.DAT", "auto\n");
  std::string r;
  // The READ itself connects unit 11 as if by an OPEN with a blank name, which takes the next
  // argument.
  ASSERT_EQ(readRecord(11, r), 0);
  EXPECT_EQ(r, "auto");
}

TEST_F(Opening, StatusErrors) {
  putFile("OLD.DAT", "x\n");
  std::filesystem::create_directory("FOLDER");
  // 6416 is a file or folder that does not exist, 6415 a file that exists although NEW or SCRATCH
  // needs a new one, 6414 a folder in place of a file, and 6412 an unknown word for the status or
  // the blank setting. Words are matched whole, so OLDER is not OLD, but case and outer blanks do
  // not count.
  EXPECT_EQ(openUnit(1, "MISSING.DAT", "OLD", "NULL", statusBack), 6416);
  EXPECT_EQ(openUnit(1, "OLD.DAT", "NEW", "NULL", statusBack), 6415);
  EXPECT_EQ(openUnit(1, "OLD.DAT", "SCRATCH", "NULL", statusBack), 6415);
  EXPECT_EQ(openUnit(1, "FOLDER", "OLD", "NULL", statusBack), 6414);
  EXPECT_EQ(openUnit(1, "NODIR/X.DAT", "NEW", "NULL", statusBack), 6416);
  EXPECT_EQ(openUnit(1, "OLD.DAT", "OLDER", "NULL", statusBack), 6412);
  EXPECT_EQ(openUnit(1, "OLD.DAT", "OLD", "ZEROS", statusBack), 6412);
  EXPECT_EQ(openUnit(1, "OLD.DAT", "  old ", " zero", statusBack), 0);
  EXPECT_EQ(fileBytes("OLD.DAT"), "x\n");
}

TEST_F(Opening, TooManyOpenFilesIs6417AndEndsTheRunThoughTheStatusWasAskedFor) {
  // No other name would open either: asking again would only loop.
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup gives the lowest free descriptor. The limit is one above the highest number allowed, so
  // setting it to this value leaves no descriptor for the OPEN.
  int lowest = dup(0);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  putFile("OLD.DAT", "x\n");
  for (const char* status : {"NEW", "OLD", "UNKNOWN"}) {
    capture.error.clear();
    // The limit holds only for the OPEN itself: the sanitizers' run-time
    // needs descriptors of its own around it.
    const int exitStatus = runEnds([status, &tight] {
      setrlimit(RLIMIT_NOFILE, &tight);
      // NEW gets a name that does not exist; with OLD.DAT it could fail with 6415 instead.
      openUnit(1, status[0] == 'N' ? "ANY.DAT" : "OLD.DAT", status, "NULL", statusBack);
    });
    // Restored before the checks, because the limit belongs to the whole process and outlasts the
    // ended run.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(exitStatus, 1) << status;
    EXPECT_EQ(capture.error, std::string("\r\nrun-time error F6417: OPEN(") +
                                 (status[0] == 'N' ? "ANY.DAT" : "OLD.DAT") + ")\r\n- too many open files\r\n")
        << status;
  }
}

TEST_F(Opening, AFileHeldByAnotherUnitIs6413) {
  ASSERT_EQ(openUnit(7, "Shared.Dat", "NEW"), 0);
  EXPECT_EQ(openUnit(8, "SHARED.DAT", "UNKNOWN", "NULL", statusBack), 6413);
  EXPECT_EQ(runEnds([] { openUnit(8, "shared.dat"); }), 1);
  EXPECT_EQ(capture.error,
            "\r\nrun-time error F6413: OPEN(shared.dat)\r\n- file already connected to another unit\r\n");
}

TEST_F(Opening, TheNullDeviceMayServeManyUnits) {
  ASSERT_EQ(openUnit(7, "NUL"), 0);
  // The part before the period makes this the null device too, and the rule that one file serves
  // one unit does not apply to it.
  ASSERT_EQ(openUnit(8, "nul.lst"), 0);
  ASSERT_EQ(writeRecords(7, {" gone"}), 0);
  std::string r;
  EXPECT_EQ(readRecord(8, r, {false, true}), fmtio::endOfFile);
  EXPECT_EQ(readRecord(8, r, {false, true}), fmtio::endOfFile);  // a device is never marked
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_EQ(capture.output, "");
  EXPECT_FALSE(std::filesystem::exists("NUL"));
}

TEST_F(Opening, TwentyUnitsAtMost) {
  for (int u = 1; u <= 20; ++u) ASSERT_EQ(openUnit(u, "F" + std::to_string(u) + ".DAT"), 0);
  EXPECT_EQ(openUnit(21, "F21.DAT", "UNKNOWN", "NULL", statusBack), 6418);
  // Opening a connected unit on its own file needs no further place, so it succeeds at the limit;
  // closing unit 3 then makes room for unit 21.
  ASSERT_EQ(openUnit(20, "F20.DAT", "UNKNOWN", "ZERO"), 0);  // the same file again
  ASSERT_EQ(closeUnit(3), 0);
  EXPECT_EQ(openUnit(21, "F21.DAT", "UNKNOWN", "NULL", statusBack), 0);
}

TEST_F(Opening, TheSameFileAgainOnlyChangesBlankZero) {
  putFile("IN.DAT", "1\n2\n");
  ASSERT_EQ(openUnit(5, "IN.DAT", "OLD"), 0);
  std::string r;
  ASSERT_EQ(readRecord(5, r), 0);
  using namespace fmtio::detail;
  fmtio::IoStatus s;
  EXPECT_FALSE(blanksAreZeros(*unitForTransfer(5, Direction::input, Statement::read, {}, s)));
  // The name differs only in case, so this is the same file: the unit stays at its position and
  // the next READ gives the second record.
  ASSERT_EQ(openUnit(5, "in.dat", "OLD", "ZERO"), 0);
  EXPECT_TRUE(blanksAreZeros(*unitForTransfer(5, Direction::input, Statement::read, {}, s)));
  ASSERT_EQ(readRecord(5, r), 0);
  EXPECT_EQ(r, "2");
}

TEST_F(Opening, AnotherFileOnTheSameUnitClosesTheFirst) {
  ASSERT_EQ(openUnit(7, "FIRST.LIS", "NEW"), 0);
  ASSERT_EQ(writeRecords(7, {"one"}), 0);
  // This OPEN closes the first file, which writes out its buffer, so FIRST.LIS is complete without
  // a CLOSE and free for another unit.
  ASSERT_EQ(openUnit(7, "SECOND.LIS", "NEW"), 0);
  EXPECT_EQ(fileBytes("FIRST.LIS"), "one\r\n");
  EXPECT_EQ(openUnit(8, "FIRST.LIS", "OLD"), 0);  // no longer held
}

TEST_F(Opening, TheConsoleByName) {
  ASSERT_EQ(openUnit(7, "con.dat"), 0);
  ASSERT_EQ(openUnit(8, "USER"), 0);
  ASSERT_EQ(writeRecords(7, {" one"}), 0);
  ASSERT_EQ(writeRecords(8, {"0two"}), 0);
  ASSERT_EQ(writeRecords(6, {"+three"}), 0);
  ASSERT_EQ(closeUnit(7), 0);
  // All three units share one console line. The blank of the first record is dropped, 0 ends the
  // line and adds an empty one, + returns to the start of the same line with a lone CR, and the
  // close ends the line still open.
  EXPECT_EQ(capture.output, "one\r\n\r\ntwo\rthree\r\n");
  EXPECT_FALSE(std::filesystem::exists("con.dat"));
}

TEST_F(Opening, StandardErrorByName) {
  ASSERT_EQ(openUnit(9, "Err"), 0);
  ASSERT_EQ(writeRecords(9, {" warning", " again"}), 0);
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_EQ(capture.error, "warning\r\nagain\r\n");
  EXPECT_EQ(capture.output, "");
}

TEST_F(Opening, DeviceNamesOnlyBeforeTheLastPeriod) {
  // The device check looks at what stands before the last period: here my, CONS and nul.x, none of
  // which is a device name.
  ASSERT_EQ(openUnit(7, "my.con", "NEW"), 0);
  ASSERT_EQ(openUnit(8, "CONS", "NEW"), 0);
  ASSERT_EQ(openUnit(9, "nul.x.y", "NEW"), 0);
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_TRUE(std::filesystem::exists("my.con"));
  EXPECT_TRUE(std::filesystem::exists("CONS"));
  EXPECT_TRUE(std::filesystem::exists("nul.x.y"));
}

TEST_F(Opening, APrinterThatTheMachineLacksFailsTheOpen) {
  if (std::filesystem::exists("/dev/lp0")) GTEST_SKIP() << "this machine has a printer device";
  EXPECT_EQ(openUnit(7, "PRN", "UNKNOWN", "NULL", statusBack), 6416);
  EXPECT_EQ(openUnit(7, "lpt1.txt", "UNKNOWN", "NULL", statusBack), 6416);
}

TEST_F(Opening, AWriteTheSystemDoesNotCompleteIs6422WhenTheDiskIsFull) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  ASSERT_EQ(openUnit(7, "/dev/full", "OLD"), 0);
  ASSERT_EQ(writeRecords(7, {"x"}), 0);  // still in the buffer
  // The device /dev/full can be opened but refuses data as a full disk does. The record was only
  // buffered, so the failure shows up in the close.
  EXPECT_EQ(closeUnit(7, statusBack), 6422);
}

TEST_F(Opening, CloseOfAUnitNotConnectedIsIgnored) { EXPECT_EQ(closeUnit(33), 0); }

TEST_F(Opening, TheSameFileUnderAnotherNameIs6413) {
  putFile("DATA.DAT", "x\n");
  std::filesystem::create_hard_link("DATA.DAT", "HARD.DAT");
  std::filesystem::create_symlink("DATA.DAT", "SOFT.DAT");
  ASSERT_EQ(openUnit(5, "DATA.DAT", "OLD"), 0);
  // These reach the same file by a path, a hard link and a symbolic link, so comparing names would
  // not be enough. The UNKNOWN opens must fail without changing the file, as the last check shows.
  for (const char* other : {"./DATA.DAT", "HARD.DAT", "SOFT.DAT"}) {
    EXPECT_EQ(openUnit(7, other, "OLD", "NULL", statusBack), 6413) << other;
    EXPECT_EQ(openUnit(7, other, "UNKNOWN", "NULL", statusBack), 6413) << other;
  }
  ASSERT_EQ(closeUnit(5), 0);
  EXPECT_EQ(openUnit(7, "HARD.DAT", "OLD", "NULL", statusBack), 0);
  EXPECT_EQ(fileBytes("DATA.DAT"), "x\n");
}

TEST_F(Opening, AProgramsOwnNameIsNeverOpenedThroughALink) {
  putFile("ELSEWHERE.TXT", "keep\n");
  std::filesystem::create_symlink("ELSEWHERE.TXT", "OWN.LIS");
  std::filesystem::create_symlink("NOWHERE.TXT", "GONE.LIS");
  // With ownName set the name must not be a link: a write would otherwise go to ELSEWHERE.TXT, or
  // create NOWHERE.TXT through the dangling link.
  const IoOptions own{.returnErrors = true, .ownName = true};
  EXPECT_EQ(openUnit(7, "OWN.LIS", "UNKNOWN", "NULL", own), 6414);
  EXPECT_EQ(openUnit(7, "GONE.LIS", "UNKNOWN", "NULL", own), 6414);
  EXPECT_EQ(runEnds([] { openUnit(7, "OWN.LIS", "UNKNOWN", "NULL", {.ownName = true}); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6414: OPEN(OWN.LIS)\r\n- file is a symbolic link\r\n");
  EXPECT_EQ(fileBytes("ELSEWHERE.TXT"), "keep\n");
  EXPECT_FALSE(std::filesystem::exists("NOWHERE.TXT"));
  // A name the user gave may be a link, as before.
  ASSERT_EQ(openUnit(8, "OWN.LIS", "OLD"), 0);
  std::string r;
  ASSERT_EQ(readRecord(8, r), 0);
  EXPECT_EQ(r, "keep");
}

TEST_F(DiskFiles, AReplacedFileKeepsItsOldContentUntilTheUnitIsClosed) {
  putFile("REPORT.LIS", "old\r\n");
  ASSERT_EQ(openUnit(7, "REPORT.LIS", "UNKNOWN"), 0);
  ASSERT_EQ(writeRecords(7, {std::string(3000, 'n')}), 0);  // past the buffer: on the disk
  // The new records are collected in a replacement that takes over the name at the close, so the
  // old bytes stay readable until then.
  EXPECT_EQ(fileBytes("REPORT.LIS"), "old\r\n");
  ASSERT_EQ(closeUnit(7), 0);
  EXPECT_EQ(fileBytes("REPORT.LIS"), std::string(3000, 'n') + "\r\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1u);  // no replacement left beside it
}

TEST_F(DiskFiles, UnknownOnAMissingFileIsNoFailureWhenAnotherRunCreatesItMeanwhile) {
  ASSERT_EQ(openUnit(7, "RACE.LIS", "UNKNOWN"), 0);
  // Plays the other run, which creates the file between the OPEN and the first WRITE; the content
  // of this unit then replaces it.
  putFile("RACE.LIS", "the other run's\r\n");
  ASSERT_EQ(writeRecords(7, {"mine"}), 0);
  ASSERT_EQ(closeUnit(7), 0);
  EXPECT_EQ(fileBytes("RACE.LIS"), "mine\r\n");
  // Opened and closed without a record, it is an empty file.
  ASSERT_EQ(openUnit(7, "EMPTY.LIS", "UNKNOWN"), 0);
  ASSERT_EQ(closeUnit(7), 0);
  EXPECT_EQ(fileBytes("EMPTY.LIS"), "");
}

TEST_F(DiskFiles, RecordsHaveALengthLimit) {
  const std::size_t limit = fmtio::detail::maxRecordLength;
  EXPECT_EQ(limit, 1048576u);
  struct Case {
    const char* what;
    std::string bytes;
    fmtio::IoStatus status;
  };
  // The NUL case has no line end to stop at, so the limit must also hold while bytes are still
  // being gathered, even though NULs at the very end of a file are not data.
  const Case cases[] = {
      {"a record of exactly the limit", std::string(limit, 'x') + "\n", 0},
      {"one character more", std::string(limit + 1, 'x') + "\n", 6510},
      // The line end is not counted, CR LF no more than LF.
      {"exactly the limit then CR LF", std::string(limit, 'x') + "\r\n", 0},
      {"one character more then CR LF", std::string(limit + 1, 'x') + "\r\n", 6510},
      {"NUL bytes without a line end", std::string(limit + 1, '\0'), 6510},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putFile("LONG.DAT", c.bytes);
    ASSERT_EQ(openUnit(5, "LONG.DAT", "OLD"), 0);
    std::string r;
    EXPECT_EQ(readRecord(5, r, statusBack), c.status);
    ASSERT_EQ(closeUnit(5), 0);
    // Installing the library again leaves unit 5 unconnected, so it now reads these bytes from the
    // console.
    restart(c.bytes, false);  // the same as redirected answers
    EXPECT_EQ(readRecord(5, r, statusBack), c.status);
  }
}

}  // namespace

namespace {

class SystemFailures : public UnitFixture {};

TEST_F(SystemFailures, AWriteTheSystemRefusesIs6421) {
  // The system normally refuses to open this file for writing, so it is
  // opened read-only and the first WRITE fails.
  // Where the system opens it for writing after all, the refusal comes when
  // the buffered record is written at close.
  ASSERT_EQ(openUnit(7, "/proc/version", "OLD"), 0);
  fmtio::IoStatus write = writeRecords(7, {"x"}, false, {true, false});
  fmtio::IoStatus close = fmtio::closeUnit(7, {true, false});
  EXPECT_EQ(write == 0 ? close : write, 6421);
}

TEST_F(SystemFailures, AReadTheSystemFailsIs6500) {
  // This file can be opened, but a read at its start fails because no memory is mapped at address
  // 0, which gives a genuine read error without faulty hardware.
  ASSERT_EQ(openUnit(7, "/proc/self/mem", "OLD"), 0);
  std::string r;
  EXPECT_EQ(runEnds([&] { readRecord(7, r); }), 1);
  EXPECT_EQ(capture.error,
            "\r\nrun-time error F6500: READ(/proc/self/mem)\r\n- read failure reported by the system\r\n");
}

}  // namespace
