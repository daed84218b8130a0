/*
 * Runs the exchange search by Wilks' lambda on an error and a total matrix, which
 * exchangeMatricesOf makes from grouped data or the caller supplies. searchExchange checks the
 * sizes, orders the variables and gives the engine pointers into the result's own matrices; the
 * engine reports subsets to a Recorder, which adds the probabilities. A search of a single size
 * that ends normally can be followed by one for the best subset without each member, and on
 * request branch and bound finds the exact best to compare with. Variables are numbered from 1.
 */
#include "predsel/commands/exchange_search.h"

#include <algorithm>

#include "engines/bound/bound.h"
#include "engines/exchange/f_probability.h"
#include "predsel/command_error.h"
#include "predsel/commands/column_dependence.h"
#include "predsel/commands/f_distribution.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/variable_numbers.h"

namespace predsel {

namespace {

// The exchange search of up to this many variables takes seconds.
constexpr int largestSearch = 200;

// The input points into the problem's matrices instead of copying them, so the problem must
// outlive it.
DependenceInput dependenceInput(const ExchangeMatrices& problem) {
  DependenceInput input;
  input.n = problem.n();
  input.within = problem.error.data();
  input.total = problem.total.data();
  input.constantWithinGroups = problem.constantWithinGroups;
  input.constantOverall = problem.constantOverall;
  input.tolerance = engines::exchange::dependenceTolerance;
  return input;
}

// The F-to-enter of the next variable from the classic ratio on the same
// partial lambda m: F = (1 - m) df2 / (df1 m), so on df2 - 1 it is
// F (df2 - 1) / df2.
void addFToEnter(ExchangeSubset& b) {
  // Reads f, df1, df2 and next, so they must be set before. F = 10 on df2 = 20 becomes 10 * 19 /
  // 20 = 9.5 on 19; with df2 = 1 no degree of freedom is left and toEnter is false. An infinite F
  // stays infinite.
  b.df2ToEnter = b.df2 - 1;
  b.toEnter = b.next > 0 && b.df2ToEnter >= 1;
  if (!b.toEnter) return;
  b.fToEnter = static_cast<double>(static_cast<long double>(b.f) * b.df2ToEnter / b.df2);
  b.pToEnter = fTailProbability(b.fToEnter, b.df1, b.df2ToEnter);
}

// Copies each reported subset out of the engine's array, so later exchanges cannot change it. The
// work area is held by reference because settledByCycle must be read at the moment of each report;
// it has to outlive the recorder.
class Recorder final : public engines::exchange::SubsetReport {
 public:
  explicit Recorder(const engines::exchange::SearchWork& work) : work_(work) {}
  std::vector<ExchangeSubset> blocks;
  void subset(const int* order, int k, double lambda, double f, double df1, double df2, bool candidateLeft,
              int next) override {
    ExchangeSubset b;
    b.next = next;
    b.settledByCycle = work_.settledByCycle;
    b.members.assign(order, order + k);
    b.size = k;
    b.lambda = lambda;
    b.f = f;
    b.df1 = df1;
    b.df2 = df2;
    b.candidateLeft = candidateLeft;
    b.pExact = fTailProbability(f, df1, df2);
    b.pApproximation = engines::exchange::fRatioTailProbability(f, df1, df2);
    addFToEnter(b);
    blocks.push_back(b);
  }

