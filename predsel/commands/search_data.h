// The data a search takes, as its caller holds it: a file's records as
// predsel grouped them (GroupedData), or the arrays of a program that calls
// the searches directly (the Python module, the R package).  The values are
// read through two strides, so that an array kept variable by variable
// (column-major) or record by record is read where it lies; a search that
// needs the other order copies them once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "predsel/input/grouped_data.h"

namespace predsel {

struct SearchData {
  std::string source;                    // as messages name the data
  std::string groupColumn;               // as messages name the groups
  std::vector<std::string> variables;    // the predictors, p of them
  std::vector<std::string> groupLabels;  // the groups, g of them, in order
  std::vector<std::size_t> groupSizes;   // records of each group
  std::size_t records = 0;               // N
  // Record i's value of variable j (both from 0) at
  // values[i * recordStride + j * variableStride].
  const double* values = nullptr;
  std::ptrdiff_t recordStride = 0;
  std::ptrdiff_t variableStride = 1;
  const int* group = nullptr;           // record i's group, 0 to g - 1
  const std::size_t* places = nullptr;  // record i's place in the input: its line of a file, or row of an array
  std::string placeName = "line";       // what `places` count, in messages

  std::size_t recordCount() const { return records; }
  std::size_t variableCount() const { return variables.size(); }
  std::size_t groupCount() const { return groupLabels.size(); }
  double value(std::size_t i, std::size_t j) const {
    return values[static_cast<std::ptrdiff_t>(i) * recordStride + static_cast<std::ptrdiff_t>(j) * variableStride];
  }
  // True when some record's value of variable v (from 0) differs from the
  // first record's.
  bool varies(std::size_t v) const;
  bool recordsContiguous() const { return variableStride == 1; }
  bool variablesContiguous() const { return recordStride == 1; }
};

// The file's records, read where GroupedData holds them.
SearchData searchDataOf(const GroupedData& data);

// The values record by record (N x p, record i at i * p): where they lie
// when each record's values are contiguous and records follow each other
// at p, else a copy made once.
class RecordMajorValues {
 public:
  explicit RecordMajorValues(const SearchData& data);
  const double* values() const { return values_; }
  std::size_t stride() const { return stride_; }
  const double* record(std::size_t i) const { return values_ + i * stride_; }

 private:
  std::vector<double> copy_;
  const double* values_ = nullptr;
  std::size_t stride_ = 0;
};

// The values variable by variable (variable j at j * leadingDimension):
// where they lie when each variable's values are contiguous, else a copy.
class VariableMajorValues {
 public:
  explicit VariableMajorValues(const SearchData& data);
  const double* values() const { return values_; }
  std::size_t leadingDimension() const { return leadingDimension_; }

 private:
  std::vector<double> copy_;
  const double* values_ = nullptr;
  std::size_t leadingDimension_ = 0;
};

// What a search tells its caller about the data beside its results: one
// line each, as predsel writes them after "predsel: note: ".  The command
// writes them as they come; the bindings raise them as warnings.
using NoticeSink = std::function<void(const std::vector<std::string>& notices)>;

// The groups of a single record, which add nothing within the groups: such
// a group is often a mistyped label.
std::vector<std::string> singleRecordGroups(const SearchData& data);

// --threads, or when 0 every core this process may run on.
int threadsOf(int requested);

// Wilks' lambda needs two groups or more: a usage error otherwise.
void checkTwoGroups(const SearchData& data);

}  // namespace predsel
