// FORMAT-directed WRITE: field texts, record building, disk files and the
// console's carriage control.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fmtio/console.h"
#include "tests/fmtio/unit_fixture.h"
#include "tests/harness/run_program.h"
#include "tests/harness/test_names.h"

namespace {

using fmtio::DualWriter;
using fmtio::FormatSpec;
using fmtio::IoItem;
using fmtio::IoStatus;
using fmtio::RecordWriter;
using fmtio::starUnit;

// Every check goes through a real file on unit 7, so an expected text covers field editing, record
// ends and what reaches the disk together.
class Writing : public fmtio_test::UnitFixture {
 protected:
  // The bytes one WRITE leaves in a fresh disk file.
  std::string onDisk(const std::string& format, std::vector<IoItem> items) {
    // Closing and removing first lets one test call this many times: "NEW" is the Fortran status
    // for a file that must not exist yet, and the previous call left OUT.LIS behind.
    fmtio::closeUnit(7);
    std::remove("OUT.LIS");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_EQ(fmtio::openUnit(7, "OUT.LIS", "NEW"), 0);
    EXPECT_EQ(RecordWriter::write(7, FormatSpec::compile(format), items), 0);
    fmtio::closeUnit(7);
    return fileBytes("OUT.LIS");
  }
};

// One field per case: the text of the record on a disk file (before its CR LF).
struct FieldCase {
  std::string format;
  double value;
  std::string expected;
};

// gtest finds this overload by argument-dependent lookup and uses it in failure messages, so it
// has to stay in the namespace of FieldCase.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.format << " with " << c.value; }

// gtest needs a distinct name for each case of an instantiation. The format alone would clash,
// since (F10.4) appears with 0.5, 0.0 and other values, so the value is part of the name.
std::string caseName(const ::testing::TestParamInfo<FieldCase>& info) {
  return harness::testName(info.param.format + " with " + harness::shortest(info.param.value));
}

// Joins onDisk to the tables below: a new case is one more row there, with no new test body.
class RealFields : public Writing, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RealFields, TextIsExact) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(onDisk(c.format, {IoItem::of(c.value)}), c.expected + "\r\n") << c.format;
}

constexpr double inf = std::numeric_limits<double>::infinity();

