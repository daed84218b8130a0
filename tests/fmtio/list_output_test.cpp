// List-directed WRITE.
#include <string>
#include <vector>

#include "fmtio/console.h"
#include "tests/fmtio/unit_fixture.h"

namespace {

using fmtio::IoItem;
using fmtio::RecordWriter;

class ListOutput : public fmtio_test::UnitFixture {
 protected:
  // Closes unit 7 and removes LIST.OUT first, so a test can call this several times: a NEW open
  // needs the file to be absent. The second close comes before the bytes are read because records
  // may still sit in the unit's buffer.
  std::string onDisk(std::vector<IoItem> items) {
    fmtio::closeUnit(7);
    std::remove("LIST.OUT");
    EXPECT_EQ(fmtio::openUnit(7, "LIST.OUT", "NEW"), 0);
    EXPECT_EQ(RecordWriter::writeList(7, items), 0);
    fmtio::closeUnit(7);
    return fileBytes("LIST.OUT");
  }
};

TEST_F(ListOutput, IntegersTakeElevenColumnsAndRealsTwentyFour) {
  std::int16_t v[3] = {1, -32768, 300};
  // The record's leading blank is carriage control; each number then fills 11 columns, with one
  // blank between neighbours, so three integers take 3 * 12 = 36 characters.
  EXPECT_EQ(onDisk({IoItem::integers(v, 3)}), "           1      -32768         300\r\n");
  std::int32_t wide = -2147483647 - 1;
  EXPECT_EQ(onDisk({IoItem::of(wide)}), " -2147483648\r\n");
  // F24.15 when 1 <= decpt < 8, else one digit, 15 after the point and a
  // three-digit exponent.
  double x[6] = {1.5, -1234567.25, 12345678.0, 0.5, 0.0, -1.0e-100};
  EXPECT_EQ(onDisk({IoItem::reals(x, 6)}),
            "        1.500000000000000 -1234567.250000000000000   1.234567800000000E+007\r\n"
            "    5.000000000000000E-001   0.000000000000000E+000  -1.000000000000000E-100\r\n");
  float f = 0.1f;
  // Widened to double as it is, 0.1f would show as 1.000000014901161E-001; the zeros show that a
  // 32-bit real is rounded to 7 digits first.
  EXPECT_EQ(onDisk({IoItem::of(f)}), "   1.000000000000000E-001\r\n");
  float tie = 9.995f;  // 7 digits 9.995000; the double nearest them has 9.994999999999999
  EXPECT_EQ(onDisk({IoItem::of(tie)}), "        9.995000000000000\r\n");
}

TEST_F(ListOutput, TextHasNoBlanksAroundItAndSplitsAtColumnEighty) {
  static const char label[] = "N =";
  std::int16_t n = 5;
  EXPECT_EQ(onDisk({IoItem::text(label, 3), IoItem::of(n), IoItem::text(label, 3)}), " N =           5N =\r\n");
  std::string hundred(100, 'x');
  // The control blank and 79 characters reach column 80; the other 21 go on behind a control blank
  // of their own.
  EXPECT_EQ(onDisk({IoItem::text(hundred.data(), 100)}),
            " " + std::string(79, 'x') + "\r\n " + std::string(21, 'x') + "\r\n");
  std::string exact(79, 'y');
  EXPECT_EQ(onDisk({IoItem::text(exact.data(), 79)}), " " + exact + "\r\n");
  std::string tail(75, 'z');
  // Blank and number take 12 columns, so 68 of the 75 characters still fit.
  EXPECT_EQ(onDisk({IoItem::of(n), IoItem::text(tail.data(), 75)}),
            "           5" + std::string(68, 'z') + "\r\n " + std::string(7, 'z') + "\r\n");
}

TEST_F(ListOutput, ANumberThatDoesNotFitStartsANewRecord) {
  std::int16_t v[7] = {1, 2, 3, 4, 5, 6, 7};
  std::string first = " ";
  for (int i = 1; i <= 6; ++i) first += (i == 1 ? "" : " ") + std::string(10, ' ') + std::to_string(i);
  // Six numbers take 72 columns and a seventh would end at 84. Unlike text it moves whole, and it
  // keeps its separating blank after the control blank, hence two blanks.
  EXPECT_EQ(onDisk({IoItem::integers(v, 7)}), first + "\r\n" + "  " + std::string(10, ' ') + "7\r\n");
  double x[4] = {1, 2, 3, 4};
  std::string r = "        1.000000000000000";
  // Three reals take 3 * 25 = 75 columns; the fourth would need 100.
  EXPECT_EQ(onDisk({IoItem::reals(x, 4)}), " " + r.substr(1) + " " + r.substr(1, 7) + "2.000000000000000 " +
                                               r.substr(1, 7) + "3.000000000000000\r\n  " + r.substr(1, 7) +
                                               "4.000000000000000\r\n");
}

TEST_F(ListOutput, NoItems) {
  EXPECT_EQ(onDisk({}), " \r\n");
  // On the console the record is only its carriage control: nothing while
  // the line is not open, CR LF when it is.
  RecordWriter::writeList(fmtio::starUnit, {});
  fmtio::detail::flushStandardStreams();
  EXPECT_EQ(capture.output, "");
  RecordWriter::writeList(fmtio::starUnit, {});
  fmtio::detail::flushStandardStreams();
  EXPECT_EQ(capture.output, "\r\n");
}

}  // namespace
