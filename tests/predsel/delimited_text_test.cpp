/*
 * Checks how delimited text becomes a table of header, fields and line numbers, and the exact
 * message for each kind of input that is refused. Tests on strings call parseDelimitedText
 * directly and flatten the table with recordsOf, while failureOf turns a thrown CommandError into
 * a message and an exit status to compare. The DelimitedFile tests write real files into a scratch
 * folder first, for what depends on reading: paths, system errors, the line length limit and
 * standard input. For the last of these, withStandardInput swaps the process's descriptor 0 for
 * the length of one call.
 */
#include "predsel/input/delimited_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "predsel/command_error.h"
#include "predsel/input/column_names.h"
#include "predsel/input/delimiter.h"
#include "predsel/input/text_source.h"
#include "tests/harness/run_program.h"
#include "tests/harness/scratch_folder.h"
#include "tests/predsel/command_failure.h"

namespace predsel {
namespace {

using testing::failureOf;
using Rows = std::vector<std::vector<std::string>>;

// Copies every field into a string, so that a whole table compares with a nested brace list in one
// expectation. The header is not part of the result; tests compare it on its own.
Rows recordsOf(const DelimitedTable& table) {
  Rows rows;
  for (std::size_t r = 0; r < table.recordCount(); ++r) {
    rows.emplace_back();
    for (std::size_t c = 0; c < table.columnCount(); ++c) rows.back().emplace_back(table.field(r, c));
  }
  return rows;
}

// With `given` empty the parser has to detect the delimiter; otherwise it is told, and `expected`
// repeats the same one.
struct SplitCase {
  const char* what;
  std::string text;
  std::optional<Delimiter> given;
  Delimiter expected;
};

TEST(DelimitedText, EachDelimiterGivenOrDetected) {
  const SplitCase cases[] = {
      {"comma", "x,y,g\n1.5,2,a\n3, 4 ,b\n", std::nullopt, Delimiter::comma},
      {"semicolon with decimal commas in the data", "x;y;g\n1,5;2;a\n3;4;b\n", std::nullopt, Delimiter::semicolon},
      {"tab", "x\ty\tg\n1.5\t2\ta\n3\t 4 \tb\n", std::nullopt, Delimiter::tab},
      {"blanks: runs of blanks and tabs, blanks at the ends", "  x   y\tg\n1.5 2  a \n\t3 \t 4 b\n", std::nullopt,
       Delimiter::blanks},
      {"comma given", "x,y,g\n1.5,2,a\n3,4,b\n", Delimiter::comma, Delimiter::comma},
      {"semicolon given", "x;y;g\n1,5;2;a\n3;4;b\n", Delimiter::semicolon, Delimiter::semicolon},
      {"tab given", "x\ty\tg\n1.5\t2\ta\n3\t4\tb\n", Delimiter::tab, Delimiter::tab},
      {"blanks given", "x y g\n1.5 2 a\n3 4 b\n", Delimiter::blanks, Delimiter::blanks},
  };
  for (const SplitCase& c : cases) {
    const DelimitedTable table = parseDelimitedText(c.text, "t.csv", c.given);
    EXPECT_EQ(table.delimiter, c.expected) << c.what;
    EXPECT_EQ(table.header, (std::vector<std::string>{"x", "y", "g"})) << c.what;
    // Splitting does not touch decimal commas, so the first field of the semicolon cases stays
    // "1,5"; turning text into numbers is not part of this step.
    const std::string first = c.expected == Delimiter::semicolon ? "1,5" : "1.5";
    EXPECT_EQ(recordsOf(table), (Rows{{first, "2", "a"}, {"3", "4", "b"}})) << c.what;
  }
}

TEST(DelimitedText, DetectionLooksOutsideQuotesAndAtTheRecords) {
  struct Case {
    const char* what;
    std::string text;
    Delimiter expected;
  };
  // In the second case a semicolon would cut the header into two fields but each record into one,
  // whereas a comma gives two everywhere. In the third the header has no comma, so the comma in
  // "1,5" cannot win, and blanks remain.
  const Case cases[] = {
      {"commas inside quoted names do not count", "\"a,b\";c\n1;2\n", Delimiter::semicolon},
      {"a semicolon in one name only, records split by commas", "a;b,c\n1,2\n3,4\n", Delimiter::comma},
      {"blanks when no candidate fits every record", "x y\n1,5 2\n3 4\n", Delimiter::blanks},
      {"one column", "x\n1\n2\n", Delimiter::blanks},
  };
  for (const Case& c : cases) EXPECT_EQ(parseDelimitedText(c.text, "t.csv").delimiter, c.expected) << c.what;
  // A comma file with a short record among the first ones is still read as
  // one, so that the record is named rather than the file split wrongly.
  EXPECT_EQ(failureOf([] { parseDelimitedText("a,b,c\n1,2,3\n4,5\n", "t.csv"); }).message,
            "t.csv:3: 2 fields where the header has 3");
}

TEST(DelimitedText, QuotedFieldsHoldDelimitersQuotesAndLineBreaks) {
  const DelimitedTable table = parseDelimitedText(
      "\"area, mean\",\"say \"\"hi\"\"\",\"two\nlines\"\n"
      "\" padded \",\"a;b\",\"x\r\ny\"\n"
      "  \"q\"  ,\"\",plain  \n",
      "q.csv");
  EXPECT_EQ(table.header, (std::vector<std::string>{"area, mean", "say \"hi\"", "two\nlines"}));
  // Blanks inside the quotes belong to the field, as in " padded ", while those outside them are
  // dropped, as around "q" and after plain. The CR LF within quotes is kept byte for byte.
  EXPECT_EQ(recordsOf(table), (Rows{{" padded ", "a;b", "x\r\ny"}, {"q", "", "plain"}}));
  EXPECT_EQ(table.recordLines, (std::vector<std::size_t>{3, 5}));
}

TEST(DelimitedText, BlanksModeQuotesFieldsWithBlanksAndEmptyOnes) {
  // A run of blanks counts as one delimiter in this mode, so an empty field has to be written as a
  // pair of quotes to be seen at all.
  const DelimitedTable table = parseDelimitedText("name  \"long name\"\n\"a b\"\t\"\"\n", "b.txt", Delimiter::blanks);
  EXPECT_EQ(table.header, (std::vector<std::string>{"name", "long name"}));
  EXPECT_EQ(recordsOf(table), (Rows{{"a b", ""}}));
}

TEST(DelimitedText, ByteOrderMarkLineEndsAndEmptyLines) {
  const DelimitedTable table =
      parseDelimitedText("\xEF\xBB\xBF\r\nx,g\r\n1,a\r\n\r\n   \r\n\"2\nb\",c\r\n3,d", "crlf.csv");
  EXPECT_EQ(table.headerLine, 2u);
  EXPECT_EQ(table.header, (std::vector<std::string>{"x", "g"}));
  EXPECT_EQ(recordsOf(table), (Rows{{"1", "a"}, {"2\nb", "c"}, {"3", "d"}}));
  EXPECT_EQ(table.recordLines, (std::vector<std::size_t>{3, 6, 8}));
}

TEST(DelimitedText, RecordsThatDoNotFitAreErrorsWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"short record", "a,b,c\n1,2,3\n\n4,5\n", "d.csv:4: 2 fields where the header has 3"},
      {"long record", "a,b,c\n1,2,3,4\n", "d.csv:2: 4 fields where the header has 3"},
      {"one field", "a;b\n1;2\n3\n", "d.csv:3: 1 field where the header has 2"},
      {"quote inside an unquoted field", "a,b\n1,2\n3,4\"\n",
       "d.csv:3: misplaced quote (a field with a quote in it must be quoted whole, each of its quotes doubled)"},
      {"text after a closing quote", "a,b\n\"1\"x,2\n",
       "d.csv:2: misplaced quote (a field with a quote in it must be quoted whole, each of its quotes doubled)"},
      {"quote never closed", "a,b\n1,2\n3,\"4\n5,6\n", "d.csv:3: a quoted field in this record is never closed"},
      {"empty file", "", "d.csv: the file is empty (no header line)"},
      {"only a byte-order mark and empty lines", "\xEF\xBB\xBF\n \r\n\n", "d.csv: the file is empty (no header line)"},
  };
  for (const Case& c : cases) {
    const testing::Failure failure = failureOf([&] { parseDelimitedText(c.text, "d.csv"); });
    EXPECT_EQ(failure.message, c.message) << c.what;
    // Faults in the content of the data give exit status 1; a delimiter name that is not known,
    // below, gives 2.
    EXPECT_EQ(failure.exitStatus, 1) << c.what;
  }
}

