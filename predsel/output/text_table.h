// The pieces of predsel's reports: numbers as text, a table of columns
// lined up for the text report, and a field of a CSV table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace predsel {

// The shortest text that reads back as the same double ("0.1", "1e-20");
// "NaN" or "inf" never reach a report, callers see to that.
std::string shortest(double value);
std::string shortest(float value);

// value with `decimals` digits after the point.
std::string fixedPoint(double value, int decimals);

// value with `digits` significant digits, as a label of a picture.
std::string significant(double value, int digits);

// value with at most `digits` significant digits, trailing zeros dropped
// ("0", "-13.82"), as a single number in a picture's text.
std::string significantShort(double value, int digits);

// A field of a CSV record: quoted (quotes doubled) when it holds a comma, a
// quote or a line break.
std::string csvField(std::string_view text);

// Columns of text: a heading and the rows; every column but the last is
// right-aligned (numbers), the last left-aligned (names).
class TextTable {
 public:
  explicit TextTable(std::vector<std::string> headings);
  void add(std::vector<std::string> row);
  bool empty() const { return rows_.empty(); }
  // The heading line and the rows, each line ending in LF, indented by two
  // blanks.
  std::string render() const;

 private:
  std::vector<std::string> headings_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace predsel
