// The data of a call from Python or R as the searches take them: the
// values read where the caller's array holds them (any strides), the
// groups as numbers from 0 with their labels.  Both bindings compile this
// file, so that their searches see the data alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engines/validation/stratified_folds.h"
#include "predsel/commands/allsubsets_search.h"
#include "predsel/commands/group_priors.h"
#include "predsel/commands/search_data.h"
#include "predsel/commands/selection_validation.h"
#include "predsel/input/data_loading.h"

namespace predsel::bindings {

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

// A sink that gathers the notices of a call, to hand back with its result.
NoticeSink collectInto(std::vector<std::string>& all);

// The folds asked for: K, R and the seed; K = 0 for no validation.
std::optional<engines::validation::FoldPlan> foldsAsked(int folds, int repeats, std::uint64_t seed);

// What the all-subsets search's validation needs, checked before the
// search as the command checks it: the records as the command loads them,
// the folds, and the priors of the rule that classifies the held-out
// records ("equal" unless given).
struct LambdaValidation {
  LoadedData loaded;
  engines::validation::FoldPlan folds;
  GroupPriors priors;

  SelectionValidation of(const AllSubsetsResult& found) const;
};

// Nothing when no folds are asked for.
std::optional<LambdaValidation> lambdaValidationOf(const std::optional<engines::validation::FoldPlan>& asked,
                                                   const ArrayData& data, const std::string& priors);

}  // namespace predsel::bindings
