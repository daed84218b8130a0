// Field texts of numbers and numbers from field texts.
#include "fmtio/decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fmtio/status.h"

namespace fmtio::detail {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Runs a text function into a roomy buffer; nullopt stands for -1
// (asterisks).
template <class F>
std::optional<std::string> text(int capacity, F&& f) {
  // The extra element is a guard: it holds '#' and must still hold it after the call, so a text
  // that runs one byte past the capacity is caught.
  std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '#');
  const int n = f(buffer.data(), capacity);
  // The guard is compared just for a text that was produced; the TextCapacity tests below also
  // look behind the field after a -1.
  if (n < 0) return std::nullopt;
  EXPECT_LE(n, capacity);
  EXPECT_EQ(buffer[static_cast<std::size_t>(capacity)], '#') << "wrote past the capacity";
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// The quotes keep an empty text, «», apart from a refused one, -1, and make trailing blanks
// visible in a failure message.
std::string show(const std::optional<std::string>& t) { return t ? "«" + *t + "»" : "-1"; }

// ---------------------------------------------------------------- expansion

TEST(ExpandDecimal, SixteenDigitsTrailingZerosDroppedAndDecpt) {
  // The value is 0.DIGITS times 10^decpt, so decpt counts from a point in front of the first
  // digit: 2.675 is 2675 with 1, and -0.000123456 is 123456 with -3. Zero is the single digit 0
  // with decpt 0, and a negative zero loses its sign.
  struct Case {
    double value;
    const char* digits;
    int decpt;
    bool negative;
  } cases[] = {
      {2.675, "2675", 1, false},
      {0.125, "125", 0, false},
      {0.1, "1", 0, false},
      {-0.000123456, "123456", -3, true},
      {1e100, "1", 101, false},
      {1.0 / 3.0, "3333333333333333", 0, false},
      {2.0 / 3.0, "6666666666666666", 0, false},
      {0.7, "7", 0, false},
      {1234567890123456789.0, "1234567890123457", 19, false},
      {5e-324, "4940656458412465", -323, false},
      {std::numeric_limits<double>::max(), "1797693134862316", 309, false},
      {0.0, "0", 0, false},
      {-0.0, "0", 0, false},
  };
  for (const Case& c : cases) {
    const DecimalExpansion x = expandDecimal(c.value);
    EXPECT_STREQ(x.digits, c.digits) << c.value;
    // The digits end with a terminator that count leaves out.
    EXPECT_EQ(x.count, static_cast<int>(std::strlen(c.digits))) << c.value;
    EXPECT_EQ(x.decpt, c.decpt) << c.value;
    EXPECT_EQ(x.negative, c.negative) << c.value;
  }
  // The single nearest to 0.1 is 0.10000000149 as a double. At seven digits that rounds to
  // 1000000, and dropping the trailing zeros leaves the one digit 1.
  const DecimalExpansion single = expandDecimal(static_cast<double>(0.1f), 7);
  EXPECT_STREQ(single.digits, "1");
  EXPECT_EQ(single.decpt, 0);
}

// The expansion must agree digit for digit with the C library's exact
// conversion, over values from every part of the exponent range.
TEST(ExpandDecimal, AgreesWithExactConversionOnRandomValues) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20240521);
  for (int i = 0; i < 200000; ++i) {
    // Random bits give each binary exponent the same chance, subnormals included, which a uniform
    // distribution over the reals would not. Infinities and NaN have no digits to compare, and
    // zero is in the table above.
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    char reference[40];
    // One digit before the point and 15 after it make the 16 digits that expandDecimal yields by
    // default.
    std::snprintf(reference, sizeof reference, "%.15e", value);
    // reference: [-]d.ddddddddddddddde[+-]xxx
    std::string digits;
    const char* p = reference;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    for (; *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    // p stands on the e; atoi takes the sign and the digits behind it, whether there are two or
    // three.
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const DecimalExpansion x = expandDecimal(value);
    ASSERT_EQ(std::string(x.digits), digits) << reference;
    // The C form has its point behind the first digit and decpt counts from a point in front of
    // it, hence the 1: 2.675e+00 has exponent 0 and decpt 1.
    ASSERT_EQ(x.decpt, exponent + 1) << reference;
    ASSERT_EQ(x.negative, negative) << reference;
  }
}

// ---------------------------------------------------------------- I

TEST(IntegerText, DigitsSignsAndMinimumDigits) {
  // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from a plain
  // negation. With INT_MAX as m the digits asked for exceed the width by themselves, whatever the
  // value is.
  struct Case {
    std::int64_t value;
    // Least number of digits, filled up with zeros. The sign does not count, so -5 with 3 gives
    // -005, and 0 with 0 gives an empty text.
    int m;
    bool plus;
    int w;
    const char* expected;  // nullptr: asterisks
  } cases[] = {
      {1000, 1, false, 3, nullptr},
      {-99, 1, false, 3, "-99"},
      {-100, 1, false, 3, nullptr},
      {7, 3, false, 3, "007"},
      {-5, 3, false, 6, "-005"},
      {7, 1, true, 4, "+7"},
      {0, 1, false, 5, "0"},
      {0, 1, true, 5, "+0"},
      {0, 0, false, 5, ""},
      {0, 0, true, 5, ""},  // no digit shown, so no plus sign either
      {3, 0, false, 5, "3"},
      {32767, 1, false, 5, "32767"},
      {-32768, 1, false, 6, "-32768"},
      {INT64_MIN, 1, false, 25, "-9223372036854775808"},
      {1, INT_MAX, false, 10, nullptr},
  };
  for (const Case& c : cases) {
    // The width goes in as the capacity and the text comes back without padding: 7 with a plus
    // sign in a width of 4 is the two characters +7.
    const auto got = text(c.w, [&](char* out, int cap) { return integerText(c.value, c.m, c.plus, out, cap); });
    const auto want = c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
    EXPECT_EQ(show(got), show(want)) << c.value << " m=" << c.m << " w=" << c.w;
  }
}

