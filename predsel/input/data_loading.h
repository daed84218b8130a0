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

namespace predsel {

struct LoadedData {
  GroupedData data;
  Delimiter delimiter = Delimiter::comma;
};

// Reads and groups the file of the command line's data options.
LoadedData loadData(const DataOptions& options);

// The 1-based numbers of the named variables among `variables`, in the order
// given; `option` names the option in messages.  An unknown or repeated name
// is a usage error.
std::vector<int> variableNumbers(const std::vector<std::string>& variables, const std::vector<std::string>& names,
                                 const std::string& option);

// "petal_length (3), petal_width (4)": names with their numbers.
std::string namedVariables(const std::vector<std::string>& variables, const std::vector<int>& numbers);

// The same names joined by ';', as the CSV tables give them; a name that
// holds ';' or '"' is quoted, its quotes doubled.
std::string joinedNames(const std::vector<std::string>& variables, const std::vector<int>& numbers);

// The members of a code (bit v-1 for variable v), increasing.
std::vector<int> membersOf(std::uint64_t code);

// The lines that open every report: the file, the records read, kept and
// left out (and why), the groups and their sizes, the predictors.
std::string dataSummary(const LoadedData& loaded);

}  // namespace predsel