 private:
  const engines::exchange::SearchWork& work_;
};

// Returns one entry for each size from minSize to maxSize, in that order. Where the ranking has no
// subset of a size, the entry keeps the size but has no members, and callers test for that.
std::vector<ExactBest> exactBest(const ExchangeMatrices& problem, int minSize, int maxSize, int threads) {
  const int n = problem.n();
  engines::sscp::SscpMatrices matrices;
  matrices.within = engines::sscp::PackedSymmetric(n);
  matrices.total = engines::sscp::PackedSymmetric(n);
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) {
      // Column-major position of row i, column j: with n = 4, row 3 of column 2 is at 2 + 1 * 4 =
      // 6. Reading only the lower triangle is enough because the matrices are symmetric.
      const std::size_t at = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n;
      matrices.within(i, j) = problem.error[at];
      matrices.total(i, j) = problem.total[at];
    }
  matrices.constantWithinGroups = problem.constantWithinGroups;
  matrices.constantOverall = problem.constantOverall;
  // Matrices read from files come without these flags; the empty vectors are filled up with 0, not
  // constant, to one flag for each variable.
  matrices.constantWithinGroups.resize(static_cast<std::size_t>(n), 0);
  matrices.constantOverall.resize(static_cast<std::size_t>(n), 0);
  engines::allsubsets::RankingOptions options;
  options.bestPerSize = 1;
  options.minSize = minSize;
  options.maxSize = maxSize;
  options.dependenceTolerance = dependenceTolerance;
  options.threads = threads;
  const engines::allsubsets::Ranking<double> ranking = engines::bound::rankByBound(matrices, options);
  std::vector<ExactBest> best;
  for (int s = minSize; s <= maxSize; ++s) {
    ExactBest b;
    b.size = s;
    // The first list holds the subsets of size 1, hence s - 1.
    const auto& list = ranking.bySize[static_cast<std::size_t>(s - 1)];
    if (!list.empty()) {
      b.members = membersOf(list.front().code);
      b.lambda = list.front().u;
    }
    best.push_back(b);
  }
  return best;
}

// Needs the problem and both sizes of the result to be set already.
void checkSizes(const ExchangeResult& result, const ExchangeOptions& options, int n) {
  if (n < 2) throw CommandError::usage("the exchange search needs at least two variables");
  if (n > largestSearch)
    throw CommandError::usage("at most " + std::to_string(largestSearch) + " variables, and " + std::to_string(n) +
                              " are given");
  if (options.exact && n > engines::allsubsets::largestRanking)
    throw CommandError::usage("--exact: at most " + std::to_string(engines::allsubsets::largestRanking) +
                              " variables, and " + std::to_string(n) + " are given");
  if (result.minSize > n - 1)
    throw CommandError::usage("--min-size " + std::to_string(result.minSize) + ": the largest size searched is " +
                              std::to_string(n - 1) + ", one less than the variables");
  // Compares the limits as they were asked for, since the result's largest size is already cut to
  // n - 1; 0 means that no upper limit was given.
  if (options.maxSize != 0 && options.maxSize < options.minSize)
    throw CommandError::usage("--max-size " + std::to_string(options.maxSize) + " is below --min-size " +
                              std::to_string(options.minSize));
  // Equality passes: with 10 error degrees of freedom a subset of 10 is still searched, though 10
  // - 10 = 0 are then left for an F-to-enter, which is not given.
  if (result.problem.errorDf < result.maxSize)
    throw CommandError::failed("the error degrees of freedom, " + std::to_string(result.problem.errorDf) +
                               ", are fewer than the largest subset size, " + std::to_string(result.maxSize));
}

}  // namespace

// Sorts a copy, so that members keeps the order of the search.
std::vector<int> ExchangeSubset::sortedMembers() const {
  std::vector<int> v = members;
  std::sort(v.begin(), v.end());
  return v;
}

// The check for two groups comes first, as a single group would leave 0 hypothesis degrees of
// freedom. 150 records in 3 groups give 147 for error and 2 for hypothesis.
ExchangeMatrices exchangeMatricesOf(const SearchData& d, const NoticeSink& notices) {
  checkTwoGroups(d);
  notices(singleRecordGroups(d));
  const engines::sscp::SscpMatrices m = sscpOf(d);
  ExchangeMatrices problem;
  problem.names = d.variables;
  problem.constantWithinGroups = m.constantWithinGroups;
  problem.constantOverall = m.constantOverall;
  problem.error = columnMajor(m.within);
  problem.total = columnMajor(m.total);
  problem.errorDf = static_cast<int>(d.recordCount() - d.groupCount());
  problem.hypothesisDf = static_cast<int>(d.groupCount()) - 1;
  return problem;
}