// ---------------------------------------------------------------- F

struct FixedCase {
  double value;
  int d;
  // Scale factor: the text shows the value times 10^k.
  int k;
  bool plus;
  int w;
  // nullptr: the text does not fit the width.
  const char* expected;
};

// Rounding works on the decimal digits of the expansion, not on the binary value. The double for
// 2.675 lies slightly below it, but its 16 digits are 2675, and half up at two decimals gives
// 2.68. Places beyond the sixteenth digit are filled with zeros, as 1/3 with 20 decimals shows.
TEST(FixedText, RoundingOnTheSixteenDigitExpansion) {
  // The digits kept come to decpt + d. For 0.00005 with four decimals that is -4 + 4 = 0, so the
  // first digit alone decides: 5 rounds up to .0001, while the 4 of 0.000049999 gives .0000.
  const FixedCase cases[] = {
      {2.675, 2, 0, false, 5, "2.68"},  // the C library gives 2.67
      {0.125, 2, 0, false, 5, ".13"},   // half up, not half even
      {0.5, 0, 0, false, 5, "1."},
      {2.5, 0, 0, false, 5, "3."},
      {0.3, 0, 0, false, 5, "0."},
      {2.0, 0, 0, false, 5, "2."},
      {0.00005, 4, 0, false, 10, ".0001"},  // rounding at the first digit
      {0.000049999, 4, 0, false, 10, ".0000"},
      {0.99999, 2, 0, false, 5, "1.00"},
      {99.5, 0, 0, false, 5, "100."},
      {-0.6, 0, 0, false, 5, "-1."},
      {1234567890123456789.0, 1, 0, false, 25, "1234567890123457000.0"},
      {1.0 / 3.0, 20, 0, false, 25, ".33333333333333330000"},
      {5e-324, 4, 0, false, 10, ".0000"},
  };
  for (const FixedCase& c : cases) {
    const auto got = text(c.w, [&](char* out, int cap) { return fixedText(c.value, c.d, c.k, c.plus, out, cap); });
    // std::string cannot be built from a null pointer, so each case in this table must fit its
    // width; refused ones belong in the next test.
    EXPECT_EQ(show(got), show(std::string(c.expected))) << c.value << " F" << c.w << "." << c.d;
  }
}

// No zero is put before the point, even where there is room. The sign follows the digits shown:
// -0.00001 with four decimals has neither a minus nor a requested plus, whereas a true zero does
// take the plus.
TEST(FixedText, LeadingZeroSignsWidthAndScale) {
  // The widths sit at the edge: 10.0 with five decimals needs 8 characters and gets 7. The extreme
  // scale factors need care in the arithmetic, since decpt + k is 1 + INT_MAX for 3.0 and no
  // longer fits an int; upwards the text is too long, downwards only zeros are left.
  const FixedCase cases[] = {
      {0.5, 4, 0, false, 10, ".5000"},      {0.25, 4, 0, false, 10, ".2500"},
      {-0.0123, 4, 0, false, 10, "-.0123"}, {0.0, 4, 0, false, 10, ".0000"},
      {-0.0, 4, 0, false, 10, ".0000"},     {-0.00001, 4, 0, false, 10, ".0000"},
      {-0.00001, 4, 0, true, 10, ".0000"},  // only zeros shown: no sign at all
      {-0.0004, 3, 0, false, 6, ".000"},    {-0.3, 0, 0, false, 5, "0."},
      {0.0, 4, 0, true, 10, "+.0000"},      {7.0, 1, 0, true, 5, "+7.0"},
      {-7.0, 1, 0, true, 5, "-7.0"},        {1.0, 5, 0, false, 7, "1.00000"},
      {10.0, 5, 0, false, 7, nullptr},      {123456.7, 4, 0, false, 10, nullptr},
      {-12.5, 1, 0, false, 5, "-12.5"},     {-12.5, 1, 0, false, 4, nullptr},
      {0.5, 4, 1, false, 10, "5.0000"},   // 1P: times 10
      {123.0, 2, -2, false, 10, "1.23"},  // -2P: divided by 100
      {0.0, 2, 3, false, 10, ".00"},        {3.0, 2, INT_MAX, false, 10, nullptr},
      {3.0, 2, INT_MIN, false, 10, ".00"},  {1.0, INT_MAX, 0, false, 100, nullptr},  // d alone exceeds the width
      {1.0, 3, 0, false, 3, nullptr},
  };
  for (const FixedCase& c : cases) {
    const auto got = text(c.w, [&](char* out, int cap) { return fixedText(c.value, c.d, c.k, c.plus, out, cap); });
    const auto want = c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
    EXPECT_EQ(show(got), show(want)) << c.value << " " << c.k << "P F" << c.w << "." << c.d;
  }
}