// A field that is too narrow is filled with asterisks: 10.0 under F7.5 needs the 8 characters of
// 10.00000. A value that rounds to zero loses its minus sign, and SP adds no plus to it. The zero
// before the point is dropped unless no digit would remain, hence "0." for 0.3 under F5.0. A scale
// factor multiplies the value here: 2P shows 1.5 as 150.00. The double nearest 2.675 lies just
// below it, but its 16-digit expansion is 2.675000000000000, which rounds up to 2.68.
INSTANTIATE_TEST_SUITE_P(
    Fixed, RealFields,
    ::testing::Values(FieldCase{"(F7.5)", 1.0, "1.00000"}, FieldCase{"(F7.5)", 10.0, "*******"},
                      FieldCase{"(F6.3)", -0.0004, "  .000"}, FieldCase{"(SP,F6.3)", -0.0004, "  .000"},
                      FieldCase{"(SP,F6.2)", 1.5, " +1.50"}, FieldCase{"(F10.4)", 0.5, "     .5000"},
                      FieldCase{"(F10.4)", -0.0123, "    -.0123"}, FieldCase{"(F10.4)", 0.0, "     .0000"},
                      FieldCase{"(F10.4)", -0.00001, "     .0000"}, FieldCase{"(F5.0)", 0.3, "   0."},
                      FieldCase{"(F5.0)", 2.0, "   2."}, FieldCase{"(F10.4)", 123456.7, "**********"},
                      // rounding half up on the 16-digit expansion
                      FieldCase{"(F5.2)", 2.675, " 2.68"}, FieldCase{"(F5.2)", 0.125, "  .13"},
                      FieldCase{"(F5.0)", 0.5, "   1."}, FieldCase{"(F5.2)", -2.675, "-2.68"},
                      // digit positions beyond the 16th are zeros
                      FieldCase{"(F25.1)", 1234567890123456789.0, "    1234567890123457000.0"},
                      FieldCase{"(F22.20)", 0.1, " .10000000000000000000"}, FieldCase{"(2PF8.2)", 1.5, "  150.00"},
                      FieldCase{"(-1PF8.3)", 1.5, "    .150"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Exponent, RealFields,
    ::testing::Values(FieldCase{"(E12.4)", -0.000123456, "  -.1235E-03"}, FieldCase{"(E10.4)", 1234.5, " .1235E+04"},
                      FieldCase{"(E10.4)", 1.0e100, " .1000+101"}, FieldCase{"(E10.4)", 0.0, " .0000E+00"},
                      FieldCase{"(1PE12.4)", 1234.5, "  1.2345E+03"}, FieldCase{"(-1PE12.4)", 1234.5, "   .0123E+05"},
                      FieldCase{"(2PE12.4)", 1234.5, "  12.345E+02"}, FieldCase{"(E12.4E3)", 1234.5, "  .1235E+004"},
                      FieldCase{"(E12.4E3)", 1.0e100, "  .1000E+101"}, FieldCase{"(E10.4E1)", 1.0e15, "**********"},
                      FieldCase{"(E10.4E1)", 1.0e5, "  .1000E+6"}, FieldCase{"(E10.4E2)", 1.0e100, " .1000+101"},
                      FieldCase{"(D10.3)", 1234.5, "  .123D+04"}, FieldCase{"(SP,E10.3)", 1.5, " +.150E+01"},
                      FieldCase{"(E8.4)", 1234.5, "********"}),
    caseName);

// G picks its form from the value before rounding. 9.9999 has one digit before the point and so
// gets two decimals, which round to 10.00; 999.99 stays fixed as "1000.", while 1000.0 itself
// takes the E form, and so does 0.09999 although it prints as .100E+00. The fixed form ends in
// blanks where the exponent would stand: four by default, five for E3, three for E1. A scale
// factor acts only in the E form, so 2P leaves 12.5 as 12.50.
INSTANTIATE_TEST_SUITE_P(
    General, RealFields,
    ::testing::Values(FieldCase{"(G10.3)", 9.9999, " 10.00    "}, FieldCase{"(G10.3)", 12345.0, "  .123E+05"},
                      FieldCase{"(G10.3)", 999.99, " 1000.    "}, FieldCase{"(G10.3)", 1000.0, "  .100E+04"},
                      FieldCase{"(G10.3)", 999.0, "  999.    "}, FieldCase{"(G10.3)", 0.1, "  .100    "},
                      FieldCase{"(G10.3)", 0.09999, "  .100E+00"}, FieldCase{"(G10.3)", 0.0, "  .000    "},
                      FieldCase{"(G10.3)", -5.0, " -5.00    "}, FieldCase{"(2PG12.4)", 12.5, "   12.50    "},
                      FieldCase{"(2PG12.4)", 12345.0, "  12.345E+03"}, FieldCase{"(G12.4E3)", 5.0, "  5.000     "},
                      FieldCase{"(G12.4E3)", 0.05, "  .5000E-001"}, FieldCase{"(G12.4E1)", 5.0, "    5.000   "}),
    caseName);

// The long word is used when it fits with its sign, otherwise Inf: width 5 cannot hold the 8
// letters of Infinity. NaN needs three columns, so F2.0 gives asterisks.
INSTANTIATE_TEST_SUITE_P(
    NotFinite, RealFields,
    ::testing::Values(FieldCase{"(F10.2)", inf, "  Infinity"}, FieldCase{"(F10.2)", -inf, " -Infinity"},
                      FieldCase{"(SP,E12.4)", inf, "   +Infinity"}, FieldCase{"(F5.1)", inf, "  Inf"},
                      FieldCase{"(G6.1)", std::nan(""), "   NaN"}, FieldCase{"(F2.0)", std::nan(""), "**"}),
    caseName);

TEST_F(Writing, IntegerFields) {
  std::int16_t big = 1000, neg = -99, seven = 7, zero = 0;
  // Written as a subtraction because C++ reads a minus sign and then the literal 2147483648, which
  // does not fit in a 32-bit int.
  std::int32_t wide = -2147483647 - 1;
  EXPECT_EQ(onDisk("(I3)", {IoItem::of(big)}), "***\r\n");
  EXPECT_EQ(onDisk("(I3)", {IoItem::of(neg)}), "-99\r\n");
  EXPECT_EQ(onDisk("(I3.3)", {IoItem::of(seven)}), "007\r\n");
  EXPECT_EQ(onDisk("(SP,I4)", {IoItem::of(seven)}), "  +7\r\n");
  // A minimum of zero digits makes the value 0 an entirely blank field, without even a plus under
  // SP. The bar shows that both fields still take their five columns.
  EXPECT_EQ(onDisk("(I5.0,SP,I5.0,'|')", {IoItem::of(zero), IoItem::of(zero)}), "          |\r\n");
  EXPECT_EQ(onDisk("(I12,I2)", {IoItem::of(wide), IoItem::of(zero)}), " -2147483648 0\r\n");
}

TEST_F(Writing, ThirtyTwoBitRealsShowSevenDigits) {
  float tenth = 0.1f, third = 1.0f / 3.0f;
  // 0.1f is really about 0.100000001490116, so printing it through its double value would show
  // stray digits after the seventh place.
  EXPECT_EQ(onDisk("(F20.10,E16.10)", {IoItem::of(tenth), IoItem::of(third)}),
            "         .1000000000 .3333333000E+00\r\n");
  // The 32-bit 9.995 is 9.995000 to 7 digits, and rounds on those: the
  // double nearest to them would show 9.994999999999999.
  float tie = 9.995f;
  EXPECT_EQ(onDisk("(F5.2,F20.15,G12.3)", {IoItem::of(tie), IoItem::of(tie), IoItem::of(tie)}),
            "10.00   9.995000000000000   10.00    \r\n");
}

TEST_F(Writing, AFieldsOnTextAndOnStorageBytes) {
  char name[4] = {'A', 'B', 'C', 'D'};
  double cells[2];
  // Each 8-byte cell holds four letters and four blanks, the way programs keep text in numeric
  // variables. Copying bytes avoids any numeric conversion of them.
  std::memcpy(cells, "WXYZ    EFGH    ", 16);
  std::int16_t code;
  std::memcpy(&code, "QR", 2);
  // A without a width takes the element's own length, a wider field pads on the left, and a
  // narrower one keeps the leftmost characters.
  EXPECT_EQ(onDisk("(A,'|',A6,'|',A2)", {IoItem::text(name, 4), IoItem::text(name, 4), IoItem::text(name, 4)}),
            "ABCD|  ABCD|AB\r\n");
  EXPECT_EQ(onDisk("(2A4,A,A3)", {IoItem::reals(cells, 2), IoItem::of(code), IoItem::of(code)}), "WXYZEFGHQR QR\r\n");
}

TEST_F(Writing, PositionsPendingBlanksAndOverwriting) {
  // After six characters the next column is 7; TL4 goes back to column 3, so xy replaces C and D
  // while E and F stay.
  EXPECT_EQ(onDisk("('ABCDEF',TL4,'xy')", {}), "ABxyEF\r\n");
  EXPECT_EQ(onDisk("('AB',T10,'C')", {}), "AB       C\r\n");
  EXPECT_EQ(onDisk("('AB',5X)", {}), "AB\r\n");  // a move at the end does not lengthen the record
  // In the second record TR2 puts C in column 3, TL9 stops at column 1 instead of going below it,
  // and T2 fills the gap with E. The 5X before the slash adds nothing to the first record.
  EXPECT_EQ(onDisk("('AB',5X,/,TR2,'C',TL9,'D',T2,'E')", {}), "AB\r\nDEC\r\n");
  EXPECT_EQ(onDisk("('ABCDEF',T2,'x',T20)", {}), "AxCDEF\r\n");
  EXPECT_EQ(onDisk("(3HA'B,'it''s',1X,'|')", {}), "A'Bit's |\r\n");
}

TEST_F(Writing, RecordEndsAtSlashReversionAndStatementEnd) {
  std::int16_t v[5] = {1, 2, 3, 4, 5};
  // Items left over at the closing parenthesis start a new record and the FORMAT again, so five
  // integers, two to a record, make three records.
  EXPECT_EQ(onDisk("(2I3)", {IoItem::integers(v, 5)}), "  1  2\r\n  3  4\r\n  5\r\n");
  // The colon stops the output once the list is used up. Without it, as in the next check,
  // constants are still written up to the first descriptor that finds no item.
  EXPECT_EQ(onDisk("(I3,:,' X')", {IoItem::of(v[0])}), "  1\r\n");
  EXPECT_EQ(onDisk("(I3,' X',I3,' Y')", {IoItem::of(v[0])}), "  1 X\r\n");
  EXPECT_EQ(onDisk("(I3/)", {IoItem::of(v[0])}), "  1\r\n\r\n");
  EXPECT_EQ(onDisk("()", {}), "\r\n");         // a record with no characters is an empty line
  EXPECT_EQ(onDisk("('A',\\)", {}), "A\r\n");  // no effect on disk files
  // Reversion returns to the last inner group, not to the start, so the third integer is edited by
  // I1 with its parentheses and I2 is not used again.
  EXPECT_EQ(onDisk("(I2,(' (',I1,')'))", {IoItem::integers(v, 3)}), " 1 (2)\r\n (3)\r\n");
  double x[2] = {1234.5, 0.5};
  // The scale factor stays in force across reversion: 0.5 in the second record is also written
  // with one digit before the point.
  EXPECT_EQ(onDisk("(1P,E11.3)", {IoItem::reals(x, 2)}), "  1.235E+03\r\n  5.000E-01\r\n");
}

TEST_F(Writing, ReportRecordsKeepColumnOneOnDisk) {
  std::int16_t three = 3;
  double quarter = 0.25, half = 0.5;
  EXPECT_EQ(onDisk("(' ',I5,7F10.4)", {IoItem::of(three), IoItem::of(quarter)}), "     3     .2500\r\n");
  EXPECT_EQ(onDisk("(/,' PRIORS = ',2F10.4)", {IoItem::of(half), IoItem::of(half)}),
            "\r\n PRIORS =      .5000     .5000\r\n");
  EXPECT_EQ(onDisk("('1')", {}), "1\r\n");
}

TEST_F(Writing, AFailurePartWayKeepsTheFinishedRecordsAndDropsTheRest) {
  std::int16_t v[3] = {1, 2, 3};
  ASSERT_EQ(fmtio::openUnit(7, "OUT.LIS", "NEW"), 0);
  // The slash finishes the record holding 1; the second record already holds 2 when F5.1 meets an
  // integer, so it is dropped. With {true, false} the error comes back as the result instead of
  // ending the run.
  EXPECT_EQ(RecordWriter::write(7, FormatSpec::compile("(I3/I3,F5.1)"), {IoItem::integers(v, 3)}, {true, false}), 6207);
  // Compiling the unknown Q raises nothing here. The error appears only when the WRITE reaches it,
  // after the first record is out.
  EXPECT_EQ(RecordWriter::write(7, FormatSpec::compile("(I3/I3,Q)"), {IoItem::integers(v, 2)}, {true, false}), 6989);
  double x = 1;
  // An item is waiting but the FORMAT has no descriptor to take it, so reverting would go on
  // forever; the error ends that.
  EXPECT_EQ(RecordWriter::write(7, FormatSpec::compile("('a',3X)"), {IoItem::of(x)}, {true, false}), 6206);
  char t[1] = {'t'};
  EXPECT_EQ(RecordWriter::write(7, FormatSpec::compile("(I1)"), {IoItem::text(t, 1)}, {true, false}), 6205);
  fmtio::closeUnit(7);
  EXPECT_EQ(fileBytes("OUT.LIS"), "  1\r\n  1\r\n");
  // Nobody asked for the status: the run ends with the report; the file
  // keeps what was written.
  ASSERT_EQ(fmtio::openUnit(7, "REPORT.OUT", "NEW"), 0);
  EXPECT_EQ(runEnds([&] { RecordWriter::write(7, FormatSpec::compile("(' A'/F5.1)"), {IoItem::of(v[0])}); }), 1);
  EXPECT_EQ(capture.error,
            "\r\nrun-time error F6207: WRITE(REPORT.OUT)\r\n- integer item needs an I edit descriptor\r\n");
  EXPECT_EQ(fileBytes("REPORT.OUT"), " A\r\n");
}

TEST_F(Writing, HostileWidthsAndPositionsAreCutAtTheRecordLimit) {
  std::int16_t one = 1;
  // The digit belongs in the last column of the field, far past the limit of 65536, so only blanks
  // are left.
  EXPECT_EQ(onDisk("(I2147483647)", {IoItem::of(one)}), std::string(65536, ' ') + "\r\n");
  EXPECT_EQ(onDisk("('A',T2147483647,'X')", {}), "A" + std::string(65535, ' ') + "\r\n");
  // With no item the field is never edited, and the record is empty whatever the width.
  EXPECT_EQ(onDisk("(F2147483647.2147483647)", {}), "\r\n");
  double x = 1.5;
  EXPECT_EQ(onDisk("(F2147483647.2147483647)", {IoItem::of(x)}), std::string(65536, '*') + "\r\n");
  EXPECT_EQ(onDisk("(E30.2147483647)", {IoItem::of(x)}), std::string(30, '*') + "\r\n");
  // The walk gives up on a FORMAT that would act without end; the record
  // being built is dropped.
  ASSERT_EQ(fmtio::openUnit(8, "HOSTILE.OUT", "NEW"), 0);
  EXPECT_EQ(RecordWriter::write(8, FormatSpec::compile("('x'/1X,2147483647('ab'))"), {}, {true, false}), 6991);
  fmtio::closeUnit(8);
  EXPECT_EQ(fileBytes("HOSTILE.OUT"), "x\r\n");
}

// The console: column 1 is carriage control, line ends are written lazily.
class ConsoleWriting : public fmtio_test::UnitFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UnitFixture::SetUp();
    restart("data.txt\nanswer\n", GetParam());
  }
  // What standard output has received, buffered bytes included.
  std::string screen() {
    // Without the flush, text still buffered would be absent from the capture and the comparison
    // would fail.
    fmtio::detail::flushStandardStreams();
    return harness::visibleInLine(capture.output);
  }
};

