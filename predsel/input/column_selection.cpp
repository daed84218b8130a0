/*
 * Decides which columns of a table become the group, the predictors and the unused ones.
 * chooseColumns resolves the group first, sets an unnamed first column apart and marks the
 * exclusions; it then either takes the predictors asked for or scans all values for numeric
 * columns. Names and ranges pass through resolveItem on both the predictor and the exclusion side,
 * so they follow the same rules. Columns are handled as header indices and come out in file order,
 * whatever the order of the request.
 */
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
  // Tries each colon from the left, and the first split with two known sides wins: a:b:c is tried
  // as a with b:c, then as a:b with c.
  for (std::size_t split = item.find(':'); split != std::string::npos; split = item.find(':', split + 1)) {
    const auto first = findColumn(table, item.substr(0, split));
    const auto last = findColumn(table, item.substr(split + 1));
    if (!first || !last) continue;
    // A backwards range is refused at once, without trying a later colon.
    if (*first > *last)
      throw CommandError::usage("predictor range " + quoted(item) + " runs backwards: " + quoted(table.header[*first]) +
                                " comes after " + quoted(table.header[*last]) + " in " + table.source);
    return {*first, *last};
  }
  // No split worked, so the message goes by the first colon: the left part is reported if it is
  // unknown, otherwise everything after that colon.
  const std::size_t colon = item.find(':');
  if (colon == std::string::npos) noSuchColumn(table, item);
  const std::string first = item.substr(0, colon);
  noSuchColumn(table, findColumn(table, first) ? item.substr(colon + 1) : first);
}

std::vector<std::size_t> namedPredictors(const DelimitedTable& table, std::size_t group,
                                         const std::vector<std::string>& items) {
  // Serves both as the mark that a column is taken and as the wording for the error on a second
  // request. An empty string can mean free because resolveItem never accepts an empty item.
  std::vector<std::string> namedBy(table.columnCount());  // the item that took each column
  for (const std::string& item : items) {
    const ColumnRange range = resolveItem(table, item);
    for (std::size_t c = range.first; c <= range.last; ++c) {
      if (c == group)
        throw CommandError::usage(quoted(table.header[c]) + " is the group column and cannot be a predictor" +
                                  (item == table.header[c] ? "" : " (predictor range " + quoted(item) + ")"));
      // Overlapping ranges are caught as well: a:c followed by b fails at b and names both items.
      if (!namedBy[c].empty())
        throw CommandError::usage("predictor " + quoted(table.header[c]) + " is asked for twice (" +
                                  quoted(namedBy[c]) + " and " + quoted(item) + ")");
      namedBy[c] = item;
    }
  }
  // Collecting by index gives ascending order, which the binary search in chooseColumns depends
  // on.
  std::vector<std::size_t> chosen;
  for (std::size_t c = 0; c < table.columnCount(); ++c)
    if (!namedBy[c].empty()) chosen.push_back(c);
  return chosen;
}

// The columns `--exclude` names (names and ranges), marked true.  The
// group column cannot be among them, nor a column named on its own among
// the predictors.
std::vector<bool> excludedColumns(const DelimitedTable& table, std::size_t group, const std::vector<std::string>& items,
                                  const std::vector<std::string>& predictors) {
  std::vector<bool> excluded(table.columnCount(), false);
  for (const std::string& item : items) {
    const ColumnRange range = resolveItem(table, item);
    for (std::size_t c = range.first; c <= range.last; ++c) {
      if (c == group)
        throw CommandError::usage(quoted(table.header[c]) + " is the group column; --exclude leaves out predictors");
      // Compares with the predictor items as they were written, so only a column named on its own
      // conflicts. With --vars a:d, excluding b is allowed and leaves a, c and d; with --vars b it
      // is an error.
      if (std::find(predictors.begin(), predictors.end(), table.header[c]) != predictors.end())
        throw CommandError::usage(quoted(table.header[c]) + " is both asked for (--vars) and left out (--exclude)");
      excluded[c] = true;
    }
  }
  return excluded;
}