TEST(FixedText, LargeValuesShowZerosBeyondTheSixteenthDigit) {
  // The expansion of 1e300 is the digit 1 with decpt 301, so the other 300 places are filled with
  // zeros instead of the digits of the exact binary value. With the point that makes 302
  // characters, well inside 400.
  const auto got = text(400, [](char* out, int cap) { return fixedText(1e300, 0, 0, false, out, cap); });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "1" + std::string(300, '0') + ".");
}

// ---------------------------------------------------------------- E, D

struct ExponentCase {
  double value;
  int d;
  // Exponent digits. 0 selects the default form: two digits behind the letter, or three digits
  // with the letter left out.
  int e;
  // Scale factor. Unlike in F it leaves the value as it is: the point moves right by k and the
  // exponent drops by k.
  int k;
  char letter;
  bool plus;
  int w;
  const char* expected;
};

// A positive k puts k digits before the point and d - k + 1 after it: 1234.5 with d = 4 and k = 2
// is 12.345E+02. A negative k puts -k zeros behind the point and leaves d + k digits: k = -1 gives
// .0123E+05. The exponent shown is decpt - k, here 4 - 2 and 4 + 1.
TEST(ExponentText, MantissaExponentAndScaleFactor) {
  // Rounding has to come before the exponent is settled. 9.99995 has decpt 1, but at four digits
  // it becomes 1000 with decpt 2, hence .1000E+02. Zero is a special case, because subtracting k
  // from its decpt would show E-02 for k = 2.
  const ExponentCase cases[] = {
      {-0.000123456, 4, 0, 0, 'E', false, 12, "-.1235E-03"},
      {1234.5, 4, 0, 0, 'E', false, 10, ".1235E+04"},
      {1234.5, 4, 0, 0, 'D', false, 10, ".1235D+04"},
      {1234.5, 4, 0, 0, 'E', true, 10, "+.1235E+04"},
      {1234.5, 4, 0, 0, 'E', true, 9, nullptr},
      {0.0, 4, 0, 0, 'E', false, 10, ".0000E+00"},
      {0.0, 4, 0, 2, 'E', false, 12, "00.000E+00"},     // the exponent of zero stays 0
      {9.99995, 4, 0, 0, 'E', false, 10, ".1000E+02"},  // rounding carries into the exponent
      {1234.5, 4, 0, 1, 'E', false, 12, "1.2345E+03"},
      {1234.5, 4, 0, 2, 'E', false, 12, "12.345E+02"},
      {1234.5, 4, 0, 5, 'E', false, 12, "12345.E-01"},  // k = d + 1: nothing after the point
      {1234.5, 4, 0, -1, 'E', false, 12, ".0123E+05"},
      {1234.5, 4, 0, -3, 'E', false, 12, ".0001E+07"},
      {-0.000123456, 4, 0, 1, 'E', false, 12, "-1.2346E-04"},
      {1234.5, 4, 0, 6, 'E', false, 20, nullptr},   // k > d + 1
      {1234.5, 4, 0, -4, 'E', false, 20, nullptr},  // k <= -d: no significant digit
      {1234.5, 0, 0, 0, 'E', false, 20, nullptr},   // d = 0 and k = 0: likewise
      {1234.5, 0, 0, 1, 'E', false, 20, "1.E+03"},
  };
  for (const ExponentCase& c : cases) {
    const auto got =
        text(c.w, [&](char* out, int cap) { return exponentText(c.value, c.d, c.e, c.k, c.letter, c.plus, out, cap); });
    const auto want = c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
    EXPECT_EQ(show(got), show(want)) << c.value << " " << c.k << "P " << c.letter << c.w << "." << c.d << "E" << c.e;
  }
}

// The number of exponent digits is judged on decpt - k, not on the exponent of scientific
// notation: 1e-100 is .1 times 10^-99 and keeps its letter, 1e-101 needs -100 and loses it. With
// an explicit e other than 2 the letter stays; short exponents get leading zeros and ones that are
// too long give asterisks.
TEST(ExponentText, ExponentDigits) {
  const ExponentCase cases[] = {
      {1e100, 4, 0, 0, 'E', false, 10, ".1000+101"},  // default: the letter gives way
      {1e100, 4, 2, 0, 'E', false, 10, ".1000+101"},  // an explicit E2 is the default
      {1e-100, 4, 0, 0, 'E', false, 10, ".1000E-99"},
      {1e-101, 4, 0, 0, 'E', false, 10, ".1000-100"},
      {1e-300, 4, 0, 0, 'D', false, 10, ".1000-299"},
      {1234.5, 3, 1, 0, 'E', false, 10, ".123E+4"},
      {1e9, 3, 1, 0, 'E', false, 10, nullptr},  // exponent 10 needs two digits
      {1e-9, 3, 1, 0, 'E', false, 10, ".100E-8"},
      {1234.5, 3, 3, 0, 'E', false, 12, ".123E+004"},
      {1e100, 3, 3, 0, 'E', false, 12, ".100E+101"},
      {1e-200, 3, 3, 0, 'E', false, 12, ".100E-199"},
      {1e300, 3, 3, 0, 'E', false, 12, ".100E+301"},
      {1e300, 3, 4, 0, 'E', false, 12, ".100E+0301"},
      {1.0, 3, INT_MAX, 0, 'E', false, 50, nullptr},
      // A scale factor a long mantissa allows can push the exponent past
      // three digits: no form is left for the default.
      {1e300, 2000, 0, -1998, 'E', false, 3000, nullptr},
  };
  for (const ExponentCase& c : cases) {
    const auto got =
        text(c.w, [&](char* out, int cap) { return exponentText(c.value, c.d, c.e, c.k, c.letter, c.plus, out, cap); });
    const auto want = c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
    EXPECT_EQ(show(got), show(want)) << c.value << " " << c.k << "P " << c.letter << c.w << "." << c.d << "E" << c.e;
  }
  // The refused case above with four exponent digits asked for: the exponent is 301 + 1998 = 2299,
  // which now has room.
  const auto wide =
      text(3000, [](char* out, int cap) { return exponentText(1e300, 2000, 4, -1998, 'E', false, out, cap); });
  ASSERT_TRUE(wide);
  // One point, 2000 digits and the six characters of E+2299.
  EXPECT_EQ(wide->size(), 2007u);
  // The point is at index 0 and the 1998 zeros fill 1 to 1998, so this starts at the last zero and
  // shows the two significant digits and the exponent.
  EXPECT_EQ(wide->substr(1998, 9), "010E+2299");
}

