#include "predsel/input/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "predsel/command_error.h"

namespace predsel {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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
  return std::find(tokens_.begin(), tokens_.end(), text) != tokens_.end();
}

NumberReading readNumber(std::string_view text, double& value) {
  // from_chars takes a minus sign only.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return NumberReading::notANumber;
  }
  const char* end = text.data() + text.size();
  double read = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, read, std::chars_format::general);
  if (error == std::errc::result_out_of_range && stop == end) return NumberReading::outOfRange;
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
