/*
 * Presents grouped records through pointers and two strides, and gives searches the values in the
 * order they need, copying only when the layout does not already fit. The view borrows the arrays
 * of GroupedData, and the two order classes may borrow from the view's arrays in turn, so the data
 * must outlive them all.
 */
#include "predsel/commands/search_data.h"

#include <algorithm>

#include "engines/workshare/task_pool.h"
#include "predsel/command_error.h"
#include "predsel/input/column_names.h"

namespace predsel {

bool SearchData::varies(std::size_t v) const {
  // Record 0 is the reference, so data of one record or none never varies.
  for (std::size_t i = 1; i < records; ++i)
    if (value(i, v) != value(0, v)) return true;
  return false;
}

SearchData searchDataOf(const GroupedData& data) {
  SearchData view;
  view.source = data.source;
  view.groupColumn = data.groupColumn;
  view.variables = data.variables;
  view.groupLabels = data.groupLabels;
  view.groupSizes = data.groupSizes;
  view.records = data.recordCount();
  view.values = data.values.data();
  // With 3 variables, record 2's variable 1 lies at 2 * 3 + 1 = 7.
  view.recordStride = static_cast<std::ptrdiff_t>(data.variableCount());
  view.variableStride = 1;
  view.group = data.group.data();
  view.places = data.lines.data();
  view.placeName = "line";
  return view;
}

RecordMajorValues::RecordMajorValues(const SearchData& data) : stride_(data.variableCount()) {
  // record() steps by exactly the variable count, so records with padding between them must be
  // copied even when each one is contiguous.
  if (data.recordsContiguous() && data.recordStride == static_cast<std::ptrdiff_t>(stride_)) {
    values_ = data.values;
    return;
  }
  copy_.resize(data.recordCount() * stride_);
  for (std::size_t i = 0; i < data.recordCount(); ++i)
    for (std::size_t j = 0; j < stride_; ++j) copy_[i * stride_ + j] = data.value(i, j);
  values_ = copy_.data();
}

VariableMajorValues::VariableMajorValues(const SearchData& data) {
  // A gap between variables is fine here, because the leading dimension carries it: 100 records
  // stored 128 apart are read in place. A stride below the record count, negative ones included,
  // takes the copy.
  if (data.variablesContiguous() && data.variableStride >= static_cast<std::ptrdiff_t>(data.recordCount()) &&
      data.recordCount() > 0) {
    values_ = data.values;
    leadingDimension_ = static_cast<std::size_t>(data.variableStride);
    return;
  }
  // Stays at least 1 even with no records.
  leadingDimension_ = std::max<std::size_t>(data.recordCount(), 1);
  copy_.resize(leadingDimension_ * data.variableCount());
  for (std::size_t j = 0; j < data.variableCount(); ++j)
    for (std::size_t i = 0; i < data.recordCount(); ++i) copy_[j * leadingDimension_ + i] = data.value(i, j);
  values_ = copy_.data();
}

std::vector<std::string> singleRecordGroups(const SearchData& data) {
  std::vector<std::string> notices;
  for (std::size_t g = 0; g < data.groupCount(); ++g) {
    if (data.groupSizes[g] != 1) continue;
    // The search relies on groupSizes agreeing with group: a size of 1 means the label is found.
    const auto at = std::find(data.group, data.group + data.recordCount(), static_cast<int>(g));
    const std::size_t record = static_cast<std::size_t>(at - data.group);
    // Without places, the position is counted from 1, so index 4 is shown as 5.
    notices.push_back("group " + quoted(data.groupLabels[g]) + " has a single record (" + data.placeName + " " +
                      std::to_string(data.places ? data.places[record] : record + 1) +
                      "): it adds nothing within the groups; is its label mistyped?");
  }
  return notices;
}

int threadsOf(int requested) { return requested > 0 ? requested : engines::workshare::availableThreads(); }

void checkTwoGroups(const SearchData& data) {
  if (data.groupCount() >= 2) return;
  throw CommandError::usage("Wilks' lambda needs at least two groups, and " + predsel::quoted(data.groupColumn) +
                            " has " + std::to_string(data.groupCount()) + " (" + shortListing(data.groupLabels) + ")");
}

}  // namespace predsel