// What one column holds, value by value: numbers, other texts, nothing.
class ColumnValues {
 public:
  // Expects missing values to be filtered out beforehand, since one passed in could count as text
  // and disqualify the column.
  void add(std::string_view field, std::size_t line, DecimalMark mark) {
    const std::string_view text = trimBlanks(field);
    double value;
    if (readNumber(text, value, mark) == NumberReading::number) {
      ++text_.numbers;
      return;
    }
    // The count before the increment is 0 only for the first text, which is kept with its line as
    // the example for messages.
    if (text_.others++ == 0) {
      text_.firstOther = std::string(text);
      text_.firstOtherLine = line;
    } else if (text_.oneOther && text != text_.firstOther) {
      text_.oneOther = false;
    }
    // Tried only when the point is the decimal mark. If decimalCommas ends up equal to others,
    // every text in the column would read as a number with the other mark.
    if (mark == DecimalMark::point && readNumber(text, value, DecimalMark::comma) == NumberReading::number)
      ++text_.decimalCommas;
  }
  bool holdsText() const { return text_.others > 0; }
  bool holdsNothing() const { return text_.numbers == 0 && text_.others == 0; }
  const TextColumn& text() const { return text_; }

 private:
  TextColumn text_;
};

// Why each column cannot be a predictor by default, or nothing when it can:
// it holds a value that is no number, or no values at all.  Read record by
// record, as the text lies in memory.
std::vector<std::optional<UnusedColumn>> whyNotNumeric(const DelimitedTable& table, const MissingValues& missing,
                                                       DecimalMark mark) {
  std::vector<ColumnValues> columns(table.columnCount());
  for (std::size_t r = 0; r < table.recordCount(); ++r)
    for (std::size_t c = 0; c < table.columnCount(); ++c) {
      const std::string_view field = table.field(r, c);
      // Missing values count neither as numbers nor as texts, so a column made up of them ends
      // with both counts at 0 and is reported as holding no values.
      if (!missing.isMissing(field)) columns[c].add(field, table.recordLines[r], mark);
    }
  std::vector<std::optional<UnusedColumn>> why(table.columnCount());
  for (std::size_t c = 0; c < table.columnCount(); ++c) {
    const ColumnValues& values = columns[c];
    // A single text is enough to keep a column out, however many numbers it holds. The counts
    // travel with the reason so that dataNotices can suggest a remedy.
    if (values.holdsText()) {
      const TextColumn& text = values.text();
      why[c] = UnusedColumn{
          table.header[c],
          "holds text (" + quoted(text.firstOther) + " on line " + std::to_string(text.firstOtherLine) + ")", text};
    } else if (values.holdsNothing()) {
      why[c] = UnusedColumn{table.header[c], "holds no values"};
    }
  }
  return why;
}

}  // namespace

ColumnChoice chooseColumns(const DelimitedTable& table, const ColumnRequest& request, const MissingValues& missing,
                           DecimalMark mark) {
  // Must precede the lookup, which would otherwise complain of an unknown column with an empty
  // name.
  if (request.groupColumn.empty()) throw CommandError::usage("the group column must be named");
  ColumnChoice choice;
  choice.group = columnIndex(table, request.groupColumn);
  // The records' names stand apart from every other column.
  const std::size_t firstNamed = rowNameColumns(table);
  for (std::size_t c = 0; c < firstNamed; ++c)
    choice.unused.push_back({"column " + std::to_string(c + 1),
                             "no name: the records' names, as R's write.csv and pandas' to_csv write them"});
  // Done before the predictors are resolved, so that a bad exclusion is reported first.
  const std::vector<bool> excluded = excludedColumns(table, choice.group, request.excluded, request.predictors);
  if (!request.predictors.empty()) {
    for (const std::size_t c : namedPredictors(table, choice.group, request.predictors))
      if (!excluded[c]) choice.predictors.push_back(c);
    for (std::size_t c = firstNamed; c < table.columnCount(); ++c) {
      // The search needs ascending predictors; namedPredictors delivers them so, and dropping
      // excluded ones keeps the order.
      if (c == choice.group || std::binary_search(choice.predictors.begin(), choice.predictors.end(), c)) continue;
      choice.unused.push_back(
          {table.header[c], excluded[c] ? "left out by --exclude" : "not among the predictors asked for"});
    }
    // Columns asked for by name return without a look at their values; only the default choice
    // below scans the records.
    return choice;
  }
  std::vector<std::optional<UnusedColumn>> why = whyNotNumeric(table, missing, mark);
  for (std::size_t c = firstNamed; c < table.columnCount(); ++c) {
    if (c == choice.group) continue;
    // Exclusion is tested before the contents, so an excluded text column carries no TextColumn
    // and raises no notice about its values.
    if (excluded[c])
      choice.unused.push_back({table.header[c], "left out by --exclude"});
    else if (why[c])
      choice.unused.push_back(std::move(*why[c]));
    else
      choice.predictors.push_back(c);
  }
  return choice;
}

}  // namespace predsel