TEST_P(ConsoleWriting, ReportAndProgressRecordsTakeColumnOneAsCarriageControl) {
  std::int16_t three = 3;
  double quarter = 0.25;
  RecordWriter::write(6, FormatSpec::compile("(' FIRST')"));
  RecordWriter::write(6, FormatSpec::compile("(' ',I5,7F10.4)"), {IoItem::of(three), IoItem::of(quarter)});
  EXPECT_EQ(screen(), "FIRST<CR><LF>    3     .2500");
  capture.output.clear();
  static const FormatSpec progress = FormatSpec::compile("('+',I4,' % COMPLETE.')");
  // The plus returns to the start of the line without a line feed, so each progress text
  // overprints the one before.
  for (std::int16_t p : {10, 20, 30}) RecordWriter::write(starUnit, progress, {IoItem::of(p)});
  EXPECT_EQ(screen(), "<CR>  10 % COMPLETE.<CR>  20 % COMPLETE.<CR>  30 % COMPLETE.");
  capture.output.clear();
  RecordWriter::write(6, FormatSpec::compile("('0DOUBLE',/,'1PAGE',/,'XNONE')"));
  // The 0 ends the open line and adds an empty one, the 1 starts a page, and the unknown X is
  // dropped and acts like a blank.
  EXPECT_EQ(screen(), "<CR><LF><CR><LF>DOUBLE<CR><LF><FF><BS> <CR>PAGE<CR><LF>NONE");
}

