// The data of a predsel command: the delimited file read and grouped as the
// command line asks, names looked up, and the summary every report opens
// with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "predsel/input/data_options.h"
#include "predsel/input/delimiter.h"
#include "predsel/input/grouped_data.h"
#include "predsel/input/variable_numbers.h"

namespace predsel {

struct LoadedData {
  GroupedData data;
  Delimiter delimiter = Delimiter::comma;
};

// Reads and groups the file of the command line's data options.
LoadedData loadData(const DataOptions& options);

// The lines that open every report: the file, the records read, kept and
// left out (and why), the groups and their sizes, the predictors.
std::string dataSummary(const LoadedData& loaded);

}  // namespace predsel