// ---------------------------------------------------------------- G

struct GeneralCase {
  double value;
  int d;
  // Also sets how many blanks follow an F text: four for 0, otherwise e + 2, the room an exponent
  // would take.
  int e;
  int k;
  bool plus;
  int w;
  const char* expected;
};

// F is used for zero and for magnitudes from 0.1 up to but not including 10^d; the rest gets the E
// form with the scale factor. The choice looks at the value before rounding, so two values that
// print the same digits can end up in different forms.
TEST(GeneralText, FOrEChosenBeforeRounding) {
  // 9.9999 has one digit before the point, so with d = 3 it gets 3 - 1 = 2 decimals. Rounding then
  // carries to 10.00, which shows four digits and is left that way. Choosing after rounding would
  // give 10.0 instead, and would turn 999.99 into an E text.
  const GeneralCase cases[] = {
      {9.9999, 3, 0, 0, false, 10, "10.00    "},
      {999.99, 3, 0, 0, false, 10, "1000.    "},
      {12345.0, 3, 0, 0, false, 10, ".123E+05"},
      {0.1, 3, 0, 0, false, 10, ".100    "},
      {std::nextafter(0.1, 0.0), 3, 0, 0, false, 10, ".100E+00"},  // below 0.1: E, rounded up
      {1000.0, 3, 0, 0, false, 10, ".100E+04"},
      {std::nextafter(1000.0, 0.0), 3, 0, 0, false, 10, "1000.    "},  // below 10^d: F
      {0.0, 3, 0, 0, false, 10, ".000    "},
      {-0.5, 3, 0, 0, false, 10, "-.500    "},
      {5.0, 3, 0, 0, true, 10, "+5.00    "},
      {9.9999, 3, 3, 0, false, 12, "10.00     "},  // e + 2 blanks
      {12345.0, 3, 3, 0, false, 12, ".123E+005"},
      {5.0, 3, 0, 2, false, 10, "5.00    "},  // the scale factor does not apply to F
      {12345.0, 3, 0, 2, false, 12, "12.35E+03"},
      {0.01, 3, 0, -1, false, 12, ".010E+00"},
      {9.9999, 3, 0, 0, false, 8, nullptr},  // the trailing blanks count
  };
  for (const GeneralCase& c : cases) {
    const auto got =
        text(c.w, [&](char* out, int cap) { return generalText(c.value, c.d, c.e, c.k, c.plus, out, cap); });
    const auto want = c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
    EXPECT_EQ(show(got), show(want)) << c.value << " " << c.k << "P G" << c.w << "." << c.d << "E" << c.e;
  }
}

// ---------------------------------------------------------------- list-directed

TEST(ListRealText, FixedBetweenOneAndEightIntegerDigitsElseExponent) {
  // Both forms show 15 digits after the point, and the exponent has three digits even when two
  // would do. The change to the exponent form lies between 9999999.5 and 12345678 at the upper end
  // and below 1 at the lower end. 2/3 ends in 6 and not 7, because the stored double is below it
  // and its next digit is a 2.
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {1.0, "1.000000000000000"},
      {-2.5, "-2.500000000000000"},
      {1234567.0, "1234567.000000000000000"},
      {9999999.5, "9999999.500000000000000"},
      {-9999999.5, "-9999999.500000000000000"},
      {12345678.0, "1.234567800000000E+007"},
      {0.5, "5.000000000000000E-001"},
      {0.1, "1.000000000000000E-001"},
      {2.0 / 3.0, "6.666666666666666E-001"},
      {-0.05, "-5.000000000000000E-002"},
      {0.0, "0.000000000000000E+000"},
      {-1e10, "-1.000000000000000E+010"},
      {1e300, "1.000000000000000E+300"},
      {5e-324, "4.940656458412465E-324"},
      {-std::numeric_limits<double>::max(), "-1.797693134862316E+308"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
      {nan, "NaN"},
  };
  for (const Case& c : cases) {
    // 24 is just enough for the longest text in the table, -9999999.500000000000000: a sign, seven
    // digits, the point and 15 decimals.
    const auto got = text(24, [&](char* out, int cap) { return listRealText(c.value, out, cap); });
    EXPECT_EQ(show(got), show(std::string(c.expected))) << c.value;
  }
  // The exponent form of this value takes 22 characters and has no shorter variant, so a field of
  // 10 is refused.
  EXPECT_FALSE(text(10, [](char* out, int cap) { return listRealText(12345678.0, out, cap); }));
}