TEST_P(ConsoleWriting, APromptEndingWithABackslashKeepsTheAnswerOnItsLine) {
  const bool terminal = GetParam();
  char name[20];
  RecordWriter::write(starUnit, FormatSpec::compile("('    ENTER INPUT FILENAME:  ',\\)"));
  EXPECT_EQ(fmtio::ConsoleDialogue::readText(name, 20), 0);
  EXPECT_EQ(std::string(name, 8), "data.txt");
  EXPECT_EQ(screen(), "   ENTER INPUT FILENAME:  ");
  RecordWriter::write(starUnit, FormatSpec::compile("(' NEXT')"));
  // One connection: the typed Enter ended the line.  Two: the READ left the
  // output's line open and continued, so the whole record follows the prompt.
  EXPECT_EQ(screen(), terminal ? "   ENTER INPUT FILENAME:  NEXT" : "   ENTER INPUT FILENAME:   NEXT");
}

TEST_P(ConsoleWriting, AListDirectedPromptAndTheReadAfterIt) {
  const bool terminal = GetParam();
  static const char prompt[] = "Enter the data file name - ";
  // The 27 counts the characters without the terminating null. A list-directed record begins with
  // a blank, which the console consumes as column 1.
  RecordWriter::writeList(starUnit, {IoItem::text(prompt, 27)});
  EXPECT_EQ(screen(), "Enter the data file name - ");
  char name[20];
  EXPECT_EQ(fmtio::ConsoleDialogue::readText(name, 20), 0);
  EXPECT_EQ(screen(), terminal ? "Enter the data file name - <CR><LF>" : "Enter the data file name - ");
  RecordWriter::writeList(starUnit, {});
  // On a terminal the typed Enter had already ended the prompt's line, so nothing is added; when
  // redirected, the pending line end comes out now. Both cases agree from the next record on.
  EXPECT_EQ(screen(), terminal ? "Enter the data file name - <CR><LF>" : "Enter the data file name - <CR><LF>");
  RecordWriter::write(starUnit, FormatSpec::compile("()"));
  EXPECT_EQ(screen(), "Enter the data file name - <CR><LF><CR><LF>");
}

