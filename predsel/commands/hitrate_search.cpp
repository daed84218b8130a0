/*
 * Runs the leave-one-out search over subsets of predictors: it refuses data and settings the
 * search cannot take, lays the records out by column, lets the engine count hits, and copies the
 * tables into a plain result. The order in searchHitRates matters: the checks come first, then the
 * data and priors, then the engine is built on them, a runner evaluates it, and the engine
 * finishes the merged tables. classifyHitRateSubjects builds its data, priors and options with the
 * same helpers, which ties a single subset's classification to the search's settings.
 */
#include "predsel/commands/hitrate_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "engines/hitrate_groups/subset_tree.h"
#include "engines/sscp/sscp.h"
#include "predsel/command_error.h"

namespace predsel {

namespace {

using engines::hitrate_groups::GroupHitRateSearch;
using engines::hitrate_groups::SearchOptions;

std::vector<int> sortedForced(const HitRateSettings& settings);

engines::hitrate_groups::SearchOptions engineOptions(const HitRateSettings& settings) {
  SearchOptions options;
  options.bestTotal = settings.best;
  options.bestPerSize = settings.bestPerSize;
  options.forced = sortedForced(settings);
  options.maxSize = settings.maxSize;
  options.threads = std::max(1, settings.threads);
  return options;
}

std::vector<int> sortedForced(const HitRateSettings& settings) {
  // Sorting comes first because std::unique removes only neighbouring repeats: {3, 1, 3} becomes
  // {1, 3}. A variable forced twice therefore counts once against the largest size.
  std::vector<int> forced = settings.forced;
  std::sort(forced.begin(), forced.end());
  forced.erase(std::unique(forced.begin(), forced.end()), forced.end());
  return forced;
}

// Each variable's pooled within-group sum of squares, about each group's
// own mean: its range decides whether the search can square the values.
void checkSquares(const GroupedData& data) {
  const std::size_t p = data.variableCount();
  engines::sscp::SscpAccumulator sums(static_cast<int>(p), static_cast<int>(data.groupCount()));
  // Groups are stored from 0 but the accumulator numbers them from 1, hence the shift; variables
  // are shifted the same way when the matrix is read below.
  for (std::size_t i = 0; i < data.recordCount(); ++i) sums.add(data.group[i] + 1, data.record(i));
  const engines::sscp::SscpMatrices matrices = sums.matrices();
  for (std::size_t v = 0; v < p; ++v) {
    const double squares = matrices.within(static_cast<int>(v) + 1, static_cast<int>(v) + 1);
    // The test for finite values comes first and also catches a NaN, so the underflow test sees
    // only finite sums.
    if (!std::isfinite(squares)) throw tooLargeToSquare(data.variables[v]);
    if (squaresUnderflow(squares, data.varies(v))) throw tooSmallToSquare(data.variables[v]);
  }
}

// 6.3e+14, as the message on the bound gives a large count.
std::string roughly(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", value);
  return text;
}

// The engine's messages name a fault of what it was given.
template <class F>
auto asCommandError(F f) {
  // Only std::invalid_argument is translated; any other exception, such as running out of memory,
  // passes through unchanged.
  try {
    return f();
  } catch (const std::invalid_argument& e) {
    throw CommandError::failed(std::string("the hit-rate search cannot start: ") + e.what());
  }
}

}  // namespace

GroupedData recordsOf(const GroupedData& data, const std::vector<std::size_t>& rows) {
  GroupedData part;
  part.source = data.source;
  part.groupColumn = data.groupColumn;
  part.variables = data.variables;
  part.groupLabels = data.groupLabels;
  // Every group keeps its slot, even one that `rows` leaves empty, so the group numbers copied
  // below still index the labels. The sizes are counted again from zero as rows are added.
  part.groupSizes.assign(data.groupCount(), 0);
  part.recordsRead = rows.size();
  part.decimalMark = data.decimalMark;
  part.labelKind = data.labelKind;
  for (std::size_t i : rows) {
    const double* record = data.record(i);
    part.values.insert(part.values.end(), record, record + data.variableCount());
    part.group.push_back(data.group[i]);
    part.lines.push_back(data.lines[i]);
    ++part.groupSizes[static_cast<std::size_t>(data.group[i])];
  }
  return part;
}

HitRateData hitRateDataOf(const GroupedData& data, const std::vector<std::size_t>* rows) {
  HitRateData prepared;
  const std::size_t n = rows ? rows->size() : data.recordCount();
  const std::size_t p = data.variableCount();
  prepared.columns.resize(n * p);
  prepared.group.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = rows ? (*rows)[k] : k;
    const double* record = data.record(i);
    // Records are stored one after another, the engine's matrix column by column. With n = 3,
    // record 1 of variable 2 lands at 1 + 3 * 2 = 7.
    for (std::size_t j = 0; j < p; ++j) prepared.columns[k + n * j] = record[j];
    prepared.group[k] = data.group[i];
  }
  prepared.values.subjects = static_cast<int>(n);
  prepared.values.variables = static_cast<int>(p);
  prepared.values.groups = static_cast<int>(data.groupCount());
  // These pointers are taken only after both vectors have their final size, as a resize could move
  // the storage. They survive a move of the returned struct, because a moved vector keeps its
  // buffer; a copy would still point into the original.
  prepared.values.values = prepared.columns.data();
  prepared.values.leadingDimension = n;
  prepared.values.group = prepared.group.data();
  return prepared;
}

