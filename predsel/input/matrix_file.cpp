/*
 * Turns a parsed table into a square matrix of named variables, and compares the names of two such
 * matrices. matrixFromTable first settles whether column 0 holds row names, and that offset shifts
 * the later reads of names and numbers. Names and shape are checked before the matrix is filled,
 * and a failed check throws, so no partly filled matrix is returned.
 */
#include "predsel/input/matrix_file.h"

#include "predsel/command_error.h"
#include "predsel/input/column_names.h"
#include "predsel/input/values.h"

namespace predsel {
namespace {

// An empty first field is not taken for a row name, so under a named first column it is later
// reported as a value that is no number.
bool hasRowNames(const DelimitedTable& table) {
  if (table.header.front().empty()) return true;
  if (table.recordCount() == 0) return false;
  const std::string_view first = trimBlanks(table.field(0, 0));
  double value;
  return !first.empty() && readNumber(first, value) != NumberReading::number;
}

void checkSquare(const DelimitedTable& table, std::size_t order) {
  if (order == 0)
    throw CommandError::failed(placeOf(table.source, table.headerLine) + ": the header names no variables");
  // The loops of matrixFromTable index rows up to the header's count: too few rows would run past
  // the table, and surplus rows would be dropped unread.
  if (table.recordCount() != order)
    throw CommandError::failed(table.source + ": " + counted(order, "variable") + " in the header but " +
                               counted(table.recordCount(), "row") + " of numbers: the matrix must be square");
}

void checkRowName(const DelimitedTable& table, std::size_t row, const std::string& expected) {
  const std::string_view name = table.field(row, 0);
  // The name is compared as the field stands, without trimming; `row` counts from 0, the message
  // from 1.
  if (name != expected)
    throw CommandError::failed(placeOf(table.source, table.recordLines[row]) + ": row " + std::to_string(row + 1) +
                               " is named " + quoted(name) + " where the header has " + quoted(expected));
}

}  // namespace

SquareMatrix matrixFromTable(const DelimitedTable& table) {
  const std::size_t first = hasRowNames(table) ? 1 : 0;
  checkColumnNames(table, first);
  SquareMatrix matrix;
  matrix.source = table.source;
  matrix.names.assign(table.header.begin() + static_cast<std::ptrdiff_t>(first), table.header.end());
  const std::size_t p = matrix.order();
  checkSquare(table, p);
  matrix.values.resize(p * p);
  for (std::size_t i = 0; i < p; ++i) {
    if (first == 1) checkRowName(table, i, matrix.names[i]);
    for (std::size_t j = 0; j < p; ++j) {
      const std::string_view text = trimBlanks(table.field(i, first + j));
      // Stored by column: with p = 3, row 0 and column 2 go to values[6], where SquareMatrix::at
      // looks for them.
      const NumberReading reading = readNumber(text, matrix.values[j * p + i]);
      if (reading != NumberReading::number)
        throw CommandError::failed(badValueMessage(table.source, table.recordLines[i], matrix.names[j], text, reading));
    }
  }
  return matrix;
}

SquareMatrix readMatrixFile(const std::string& path, std::optional<Delimiter> delimiter) {
  return matrixFromTable(readDelimitedFile(path, delimiter));
}

void checkSameVariables(const SquareMatrix& first, const SquareMatrix& second) {
  const std::string rule = "; the two matrices must name the same variables in the same order";
  // Equal orders keep names[k] below within both lists.
  if (first.order() != second.order())
    throw CommandError::failed(first.source + " has " + std::to_string(first.order()) + " variables and " +
                               second.source + " has " + std::to_string(second.order()) + rule);
  for (std::size_t k = 0; k < first.order(); ++k)
    if (first.names[k] != second.names[k])
      throw CommandError::failed("variable " + std::to_string(k + 1) + " is " + quoted(first.names[k]) + " in " +
                                 first.source + " but " + quoted(second.names[k]) + " in " + second.source + rule);
}

}  // namespace predsel
