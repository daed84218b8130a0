// FORMAT-directed READ from disk files and the console.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fmtio/unit_fixture.h"
#include "tests/harness/run_program.h"
#include "tests/harness/test_names.h"

namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;
using fmtio::IoStatus;
using fmtio::RecordReader;
using fmtio_test::statusBack;

// Elements of a READ list, spelt as letters: i 16-bit and j 32-bit integer,
// r 64-bit and s 32-bit real, a 4-character and w 10-character text.  Before
// the READ integers hold 99, reals -1 and texts '#'.
class Elements {
 public:
  // Builds all cells in one pass and the items in a second. An item refers to storage inside its
  // cell, and push_back may move the cells while the vector grows, so no item may be made before
  // the last cell is in place.
  explicit Elements(const std::string& kinds) : kinds_(kinds) {
    for (std::size_t n = 0; n < kinds.size(); ++n) {
      Cell c;
      c.i = 99;
      c.j = 99;
      c.r = -1;
      c.s = -1;
      std::memset(c.t, '#', sizeof c.t);
      cells_.push_back(c);
    }
    for (std::size_t n = 0; n < kinds.size(); ++n) {
      Cell& c = cells_[n];
      switch (kinds[n]) {
        case 'i': items_.push_back(IoItem::of(c.i)); break;
        case 'j': items_.push_back(IoItem::of(c.j)); break;
        case 'r': items_.push_back(IoItem::of(c.r)); break;
        case 's': items_.push_back(IoItem::of(c.s)); break;
        case 'a': items_.push_back(IoItem::text(c.t, 4)); break;
        default: items_.push_back(IoItem::text(c.t, 10)); break;
      }
    }
  }
  // The items refer to this object's cells: it must outlive the READ, and a copy of it would still
  // fill the cells of the original.
  fmtio::IoList items() const { return items_; }
  // Shows the cells on one line, a blank between them and texts in quotes, so that one string
  // comparison also catches elements that should have kept their initial values. Kinds "ia" can
  // give 1 'ABCD'.
  std::string values() const {
    std::string out;
    for (std::size_t n = 0; n < kinds_.size(); ++n) {
      const Cell& c = cells_[n];
      char buffer[64];
      switch (kinds_[n]) {
        case 'i': std::snprintf(buffer, sizeof buffer, "%d", c.i); break;
        case 'j': std::snprintf(buffer, sizeof buffer, "%d", c.j); break;
        case 'r': std::snprintf(buffer, sizeof buffer, "%.15g", c.r); break;
        case 's': std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(c.s)); break;
        // The texts have no terminating NUL, so the precision must stop the conversion at the
        // element's length.
        case 'a': std::snprintf(buffer, sizeof buffer, "'%.4s'", c.t); break;
        default: std::snprintf(buffer, sizeof buffer, "'%.10s'", c.t); break;
      }
      if (!out.empty()) out += ' ';
      out += buffer;
    }
    return out;
  }

 private:
  // Holds a variable of each type, of which only the one named by the letter at the same index is
  // used. That keeps kinds_, cells_ and items_ parallel.
  struct Cell {
    std::int16_t i;
    std::int32_t j;
    double r;
    float s;
    char t[10];
  };
  std::string kinds_;
  std::vector<Cell> cells_;
  std::vector<IoItem> items_;
};

struct ReadCase {
  std::string format;
  std::string file;  // the bytes of the data file
  std::string kinds;
  IoStatus status;
  std::string values;          // the elements after the READ
  const char* name = nullptr;  // where the FORMAT, the record and the kinds do not tell the row apart
};

// GoogleTest picks this overload up for its messages; without it a row would appear as a dump of
// bytes. The file goes through visibleInLine because it holds line ends and tabs.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.format << " on " << harness::visibleInLine(c.file); }

// GoogleTest needs a different name for each row of a suite. The kinds are part of it because rows
// can share the rest: (I6) on 40000 is read once into i, which fails, and once into j.
std::string caseName(const ::testing::TestParamInfo<ReadCase>& info) {
  const ReadCase& c = info.param;
  if (c.name) return c.name;
  return harness::testName(c.format + " on " + c.file + (c.kinds.empty() ? "" : " into " + c.kinds));
}