TEST_P(ConsoleWriting, DualWriterWritesTheConsoleThenTheListingFile) {
  ASSERT_EQ(fmtio::openUnit(7, "HITRANKR.LIS", "UNKNOWN"), 0);
  DualWriter both(starUnit, 7);
  std::int16_t n = 150;
  both.write(FormatSpec::compile("(' SUBJECTS READ = ',I5)"), {IoItem::of(n)});
  both.write(FormatSpec::compile("('0',' END')"));
  both.writeList({});
  fmtio::closeUnit(7);
  EXPECT_EQ(screen(), "SUBJECTS READ =   150<CR><LF><CR><LF> END<CR><LF>");
  // The same three records as on the console, but the file keeps column 1 as data: the leading
  // blank, the 0, and the lone blank of the empty list-directed record.
  EXPECT_EQ(harness::visibleInLine(fileBytes("HITRANKR.LIS")), " SUBJECTS READ =   150<CR><LF>0 END<CR><LF> <CR><LF>");
}

TEST_P(ConsoleWriting, FieldExamplesOnTheConsoleLoseColumnOneToCarriageControl) {
  struct Example {
    const char* format;
    double value;
    bool integer;
    // What reaches the screen after the previous record: its line ends, then
    // column 1 is read as carriage control (007 leaves an empty line,
    // 1.00000 starts a new page).
    const char* shownText;
  };
  const Example examples[] = {
      {"(I3)", 1000, true, "**"},
      {"(I3)", -99, true, "99"},
      {"(I3.3)", 7, true, "<CR><LF>07"},
      {"(SP,I4)", 7, true, " +7"},
      {"(F7.5)", 1.0, false, "<FF><BS> <CR>.00000"},
      {"(F7.5)", 10.0, false, "******"},
      {"(E12.4)", -0.000123456, false, " -.1235E-03"},
      {"(F6.3)", -0.0004, false, " .000"},
      {"(G10.3)", 9.9999, false, "10.00    "},
      {"(G10.3)", 12345.0, false, " .123E+05"},
  };
  // Gives the first example an open line to end, so every row can expect the same leading line
  // end.
  RecordWriter::write(6, FormatSpec::compile("(' FIRST')"));
  std::string expected = "FIRST";
  for (const Example& e : examples) {
    const FormatSpec spec = FormatSpec::compile(e.format);
    // Computed for real rows too, though used only when the integer flag is set, so each value in
    // the table has to lie within the 16-bit range.
    const auto n = static_cast<std::int16_t>(e.value);
    RecordWriter::write(6, spec, {e.integer ? IoItem::of(n) : IoItem::of(e.value)});
    expected += std::string("<CR><LF>") + e.shownText;
  }
  EXPECT_EQ(screen(), expected);
}

// Runs each console test twice; false is the redirected case and true the terminal one.
INSTANTIATE_TEST_SUITE_P(RedirectedAndTerminal, ConsoleWriting, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "terminal" : "redirected"; });

}  // namespace