// The sign and the word are both accepted, and for the tab also the character itself, as a shell
// may pass it on.
TEST(DelimiterName, TheNamesAUserGives) {
  EXPECT_EQ(delimiterFromName(","), Delimiter::comma);
  EXPECT_EQ(delimiterFromName("semicolon"), Delimiter::semicolon);
  EXPECT_EQ(delimiterFromName("tab"), Delimiter::tab);
  EXPECT_EQ(delimiterFromName("\t"), Delimiter::tab);
  EXPECT_EQ(delimiterFromName("blanks"), Delimiter::blanks);
  const testing::Failure failure = failureOf([] { delimiterFromName("|"); });
  EXPECT_EQ(failure.message, "unknown delimiter '|' (use ',', ';', 'tab' or 'blanks')");
  EXPECT_EQ(failure.exitStatus, 2);
}

// Gives each test its own scratch folder to hold the input files. The leading :: is needed because
// inside predsel the plain name `testing` finds predsel::testing, which has no Test class.
class DelimitedFile : public ::testing::Test {
 protected:
  // Returns the path of the file just written, so that a call can be nested as the argument of the
  // function that reads it.
  std::string write(const std::string& name, const std::string& bytes) {
    folder_.put(name, bytes);
    return folder_.path(name);
  }
  harness::ScratchFolder folder_{"predsel-input"};
};