class FormattedRead : public fmtio_test::UnitFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FormattedRead, FillsTheElementsFromTheRecord) {
  const ReadCase& c = GetParam();
  putFile("IN.DAT", c.file);
  ASSERT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD"), 0);
  Elements elements(c.kinds);
  // No error is looked for here, even with a malformed FORMAT: it is expected as the status of the
  // READ, after the elements before it were filled.
  FormatSpec spec = FormatSpec::compile(c.format);
  EXPECT_EQ(RecordReader::read(5, spec, elements.items(), statusBack), c.status);
  EXPECT_EQ(elements.values(), c.values);
}

// Puts the given number of groups inside the outer parentheses: nested(2) is (((I5))).
std::string nested(int levels) { return "(" + std::string(levels, '(') + "I5" + std::string(levels, ')') + ")"; }

// A number without a point gets the implied fraction, so F5.2 turns 12345 into 123.45 and -3 into
// -0.03, while 1.5 keeps its own point. When elements remain at the end of the FORMAT, reading
// goes back to the last inner group with a new record: (I5,(2F5.1)) takes 7, 1.5 and 2.5 from the
// first record, two reals from the second and one from the third, and 9.9 is left over. Columns
// past the end of a record give 0 or a blank text. (3X) has no descriptor for its elements, so
// repeating it could never finish.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormattedRead,
    ::testing::Values(ReadCase{"(8F3.0,F2.0)", "  1  2  3  4  5  6  7  812\r\n", "rrrrrrrrr", 0, "1 2 3 4 5 6 7 8 12"},
                      ReadCase{"(8F3    .0,F    2.0)    " + std::string(17 * 8, ' '), "  1  2  3  4  5  6  7  812\r\n",
                               "rrrrrrrrr", 0, "1 2 3 4 5 6 7 8 12", "the_FORMAT_padded_to_160_characters"},
                      ReadCase{"(3X)", "  1.5  2.5\r\n", "rr", 6206, "-1 -1"},
                      ReadCase{"(I5,(2F5.1))", "    7  1.5  2.5\r\n  3.5  4.5\r\n  5.5  9.9\r\n", "irrrrr", 0,
                               "7 1.5 2.5 3.5 4.5 5.5"},
                      ReadCase{"(F5.2)", "12345\r\n", "r", 0, "123.45"}, ReadCase{"(F5.2)", "  1.5\r\n", "r", 0, "1.5"},
                      ReadCase{"(F5.2)", "  -3\r\n", "r", 0, "-0.03"},
                      ReadCase{"(3F5.1,I3,A4)", "  1.5\r\n", "rrria", 0, "1.5 0 0 0 '    '"},
                      ReadCase{"(2F5.0)", "1,2\r\n", "rr", 0, "1 2"}, ReadCase{"(I5,Q)", "   42\r\n", "i", 6989, "42"},
                      ReadCase{"(X)", "1\r\n", "r", 6984, "-1"}, ReadCase{"(,I5)", "1\r\n", "i", 6989, "99"},
                      ReadCase{"(I5.7)", "1\r\n", "i", 6990, "99"}, ReadCase{"(F10)", "1\r\n", "r", 6987, "-1"},
                      ReadCase{"(BX)", "1\r\n", "r", 6985, "-1"}, ReadCase{"(I)", "1\r\n", "i", 6980, "99"},
                      ReadCase{"I5", "1\r\n", "i", 6981, "99", "I5_without_parentheses_on_1_into_i"},
                      ReadCase{nested(17), "1\r\n", "i", 6986, "99", "seventeen_nested_groups"},
                      ReadCase{"('abc')", "1\r\n", "", 6509, ""},
                      ReadCase{"(I2,'abc',I2)", "1 2\r\n", "ii", 6509, "1 99"},
                      // every other FORMAT error at the first READ that reaches it, the
                      // elements before it read
                      ReadCase{"(I2,0I5)", "12\r\n", "ii", 6982, "12 99"},
                      ReadCase{"(I2,2T5)", "12\r\n", "ii", 6983, "12 99"},
                      ReadCase{"(I2,(I2)", "1234\r\n", "iii", 6988, "12 34 99"},
                      ReadCase{"(I2,2147483648I2)", "1234\r\n", "ii", 6991, "12 99"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Fields, FormattedRead,
    ::testing::Values(
        // a comma ends a numeric field; the record's end limits it
        ReadCase{"(3I5)", "1,2,3\r\n", "iii", 0, "1 2 3"},
        ReadCase{"(5F20.0)", "1.5,2,3.25,4,1\r\n", "rrrrr", 0, "1.5 2 3.25 4 1"},
        ReadCase{"(3I5)", "1,,3\r\n", "iii", 0, "1 0 3"}, ReadCase{"(I3,A4)", "1,ABCD\r\n", "ia", 0, "1 'ABCD'"},
        // blanks: dropped under BN, zeros under BZ except right after an exponent letter
        ReadCase{"(I5)", " 1 2 \r\n", "i", 0, "12"}, ReadCase{"(BZ,I5)", " 1 2 \r\n", "i", 0, "1020"},
        ReadCase{"(BZ,I5,BN,I5)", " 1 2  1 2 \r\n", "ii", 0, "1020 12"},
        ReadCase{"(BZ,F6.0)", "1.5E 2\r\n", "r", 0, "150"}, ReadCase{"(BZ,F7.0)", "1.5E2  \r\n", "r", 0, "1.5e+200"},
        ReadCase{"(BZ,F5.0)", "  1\r\n", "r", 0, "1"}, ReadCase{"(BZ,I5,I2)", "   1\r\n", "ii", 0, "1 0"},
        ReadCase{"(I5)", "\t1\t2\r\n", "i", 0, "12", "I5_on_tab_1_tab_2_into_i"},
        ReadCase{"(I5)", "     \r\n", "i", 0, "0"},
        // integers: sign, radix form, range of the element
        ReadCase{"(I6,I6)", "  -123  +045\r\n", "ij", 0, "-123 45"}, ReadCase{"(I8)", " 16#7fff\r\n", "i", 0, "32767"},
        ReadCase{"(I6)", " 40000\r\n", "i", 6100, "99"}, ReadCase{"(I6)", " 40000\r\n", "j", 0, "40000"},
        ReadCase{"(I12)", " 2147483648\r\n", "j", 6100, "99"}, ReadCase{"(I5)", " 12.5\r\n", "i", 6101, "99"},
        ReadCase{"(I6)", " 2#1#1\r\n", "i", 6302, "99"}, ReadCase{"(I6)", "  37#1\r\n", "i", 6303, "99"},
        // reals: implied fraction, exponent forms, scale factor, range
        ReadCase{"(E8.2,D8.3,G8.1)", "   12345    1234  -12345\r\n", "rrr", 0, "123.45 1.234 -1234.5"},
        ReadCase{"(F8.2)", "   1.5-3\r\n", "r", 0, "0.0015"}, ReadCase{"(E10.3)", "  1.5D+02\r\n", "r", 0, "150"},
        ReadCase{"(G8.0,D8.0)", "  .25e1 -1.5E-1\r\n", "rr", 0, "2.5 -0.15"},
        ReadCase{"(F5.2)", "123E1\r\n", "r", 0, "12.3"},
        ReadCase{"(2PF6.0,2PF8.0,-1PF5.0)", "  1234  1234E1   12\r\n", "rrr", 0, "12.34 12340 120"},
        ReadCase{"(2P,F6.2)", "  12.5\r\n", "r", 0, "0.125"}, ReadCase{"(F5.1)", "  abc\r\n", "r", 6102, "-1"},
        ReadCase{"(F5.1)", "1.5x \r\n", "r", 6103, "-1"}, ReadCase{"(F8.0)", "1E999   \r\n", "r", 6104, "-1"},
        ReadCase{"(F6.0)", "  1E39\r\n", "s", 6104, "-1"},
        ReadCase{"(F120.0)", std::string(110, '1') + "\r\n", "r", 6103, "-1", "F120_0_on_110_digits_into_r"},
        ReadCase{"(F10.0)", "0.1\r\n", "s", 0, "0.1"}, ReadCase{"(F5.0)", "    -\r\n", "r", 0, "0"},
        // A: wide fields keep their last columns, narrow ones are blank filled
        ReadCase{"(A4,A6,A2,A)", "ABCDEFGHIJKLMNOP\r\n", "aaaa", 0, "'ABCD' 'GHIJ' 'KL  ' 'MNOP'"},
        ReadCase{"(A,A)", "AB\r\n", "aw", 0, "'AB  ' '          '"},
        ReadCase{"(A10)", "x y\tz\r\n", "w", 0, "'x y\tz     '"},
        // positions
        ReadCase{"(T5,I2,TL4,I2,TR1,I1,1X,I1)", "1234567890\r\n", "iiii", 0, "56 34 6 8"},
        ReadCase{"(I2,10X,I2,T1,I1)", "12\r\n", "iii", 0, "12 0 1"},
        ReadCase{"(I2,TL9,I2)", "12\r\n", "ii", 0, "12 12"},
        ReadCase{"(T0,I2,T2147483647,I2)", "12\r\n", "ii", 0, "12 0"},
        // kinds
        ReadCase{"(I5)", "1\r\n", "a", 6205, "'####'"}, ReadCase{"(F5.0)", "1\r\n", "i", 6207, "99"},
        ReadCase{"(L5)", "T\r\n", "r", 6206, "-1"}, ReadCase{"(I2,I2)", "1 2 \r\n", "is", 6206, "1 -1"}),
    caseName);

class ReadRecords : public fmtio_test::UnitFixture {
 protected:
  IoStatus readInt(const char* format, std::int16_t& value) {
    return RecordReader::read(5, FormatSpec::compile(format), {IoItem::of(value)}, statusBack);
  }
  // Closes unit 5 first: opening a connected file again would keep the old position instead of
  // starting at the top. Returns the values, then the status that stopped it in angle brackets, so
  // two records give "1 2 <-1>".
  std::string readAll(const std::string& file) {
    fmtio::closeUnit(5);
    putFile("IN.DAT", file);
    EXPECT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD"), 0);
    std::string out;
    for (int n = 0; n < 10; ++n) {
      std::int16_t v = 0;
      IoStatus s = readInt("(I3)", v);
      if (s != 0) return out + "<" + std::to_string(s) + ">";
      out += std::to_string(v) + " ";
    }
    return out;
  }
};

TEST_F(ReadRecords, LineEndsOfDiskFiles) {
  EXPECT_EQ(readAll("1\r\n2\r\n3\r\n"), "1 2 3 <-1>");
  EXPECT_EQ(readAll("1\n2\n3\n"), "1 2 3 <-1>");
  EXPECT_EQ(readAll("1\r\n2\n3"), "1 2 3 <-1>");     // a last line without LF is a record
  EXPECT_EQ(readAll("1\r\n2\r\n\x1a"), "1 2 <-1>");  // Ctrl-Z at the end is not data
  EXPECT_EQ(readAll("12\r3\r\n4\n"), "12 4 <-1>");   // a CR ends what a field can take
  EXPECT_EQ(readAll("\r\n\n4\r\n"), "0 0 4 <-1>");   // empty records read as zeros
}

TEST_F(ReadRecords, SlashReversionAndTheStatementEndSkipRecords) {
  // The 9 stands in column 3, outside I2, and would show up if a read went on in the same record.
  // The first four statements use 2 + 2 + 1 + 2 = 7 records, so the fifth finds the end of the
  // file.
  putFile("IN.DAT", "1 9\r\n2 9\r\n3 9\r\n4 9\r\n5 9\r\n6 9\r\n7\r\n");
  ASSERT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD"), 0);
  std::int16_t a = 0, b = 0;
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I2/I2)"), {IoItem::of(a), IoItem::of(b)}), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I2,/)"), {IoItem::of(a)}), 0);  // uses records 3 and 4
  EXPECT_EQ(a, 3);
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(1X)"), {}), 0);  // a READ with no items uses record 5
  std::int16_t pair[2] = {0, 0};
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I2)"), {IoItem::integers(pair, 2)}), 0);  // 6 and 7
  EXPECT_EQ(pair[0], 6);
  EXPECT_EQ(pair[1], 7);
  EXPECT_EQ(readInt("(I2)", a), -1);
}

