/*
 * Formats numbers and strings for reports, CSV fields and aligned tables. TextTable passes
 * headings and cells through printable() as they arrive and fits each row to the heading count.
 * render() relies on both: it measures the stored text first, then lays out every line with those
 * widths.
 */
#include "predsel/output/text_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "predsel/command_error.h"

namespace predsel {

std::string shortest(double value) {
  char text[64];
  // to_chars writes no terminating null, so result.ptr marks the end of the text.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string shortest(float value) {
  char text[64];
  // Stays in float: 0.1f gives "0.1", where widened to double it would give "0.10000000149011612".
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string fixedPoint(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string significant(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%#.*g", digits, value);  // trailing zeros kept: labels line up
  return text;
}

std::string significantShort(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside is doubled, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

TextTable::TextTable(std::vector<std::string> headings) : headings_(std::move(headings)) {
  for (std::string& heading : headings_) heading = printable(heading);
}

void TextTable::add(std::vector<std::string> row) {
  // A short row gains empty cells and a long one loses its surplus, so render() can index every
  // column.
  row.resize(headings_.size());
  for (std::string& cell : row) cell = printable(cell);
  rows_.push_back(std::move(row));
}

std::string TextTable::render() const {
  const std::size_t columns = headings_.size();
  std::vector<std::size_t> width(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    width[c] = headings_[c].size();
    for (const auto& row : rows_) width[c] = std::max(width[c], row[c].size());
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text = " ";
    for (std::size_t c = 0; c < columns; ++c) {
      text += ' ';
      // Cannot wrap below zero, since width[c] is the largest size in the column, heading
      // included.
      const std::size_t pad = width[c] - cells[c].size();
      if (c + 1 < columns) {
        text += std::string(pad, ' ') + cells[c] + ' ';
      } else {
        text += cells[c];
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::string text = line(headings_);
  for (const auto& row : rows_) text += line(row);
  return text;
}

}  // namespace predsel