TEST_F(DelimitedFile, ReadsAFileAndNamesItAsGiven) {
  const std::string path = write("s.csv", "x;g\n1;a\n2\n");
  const DelimitedTable table = readDelimitedFile(write("t.csv", "x;g\n1;a\n"));
  EXPECT_EQ(table.source, folder_.path("t.csv"));
  EXPECT_EQ(recordsOf(table), (Rows{{"1", "a"}}));
  EXPECT_EQ(failureOf([&] { readDelimitedFile(path); }).message, path + ":3: 1 field where the header has 2");
  EXPECT_EQ(failureOf([] { readDelimitedFile("no/such.csv"); }).message,
            "no/such.csv: cannot read: No such file or directory");
  EXPECT_EQ(failureOf([&] { readDelimitedFile(folder_.path()); }).message,
            folder_.path() + ": cannot read: Is a directory");
}

TEST_F(DelimitedFile, ALineWithoutEndIsRefusedBeforeItFillsMemory) {
  // /dev/zero has no end and no line end, so getting an answer at all shows that the limit is
  // applied during reading and not after it.
  EXPECT_EQ(failureOf([] { readDelimitedFile("/dev/zero"); }).message,
            "/dev/zero:1: the line is longer than 64 MiB without a line end; is this a text file?");
  // The limit as the file is read, before any parsing.
  std::string bytes = "x,g\n1,a\n";
  bytes.append(longestLine + 1, '7');
  EXPECT_EQ(failureOf([&] { readSource(write("long.csv", bytes)); }).message,
            folder_.path("long.csv") + ":3: the line is longer than 64 MiB without a line end; is this a text file?");
  bytes.resize(8 + longestLine);
  EXPECT_EQ(readSource(write("longest.csv", bytes + "\n")).bytes.size(), 9 + longestLine);
  // One byte too many, with the line's end and the next line in the same
  // read: every line is measured, not only the last of a read.
  bytes.append("7\n1,a\n");
  EXPECT_EQ(failureOf([&] { readSource(write("ends.csv", bytes)); }).message,
            folder_.path("ends.csv") + ":3: the line is longer than 64 MiB without a line end; is this a text file?");
}