// ---------------------------------------------------------------- non-finite

TEST(NonFiniteText, WordsThatFitUnderEveryDescriptor) {
  // The full word is taken if it fits together with its sign, then Inf, and failing that -1. So
  // -inf needs 9 characters for the long form and 4 for the short one. NaN has no short form and
  // shows no sign, even when a plus is asked for.
  EXPECT_EQ(show(text(8, [](char* o, int c) { return nonFiniteText(inf, false, o, c); })), "«Infinity»");
  EXPECT_EQ(show(text(7, [](char* o, int c) { return nonFiniteText(inf, false, o, c); })), "«Inf»");
  EXPECT_EQ(show(text(9, [](char* o, int c) { return nonFiniteText(-inf, false, o, c); })), "«-Infinity»");
  EXPECT_EQ(show(text(8, [](char* o, int c) { return nonFiniteText(-inf, false, o, c); })), "«-Inf»");
  EXPECT_EQ(show(text(9, [](char* o, int c) { return nonFiniteText(inf, true, o, c); })), "«+Infinity»");
  EXPECT_EQ(show(text(3, [](char* o, int c) { return nonFiniteText(-inf, false, o, c); })), "-1");
  EXPECT_EQ(show(text(3, [](char* o, int c) { return nonFiniteText(nan, true, o, c); })), "«NaN»");
  EXPECT_EQ(show(text(2, [](char* o, int c) { return nonFiniteText(nan, false, o, c); })), "-1");

  // The value is tested before the other parameters count. The last of these calls has k = 9 with
  // d = 1, which is refused for a finite number, and still gives Inf; the G text has no blanks
  // behind it.
  EXPECT_EQ(show(text(10, [](char* o, int c) { return fixedText(-inf, 4, 0, false, o, c); })), "«-Infinity»");
  EXPECT_EQ(show(text(10, [](char* o, int c) { return exponentText(nan, 4, 0, 0, 'E', false, o, c); })), "«NaN»");
  EXPECT_EQ(show(text(10, [](char* o, int c) { return generalText(inf, 3, 0, 0, true, o, c); })), "«+Infinity»");
  EXPECT_EQ(show(text(5, [](char* o, int c) { return exponentText(inf, 1, 0, 9, 'D', false, o, c); })), "«Inf»");
}

// ---------------------------------------------------------------- capacity

// Every text function, at every capacity below and around its text's
// length: either -1 or the whole text, and never a byte past the capacity.
TEST(TextCapacity, NeverWritesPastTheCapacity) {
  using Fn = int (*)(char*, int);
  // The entry for nonFiniteText must stay last, because the loop below recognises it by its
  // position and exempts it from the -1 check. The lambdas capture nothing, which is what lets
  // them convert to plain function pointers.
  const Fn fns[] = {
      [](char* o, int c) { return integerText(-123456, 8, true, o, c); },
      [](char* o, int c) { return fixedText(-1234.5678, 6, 0, true, o, c); },
      [](char* o, int c) { return fixedText(0.000123, 3, 2, false, o, c); },
      [](char* o, int c) { return fixedText(1e20, 2, 0, false, o, c); },
      [](char* o, int c) { return exponentText(-6.02e23, 8, 0, 2, 'E', true, o, c); },
      [](char* o, int c) { return exponentText(1e-250, 5, 4, -2, 'D', false, o, c); },
      [](char* o, int c) { return generalText(999.99, 3, 0, 0, false, o, c); },
      [](char* o, int c) { return generalText(-1e-7, 6, 3, 1, true, o, c); },
      [](char* o, int c) { return listRealText(-123.456, o, c); },
      [](char* o, int c) { return listRealText(-1.5e-200, o, c); },
      [](char* o, int c) { return nonFiniteText(-inf, true, o, c); },
  };
  for (std::size_t f = 0; f < std::size(fns); ++f) {
    char full[256];
    // The text from a roomy buffer is the reference for the smaller capacities.
    const int length = fns[f](full, static_cast<int>(sizeof full));
    ASSERT_GT(length, 0) << f;
    // Runs from no room at all through one byte too few and an exact fit to two bytes to spare.
    for (int capacity = 0; capacity <= length + 2; ++capacity) {
      char buffer[300];
      // The largest capacity tried is length + 2, at most 258, so there are guard bytes behind the
      // field in each round.
      std::memset(buffer, '#', sizeof buffer);
      const int n = fns[f](buffer, capacity);
      for (std::size_t i = static_cast<std::size_t>(capacity); i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], '#') << "function " << f << " capacity " << capacity;
      if (capacity < length) {
        // The short forms of a non-finite value are the one exception.
        if (f + 1 != std::size(fns)) {
          EXPECT_EQ(n, -1) << f << " " << capacity;
        }
      } else {
        // A capacity equal to the length is enough, as the functions need no room for a
        // terminator. That is also why the strings below are built from pointer and length.
        ASSERT_EQ(n, length) << f << " " << capacity;
        EXPECT_EQ(std::string(buffer, n), std::string(full, length));
      }
    }
  }
}

