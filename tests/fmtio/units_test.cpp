#include <sys/stat.h>

#include "tests/fmtio/unit_fixture.h"

namespace {

using fmtio::closeUnit;
using fmtio::IoOptions;
using fmtio::openUnit;
using fmtio_test::UnitFixture;

constexpr IoOptions returnErrors{true, false};

class DiskFiles : public UnitFixture {};

TEST_F(DiskFiles, RecordsAreWrittenWithCrLfAndReadBack) {
  ASSERT_EQ(openUnit(7, "OUT.LIS", "NEW"), 0);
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
    ASSERT_EQ(closeUnit(5), 0);
  }
}

TEST_F(DiskFiles, EveryStatementAfterEndOfFileFailsWith6405UntilClosed) {
  putFile("IN.DAT", "x\n");
  ASSERT_EQ(openUnit(5, "IN.DAT", "OLD"), 0);
  std::string r;
  ASSERT_EQ(readRecord(5, r), 0);
  EXPECT_EQ(readRecord(5, r, {false, true}), fmtio::endOfFile);
  EXPECT_EQ(readRecord(5, r, returnErrors), 6405);
  EXPECT_EQ(writeRecords(5, {"y"}, false, returnErrors), 6405);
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
  EXPECT_EQ(runEnds([] { fmtio::endProgram(); }), 0);
  EXPECT_EQ(fileBytes("A.LIS"), "kept a\r\n");
  EXPECT_EQ(fileBytes("B.LIS"), "kept b\r\n");
  EXPECT_EQ(capture.output, "");
}

}  // namespace
