// One thread's walk through shares of the subset tree.
//
// A share is walked once for each block of subjects (one group's
// subjects, up to subjectsPerBlock of them): down the path to the share's
// root, then depth first through its subtrees, each node a step of the
// factor (FactorLevels) and a pass over the block's subjects
// (runSubjectPass).  The hits of each block are added to the node's
// counts; on the last block the counted subsets are offered to the tables.
// A node found singular, or with a subject whose removal leaves the SSCP
// singular, is marked and its subtree skipped by every later block; its
// subsets are all left out.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/hitrate_groups/factor_levels.h"
#include "engines/hitrate_groups/search_plan.h"
#include "engines/hitrate_groups/search_tables.h"
#include "engines/hitrate_groups/subject_pass.h"
#include "engines/hitrate_groups/subject_refit.h"
#include "engines/numeric/aligned_doubles.h"

namespace engines::hitrate_groups {

// Each subject's classification for one subset (classifyPath).
struct PathClassification {
  bool singular = false;  // the subset itself
  // Per slot of the pooled data: q and the products u with each other
  // group's mean difference (others columns of `slots`), and, per group,
  // the squared lengths E; valid when not singular.
  std::vector<double> q;
  std::vector<double> u;
  std::vector<std::vector<double>> squaredLength;
};

class ShareWalker {
 public:
  // Room for subsets of `largestSize` variables (0: the plan's largest).
  explicit ShareWalker(const SearchPlan& plan, int largestSize = 0);

  // Every subset of the share, counted into `tables` or left out.
  void walk(const Share& share, SearchTables& tables);

  // The subjects' q and u for the subset of the positions `path`
  // (increasing), by the same steps as the walk.
  PathClassification classifyPath(const std::vector<int>& path);

 private:
  struct Marked {
    std::uint64_t node;
    std::uint64_t subsets;
    std::vector<int> variables;
  };
  void walkBlock(const Share& share, const SubjectBlock& block, bool last, SearchTables& tables);
  void descend(int level, int v, std::uint64_t node, const SubjectBlock& block, bool last, SearchTables& tables);
  // `decide`: the subjects below refitShare are refitted, to decide
  // whether the subset is singular without one and to count their hits.
  PassOutcome step(int level, int v, bool classify, bool children, bool decide, const SubjectBlock& block,
                   double* outQ = nullptr, double* outU = nullptr);
  void refit(int level, int v, bool classify, const SubjectBlock& block, PassOutcome& outcome);
  void mark(std::uint64_t node, int level, int v);
  void offer(std::uint64_t node, int depth, SearchTables& tables);
  void sortedVariables(int depth);
  void settle(const Share& share, SearchTables& tables);

  const SearchPlan& plan_;
  FactorLevels factor_;
  int positions_;
  int depthLimit_;
  int groups_;
  std::size_t lanes_;              // slots of a level's column
  numeric::AlignedDoubles zeros_;  // q and u at the root
  numeric::AlignedDoubles q_;      // levels 1 .. depthLimit-1
  numeric::AlignedDoubles u_;
  numeric::AlignedDoubles columns_;  // level l's residuals of positions l .. positions-1
  std::vector<std::size_t> columnStart_;
  numeric::AlignedDoubles z_;
  std::vector<int> hits_;  // per node of the share, per group
  std::vector<unsigned char> marked_;
  std::vector<Marked> marks_;
  bool shareLeftOut_ = false;
  std::vector<int> variables_;  // the current subset, increasing
  std::vector<std::int64_t> refitLanes_;
  SubjectRefits refits_;
  std::vector<int> refitPositions_;
};

}  // namespace engines::hitrate_groups