// The same for parameters as a FORMAT typed by anyone may give them: huge or
// negative d, e and k, values from the whole range, small and large fields.
TEST(TextCapacity, HostileParametersStayInsideTheField) {
  std::mt19937_64 random(99);
  // The values around 16 sit at the length of the expansion. Those near the ends of int make sums
  // such as d + 1 or decpt + k, and the negation of INT_MIN, overflow if they are computed
  // carelessly.
  const int extremes[] = {0, 1, 2, 3, 15, 16, 17, 100, 1000, INT_MAX - 1, INT_MAX, -1, -2, -100, INT_MIN};
  // Half of the draws come from the list, the other half from -5 to 34, where many texts do fit.
  auto parameter = [&]() {
    return random() % 2 ? extremes[random() % std::size(extremes)] : static_cast<int>(random() % 40) - 5;
  };
  std::vector<char> buffer(4096 + 64);
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // A quarter of the values are multiples of 1/8 between -125 and 125. Random bits mostly give
    // huge or tiny numbers; these fit small fields and often lie on a rounding tie, such as 0.125
    // at two decimals.
    if (random() % 4 == 0) value = static_cast<double>(static_cast<int>(random() % 2001) - 1000) / 8;
    const int capacity = static_cast<int>(random() % (random() % 8 == 0 ? 4096 : 40));
    // One statement for each draw fixes their order. As function arguments they could be evaluated
    // in any order, and the seed would no longer give the same d, e and k everywhere.
    const int d = parameter();
    const int e = parameter();
    const int k = parameter();
    // capacity is at most 4095, so the 64 guard bytes still lie inside the buffer of 4096 + 64.
    // Only this part is refilled, since no more of it is examined.
    const auto guardEnd = buffer.begin() + capacity + 64;
    std::fill(buffer.begin(), guardEnd, '#');
    int n = 0;
    // Each function gets 10000 of the 60000 rounds. For integers d serves as the minimum number of
    // digits.
    switch (i % 6) {
      case 0: n = integerText(static_cast<std::int64_t>(bits), d, bits & 1, buffer.data(), capacity); break;
      case 1: n = fixedText(value, d, k, bits & 1, buffer.data(), capacity); break;
      case 2: n = exponentText(value, d, e, k, 'D', bits & 1, buffer.data(), capacity); break;
      case 3: n = generalText(value, d, e, k, bits & 1, buffer.data(), capacity); break;
      case 4: n = listRealText(value, buffer.data(), capacity); break;
      case 5: n = nonFiniteText(value, bits & 1, buffer.data(), capacity); break;
    }
    // The texts themselves are not judged here, just that the result is -1 or a length within the
    // field.
    ASSERT_LE(n, capacity) << i;
    ASSERT_GE(n, -1) << i;
    for (std::size_t j = static_cast<std::size_t>(capacity); j < static_cast<std::size_t>(capacity) + 64; ++j)
      ASSERT_EQ(buffer[j], '#') << "case " << i << " kind " << i % 6 << " d=" << d << " e=" << e << " k=" << k;
  }
}

// ---------------------------------------------------------------- integer input

TEST(ParseInteger, DecimalAndRadixForms) {
  // A field is an optional sign, then decimal digits or a base, a hash and digits in that base.
  // The sign goes before the base, so 16#-1 is an error. Letters count as digits in either case:
  // 36#Zz is 35 * 36 + 35 = 1295. The base must lie in 2 to 36, with empty and zero standing for
  // 16.
  struct Case {
    const char* text;
    // Size of the target. 16 bits take -32768 to 32767, but 32 bits stop at -2147483647, one short
    // of the lowest int. Radix digits are a magnitude and not a bit pattern: 16#FFFF is 65535 and
    // overflows 16 bits instead of giving -1.
    int bits;
    IoStatus status;
    std::int32_t value;
  } cases[] = {
      {"", 16, 0, 0},
      {"123", 16, 0, 123},
      {"+123", 16, 0, 123},
      {"-32768", 16, 0, -32768},
      {"32767", 16, 0, 32767},
      {"007", 16, 0, 7},
      {"-", 16, 0, 0},  // a sign alone has no digits: zero
      {"32768", 16, errIntegerOverflow, 0},
      {"-32769", 16, errIntegerOverflow, 0},
      {"40000", 16, errIntegerOverflow, 0},
      {"40000", 32, 0, 40000},
      {"2147483647", 32, 0, 2147483647},
      {"-2147483647", 32, 0, -2147483647},
      {"2147483648", 32, errIntegerOverflow, 0},
      {"-2147483648", 32, errIntegerOverflow, 0},
      {"99999999999999999999999999", 32, errIntegerOverflow, 0},
      {"12.5", 16, errIntegerCharacter, 0},
      {"1a", 16, errIntegerCharacter, 0},
      {"1-", 16, errIntegerCharacter, 0},
      {"--1", 16, errIntegerCharacter, 0},
      {"1E3", 16, errIntegerCharacter, 0},
      {"16#FF", 16, 0, 255},
      {"16#ff", 16, 0, 255},
      {"#7f", 16, 0, 127},  // empty base: 16
      {"0#10", 16, 0, 16},  // zero base: 16
      {"2#101", 16, 0, 5},
      {"8#777", 16, 0, 511},
      {"36#Zz", 16, 0, 1295},
      {"-16#10", 16, 0, -16},
      {"16#", 16, 0, 0},
      {"16#FFFF", 16, errIntegerOverflow, 0},
      {"16#7FFFFFFF", 32, 0, 2147483647},
      {"16#80000000", 32, errIntegerOverflow, 0},
      {"2#102", 16, errIntegerCharacter, 0},
      {"10#A", 16, errIntegerCharacter, 0},
      {"16#-1", 16, errIntegerCharacter, 0},
      {"a#1", 16, errIntegerCharacter, 0},
      {"37#1", 16, errRadixBase, 0},
      {"1#1", 16, errRadixBase, 0},
      {"99999999999#1", 16, errRadixBase, 0},
      {"16#F#F", 16, errRadixSecondHash, 0},
      {"##", 16, errRadixSecondHash, 0},
  };
  for (const Case& c : cases) {
    // No case expects -777, so finding it afterwards proves that a failed call left the item
    // alone.
    std::int32_t value = -777;
    const IoStatus status = parseInteger(c.text, static_cast<int>(std::strlen(c.text)), c.bits, value);
    EXPECT_EQ(status, c.status) << "«" << c.text << "»";
    if (c.status == 0) {
      EXPECT_EQ(value, c.value) << "«" << c.text << "»";
    } else {
      EXPECT_EQ(value, -777) << "«" << c.text << "» changed the item on error";
    }
  }
}

