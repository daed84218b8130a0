#include "engines/exchange/exchange_search.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engines::exchange {

namespace {

// One call of the search.  Positions are numbered from 1; v(p) is the
// variable at position p.  Sums and products of one expression are formed in
// long double (a 64-bit significand) and rounded to double when stored.
class Search {
 public:
  Search(const ExchangeProblem& problem, int* workingOrder, int n, SearchWork& work, SubsetReport& report)
      : input_(problem),
        order_(workingOrder),
        n_(n),
        work_(work),
        report_(report),
        e_(problem.errorSscp),
        t_(problem.totalSscp),
        ld_(problem.leadingDimension),
        lf_(work.capacity),
        le_(work.errorFactor.data()),
        lt_(work.totalFactor.data()) {}

  SearchEnd run();

 private:
  enum class Step { sizeOne, pairPass, restart, extend };

  // A subset met among the exchanges of the current size.
  struct Met {
    std::vector<int> members;  // increasing
    double lambda;
    std::vector<int> order;  // the working order it was met in
  };

  int v(int position) const { return order_[position - 1]; }
  void swapPositions(int a, int b) { std::swap(order_[a - 1], order_[b - 1]); }
  double e(int r, int c) const { return e_[(r - 1) + static_cast<std::size_t>(c - 1) * ld_]; }
  double t(int r, int c) const { return t_[(r - 1) + static_cast<std::size_t>(c - 1) * ld_]; }
  double& le(int r, int c) { return le_[(r - 1) + static_cast<std::size_t>(c - 1) * lf_]; }
  double& lt(int r, int c) { return lt_[(r - 1) + static_cast<std::size_t>(c - 1) * lf_]; }
  // The diagonal of the factors at position j.
  double errorDiagonal(int j) const { return le_[(v(j) - 1) + static_cast<std::size_t>(v(j) - 1) * lf_]; }
  double totalDiagonal(int j) const { return lt_[(v(j) - 1) + static_cast<std::size_t>(v(j) - 1) * lf_]; }

  SearchEnd factorColumn(int j);
  SearchEnd scan(int first, int factored);
  void scanSizeOne();
  bool reportStep();  // true when the search is over
  void convergedLambda();
  double fixedLambda() const;
  void sizeBegun(double lambda);
  bool cameBack(double lambda);
  SearchEnd settle();

  const ExchangeProblem& input_;
  int* order_;
  int n_;
  SearchWork& work_;
  SubsetReport& report_;
  const double* e_;
  const double* t_;
  int ld_;  // of E and T
  int lf_;  // of the factors
  double* le_;
  double* lt_;

