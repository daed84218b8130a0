// Finds the decimal mark of a table that does not say which it uses, as
// R's read.csv2 reads the files write.csv2 writes: semicolons between the
// fields and commas in the numbers.
#pragma once

#include "predsel/input/delimited_text.h"
#include "predsel/input/values.h"

namespace predsel {

// A comma when the fields are separated by semicolons, some field is a
// number written with a decimal comma (`30,2`), and none is a number written
// with a decimal point (`30.2`); otherwise a point.  Missing values are no
// numbers of either kind.
DecimalMark detectDecimalMark(const DelimitedTable& table, const MissingValues& missing);

}  // namespace predsel
