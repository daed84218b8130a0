// The names of a table's columns: the checks a header must pass, finding a
// column by name, and a short listing of them for messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/input/delimited_text.h"

namespace predsel {

// Every header name from column `first` on (0-based) must be non-empty and
// unique: otherwise a CommandError (failed) naming the header line, with
// columns counted from 1 as a user counts them.
void checkColumnNames(const DelimitedTable& table, std::size_t first = 0);

// 1 when the first column has no name and others follow: the records'
// names, as R's write.csv and pandas' to_csv write them by default (an
// empty name over the row names or the index); otherwise 0.  Such a column
// is never a predictor nor the group column.
std::size_t rowNameColumns(const DelimitedTable& table);

// The index of the column named exactly `name`, if there is one.
std::optional<std::size_t> findColumn(const DelimitedTable& table, std::string_view name);

// The CommandError (usage) for a name that is no column: it names it and lists
// the columns there are.
[[noreturn]] void noSuchColumn(const DelimitedTable& table, std::string_view name);

// The index of the column named exactly `name`, or noSuchColumn.
std::size_t columnIndex(const DelimitedTable& table, std::string_view name);

// "a, b, c", shortened to the first four and the last two of a long list.
std::string shortListing(const std::vector<std::string>& names);

}  // namespace predsel
