// Wilks' lambda of all subsets as a computation: the best subsets of each
// size by an exhaustive visit or by branch and bound, on the data in
// memory.  It reads no file and writes nothing; predsel allsubsets renders
// the result, and the bindings hand it to Python and R.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "predsel/commands/search_data.h"

namespace predsel {

struct AllSubsetsOptions {
  int best = 10;  // listed of each size
  int minSize = 1;
  int maxSize = 0;                  // 0: every size
  std::vector<std::string> forced;  // by name
  std::string method = "auto";      // auto, exhaustive, bound
  int threads = 0;                  // 0: every core
};

// What a search will do, decided before it starts: the sizes, the forced
// variables and the method.
struct AllSubsetsPlan {
  std::vector<std::string> variables;
  std::vector<int> forced;  // increasing, numbered from 1
  int minSize = 1, maxSize = 1;
  int best = 10;
  int threads = 1;
  bool bound = false;
  double visits = 0;             // subsets an exhaustive visit evaluates
  double exhaustiveSeconds = 0;  // about how long that takes on these threads
};

struct AllSubsetsResult {
  AllSubsetsPlan plan;
  std::uint64_t evaluated = 0;  // subsets whose ratio was computed (exhaustive)
  engines::allsubsets::Ranking<double> ranking;
  std::vector<double> within, total;  // W and T, p by p, column-major
};

// The plan for the data and options: fewer than two groups, too many
// predictors, forced variables or sizes the data cannot meet and lists or
// visits too long are usage errors.  Groups of a single record are noticed.
AllSubsetsPlan planAllSubsets(const SearchData& data, const AllSubsetsOptions& options, const NoticeSink& notices);

// The engines' options for the search the plan decided: a validation
// repeats the same search on each fold's training records.
engines::allsubsets::RankingOptions rankingOptionsOf(const AllSubsetsPlan& plan);

// The search the plan decided, on the data it was made for.
AllSubsetsResult searchAllSubsets(const SearchData& data, const AllSubsetsPlan& plan,
                                  const engines::allsubsets::Progress& progress = {});

}  // namespace predsel
