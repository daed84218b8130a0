/*
 * Picks the columns a stored rule needs out of a delimited table and gathers the records that are
 * complete in them. Names are resolved to column positions once, before the records are walked,
 * and the loop then works by position. A kept record adds one row to values and one entry to
 * lines, plus a label and its missing flag when the group column exists, so an index means the
 * same record in each list.
 */
#include "predsel/input/new_records.h"

#include <algorithm>

#include "predsel/command_error.h"
#include "predsel/input/column_names.h"
#include "predsel/input/decimal_detection.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/values.h"

namespace predsel {

namespace {

// The column whose name in `form` is `name`, if one is.
std::optional<std::size_t> columnNamed(const DelimitedTable& table, const std::string& name, const NameForm& form,
                                       const std::string& ruleSource) {
  // The scan goes on after a match, since header names that differ as written can become equal in
  // `form`; a second match is an error rather than a silent choice.
  std::optional<std::size_t> found;
  for (std::size_t c = 0; c < table.columnCount(); ++c) {
    if (form(table.header[c]) != name) continue;
    if (found)
      throw CommandError::usage("two columns of " + table.source + ", " + predsel::quoted(table.header[*found]) +
                                " and " + predsel::quoted(table.header[c]) + ", are the rule's " +
                                predsel::quoted(name) + " of " + ruleSource + "; rename one of them");
    found = c;
  }
  return found;
}

// Positions come out in the rule's order: for predictors b, a and a header a, b, c the result is
// {1, 0}.
std::vector<std::size_t> predictorColumns(const DelimitedTable& table, const std::vector<std::string>& variables,
                                          const std::string& ruleSource, const NameForm& form) {
  std::vector<std::size_t> columns;
  for (const std::string& name : variables) {
    const std::optional<std::size_t> at = columnNamed(table, name, form, ruleSource);
    if (!at)
      throw CommandError::usage(table.source + " has no column " + predsel::quoted(name) +
                                ", a predictor of the rule in " + ruleSource + "; its columns are " +
                                shortListing(table.header));
    columns.push_back(*at);
  }
  return columns;
}

}  // namespace

NewRecords readNewRecords(const DataOptions& options, const std::vector<std::string>& variables,
                          const std::string& groupColumn, const std::string& ruleSource, const NameForm& form) {
  const DelimitedTable table = readDelimitedFile(options.file, delimiterAsked(options.delimiter));
  checkColumnNames(table, rowNameColumns(table));
  NewRecords r;
  r.source = table.source;
  r.delimiter = table.delimiter;
  r.variables = variables;
  const std::vector<std::size_t> columns = predictorColumns(table, variables, ruleSource, form);
  // Unlike a predictor, the group column may be absent: the records are then kept without labels.
  const std::optional<std::size_t> group = columnNamed(table, groupColumn, form, ruleSource);
  r.hasGroups = group.has_value();
  if (table.recordCount() == 0) throw CommandError::failed(table.source + ": no records after the header");
  const MissingValues missing(options.missing);
  r.decimalMark = options.decimal.empty() ? detectDecimalMark(table, missing) : decimalMarkFromName(options.decimal);
  std::vector<std::size_t> missingIn(table.columnCount(), 0);
  std::vector<double> row(columns.size());
  r.recordsRead = table.recordCount();
  for (std::size_t k = 0; k < table.recordCount(); ++k) {
    // The first missing value in file order names the column a record is
    // counted under, as the other commands count it.
    std::size_t firstMissing = table.columnCount();
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const std::string_view field = table.field(k, columns[j]);
      if (missing.isMissing(field)) {
        // Columns come in the rule's order, so the minimum finds the first in the file: with
        // columns {4, 1} both missing, the record counts under 1.
        firstMissing = std::min(firstMissing, columns[j]);
        // The remaining predictors are still read, so a bad number fails the run even in a record
        // that will be left out.
        continue;
      }
      const std::string_view text = trimBlanks(field);
      const NumberReading reading = readNumber(text, row[j], r.decimalMark);
      if (reading != NumberReading::number)
        throw CommandError::failed(
            badValueMessage(table.source, table.recordLines[k], table.header[columns[j]], text, reading));
    }
    if (firstMissing < table.columnCount()) {
      ++missingIn[firstMissing];
      continue;
    }
    // Reached only when each entry of `row` was written for this record; the buffer is reused and
    // could otherwise hold numbers of an earlier one.
    r.values.insert(r.values.end(), row.begin(), row.end());
    r.lines.push_back(table.recordLines[k]);
    if (!r.hasGroups) continue;
    const std::string_view label = table.field(k, *group);
    r.labelMissing.push_back(missing.isMissing(label) ? 1 : 0);
    // A missing label is stored as empty text, whatever mark the file used, to keep labels in step
    // with lines.
    r.labels.emplace_back(r.labelMissing.back() ? std::string_view() : label);
  }
  for (std::size_t c = 0; c < table.columnCount(); ++c)
    if (missingIn[c] > 0) {
      r.missingByColumn.push_back({table.header[c], missingIn[c]});
      r.leftOutMissing += missingIn[c];
    }
  return r;
}

}  // namespace predsel
