/*
 * A single scan of the records settles the mark: a number with a point ends it at once, while one
 * with a comma is only remembered, since a later field may still overrule it.
 */
#include "predsel/input/decimal_detection.h"

namespace predsel {
namespace {

// A number in either notation that only one of them reads: its text holds
// that mark.
bool isNumberWith(std::string_view text, DecimalMark mark) {
  const char symbol = mark == DecimalMark::comma ? ',' : '.';
  double value;
  // Without the search for the symbol, 30 would count as evidence for both notations.
  return text.find(symbol) != std::string_view::npos && readNumber(text, value, mark) == NumberReading::number;
}

}  // namespace

DecimalMark detectDecimalMark(const DelimitedTable& table, const MissingValues& missing) {
  if (table.delimiter != Delimiter::semicolon) return DecimalMark::point;
  bool commas = false;
  for (std::size_t r = 0; r < table.recordCount(); ++r)
    for (std::size_t c = 0; c < table.columnCount(); ++c) {
      const std::string_view field = table.field(r, c);
      if (missing.isMissing(field)) continue;
      const std::string_view text = trimBlanks(field);
      // `30,2` followed by `3.5` still gives a point, so commas alone can't end the scan.
      if (isNumberWith(text, DecimalMark::point)) return DecimalMark::point;
      commas = commas || isNumberWith(text, DecimalMark::comma);
    }
  return commas ? DecimalMark::comma : DecimalMark::point;
}

}  // namespace predsel