  int k_ = 0;
  int c_ = 0;
  int test_ = 2;
  double bestRatio_ = 1.0;
  int bestPosition_ = 1;
  double bestResiduals_[2] = {0.0, 0.0};  // of the best candidate, error and total
  double subsetLambda_ = 0.0;
  bool reportPending_ = false;
  bool exchanging_ = false;
  bool cycling_ = false;
  bool anyAdmitted_ = false;  // the last scan found a candidate
  // The subsets met at the current size: its first one and each one an
  // exchange made.  Ratios of one subset computed through different fixed
  // parts differ by rounding, so exchanges between subsets whose lambdas tie
  // can go round for ever; a subset that comes back ends the size.
  std::vector<Met> met_;
  bool settledByCycle_ = false;
};

// Column j of both factors, given columns 1..j-1: the diagonal and every
// element below it (later positions j+1..n).
SearchEnd Search::factorColumn(int j) {
  const int w = v(j);
  long double sumT = t(w, w);
  long double sumE = e(w, w);
  for (int i = 1; i < j; ++i) {
    const long double a = lt(w, v(i));
    const long double b = le(w, v(i));
    sumT -= a * a;
    sumE -= b * b;
  }
  // The square root of a value that is not positive means the matrix is not
  // positive definite; nothing computed from such a factor is reported.
  if (!(sumE > 0)) return SearchEnd::errorNotPositiveDefinite;
  if (!(sumT > 0)) return SearchEnd::totalNotPositiveDefinite;
  lt(w, w) = static_cast<double>(std::sqrt(sumT));
  le(w, w) = static_cast<double>(std::sqrt(sumE));
  for (int p = j + 1; p <= n_; ++p) {
    const int u = v(p);
    long double st = t(u, w);
    long double se = e(u, w);
    for (int i = 1; i < j; ++i) {
      st -= static_cast<long double>(lt(w, v(i))) * lt(u, v(i));
      se -= static_cast<long double>(le(w, v(i))) * le(u, v(i));
    }
    lt(u, w) = static_cast<double>(st / lt(w, w));
    le(u, w) = static_cast<double>(se / le(w, w));
  }
  return SearchEnd::normal;
}

// Residual variances of positions first..n after `factored` columns, stored
// in the diagonal cells, and the candidate with the smallest partial lambda
// (a later position wins a tie).
SearchEnd Search::scan(int first, int factored) {
  bestRatio_ = 1.0;
  bestPosition_ = first;
  anyAdmitted_ = false;
  for (int p = first; p <= n_; ++p) {
    const int u = v(p);
    long double dE = e(u, u);
    long double dT = t(u, u);
    for (int j = 1; j <= factored; ++j) {
      const long double a = le(u, v(j));
      const long double b = lt(u, v(j));
      dE -= a * a;
      dT -= b * b;
    }
    le(u, u) = static_cast<double>(dE);
    lt(u, u) = static_cast<double>(dT);
    // Dependence is judged relative to the variable's own error variation,
    // so that the choice does not depend on the units it is measured in.
    if (!(le(u, u) > dependenceTolerance * e(u, u))) continue;
    // An admitted candidate always has a positive residual in T = E + H
    // unless T is not positive definite; its ratio would be meaningless.
    if (!(lt(u, u) > 0)) return SearchEnd::totalNotPositiveDefinite;
    const double r = le(u, u) / lt(u, u);
    work_.lastRatio = r;
    work_.lastResiduals[0] = le(u, u);
    work_.lastResiduals[1] = lt(u, u);
    anyAdmitted_ = true;
    if (r <= bestRatio_) {
      bestRatio_ = r;
      bestPosition_ = p;
      bestResiduals_[0] = le(u, u);
      bestResiduals_[1] = lt(u, u);
    }
  }
  return SearchEnd::normal;
}

// Lambda of the variables at positions 1..c, from the factors' diagonals.
double Search::fixedLambda() const {
  long double product = 1.0L;
  for (int j = 1; j <= c_; ++j) product *= static_cast<long double>(errorDiagonal(j)) / totalDiagonal(j);
  return static_cast<double>(product * product);
}

// The members of positions 1..k, increasing.
std::vector<int> membersOf(const int* order, int k) {
  std::vector<int> members(order, order + k);
  std::sort(members.begin(), members.end());
  return members;
}

// The first subset of a size, in positions 1..k, with its lambda.
void Search::sizeBegun(double lambda) {
  met_.clear();
  met_.push_back({membersOf(order_, k_), lambda, std::vector<int>(order_, order_ + n_)});
}

// After an exchange: true when the subset in positions 1..k was met before
// at this size; otherwise it is remembered, with its lambda.
bool Search::cameBack(double lambda) {
  std::vector<int> members = membersOf(order_, k_);
  for (const Met& m : met_)
    if (m.members == members) return true;
  met_.push_back({std::move(members), lambda, std::vector<int>(order_, order_ + n_)});
  return false;
}

// The exchanges of this size went round: the subset of the lowest lambda
// met (the first of equals) is the size's, in the order it was met in.  Its
// columns are factored and its lambda formed from them; the search then
// goes on as from a converged subset.
SearchEnd Search::settle() {
  const Met* lowest = &met_.front();
  for (const Met& m : met_)
    if (m.lambda < lowest->lambda) lowest = &m;
  std::copy(lowest->order.begin(), lowest->order.end(), order_);
  for (int j = 1; j <= k_; ++j)
    if (SearchEnd end = factorColumn(j); end != SearchEnd::normal) return end;
  c_ = k_;
  long double product = 1.0L;
  for (int j = 1; j <= k_; ++j) product *= static_cast<long double>(errorDiagonal(j)) / totalDiagonal(j);
  subsetLambda_ = static_cast<double>(product * product);
  settledByCycle_ = true;
  reportPending_ = true;
  exchanging_ = false;
  test_ = c_ = k_;
  return SearchEnd::normal;
}

// Size one: every variable by E(u,u)/T(u,u), with no tolerance test; a
// variable without error variance is dependent in E on its own and is no
// candidate.
void Search::scanSizeOne() {
  bestRatio_ = 1.0;
  bestPosition_ = 1;
  anyAdmitted_ = true;
  for (int p = 1; p <= n_; ++p) {
    const int u = v(p);
    if (!(e(u, u) > 0.0)) continue;
    const double r = e(u, u) / t(u, u);
    work_.lastRatio = r;
    work_.lastResiduals[0] = e(u, u);
    work_.lastResiduals[1] = t(u, u);
    if (r <= bestRatio_) {
      bestRatio_ = r;
      bestPosition_ = p;
      bestResiduals_[0] = e(u, u);
      bestResiduals_[1] = t(u, u);
    }
  }
}

bool Search::reportStep() {
  reportPending_ = false;
  // m = min(bestRatio, lastRatio), the ratio of two residual variances: 1 - m
  // is formed from their difference, which keeps its digits when m is near
  // 1, where subtracting m from 1 loses them.
  const bool best = anyAdmitted_ && bestRatio_ <= work_.lastRatio;
  const double m = std::min(bestRatio_, work_.lastRatio);
  const double df1 = input_.hypothesisDf;
  const double df2 = input_.errorDf - k_ + 1;
  double f = 0.0;
  if (best || work_.lastRatio < bestRatio_) {
    const long double error = best ? bestResiduals_[0] : work_.lastResiduals[0];
    const long double total = best ? bestResiduals_[1] : work_.lastResiduals[1];
    f = static_cast<double>((total - error) * df2 / (static_cast<long double>(df1) * error));
  } else {
    f = static_cast<double>((1.0L - m) * df2 / (static_cast<long double>(df1) * m));
  }
  work_.settledByCycle = settledByCycle_;
  report_.subset(order_, k_, subsetLambda_, f, df1, df2, anyAdmitted_, best ? v(bestPosition_) : 0);
  work_.settledByCycle = false;
  settledByCycle_ = false;
  if (k_ == input_.maxSubsetSize || k_ == n_ - 1) return true;
  ++k_;
  return false;
}

void Search::convergedLambda() {
  long double product = 1.0L;
  for (int j = 1; j <= c_; ++j) product *= static_cast<long double>(errorDiagonal(j)) / totalDiagonal(j);
  subsetLambda_ = static_cast<double>(product * product * bestRatio_);
}

SearchEnd Search::run() {
  k_ = input_.minSubsetSize;
  c_ = k_ - 1;
  test_ = 2;
  Step step = k_ <= 1 ? Step::sizeOne : k_ == 2 ? Step::pairPass : Step::restart;
  for (;;) {
    switch (step) {
      case Step::sizeOne:
        reportPending_ = true;
        scanSizeOne();
        if (bestPosition_ != 1) swapPositions(1, bestPosition_);
        step = Step::pairPass;
        break;

      case Step::pairPass: {
        subsetLambda_ = e(v(1), v(1)) / t(v(1), v(1));
        c_ = 1;
        if (SearchEnd end = factorColumn(1); end != SearchEnd::normal) return end;
        if (SearchEnd end = scan(2, 1); end != SearchEnd::normal) return end;
        if (reportPending_ && reportStep()) return SearchEnd::normal;
        if (bestRatio_ > redundancyTolerance) return SearchEnd::redundant;
        if (exchanging_ && bestPosition_ == 2) {
          // The best partner of position 1 is the variable it replaced.
          subsetLambda_ = subsetLambda_ * bestRatio_;
          reportPending_ = true;
          exchanging_ = false;
          c_ = 2;
          step = Step::extend;
          break;
        }
        const double lambda = fixedLambda() * bestRatio_;
        if (bestPosition_ != 2) swapPositions(2, bestPosition_);
        swapPositions(1, 2);
        if (!exchanging_) {
          sizeBegun(lambda);
        } else if (cameBack(lambda)) {
          if (SearchEnd end = settle(); end != SearchEnd::normal) return end;
          step = Step::extend;
          break;
        }
        exchanging_ = true;
        break;
      }

      case Step::restart:
        test_ = 2;
        if (SearchEnd end = factorColumn(1); end != SearchEnd::normal) return end;
        step = Step::extend;
        break;

      case Step::extend: {
        for (int j = test_; j <= c_; ++j)
          if (SearchEnd end = factorColumn(j); end != SearchEnd::normal) return end;
        if (SearchEnd end = scan(c_ + 1, c_); end != SearchEnd::normal) return end;
        if (reportPending_ && reportStep()) return SearchEnd::normal;
        if (bestRatio_ > redundancyTolerance) return SearchEnd::redundant;
        if (!exchanging_) {
          // Size k has just begun: take in the best candidate, then test the
          // former position 1 against the pool.
          const double lambda = fixedLambda() * bestRatio_;
          if (bestPosition_ != k_) swapPositions(k_, bestPosition_);
          cycling_ = false;
          exchanging_ = true;
          swapPositions(k_, 1);
          sizeBegun(lambda);
          step = Step::restart;
        } else if (bestPosition_ != k_) {
          // A pool variable beats the tested member: it goes to position 1
          // and the cycle of tests starts again.
          const double lambda = fixedLambda() * bestRatio_;
          swapPositions(k_, bestPosition_);
          cycling_ = false;
          swapPositions(k_, 1);
          if (cameBack(lambda)) {
            if (SearchEnd end = settle(); end != SearchEnd::normal) return end;
            break;  // extend: the converged subset's scan of the pool
          }
          step = Step::restart;
        } else {
          // The tested member keeps its place.
          if (cycling_) {
            if (test_ == c_) {
              convergedLambda();
              reportPending_ = true;
              exchanging_ = false;
              test_ = c_ = k_;
              break;  // extend once more: factor column k and scan the pool
            }
            ++test_;
          }
          cycling_ = true;
          swapPositions(test_, k_);
        }
        break;
      }
    }
  }
}

}  // namespace

