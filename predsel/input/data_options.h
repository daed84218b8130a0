// What a command line says about its data: the file, the group column, the
// groups and predictors to use, the columns left out, the delimiter, the
// decimal mark and the marks of a missing value.
#pragma once

#include <string>
#include <vector>

namespace predsel {

struct DataOptions {
  std::string file;  // "-" for standard input
  std::string groupColumn;
  std::vector<std::string> groups;     // labels to keep, in this order; empty: all
  std::vector<std::string> variables;  // names and ranges first:last; empty: every numeric column
  std::string delimiter;               // empty: detected
  std::vector<std::string> missing;    // extra texts that mark a missing value
  std::vector<std::string> excluded;   // names and ranges left out of the predictors
  std::string decimal;                 // the decimal mark, "." or ","; empty: detected
};

}  // namespace predsel
