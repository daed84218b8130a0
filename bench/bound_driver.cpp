// The branch-and-bound ranking on a CSV file, timed: reads the file through
// predsel's input layer, forms W and T as predsel does, runs the search RUNS
// times and prints the lists of the last run, what the search did, and the
// wall time of each run with their median.
//
//   bound_driver FILE GROUP_COLUMN BEST MAX_SIZE THREADS RUNS [exhaustive]
//
// MAX_SIZE 0 ranks every size; THREADS 0 uses every core.  With
// `exhaustive`, the all-subsets enumeration runs once as well and the lists
// are compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "engines/bound/bound.h"
#include "engines/sscp/sscp.h"
#include "engines/workshare/task_pool.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"

namespace {

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void printLists(const predsel::GroupedData& data, const engines::allsubsets::Ranking<double>& ranking) {
  for (std::size_t s = 0; s < ranking.bySize.size(); ++s)
    for (std::size_t j = 0; j < ranking.bySize[s].size(); ++j) {
      const auto& e = ranking.bySize[s][j];
      std::printf("%3zu %3zu %.10f ", s + 1, j + 1, e.u);
      for (std::size_t v = 0; v < data.variableCount(); ++v)
        if (e.code >> v & 1) std::printf(" %s", data.variables[v].c_str());
      std::printf("\n");
    }
}

bool sameLists(const engines::allsubsets::Ranking<double>& a, const engines::allsubsets::Ranking<double>& b) {
  if (a.bySize.size() != b.bySize.size()) return false;
  for (std::size_t s = 0; s < a.bySize.size(); ++s) {
    if (a.bySize[s].size() != b.bySize[s].size()) return false;
    for (std::size_t j = 0; j < a.bySize[s].size(); ++j)
      if (a.bySize[s][j].code != b.bySize[s][j].code ||
          std::memcmp(&a.bySize[s][j].u, &b.bySize[s][j].u, sizeof(double)) != 0)
        return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || argc > 8) {
    std::fprintf(stderr, "usage: bound_driver FILE GROUP_COLUMN BEST MAX_SIZE THREADS RUNS [exhaustive]\n");
    return 2;
  }
  try {
    predsel::DataRequest request;
    request.groupColumn = argv[2];
    const predsel::GroupedData data = predsel::groupData(predsel::readDelimitedFile(argv[1]), request);
    // W and T, and the judgement of dependence, as predsel allsubsets has them.
    const engines::sscp::SscpMatrices matrices = predsel::sscpOf(data);
    engines::allsubsets::RankingOptions options;
    options.dependenceTolerance = predsel::dependenceTolerance;
    options.bestPerSize = std::atoi(argv[3]);
    options.maxSize = std::atoi(argv[4]);
    options.threads = std::atoi(argv[5]) > 0 ? std::atoi(argv[5]) : engines::workshare::availableThreads();
    const int runs = std::max(1, std::atoi(argv[6]));
    const bool exhaustive = argc == 8 && std::strcmp(argv[7], "exhaustive") == 0;

    std::vector<double> times;
    engines::allsubsets::Ranking<double> ranking;
    engines::bound::BoundStatistics statistics;
    for (int r = 0; r < runs; ++r) {
      const auto start = std::chrono::steady_clock::now();
      ranking = engines::bound::rankByBound(matrices, options, {}, &statistics);
      times.push_back(seconds(start));
    }
    printLists(data, ranking);
    std::printf("P=%zu G=%zu N=%zu best=%d maxSize=%d threads=%d\n", data.variableCount(), data.groupCount(),
                data.recordCount(), options.bestPerSize, options.maxSize, options.threads);
    std::printf("nodes %llu  visited %llu  evaluated %llu  singular %llu  cut %llu  tasks %llu\n",
                static_cast<unsigned long long>(statistics.nodes), static_cast<unsigned long long>(statistics.visited),
                static_cast<unsigned long long>(statistics.evaluated),
                static_cast<unsigned long long>(statistics.singular), static_cast<unsigned long long>(statistics.cut),
                static_cast<unsigned long long>(statistics.tasks));
    std::printf("times (s):");
    for (double t : times) std::printf(" %.4f", t);
    std::sort(times.begin(), times.end());
    std::printf("\nmedian %.4f s\n", times[times.size() / 2]);
    if (exhaustive) {
      const auto start = std::chrono::steady_clock::now();
      const auto all = engines::allsubsets::rankAllSubsets<double>(matrices, options);
      std::printf("exhaustive %.4f s, lists %s\n", seconds(start), sameLists(all, ranking) ? "the same" : "DIFFERENT");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bound_driver: %s\n", e.what());
    return 1;
  }
  return 0;
}