std::optional<engines::hitrate_groups::SearchTables> HitRateSearchRunner::evaluate(
    const GroupHitRateSearch& search, const engines::hitrate_groups::ProgressCallback& progress) {
  // With 0 and 1 this process takes every share itself, so its tables need no merging with
  // another's.
  return search.evaluateShares(0, 1, progress);
}

std::uint64_t hitRateSubsetCount(int p, const std::vector<int>& forced, int maxSize) {
  const engines::hitrate_groups::VariableOrder order = engines::hitrate_groups::orderVariables(p, forced, maxSize);
  // Forced variables are in every subset, so only the free ones are counted, in the places left
  // beside the forced. Four variables with one forced and a largest size of 2 leave three free and
  // one slot: the forced one alone or with one of three, 4 subsets.
  const int free = order.positions() - order.forced;
  const int slots = order.depthLimit - order.forced;
  if (slots < 0) return 0;
  const engines::hitrate_groups::SubtreeSizes sizes(free, slots);
  const std::uint64_t all = sizes(free, slots);
  // The saturated value is returned before the subtraction below, since checkHitRateSearch
  // recognises it by equality when it words its message.
  if (all == std::numeric_limits<std::uint64_t>::max()) return all;
  // Without forced variables the count includes the empty subset, which is not searched: three
  // variables at every size give 8 - 1 = 7.
  return all - (order.forced == 0 ? 1 : 0);
}

std::vector<double> hitRatePriors(const HitRateSettings& settings, const std::vector<std::size_t>& groupSizes) {
  const std::size_t groups = groupSizes.size();
  switch (settings.priors) {
    case engines::rule::PriorKind::given: return settings.givenPriors;
    case engines::rule::PriorKind::proportional: {
      // Sizes 30 and 10 give priors 0.75 and 0.25.
      double n = 0;
      for (std::size_t size : groupSizes) n += static_cast<double>(size);
      std::vector<double> priors;
      for (std::size_t size : groupSizes) priors.push_back(static_cast<double>(size) / n);
      return priors;
    }
    case engines::rule::PriorKind::equal: break;
  }
  return std::vector<double>(groups, 1.0 / static_cast<double>(groups));
}

