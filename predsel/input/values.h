// Reading the text of one field as a value: missing-value tokens and
// numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace predsel {

// Blanks: spaces, tabs and carriage returns (a CR LF line end leaves its CR
// as a blank).
bool isBlank(char c);

// Blanks at either end removed.
std::string_view trimBlanks(std::string_view text);

// The texts that mark a value as missing: an empty field, NA, NaN and "."
// always, and any tokens the user adds.  A field matches a token when its
// text, blanks at either end removed, is exactly the token.
class MissingValues {
 public:
  explicit MissingValues(const std::vector<std::string>& extraTokens = {});
  bool isMissing(std::string_view field) const;

 private:
  std::vector<std::string> tokens_;
};

enum class NumberReading { number, notANumber, outOfRange };

// What separates the integer part of a number from its fraction: a point
// (1.5), or a comma (1,5) as spreadsheets write numbers in much of Europe.
enum class DecimalMark { point, comma };

// "point" or "comma", for reports.
std::string_view decimalMarkName(DecimalMark mark);

// The mark a user names: `.` or `point`, `,` or `comma`.  Anything else is
// a usage error.
DecimalMark decimalMarkFromName(std::string_view name);

// Reads all of `text` as a finite double: decimal digits with an optional
// sign (+ or -), the decimal mark, an exponent.  With a decimal comma a
// point makes no number.  Infinity and NaN texts are no numbers; values
// beyond the range of double are out of range.
NumberReading readNumber(std::string_view text, double& value, DecimalMark mark = DecimalMark::point);

// "wdbc.csv:17: column 'area': 'abc' is not a number" (or "is out of range").
std::string badValueMessage(std::string_view source, std::size_t line, std::string_view column, std::string_view text,
                            NumberReading reading);

}  // namespace predsel