TEST_F(ReadRecords, EndOfFileInTheMiddleOfAStatementKeepsWhatWasRead) {
  putFile("IN.DAT", "5\r\n");
  ASSERT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD"), 0);
  std::int16_t a = 0, b = 42;
  // The flags ask for the end of file to be returned, but not errors. The slash finds no second
  // record, so b keeps its 42.
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I2/I2)"), {IoItem::of(a), IoItem::of(b)}, {false, true}), -1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 42);
  // The end was already reported once, so the unit now fails with 6405 instead of giving -1.
  EXPECT_EQ(readInt("(I2)", a), 6405);
}

TEST_F(ReadRecords, AOnNumericElementsUsesTheirStorageBytes) {
  putFile("IN.DAT", "ABCDEFGHIJXY\r\n");
  ASSERT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD"), 0);
  double cells[2];
  std::int16_t code;
  float single;
  // A4 is narrower than a 64-bit real, so ABCD fills the first four of its eight bytes and blanks
  // fill the rest. The 32-bit real gets IJ and two blanks, and XY fills the 16-bit integer
  // exactly.
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(2A4,A2,A2)"),
                               {IoItem::reals(cells, 2), IoItem::of(single), IoItem::of(code)}),
            0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cells), 16), "ABCD    EFGH    ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&single), 4), "IJ  ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 2), "XY");
}