// The checks run from cheap to costly: counts first, then the number of subsets, and last the pass
// over every record.
void checkHitRateSearch(const GroupedData& data, const HitRateSettings& settings) {
  if (data.groupCount() < 2)
    throw CommandError::usage("the hit rate needs two groups or more, and " + predsel::quoted(data.groupColumn) +
                              " has " + std::to_string(data.groupCount()));
  for (std::size_t g = 0; g < data.groupCount(); ++g)
    if (data.groupSizes[g] < 2)
      throw CommandError::failed("group " + predsel::quoted(data.groupLabels[g]) + " has " +
                                 counted(data.groupSizes[g], "record") +
                                 "; the hit rate needs at least two in each group, to classify each by the others");
  if (settings.priors == engines::rule::PriorKind::given && settings.givenPriors.size() != data.groupCount())
    throw CommandError::usage("--priors: " + counted(settings.givenPriors.size(), "prior") + " for " +
                              counted(data.groupCount(), "group"));
  const int p = static_cast<int>(data.variableCount());
  const std::vector<int> forced = sortedForced(settings);
  if (settings.maxSize > 0 && static_cast<int>(forced.size()) > settings.maxSize)
    throw CommandError::usage("more forced variables than --max-size allows");
  const std::uint64_t subsets = asCommandError([&] { return hitRateSubsetCount(p, forced, settings.maxSize); });
  // The product is taken in double because it can exceed 64 bits. A saturated count is about
  // 1.8e19 and so is refused whatever the number of records. For scale, 30 predictors at every
  // size and 1000 records make about 1.07e12, which passes.
  const double work = static_cast<double>(subsets) * static_cast<double>(data.recordCount());
  if (work > mostClassifications) {
    // The message mentions a size bound only when it really cuts the search, that is, when it is
    // below p.
    const int largest = settings.maxSize > 0 ? std::min(settings.maxSize, p) : p;
    throw CommandError::usage(
        std::to_string(p) + " predictors give " +
        (subsets == std::numeric_limits<std::uint64_t>::max() ? "more than 1.8e19" : std::to_string(subsets)) +
        " subsets" + (largest < p ? " of at most " + std::to_string(largest) + " variables" : std::string()) +
        ", and " + counted(data.recordCount(), "subject") + " make that " + roughly(work) +
        " classifications, more than the 1e15 a search may take; choose fewer predictors with --vars, or bound the "
        "size with --max-size");
  }
  checkSquares(data);
}

std::optional<HitRateResult> searchHitRates(const GroupedData& data, const HitRateSettings& settings,
                                            const engines::hitrate_groups::ProgressCallback& progress,
                                            HitRateSearchRunner* runner) {
  checkHitRateSearch(data, settings);
  HitRateData prepared = hitRateDataOf(data);
  prepared.values.priors = hitRatePriors(settings, data.groupSizes);
  // The unique_ptr lets the engine be built inside the translating call and still outlive it.
  // `prepared` stays in scope until the end, since the values given to the engine point into its
  // vectors.
  const std::unique_ptr<GroupHitRateSearch> search =
      asCommandError([&] { return std::make_unique<GroupHitRateSearch>(prepared.values, engineOptions(settings)); });
  HitRateSearchRunner here;
  std::optional<engines::hitrate_groups::SearchTables> tables = (runner ? runner : &here)->evaluate(*search, progress);
  // An empty result means that another process reports, so finish runs only where the merged
  // tables are.
  if (!tables) return std::nullopt;
  engines::hitrate_groups::GroupHitRateTables found = search->finish(*tables);
  HitRateResult result;
  result.variables = static_cast<int>(data.variableCount());
  result.groups = static_cast<int>(data.groupCount());
  result.subjects = data.recordCount();
  result.groupSizes = data.groupSizes;
  result.priors = prepared.values.priors;
  // The forced variables are stored sorted and without repeats, while maxSize stays as asked, with
  // 0 still meaning every size.
  result.forced = sortedForced(settings);
  result.maxSize = settings.maxSize;
  result.best = settings.best;
  result.bestPerSize = settings.bestPerSize;
  result.evaluated = found.evaluated;
  result.overall = std::move(found.overall);
  result.bySize = std::move(found.bySize);
  result.leftOut = std::move(found.leftOut);
  return result;
}

engines::hitrate_groups::SubjectClassification classifyHitRateSubjects(const GroupedData& data,
                                                                       const HitRateSettings& settings,
                                                                       const std::vector<int>& subset) {
  HitRateData prepared = hitRateDataOf(data);
  prepared.values.priors = hitRatePriors(settings, data.groupSizes);
  SearchOptions options = engineOptions(settings);
  // No tables are wanted here, so both lengths are zero; the forced variables, largest size and
  // threads stay as in the search.
  options.bestTotal = options.bestPerSize = 0;
  return asCommandError([&] {
    const GroupHitRateSearch search(prepared.values, options);
    return search.classify(subset);
  });
}

}  // namespace predsel