TEST(DelimitedText, TextInAnotherEncodingOrWithCrAloneIsRefusedWithWhatItIs) {
  struct Case {
    std::string bytes, message;
  };
  // The length has to be given, since a string built from the bare literal would stop at the first
  // NUL. An octal escape takes at most three digits, so \0001 is a NUL followed by the character
  // 1.
  const std::string utf16 = std::string("x\0,\0g\0\n\0001\0,\0a\0\n\0", 16);
  // Dropping the first byte turns each pair round to high byte first, and the NUL at the end makes
  // the count even again. The UTF-32 mark begins with the same two bytes as the little-endian
  // UTF-16 one, so the longer mark has to be recognised before the shorter.
  const std::vector<Case> cases = {
      {"\xFF\xFE" + utf16, "t.csv: the file is UTF-16 (little-endian) text; save it as UTF-8 and run again"},
      {"\xFE\xFF" + utf16.substr(1) + std::string(1, '\0'),
       "t.csv: the file is UTF-16 (big-endian) text; save it as UTF-8 and run again"},
      {std::string("\xFF\xFE\0\0x\0\0\0", 8),
       "t.csv: the file is UTF-32 (little-endian) text; save it as UTF-8 and run again"},
      {utf16,
       "t.csv: the file has a NUL byte beside its characters, as UTF-16 text does; save it as UTF-8 and run again"},
      {"x,g\r3.2,a\r3.2,b\r",
       "t.csv: the lines end in CR alone (no LF); save the file with LF or CR LF line ends and run again"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failureOf([&] { parseDelimitedText(c.bytes, "t.csv"); }).message, c.message) << harness::visible(c.bytes);
  // CR LF, and a CR inside a quoted field, are text as ever.
  EXPECT_EQ(parseDelimitedText("x,g\r\n1,\"a\rb\"\r\n", "t.csv").recordCount(), 1u);
}

TEST(Messages, ShowAtMostSixtyFourBytesOfANameAndNeverHalfACharacter) {
  EXPECT_EQ(predsel::quoted(std::string(64, 'a')), "'" + std::string(64, 'a') + "'");
  EXPECT_EQ(predsel::quoted(std::string(65, 'a')), "'" + std::string(64, 'a') + "...'");
  // Each é takes two bytes in UTF-8. The first would fill bytes 64 and 65, past the limit, so the
  // cut moves back to 63 rather than leave half of it.
  EXPECT_EQ(predsel::quoted(std::string(63, 'a') + "\u00e9\u00e9"), "'" + std::string(63, 'a') + "...'");
  DelimitedTable table = parseDelimitedText(std::string(1000, 'n') + ",g\n1,a\n", "t.csv");
  // The list of columns in a message is held to the same 64 bytes for each name, here without
  // quotes around them.
  EXPECT_EQ(failureOf([&] { columnIndex(table, "x"); }).message,
            "t.csv has no column 'x'; its 2 columns are " + std::string(64, 'n') + "..., g");
}

// Runs `call` with standard input reading the file at `path`.
template <class Call>
void withStandardInput(const std::string& path, Call&& call) {
  // Keeps a second descriptor for the real standard input, because the dup2 below closes
  // descriptor 0 before reusing it.
  const int saved = dup(STDIN_FILENO);
  const int file = open(path.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  dup2(file, STDIN_FILENO);
  // Descriptor 0 now refers to the open file by itself, so the first descriptor is no longer
  // needed.
  close(file);
  // The call must not let an exception out, because standard input is put back only after it
  // returns.
  call();
  dup2(saved, STDIN_FILENO);
  close(saved);
}

TEST_F(DelimitedFile, DashIsStandardInput) {
  DelimitedTable table;
  withStandardInput(write("in.csv", "x\tg\n1\ta\n2\t\n"), [&] { table = readDelimitedFile("-"); });
  EXPECT_EQ(table.source, "<stdin>");
  EXPECT_EQ(table.delimiter, Delimiter::tab);
  // A tab at the end of a line opens one more field, so the last record has an empty second field
  // and is not short.
  EXPECT_EQ(recordsOf(table), (Rows{{"1", "a"}, {"2", ""}}));
  testing::Failure failure;
  // failureOf stands inside the call, so the error is caught before it could skip the lines that
  // restore standard input.
  withStandardInput(write("bad.csv", "x,g\n1\n"), [&] { failure = failureOf([] { readDelimitedFile("-"); }); });
  EXPECT_EQ(failure.message, "<stdin>:2: 1 field where the header has 2");
}

}  // namespace
}  // namespace predsel
