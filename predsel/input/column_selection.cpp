#include "predsel/input/column_selection.h"

#include <algorithm>
#include <optional>

#include "predsel/command_error.h"
#include "predsel/input/column_names.h"

namespace predsel {
namespace {

struct ColumnRange {
  std::size_t first, last;  // inclusive
};

// A name as it stands, else `first:last` split at a colon whose two sides
// are both columns (names may hold colons themselves), else the unknown part
// is reported.
ColumnRange resolveItem(const DelimitedTable& table, const std::string& item) {
  if (const auto at = findColumn(table, item)) return {*at, *at};
  for (std::size_t split = item.find(':'); split != std::string::npos; split = item.find(':', split + 1)) {
    const auto first = findColumn(table, item.substr(0, split));
    const auto last = findColumn(table, item.substr(split + 1));
    if (!first || !last) continue;
    if (*first > *last)
      throw CommandError::usage("predictor range " + quoted(item) + " runs backwards: " + quoted(table.header[*first]) +
                                " comes after " + quoted(table.header[*last]) + " in " + table.source);
    return {*first, *last};
  }
  const std::size_t colon = item.find(':');
  if (colon == std::string::npos) noSuchColumn(table, item);
  const std::string first = item.substr(0, colon);
  noSuchColumn(table, findColumn(table, first) ? item.substr(colon + 1) : first);
}

std::vector<std::size_t> namedPredictors(const DelimitedTable& table, std::size_t group,
                                         const std::vector<std::string>& items) {
  std::vector<std::string> namedBy(table.columnCount());  // the item that took each column
  for (const std::string& item : items) {
    const ColumnRange range = resolveItem(table, item);
    for (std::size_t c = range.first; c <= range.last; ++c) {
      if (c == group)
        throw CommandError::usage(quoted(table.header[c]) + " is the group column and cannot be a predictor" +
                                  (item == table.header[c] ? "" : " (predictor range " + quoted(item) + ")"));
      if (!namedBy[c].empty())
        throw CommandError::usage("predictor " + quoted(table.header[c]) + " is asked for twice (" +
                                  quoted(namedBy[c]) + " and " + quoted(item) + ")");
      namedBy[c] = item;
    }
  }
  std::vector<std::size_t> chosen;
  for (std::size_t c = 0; c < table.columnCount(); ++c)
    if (!namedBy[c].empty()) chosen.push_back(c);
  return chosen;
}

// Why each column cannot be a predictor by default, or nothing when it can:
// its first value that is no number, or having no values at all.  Read
// record by record, as the text lies in memory.
std::vector<std::optional<std::string>> whyNotNumeric(const DelimitedTable& table, const MissingValues& missing) {
  std::vector<std::optional<std::string>> why(table.columnCount());
  std::vector<bool> anyValue(table.columnCount(), false);
  for (std::size_t r = 0; r < table.recordCount(); ++r)
    for (std::size_t c = 0; c < table.columnCount(); ++c) {
      const std::string_view field = table.field(r, c);
      if (why[c] || missing.isMissing(field)) continue;
      double value;
      if (readNumber(trimBlanks(field), value) == NumberReading::number)
        anyValue[c] = true;
      else
        why[c] = "holds text (" + quoted(field) + " on line " + std::to_string(table.recordLines[r]) + ")";
    }
  for (std::size_t c = 0; c < table.columnCount(); ++c)
    if (!why[c] && !anyValue[c]) why[c] = "holds no values";
  return why;
}

}  // namespace

ColumnChoice chooseColumns(const DelimitedTable& table, std::string_view groupColumn,
                           const std::vector<std::string>& predictorItems, const MissingValues& missing) {
  if (groupColumn.empty()) throw CommandError::usage("the group column must be named");
  ColumnChoice choice;
  choice.group = columnIndex(table, groupColumn);
  if (!predictorItems.empty()) {
    choice.predictors = namedPredictors(table, choice.group, predictorItems);
    for (std::size_t c = 0; c < table.columnCount(); ++c)
      if (c != choice.group && !std::binary_search(choice.predictors.begin(), choice.predictors.end(), c))
        choice.unused.push_back({table.header[c], "not among the predictors asked for"});
    return choice;
  }
  std::vector<std::optional<std::string>> why = whyNotNumeric(table, missing);
  for (std::size_t c = 0; c < table.columnCount(); ++c) {
    if (c == choice.group) continue;
    if (why[c])
      choice.unused.push_back({table.header[c], std::move(*why[c])});
    else
      choice.predictors.push_back(c);
  }
  return choice;
}

}  // namespace predsel
