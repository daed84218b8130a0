// The records a stored rule classifies: its predictors taken by name from
// a delimited file (in the rule's order, wherever they stand in the file),
// and each record's group when the file has the rule's group column.  A
// record with a missing value of a predictor is left out and counted, by
// the column of its first missing value; a missing group leaves the record
// in, without a group.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "predsel/input/data_options.h"
#include "predsel/input/delimiter.h"
#include "predsel/input/grouped_data.h"

namespace predsel {

struct NewRecords {
  std::string source;
  Delimiter delimiter = Delimiter::comma;
  DecimalMark decimalMark = DecimalMark::point;  // as given, or detected as the other commands detect it
  std::vector<std::string> variables;            // the rule's predictors, in its order
  std::size_t recordsRead = 0;
  std::size_t leftOutMissing = 0;
  std::vector<ColumnCount> missingByColumn;  // in file order
  // The records kept, in file order.
  std::vector<double> values;  // row by row, in the order of `variables`
  std::vector<std::size_t> lines;
  bool hasGroups = false;           // the file has the group column
  std::vector<std::string> labels;  // each record's group, when hasGroups
  std::vector<char> labelMissing;   // each record's: its group is missing

  std::size_t recordCount() const { return lines.size(); }
  const double* record(std::size_t i) const { return values.data() + i * variables.size(); }
};

// How a stored rule writes a name: the file's names are compared in that
// form (a stored rule holds text, where a file's names are bytes).
using NameForm = std::function<std::string(const std::string&)>;

// Reads the file of `options` (its file, delimiter and missing-value marks)
// for the named predictors and group column, a column matching a name when
// its name in `form` is that name.  A predictor the file lacks, and a name
// that two columns match, are usage errors that say the rule needs it; a
// value that is no number, an empty file and a file without records are
// data errors.
NewRecords readNewRecords(const DataOptions& options, const std::vector<std::string>& variables,
                          const std::string& groupColumn, const std::string& ruleSource, const NameForm& form);

}  // namespace predsel
