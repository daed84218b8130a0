// The data of a call from Python as the searches take them: the values
// read where the caller's array holds them (any strides), the groups as
// numbers from 0 with their labels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "predsel/commands/search_data.h"
#include "predsel/input/data_loading.h"

namespace predsel::python {

struct ArrayData {
  std::string source;       // as messages name the data
  std::string groupColumn;  // as messages name the groups
  std::vector<std::string> variables;
  std::vector<std::string> groupLabels;
  const double* values = nullptr;  // record i, variable j at values[i * recordStride + j * variableStride]
  std::ptrdiff_t recordStride = 0, variableStride = 1;
  std::size_t records = 0;
  std::vector<int> group;           // each record's group, 0 to g - 1
  std::vector<std::size_t> places;  // each record's row in the caller's data, from 1
};

// The records read where they lie; `data` must outlive the view.  Groups
// without a record are dropped by the caller before.
SearchData searchDataOf(const ArrayData& data, std::vector<std::size_t>& groupSizes);

// The same copied record by record into the form a file's data take, for
// the searches that read them so (the rule, the hit rates).
LoadedData loadedDataOf(const ArrayData& data);

}  // namespace predsel::python
