// The exchange search as a computation: the matrices E and T = E + H of
// the variables, the search of each size with its F ratios and
// probabilities, and beside it, when asked, the exact best subset of each
// size.  It reads no file and writes nothing; predsel exchange renders the
// result, and the bindings hand it to Python and R.
#pragma once

#include <string>
#include <vector>

#include "engines/exchange/exchange_search.h"
#include "predsel/commands/search_data.h"

namespace predsel {

// E and T = E + H of n variables (column-major, n by n), the matrices the
// search works on.
struct ExchangeMatrices {
  std::vector<std::string> names;
  std::vector<double> error, total;  // E and T
  int errorDf = 0, hypothesisDf = 0;
  // From raw data, which variables are constant within groups or
  // throughout (matrices read from files cannot say).
  std::vector<char> constantWithinGroups, constantOverall;
  int n() const { return static_cast<int>(names.size()); }
};

// E and T of grouped data, with N - g and g - 1 degrees of freedom; groups
// of a single record are noticed.  Fewer than two groups is a usage error.
ExchangeMatrices exchangeMatricesOf(const SearchData& data, const NoticeSink& notices);

struct ExchangeOptions {
  int minSize = 1;
  int maxSize = 0;                 // 0: up to n - 1
  std::vector<std::string> order;  // the starting order by name; empty: the variables' own
  bool exact = false;              // the exact best subset of each size beside
  int threads = 0;                 // for the exact best; 0: every core
};

// One converged subset as the search reported it.
struct ExchangeSubset {
  std::vector<int> members;  // in the search's order, numbered from 1
  int size = 0;
  double lambda = 0, f = 0, df1 = 0, df2 = 0;
  // No variable outside the subset could enter it (each depends linearly
  // on it): there is no F ratio for entering one, nor its probability.
  bool candidateLeft = true;
  double pExact = 0;
  float pApproximation = 0;  // the classic program's, a 32-bit float
  int without = 0;           // the member of the best subset left out, for an alternative
  // The variable F is about, the best that could enter (0: none), and the
  // textbook F for entering it: the same partial lambda on one error degree
  // of freedom fewer, df2 - 1 = errorDf - k (none when that is 0).
  int next = 0;
  bool toEnter = false;
  double fToEnter = 0, df2ToEnter = 0, pToEnter = 0;
  // The size's exchanges came back to a subset met before; the subset of
  // the lowest lambda met is this one.
  bool settledByCycle = false;

  std::vector<int> sortedMembers() const;
};

// The exact best subset of each size, by branch and bound on W = E and
// T = E + H.
struct ExactBest {
  int size = 0;
  std::vector<int> members;  // increasing; empty when no subset has a lambda below 1
  double lambda = 1;
  bool foundByExchange = false;
};

struct ExchangeResult {
  ExchangeMatrices problem;
  int minSize = 1, maxSize = 1;
  std::vector<ExchangeSubset> blocks;
  std::vector<ExactBest> exact;  // with ExchangeOptions::exact
  std::vector<int> leftOut;      // variables without error variance, left out of the search
  engines::exchange::SearchEnd end = engines::exchange::SearchEnd::normal;

  // The search stopped on a matrix that is not positive definite.
  bool stopped() const {
    return end == engines::exchange::SearchEnd::errorNotPositiveDefinite ||
           end == engines::exchange::SearchEnd::totalNotPositiveDefinite;
  }
};

// The search of every size asked, and for one size the best subset without
// each of its members in turn.  The variables that depend on others are
// noticed first; options the variables cannot meet are usage errors, too
// few error degrees of freedom a data error.
ExchangeResult searchExchange(ExchangeMatrices problem, const ExchangeOptions& options, const NoticeSink& notices);

// How the search ended, as a sentence of the report (empty when normally).
std::string exchangeEndNote(engines::exchange::SearchEnd end);

}  // namespace predsel