SearchEnd searchBestSubsets(const ExchangeProblem& problem, int* workingOrder, int n, SearchWork& work,
                            SubsetReport& report) {
  Search search(problem, workingOrder, n, work, report);
  return search.run();
}

SearchEnd searchAlternatives(const ExchangeProblem& problem, int* workingOrder, int n, SearchWork& work,
                             SubsetReport& report) {
  const std::vector<int> saved(workingOrder, workingOrder + n);
  const int k = problem.minSubsetSize;
  for (int i = 1; i <= k; ++i) {
    std::copy(saved.begin(), saved.end(), workingOrder);
    std::swap(workingOrder[i - 1], workingOrder[n - 1]);
    if (SearchEnd end = searchBestSubsets(problem, workingOrder, n - 1, work, report); end != SearchEnd::normal)
      return end;
  }
  return SearchEnd::normal;
}

int leaveOutWithoutErrorVariance(const ExchangeProblem& problem, int* workingOrder, int n, std::vector<int>& leftOut) {
  leftOut.clear();
  std::vector<int> kept;
  for (int p = 0; p < n; ++p) {
    const int u = workingOrder[p];
    const double own = problem.errorSscp[(u - 1) + static_cast<std::size_t>(u - 1) * problem.leadingDimension];
    (own > 0.0 ? kept : leftOut).push_back(u);
  }
  std::copy(kept.begin(), kept.end(), workingOrder);
  std::copy(leftOut.begin(), leftOut.end(), workingOrder + kept.size());
  return static_cast<int>(kept.size());
}

}  // namespace engines::exchange
