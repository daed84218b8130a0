// A square matrix of sums of squares and cross-products read from a
// delimited file: a header of variable names, then one row of numbers per
// variable, optionally after a first column of row names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "predsel/input/delimited_text.h"

namespace predsel {

struct SquareMatrix {
  std::string source;              // as messages name the input
  std::vector<std::string> names;  // the variables, p of them, in file order
  std::vector<double> values;      // column-major p x p: row i, column j at j * p + i

  std::size_t order() const { return names.size(); }
  double at(std::size_t row, std::size_t column) const { return values[column * names.size() + row]; }
};

// The matrix of a table.  Row names are there when the header's first cell
// is empty or the first field of the first row is text; they must then
// repeat the header's names in order.  A header name that is empty or given
// twice, a matrix that is not square and a value that is no number are
// CommandErrors (failed).
SquareMatrix matrixFromTable(const DelimitedTable& table);

// readDelimitedFile, then matrixFromTable.
SquareMatrix readMatrixFile(const std::string& path, std::optional<Delimiter> delimiter = std::nullopt);

// Two matrices that go together must name the same variables in the same
// order: otherwise a CommandError (failed) saying where they part.
void checkSameVariables(const SquareMatrix& first, const SquareMatrix& second);

}  // namespace predsel
