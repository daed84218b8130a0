// Which columns of a table a data set is made of: the group column, the
// predictors (named, as ranges, or by default every numeric column) and the
// columns left unused, with the reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/input/delimited_text.h"
#include "predsel/input/values.h"

namespace predsel {

// What a column left out for holding text holds besides: a column of
// numbers with a few other values is the usual sign of a typo, of a
// decimal comma, or of a missing-value mark of the file's own.
struct TextColumn {
  std::size_t numbers = 0;         // values that are numbers
  std::size_t others = 0;          // values that are not, missing values apart
  std::string firstOther;          // the first of them, blanks around it removed
  std::size_t firstOtherLine = 0;  // and the line it is on
  bool oneOther = true;            // every other value is that same text
  std::size_t decimalCommas = 0;   // others that are numbers written with a decimal comma
};

struct UnusedColumn {
  std::string name;
  // "holds text ('setosa' on line 2)", "holds no values", "not among the
  // predictors asked for", "left out by --exclude"
  std::string reason;
  std::optional<TextColumn> text{};  // for a column that holds text
};

struct ColumnChoice {
  std::size_t group = 0;                // header index of the group column
  std::vector<std::size_t> predictors;  // header indices, always in file order
  std::vector<UnusedColumn> unused;     // in file order, the group column not among them
};

// What a data set asks of the columns: `predictors` are column names or
// ranges `first:last` (the columns from first to last in file order); empty
// means every column but the group column whose values, missing ones apart,
// all read as numbers.  `excluded` (names and ranges too) are left out of
// either.
struct ColumnRequest {
  std::string_view groupColumn;
  const std::vector<std::string>& predictors;
  const std::vector<std::string>& excluded;
};

// An unknown column, a predictor named twice, the group column among the
// predictors or excluded, a column both named as a predictor and excluded, a
// range that runs backwards and an empty group column name are
// CommandErrors (usage).  The header's names must have been checked.
ColumnChoice chooseColumns(const DelimitedTable& table, const ColumnRequest& request, const MissingValues& missing,
                           DecimalMark mark = DecimalMark::point);

}  // namespace predsel