// ---------------------------------------------------------------- real input

TEST(ParseReal, FormsImpliedFractionAndScale) {
  // The d implied decimals apply when the text has no point, even if it has an exponent: 15E2 with
  // d = 1 is 1.5 times 100. The scale factor divides by 10^k, but only without an exponent. A
  // signed exponent may do without its letter, so 1.5-3 is 0.0015. Results too small for a double
  // become zero without an error, and a zero mantissa stays zero under a huge exponent.
  struct Case {
    const char* text;
    int d;
    int k;
    double value;
  } cases[] = {
      {"", 2, 0, 0.0},
      {"12345", 2, 0, 123.45},
      {"1.5", 2, 0, 1.5},
      {"-3", 2, 0, -0.03},
      {"00123", 2, 0, 1.23},
      {"1.5-3", 0, 0, 1.5e-3},
      {"1.5+3", 0, 0, 1500.0},
      {"1.5E-3", 0, 0, 1.5e-3},
      {"1.5e3", 0, 0, 1500.0},
      {"1.5D+3", 0, 0, 1500.0},
      {"1.5d3", 0, 0, 1500.0},
      {"15E2", 1, 0, 150.0},  // no point: the implied fraction applies before the exponent
      {"-.5", 0, 0, -0.5},
      {"5.", 0, 0, 5.0},
      {"+0.25", 0, 0, 0.25},
      {"0.1", 0, 0, 0.1},
      {"12.5", 0, 2, 0.125},    // divided by 10^k
      {"125", 1, -1, 125.0},    // 12.5 times 10
      {"12.5E1", 0, 2, 125.0},  // an exponent cancels the scale factor
      {"12.5E0", 0, 2, 12.5},
      {"+", 0, 0, 0.0},  // a sign or point alone is a field with no digits
      {".", 0, 0, 0.0},
      {"-.", 0, 0, 0.0},
      {"0E999999999999", 0, 0, 0.0},
      {"1E-400", 0, 0, 0.0},  // underflow: zero
      {"1E-99999999999999999999", 0, 0, 0.0},
      {"5", INT_MAX, 0, 0.0},
      {"5", 0, INT_MAX, 0.0},
      {"4.9406564584124654E-324", 0, 0, 5e-324},
      {"2.2250738585072011e-308", 0, 0, 2.2250738585072011e-308},
      {"9007199254740993", 0, 0, 9007199254740992.0},  // halfway: to even
      {"1.00000000000000011102230246251565404236316680908203125", 0, 0, 1.0},
      {"1.000000000000000111022302462515654042363166809082031251", 0, 0, std::nextafter(1.0, 2.0)},
      {"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001", 0, 0,
       1.0},
  };
  for (const Case& c : cases) {
    double value = -777;
    const IoStatus status = parseReal(c.text, static_cast<int>(std::strlen(c.text)), c.d, c.k, false, value);
    EXPECT_EQ(status, 0) << "«" << c.text << "»";
    // The comparison is exact, so the last bit counts. The long text 1.000...03125 is exactly 1 +
    // 2^-53, halfway between two doubles, and goes to the even 1.0; one more digit 1 at the end
    // tips it upwards. Cutting the text to 17 digits would lose that.
    EXPECT_EQ(value, c.value) << "«" << c.text << "»";
  }
}

TEST(ParseReal, SingleIsRoundedOnceFromTheDecimal) {
  double value = 0;
  ASSERT_EQ(parseReal("0.1", 3, 0, 0, true, value), 0);
  // The result is a double that holds the value of the nearest single, which differs from the
  // double nearest to 0.1.
  EXPECT_EQ(value, static_cast<double>(0.1f));
  // Just below the midpoint of 1 + 2^-23 and 1 + 2^-22: rounding to double
  // first would land on the midpoint and then go to the even 1 + 2^-22.
  const char* nearMidpoint = "1.00000017881393432617187499";
  ASSERT_EQ(parseReal(nearMidpoint, static_cast<int>(std::strlen(nearMidpoint)), 0, 0, true, value), 0);
  EXPECT_EQ(value, 1.0 + std::ldexp(1.0, -23));
  ASSERT_EQ(parseReal("3.4E38", 6, 0, 0, true, value), 0);
  EXPECT_EQ(value, static_cast<double>(3.4e38f));
  // 3.5E38 is above the largest single, about 3.403E38, but small for a double, so the flag alone
  // decides whether it is a range error.
  EXPECT_EQ(parseReal("3.5E38", 6, 0, 0, true, value), errRealRange);
  EXPECT_EQ(parseReal("3.5E38", 6, 0, 0, false, value), 0);
}