ExchangeResult searchExchange(ExchangeMatrices matrices, const ExchangeOptions& options, const NoticeSink& notices) {
  ExchangeResult result;
  result.problem = std::move(matrices);
  // Bound after the move, to the matrices in the result. The engine gets pointers into them below,
  // so they must stay in place until the searches are over.
  const ExchangeMatrices& problem = result.problem;
  const int n = problem.n();
  notices(dependenceNotices(dependentVariables(dependenceInput(problem)), problem.names,
                            {"it never enters a subset",
                             "it separates the groups by itself (lambda 0), and a search that takes it stops, "
                             "the error matrix not positive definite",
                             "no subset takes all of them"}));
  result.minSize = options.minSize;
  // At least one variable stays outside the largest subset: with 6 variables, both 0 and 9 become
  // 5.
  result.maxSize = options.maxSize == 0 ? n - 1 : std::min(options.maxSize, n - 1);
  checkSizes(result, options, n);

  // The variables asked for come first, then the others by number: with five variables and an
  // order naming 4 and 2, the search starts from 4, 2, 1, 3, 5.
  std::vector<int> order = variableNumbers(problem.names, options.order, "--order");
  for (int v = 1; v <= n; ++v)
    if (std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);

  engines::exchange::ExchangeProblem search;
  search.variableCount = n;
  search.leadingDimension = n;
  search.errorSscp = problem.error.data();
  search.totalSscp = problem.total.data();
  search.errorDf = problem.errorDf;
  search.hypothesisDf = problem.hypothesisDf;
  search.minSubsetSize = result.minSize;
  search.maxSubsetSize = result.maxSize;
  engines::exchange::SearchWork work(n);
  Recorder recorder(work);
  // Variables without error variance go to the end of the order, and no
  // scan admits them.
  const int varying = engines::exchange::leaveOutWithoutErrorVariance(search, order.data(), n, result.leftOut);
  if (result.minSize > varying)
    throw CommandError::failed(std::to_string(result.leftOut.size()) +
                               " of the variables have no variation within groups (their error variance is 0): too "
                               "few are left for --min-size " +
                               std::to_string(result.minSize));
  result.end = engines::exchange::searchBestSubsets(search, order.data(), n, work, recorder);
  // Dropping a member calls for another variable to take its place, so at least one varying
  // variable must lie outside the subset.
  if (result.end == engines::exchange::SearchEnd::normal && result.minSize == result.maxSize &&
      result.minSize < varying) {
    // For one size, the best subset without each of its members in turn.
    const std::size_t best = recorder.blocks.size();
    // The front of the order now holds the best subset. It is copied because the next search works
    // on the same array.
    const std::vector<int> members(order.begin(), order.begin() + result.minSize);
    result.end = engines::exchange::searchAlternatives(search, order.data(), varying, work, recorder);
    // The alternatives are recorded in the order of the members they omit: for members 4, 2, 7 the
    // first new block is without 4, the second without 2. If that search stops early, only the
    // blocks it recorded are marked.
    for (std::size_t k = best; k < recorder.blocks.size(); ++k) recorder.blocks[k].without = members[k - best];
  }
  result.blocks = recorder.blocks;
  if (options.exact) {
    result.exact = exactBest(problem, result.minSize, result.maxSize, threadsOf(options.threads));
    // The match is by members, not by lambda, so another subset that ties with the exact best does
    // not count as found. Alternatives are passed over, since they were searched with a member
    // barred.
    for (ExactBest& b : result.exact)
      for (const ExchangeSubset& block : result.blocks)
        if (block.size == b.size && block.without == 0 && block.sortedMembers() == b.members) b.foundByExchange = true;
  }
  return result;
}

// The sentences end in a newline so that they can be written out as they stand; an empty text
// means there is nothing to tell.
std::string exchangeEndNote(engines::exchange::SearchEnd end) {
  switch (end) {
    case engines::exchange::SearchEnd::normal: return "";
    case engines::exchange::SearchEnd::redundant:
      return "The remaining variables are redundant: none lowers lambda by 0.01 % or more.\n";
    case engines::exchange::SearchEnd::errorNotPositiveDefinite:
      return "The search stopped: the error matrix is not positive definite.\n";
    case engines::exchange::SearchEnd::totalNotPositiveDefinite:
      return "The search stopped: the total matrix (error + hypothesis) is not positive definite.\n";
  }
  return "";
}

}  // namespace predsel
