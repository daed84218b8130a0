// Which columns of a table a data set is made of: the group column, the
// predictors (named, as ranges, or by default every numeric column) and the
// columns left unused, with the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/input/delimited_text.h"
#include "predsel/input/values.h"

namespace predsel {

struct UnusedColumn {
  std::string name;
  std::string reason;  // "holds text ('setosa' on line 2)", "holds no values", "not among the predictors asked for"
};

struct ColumnChoice {
  std::size_t group = 0;                // header index of the group column
  std::vector<std::size_t> predictors;  // header indices, always in file order
  std::vector<UnusedColumn> unused;     // in file order, the group column not among them
};

// `predictorItems` are column names or ranges `first:last` (the columns from
// first to last in file order); empty means every column but the group
// column whose values, missing ones apart, all read as numbers.  An unknown
// column, a predictor named twice, the group column among the predictors, a
// range that runs backwards and an empty group column name are CommandErrors
// (usage).  The header's names must have been checked.
ColumnChoice chooseColumns(const DelimitedTable& table, std::string_view groupColumn,
                           const std::vector<std::string>& predictorItems, const MissingValues& missing);

}  // namespace predsel
