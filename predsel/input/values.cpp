/*
 * Holds the rules for reading one field: which characters are blank, which texts mean missing and
 * which are numbers under a decimal mark. readNumber returns its outcome instead of throwing, so a
 * caller can merely probe a field or build an error with badValueMessage. It does not trim, so
 * blanks must be cut with trimBlanks first.
 */
#include "predsel/input/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "predsel/command_error.h"

namespace predsel {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result views the same characters, so it lasts no longer than they do; text of blanks alone
// comes back empty.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

MissingValues::MissingValues(const std::vector<std::string>& extraTokens) : tokens_{"", "NA", "NaN", "."} {
  for (const std::string& token : extraTokens) tokens_.emplace_back(trimBlanks(token));
}

bool MissingValues::isMissing(std::string_view field) const {
  const std::string_view text = trimBlanks(field);
  // The match is exact and case counts: NA is missing, na is not unless given as an extra token.
  return std::find(tokens_.begin(), tokens_.end(), text) != tokens_.end();
}

std::string_view decimalMarkName(DecimalMark mark) { return mark == DecimalMark::comma ? "comma" : "point"; }

DecimalMark decimalMarkFromName(std::string_view name) {
  if (name == "." || name == "point") return DecimalMark::point;
  if (name == "," || name == "comma") return DecimalMark::comma;
  throw CommandError::usage("--decimal: " + quoted(name) + " is no decimal mark (use '.' or ',')");
}

namespace {

// The text of a number written with a decimal comma as from_chars reads it,
// in `buffer`: its comma made a point.  Nothing when it holds a point, which
// is no part of such a number.
std::optional<std::string_view> withDecimalPoint(std::string_view text, std::string& buffer) {
  if (text.find('.') != std::string_view::npos) return std::nullopt;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return text;
  buffer.assign(text);
  // Only the first comma changes: 1,2,3 becomes 1.2,3, where from_chars stops at the second comma
  // and readNumber rejects the text.
  buffer[comma] = '.';
  return std::string_view(buffer);
}

}  // namespace

NumberReading readNumber(std::string_view text, double& value, DecimalMark mark) {
  // Declared outside the block below because `text` may point into it until the parse is done.
  std::string buffer;
  if (mark == DecimalMark::comma) {
    const std::optional<std::string_view> pointed = withDecimalPoint(text, buffer);
    if (!pointed) return NumberReading::notANumber;
    text = *pointed;
  }
  // from_chars takes a minus sign only.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this test +-5 would be read as -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return NumberReading::notANumber;
  }
  const char* end = text.data() + text.size();
  double read = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, read, std::chars_format::general);
  // The whole text must have the form of a number: 1e999 is out of range, 1e999x is not a number.
  if (error == std::errc::result_out_of_range && stop == end) return NumberReading::outOfRange;
  // from_chars accepts inf and nan, which isfinite turns away; `value` stays untouched on each
  // failure.
  if (error != std::errc() || stop != end || !std::isfinite(read)) return NumberReading::notANumber;
  value = read;
  return NumberReading::number;
}

std::string badValueMessage(std::string_view source, std::size_t line, std::string_view column, std::string_view text,
                            NumberReading reading) {
  return placeOf(source, line) + ": column " + quoted(column) + ": " + quoted(text) +
         (reading == NumberReading::outOfRange ? " is out of range" : " is not a number");
}

}  // namespace predsel