TEST(ParseReal, Errors) {
  // errNoRealNumber means that something other than a digit came where the first digit was due. A
  // field that ends there is zero, as the lone point above, but .E5 goes on and fails.
  // errRealLeftover covers text behind a complete number, including an exponent without digits,
  // and errRealRange a magnitude that is too large.
  struct Case {
    const char* text;
    IoStatus status;
  } cases[] = {
      {"E5", errNoRealNumber},    {".E5", errNoRealNumber},   {"-E5", errNoRealNumber},
      {"abc", errNoRealNumber},   {"--1", errNoRealNumber},   {"+-", errNoRealNumber},
      {"1.2.3", errRealLeftover}, {"12a", errRealLeftover},   {"1E", errRealLeftover},
      {"1E+", errRealLeftover},   {"1+", errRealLeftover},    {"1E5X", errRealLeftover},
      {"1E5.0", errRealLeftover}, {"1E+-5", errRealLeftover}, {"1E400", errRealRange},
      {"-1E400", errRealRange},   {"1.8E308", errRealRange},  {"1E99999999999999999999", errRealRange},
  };
  for (const Case& c : cases) {
    double value = -777;
    EXPECT_EQ(parseReal(c.text, static_cast<int>(std::strlen(c.text)), 0, 0, false, value), c.status)
        << "«" << c.text << "»";
    EXPECT_EQ(value, -777) << "«" << c.text << "» changed the item on error";
  }
  // A field may have up to 100 characters; the 101st makes it an error even though all of them are
  // digits.
  const std::string longText(101, '1');
  double value = 0;
  EXPECT_EQ(parseReal(longText.data(), 101, 0, 0, false, value), errRealLeftover);
  // The character behind the given length is another 1, so reading past the length would make the
  // value ten times too large.
  EXPECT_EQ(parseReal(longText.data(), 100, 0, 0, false, value), 0);
  // strtod needs a terminated string, hence the copy of the first 100 characters.
  EXPECT_EQ(value, std::strtod(longText.substr(0, 100).c_str(), nullptr));
}

// Writing a value and reading the text back gives the 16-digit expansion
// again: the two directions agree.
TEST(ParseReal, ReadsBackWhatTheExponentFormWrites) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  // Exponents within 300 keep the values clear of overflow and let three exponent digits suffice.
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    char buffer[40];
    // 16 digits hold the whole expansion, so nothing is rounded away. The longest text is a sign,
    // the point, 16 digits and five characters of exponent, 23 in all.
    const int n = exponentText(value, 16, 3, 0, 'E', false, buffer, 40);
    ASSERT_GT(n, 0);
    double back = 0;
    ASSERT_EQ(parseReal(buffer, n, 0, 0, false, back), 0) << std::string(buffer, n);
    // The expansions are compared instead of the doubles, because 16 digits do not identify each
    // double; 17 would be needed. back may thus differ from value in its last bits.
    const DecimalExpansion a = expandDecimal(value);
    const DecimalExpansion b = expandDecimal(back);
    ASSERT_STREQ(a.digits, b.digits) << std::string(buffer, n);
    ASSERT_EQ(a.decpt, b.decpt);
    ASSERT_EQ(a.negative, b.negative);
  }
}

// Any text: a status from the list and, on success only, a value.
TEST(ParseInput, ArbitraryTextsGiveAStatusFromTheList) {
  std::mt19937_64 random(5);
  // Digits are frequent enough for many texts to be valid. The rest are signs, points, exponent
  // letters, the hash, letters that count as digits in higher bases, and a blank and a comma.
  const char alphabet[] = "0123456789+-.eEdD#aAzZ9 0,";
  char text[130];
  for (int i = 0; i < 200000; ++i) {
    // Most texts have fewer than 12 characters, so that valid ones turn up; one in 16 draws goes
    // up to 129, beyond the limit of 100 for a real. Length 0 occurs too.
    const int length = static_cast<int>(random() % (random() % 16 == 0 ? 130 : 12));
    // The minus 1 leaves out the terminator of the alphabet. text gets none either, so both
    // functions must go by the length.
    for (int j = 0; j < length; ++j) text[j] = alphabet[random() % (sizeof alphabet - 1)];
    std::int32_t integer = 0;
    const IoStatus a = parseInteger(text, length, random() % 2 ? 16 : 32, integer);
    EXPECT_TRUE(a == 0 || a == errIntegerOverflow || a == errIntegerCharacter || a == errRadixBase ||
                a == errRadixSecondHash)
        << std::string(text, length);
    double real = 0;
    const IoStatus b =
        parseReal(text, length, static_cast<int>(random() % 5), static_cast<int>(random() % 7) - 3, random() % 2, real);
    EXPECT_TRUE(b == 0 || b == errNoRealNumber || b == errRealLeftover || b == errRealRange)
        << std::string(text, length);
    // A magnitude too large must come back as errRealRange and not as success with an infinity.
    if (b == 0) {
      EXPECT_TRUE(std::isfinite(real));
    }
  }
}

}  // namespace
}  // namespace fmtio::detail
