/*
 * Turns the arrays of a binding call into the two forms the searches take, and prepares a
 * validation by folds. The view keeps pointing into the caller's values, groups and places, while
 * the loaded form holds its own copy in record order. Both get their group sizes from one count
 * over the group codes. A fold request passes through foldsAsked into lambdaValidationOf, which
 * makes the copy before the search; LambdaValidation::of then needs the search's result.
 */
#include "array_data.h"

#include "predsel/commands/allsubsets_validation.h"

namespace predsel::bindings {

namespace {

// The codes index `sizes` unchecked, so each must lie in 0 to labels - 1. A label without records
// keeps the size 0.
std::vector<std::size_t> sizesOf(const ArrayData& data) {
  std::vector<std::size_t> sizes(data.groupLabels.size(), 0);
  for (int g : data.group) ++sizes[static_cast<std::size_t>(g)];
  return sizes;
}

}  // namespace

SearchData searchDataOf(const ArrayData& data, std::vector<std::size_t>& groupSizes) {
  groupSizes = sizesOf(data);
  SearchData view;
  view.source = data.source;
  view.groupColumn = data.groupColumn;
  view.variables = data.variables;
  view.groupLabels = data.groupLabels;
  view.groupSizes = groupSizes;
  view.records = data.records;
  view.values = data.values;
  view.recordStride = data.recordStride;
  view.variableStride = data.variableStride;
  view.group = data.group.data();
  view.places = data.places.data();
  view.placeName = "row";
  return view;
}

LoadedData loadedDataOf(const ArrayData& data) {
  LoadedData loaded;
  GroupedData& d = loaded.data;
  d.source = data.source;
  d.groupColumn = data.groupColumn;
  d.variables = data.variables;
  d.groupLabels = data.groupLabels;
  const std::size_t p = data.variables.size();
  d.values.resize(data.records * p);
  // Signed arithmetic lets a stride be negative. With 100 records of 3 variables stored column by
  // column (strides 1 and 100), record 2, variable 1 is read at 102 and lands at 2 * 3 + 1 = 7.
  for (std::size_t i = 0; i < data.records; ++i)
    for (std::size_t j = 0; j < p; ++j)
      d.values[i * p + j] = data.values[static_cast<std::ptrdiff_t>(i) * data.recordStride +
                                        static_cast<std::ptrdiff_t>(j) * data.variableStride];
  d.group = data.group;
  d.lines = data.places;
  d.groupSizes = sizesOf(data);
  d.recordsRead = data.records;
  return loaded;
}

NoticeSink collectInto(std::vector<std::string>& all) {
  return [&all](const std::vector<std::string>& notices) { all.insert(all.end(), notices.begin(), notices.end()); };
}

std::optional<engines::validation::FoldPlan> foldsAsked(int folds, int repeats, std::uint64_t seed) {
  if (folds == 0) return std::nullopt;
  return engines::validation::FoldPlan{folds, repeats, seed};
}

SelectionValidation LambdaValidation::of(const AllSubsetsResult& found) const {
  return validateByLambda(loaded.data, found, priors, folds);
}

std::optional<LambdaValidation> lambdaValidationOf(const std::optional<engines::validation::FoldPlan>& asked,
                                                   const ArrayData& data, const std::string& priors) {
  if (!asked) return std::nullopt;
  LambdaValidation v;
  v.loaded = loadedDataOf(data);
  v.folds = foldPlanOf(*asked, v.loaded.data);
  v.priors = groupPriorsOf(priors.empty() ? "equal" : priors, v.loaded.data.groupCount());
  return v;
}

}  // namespace predsel::bindings