TEST_F(ReadRecords, ThirtyTwoBitRealsAreConvertedOnceFromTheDecimal) {
  // 1.00000005960464477539 lies exactly between two floats; through a double
  // it would round twice (to 1.0000000596046448 and then to 1).
  putFile("IN.DAT", "1.000000059604644775390625000001\r\n");
  ASSERT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD"), 0);
  float v = 0;
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(F40.0)"), {IoItem::of(v)}), 0);
  EXPECT_EQ(v, 1.00000011920928955078125f);
}

TEST_F(ReadRecords, UnitOpenedWithBlankZero) {
  putFile("IN.DAT", " 1 2  1 2 \r\n");
  ASSERT_EQ(fmtio::openUnit(5, "IN.DAT", "OLD", " zero "), 0);
  std::int16_t a = 0, b = 0;
  // The first I5 starts with the setting from the OPEN, so " 1 2 " is 1020; BN then changes it
  // within the statement and the second field gives 12.
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I5,BN,I5)"), {IoItem::of(a), IoItem::of(b)}), 0);
  EXPECT_EQ(a, 1020);
  EXPECT_EQ(b, 12);
}

TEST_F(ReadRecords, FromTheConsole) {
  // Unit 5 is not opened here, so it reads the same keyboard input as starUnit. Each READ uses one
  // line: the first takes 1.5 and 2, the next 7, and the third finds the end.
  restart("1.5,2\n  7\n");
  double x = 0, y = 0;
  std::int16_t n = 0;
  EXPECT_EQ(RecordReader::read(fmtio::starUnit, FormatSpec::compile("(2F5.0)"), {IoItem::of(x), IoItem::of(y)}), 0);
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I3)"), {IoItem::of(n)}), 0);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(RecordReader::read(5, FormatSpec::compile("(I3)"), {IoItem::of(n)}, {false, true}), -1);
}

TEST_F(ReadRecords, AFailureNobodyAsksForEndsTheRunWithTheReport) {
  putFile("DATA.DAT", "  abc\r\n");
  ASSERT_EQ(fmtio::openUnit(5, "DATA.DAT", "OLD"), 0);
  double x = 0;
  // Only the end of file is asked for, so the conversion error is not returned: the run ends with
  // exit status 1 and the report names the file.
  EXPECT_EQ(runEnds([&] { RecordReader::read(5, FormatSpec::compile("(F5.1)"), {IoItem::of(x)}, {false, true}); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6102: READ(DATA.DAT)\r\n- no valid number in real field\r\n");
}

}  // namespace
