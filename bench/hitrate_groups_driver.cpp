// The leave-one-out hit-rate search on a CSV file, once, for timing as a
// whole process: reads the file through predsel's input layer (every
// numeric column a predictor, the group column named), runs the search
// over the subset tree (`tree`, any number of groups) or the search that
// inverts each subset's covariance (`inverse`, two groups), and prints
// the subsets counted and left out and the best rows overall.
//
//   hitrate_groups_driver FILE GROUP_COLUMN tree|inverse THREADS [MAX_SIZE [BEST]]
//
// THREADS 0 uses every core; MAX_SIZE 0 (the default) every size; BEST
// rows overall (default 10), and as many of each size.  Equal priors.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engines/hitrate/group_statistics.h"
#include "engines/hitrate/hitrate_search.h"
#include "engines/hitrate/leave_one_out.h"
#include "engines/hitrate_groups/group_search.h"
#include "engines/workshare/task_pool.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"

namespace {

void printRow(const std::vector<int>& variables, const std::vector<int>& hits, int total) {
  std::printf("%6d  hits", total);
  for (int h : hits) std::printf(" %d", h);
  std::printf("  variables");
  for (int v : variables) std::printf(" %d", v);
  std::printf("\n");
}

int runTree(const predsel::GroupedData& d, int threads, int maxSize, int best) {
  const std::size_t n = d.recordCount();
  const std::size_t p = d.variableCount();
  std::vector<double> columns(n * p);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) columns[i + n * j] = d.value(i, j);
  engines::hitrate_groups::GroupedValues data;
  data.subjects = static_cast<int>(n);
  data.variables = static_cast<int>(p);
  data.groups = static_cast<int>(d.groupCount());
  data.values = columns.data();
  data.leadingDimension = n;
  data.group = d.group.data();
  data.priors = engines::hitrate_groups::equalPriors(data.groups);
  engines::hitrate_groups::SearchOptions options;
  options.bestTotal = best;
  options.bestPerSize = best;
  options.maxSize = maxSize;
  options.threads = threads;
  const engines::hitrate_groups::GroupHitRateTables tables =
      engines::hitrate_groups::runGroupHitRateSearch(data, options);
  std::printf("evaluated %llu  left out %llu\n", static_cast<unsigned long long>(tables.evaluated),
              static_cast<unsigned long long>(tables.leftOut.count));
  for (const auto& row : tables.overall) printRow(row.variables, row.hits, row.total);
  return 0;
}

int runInverse(const predsel::GroupedData& d, int threads, int maxSize, int best) {
  if (d.groupCount() != 2) {
    std::fprintf(stderr, "hitrate_groups_driver: the inverse search takes two groups\n");
    return 2;
  }
  const int p = static_cast<int>(d.variableCount());
  engines::hitrate::TwoGroupStatistics statistics(p);
  engines::hitrate::TwoGroupSubjects subjects(p);
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    engines::hitrate::addToSums(statistics, d.record(i), d.group[i] + 1);
    subjects.add(d.record(i), d.group[i] + 1);
  }
  engines::hitrate::computeGroupStatistics(statistics);
  auto prepared = std::make_unique<engines::hitrate::HitRateData>();
  engines::hitrate::prepareHitRate(*prepared, statistics, subjects, 0.0);
  engines::hitrate::HitRateSearchOptions options;
  options.bestTotal = best;
  options.bestPerSize = best;
  options.maxSize = maxSize;
  options.threads = threads;
  engines::hitrate::BestTables tables = engines::hitrate::runHitRateSearch(*prepared, options);
  std::printf("evaluated %llu  left out %llu\n",
              static_cast<unsigned long long>(engines::hitrate::SubsetSequence(p, {}, maxSize).count()),
              static_cast<unsigned long long>(tables.leftOut.count));
  for (const auto& row : tables.overall)
    printRow(std::vector<int>(row.variable, row.variable + row.size), {row.hits[0], row.hits[1]}, row.total);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7 || (std::strcmp(argv[3], "tree") != 0 && std::strcmp(argv[3], "inverse") != 0)) {
    std::fprintf(stderr, "usage: hitrate_groups_driver FILE GROUP_COLUMN tree|inverse THREADS [MAX_SIZE [BEST]]\n");
    return 2;
  }
  try {
    predsel::DataRequest request;
    request.groupColumn = argv[2];
    const predsel::GroupedData data = predsel::groupData(predsel::readDelimitedFile(argv[1]), request);
    const int threads = std::atoi(argv[4]) > 0 ? std::atoi(argv[4]) : engines::workshare::availableThreads();
    const int maxSize = argc > 5 ? std::atoi(argv[5]) : 0;
    const int best = argc > 6 ? std::atoi(argv[6]) : 10;
    return std::strcmp(argv[3], "tree") == 0 ? runTree(data, threads, maxSize, best)
                                             : runInverse(data, threads, maxSize, best);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hitrate_groups_driver: %s\n", e.what());
    return 1;
  }
}
