// The validation of a selection: folds dealt from the seed, the selection
// inside each fold against every subset scored directly on the fold's
// training records, the held-out classification against the rule fitted
// by hand, the rates and their errors, and the same bits on any number of
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engines/validation/cross_validation.h"
#include "engines/validation/fold_sequence.h"
#include "engines/validation/stratified_folds.h"
#include "hitrate_groups_data.h"

namespace {

using namespace engines::validation;
using hitrate_groups_testing::Data;

// Records row by row, as the validation takes them.
struct Rows {
  int p = 0;
  int groups = 0;
  std::vector<double> values;
  std::vector<int> group;
  engines::rule::Records records() const {
    return {values.data(), static_cast<std::size_t>(p), group.data(), group.size(), nullptr};
  }
};

Rows rowsOf(const Data& d) {
  Rows r;
  r.p = d.p;
  r.groups = d.groups;
  for (int i = 0; i < d.n; ++i) {
    for (int j = 0; j < d.p; ++j) r.values.push_back(d.at(i, j));
    r.group.push_back(d.group[static_cast<std::size_t>(i)]);
  }
  return r;
}

// The records of `d` picked by `rows`, in that order, as a data set of
// their own.
Data pick(const Data& d, const std::vector<std::size_t>& rows) {
  Data out;
  out.n = static_cast<int>(rows.size());
  out.p = d.p;
  out.groups = d.groups;
  out.values.assign(rows.size() * static_cast<std::size_t>(d.p), 0.0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (int j = 0; j < d.p; ++j) out.at(static_cast<int>(k), j) = d.at(static_cast<int>(rows[k]), j);
    out.group.push_back(d.group[rows[k]]);
  }
  return out;
}

std::vector<int> membersOf(unsigned code) {
  std::vector<int> m;
  for (int v = 1; code; ++v, code >>= 1)
    if (code & 1) m.push_back(v);
  return m;
}

TEST(FoldSequence, IsTheDefinedSequence) {
  // The first outputs of the sequence from 1234567, as its definition
  // gives them.
  FoldSequence s(1234567);
  const std::uint64_t expected[] = {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                                    4593380528125082431ull, 16408922859458223821ull};
  for (std::uint64_t e : expected) EXPECT_EQ(s.next(), e);
  FoldSequence t(7);
  for (std::uint64_t n : {1ull, 2ull, 3ull, 10ull, 1000000007ull})
    for (int k = 0; k < 200; ++k) EXPECT_LT(t.below(n), n);
}

TEST(StratifiedFolds, TheSeedDealsTheFoldsAndEachGroupIsSharedEvenly) {
  const Data d = hitrate_groups_testing::randomData(2, {23, 17, 10}, 5);
  const FoldPlan plan{4, 3, 99};
  const auto folds = stratifiedFolds(d.group.data(), d.group.size(), d.groups, plan);
  EXPECT_EQ(folds, stratifiedFolds(d.group.data(), d.group.size(), d.groups, plan));
  EXPECT_NE(folds, stratifiedFolds(d.group.data(), d.group.size(), d.groups, FoldPlan{4, 3, 100}));
  EXPECT_NE(folds[0], folds[1]);
  // The first repeat of K x R is K x 1.
  EXPECT_EQ(folds[0], stratifiedFolds(d.group.data(), d.group.size(), d.groups, FoldPlan{4, 1, 99})[0]);
  for (const std::vector<int>& fold : folds) {
    std::vector<int> all(4, 0);
    for (int g = 0; g < d.groups; ++g) {
      std::vector<int> count(4, 0);
      for (std::size_t i = 0; i < fold.size(); ++i)
        if (d.group[i] == g) ++count[static_cast<std::size_t>(fold[i])], ++all[static_cast<std::size_t>(fold[i])];
      EXPECT_LE(*std::max_element(count.begin(), count.end()) - *std::min_element(count.begin(), count.end()), 1);
    }
    EXPECT_LE(*std::max_element(all.begin(), all.end()) - *std::min_element(all.begin(), all.end()), 1);
  }
}

TEST(StratifiedFolds, AreTheSameOnEveryMachine) {
  // Eight records of two groups in three folds from seed 1: the deal is
  // fixed by the sequence's definition (this one worked through by a
  // separate implementation of it), so it is the deal everywhere.
  const std::vector<int> group = {0, 1, 0, 1, 0, 1, 1, 0};
  const auto folds = stratifiedFolds(group.data(), group.size(), 2, FoldPlan{3, 1, 1});
  std::string deal;
  for (int f : folds[0]) deal += std::to_string(f);
  EXPECT_EQ(deal, "10010212");
}

TEST(StratifiedFolds, RefusesFoldsThatCannotBeDealt) {
  const std::vector<int> group = {0, 0, 0, 1, 1, 1, 1};
  struct Case {
    FoldPlan plan;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{{1, 1, 1}, "at least 2 folds are needed, and 1 are asked for"},
                                         {{4, 1, 1}, "group 1 has 3 records, fewer than the 4 folds"},
                                         {{2, 0, 1}, "at least 1 repeat is needed"}}) {
    try {
      stratifiedFolds(group.data(), group.size(), 2, c.plan);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Every subset's leave-one-out hits on the training records, refitted
// without each record; the best of each size (most hits, then the earlier
// in binary counting order).
Selection bestByRefit(const Data& training) {
  Selection best(static_cast<std::size_t>(training.p));
  std::vector<int> most(static_cast<std::size_t>(training.p), -1);
  for (unsigned code = 1; code < (1u << training.p); ++code) {
    const std::vector<int> v = membersOf(code);
    const hitrate_groups_testing::RefitHits r = hitrate_groups_testing::refitHits(training, v);
    EXPECT_FALSE(r.singular);
    for (int u : r.uncertain) EXPECT_EQ(u, 0) << "a tie within rounding makes the check moot";
    int total = 0;
    for (int h : r.hits) total += h;
    const std::size_t s = v.size() - 1;
    // Codes rise in binary counting order: only more hits replace.
    if (total > most[s]) most[s] = total, best[s] = v;
  }
  return best;
}

// Every subset's det(W) / det(T) on the training records, by elimination
// in long double; the smallest of each size.
long double determinant(std::vector<long double> a, int k) {
  long double det = 1;
  for (int c = 0; c < k; ++c) {
    int pivot = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(a[static_cast<std::size_t>(r * k + c)]) > std::fabs(a[static_cast<std::size_t>(pivot * k + c)]))
        pivot = r;
    if (pivot != c) {
      for (int j = 0; j < k; ++j)
        std::swap(a[static_cast<std::size_t>(c * k + j)], a[static_cast<std::size_t>(pivot * k + j)]);
      det = -det;
    }
    det *= a[static_cast<std::size_t>(c * k + c)];
    for (int r = c + 1; r < k; ++r) {
      const long double f = a[static_cast<std::size_t>(r * k + c)] / a[static_cast<std::size_t>(c * k + c)];
      for (int j = c; j < k; ++j) a[static_cast<std::size_t>(r * k + j)] -= f * a[static_cast<std::size_t>(c * k + j)];
    }
  }
  return det;
}

long double lambdaOf(const Data& d, const std::vector<int>& v) {
  const int k = static_cast<int>(v.size());
  std::vector<long double> mean(static_cast<std::size_t>(d.groups * k), 0), grand(static_cast<std::size_t>(k), 0);
  std::vector<int> size(static_cast<std::size_t>(d.groups), 0);
  for (int i = 0; i < d.n; ++i) {
    const int g = d.group[static_cast<std::size_t>(i)];
    ++size[static_cast<std::size_t>(g)];
    for (int a = 0; a < k; ++a) {
      mean[static_cast<std::size_t>(g * k + a)] += d.at(i, v[static_cast<std::size_t>(a)] - 1);
      grand[static_cast<std::size_t>(a)] += d.at(i, v[static_cast<std::size_t>(a)] - 1);
    }
  }
  for (int g = 0; g < d.groups; ++g)
    for (int a = 0; a < k; ++a) mean[static_cast<std::size_t>(g * k + a)] /= size[static_cast<std::size_t>(g)];
  for (long double& m : grand) m /= d.n;
  std::vector<long double> w(static_cast<std::size_t>(k * k), 0), t(static_cast<std::size_t>(k * k), 0);
  for (int i = 0; i < d.n; ++i) {
    const int g = d.group[static_cast<std::size_t>(i)];
    for (int a = 0; a < k; ++a)
      for (int b = 0; b < k; ++b) {
        const long double xa = d.at(i, v[static_cast<std::size_t>(a)] - 1),
                          xb = d.at(i, v[static_cast<std::size_t>(b)] - 1);
        w[static_cast<std::size_t>(a * k + b)] +=
            (xa - mean[static_cast<std::size_t>(g * k + a)]) * (xb - mean[static_cast<std::size_t>(g * k + b)]);
        t[static_cast<std::size_t>(a * k + b)] +=
            (xa - grand[static_cast<std::size_t>(a)]) * (xb - grand[static_cast<std::size_t>(b)]);
      }
  }
  return determinant(w, k) / determinant(t, k);
}

Selection bestByDeterminants(const Data& training) {
  Selection best(static_cast<std::size_t>(training.p));
  std::vector<long double> smallest(static_cast<std::size_t>(training.p), 2.0L);
  for (unsigned code = 1; code < (1u << training.p); ++code) {
    const std::vector<int> v = membersOf(code);
    const long double u = lambdaOf(training, v);
    const std::size_t s = v.size() - 1;
    if (u < smallest[s]) smallest[s] = u, best[s] = v;
  }
  return best;
}

// The held-out records' hits by the rule fitted by hand on the training
// records: each held-out record put after the training records and
// classified by the refit without it, which is the training records' rule
// (group means, pooled covariance over N - G, equal priors).
std::size_t hitsByHand(const Data& all, const std::vector<std::size_t>& training,
                       const std::vector<std::size_t>& heldOut, const std::vector<int>& v) {
  std::size_t hits = 0;
  for (std::size_t i : heldOut) {
    std::vector<std::size_t> rows = training;
    rows.push_back(i);
    const Data d = pick(all, rows);
    const hitrate_groups_testing::Refit f = hitrate_groups_testing::refit(d, v, d.n - 1);
    EXPECT_GT(f.margin, 1e-9L);
    if (f.assigned == all.group[i]) ++hits;
  }
  return hits;
}

struct Fixture {
  Data data = hitrate_groups_testing::randomData(4, {12, 10, 9}, 11, 0.7);
  Rows rows = rowsOf(data);
  ValidationRequest request() const {
    ValidationRequest r;
    r.records = rows.records();
    r.variables = data.p;
    r.groups = data.groups;
    r.plan = FoldPlan{3, 2, 8};
    r.smallestSize = 1;
    r.largestSize = data.p;
    return r;
  }
};

void expectChoicesByBruteForce(const Selector& select, Selection (*bruteForce)(const Data&)) {
  const Fixture f;
  const ValidationRequest request = f.request();
  const Validation v = crossValidate(request, select);
  ASSERT_EQ(v.outcomes.size(), 3u * 2u * 4u);
  for (const FoldOutcome& o : v.outcomes) {
    std::vector<std::size_t> training, heldOut;
    for (std::size_t i = 0; i < f.data.group.size(); ++i)
      (v.folds[static_cast<std::size_t>(o.repeat)][i] == o.fold ? heldOut : training).push_back(i);
    const Selection best = bruteForce(pick(f.data, training));
    SCOPED_TRACE("repeat " + std::to_string(o.repeat) + ", fold " + std::to_string(o.fold) + ", size " +
                 std::to_string(o.size));
    EXPECT_EQ(o.variables, best[static_cast<std::size_t>(o.size - 1)]);
    ASSERT_TRUE(o.classified);
    EXPECT_EQ(o.heldOut, heldOut.size());
    EXPECT_EQ(o.hits, hitsByHand(f.data, training, heldOut, o.variables));
  }
}

TEST(CrossValidation, EachFoldChoosesTheMostLeaveOneOutHitsOfItsTrainingRecords) {
  HitRateChoice choice;
  choice.variables = 4;
  choice.groups = 3;
  expectChoicesByBruteForce(byHitRate(choice), bestByRefit);
}

TEST(CrossValidation, EachFoldChoosesTheSmallestLambdaOfItsTrainingRecords) {
  for (bool bound : {false, true}) {
    LambdaChoice choice;
    choice.variables = 4;
    choice.groups = 3;
    choice.bound = bound;
    expectChoicesByBruteForce(byLambda(choice), bestByDeterminants);
  }
}

TEST(CrossValidation, ForcedVariablesAndTheLargestSizeHoldInEveryFold) {
  const Fixture f;
  ValidationRequest request = f.request();
  request.largestSize = 3;
  HitRateChoice choice;
  choice.variables = 4;
  choice.groups = 3;
  choice.forced = {3};
  choice.maxSize = 3;
  const Validation v = crossValidate(request, byHitRate(choice));
  for (const FoldOutcome& o : v.outcomes) {
    ASSERT_FALSE(o.variables.empty());
    EXPECT_EQ(static_cast<int>(o.variables.size()), o.size);
    EXPECT_NE(std::find(o.variables.begin(), o.variables.end(), 3), o.variables.end());
  }
}

TEST(CrossValidation, IsTheSameOnOneTwoAndFifteenThreads) {
  const Data data = hitrate_groups_testing::randomData(7, {60, 45, 40}, 3, 0.5);
  const Rows rows = rowsOf(data);
  ValidationRequest request;
  request.records = rows.records();
  request.variables = 7;
  request.groups = 3;
  request.priors = engines::rule::PriorKind::proportional;
  request.plan = FoldPlan{5, 2, 1};
  request.largestSize = 7;
  const auto run = [&](int threads, bool lambda) {
    HitRateChoice h;
    h.variables = 7;
    h.groups = 3;
    h.threads = threads;
    h.priors = engines::rule::PriorKind::proportional;
    LambdaChoice l;
    l.variables = 7;
    l.groups = 3;
    l.options.threads = threads;
    l.bound = true;
    return crossValidate(request, lambda ? byLambda(l) : byHitRate(h));
  };
  for (bool lambda : {false, true}) {
    const Validation one = run(1, lambda);
    for (int threads : {2, 15}) {
      const Validation many = run(threads, lambda);
      ASSERT_EQ(many.outcomes.size(), one.outcomes.size());
      for (std::size_t k = 0; k < one.outcomes.size(); ++k) {
        EXPECT_EQ(many.outcomes[k].variables, one.outcomes[k].variables);
        EXPECT_EQ(many.outcomes[k].hits, one.outcomes[k].hits);
      }
      for (std::size_t s = 0; s < one.rates.size(); ++s) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(many.rates[s].percent),
                  std::bit_cast<std::uint64_t>(one.rates[s].percent));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(many.rates[s].standardError),
                  std::bit_cast<std::uint64_t>(one.rates[s].standardError));
      }
    }
  }
}

FoldOutcome outcome(int repeat, int fold, int size, std::size_t heldOut, std::size_t hits, bool classified = true) {
  FoldOutcome o;
  o.repeat = repeat;
  o.fold = fold;
  o.size = size;
  o.heldOut = heldOut;
  o.hits = hits;
  o.classified = classified;
  o.variables = std::vector<int>(static_cast<std::size_t>(size), 1);
  return o;
}

TEST(ValidatedRates, PoolTheFoldsAndTakeTheFoldToFoldError) {
  // Two folds of 10 records, two repeats.  Size 1: folds 6/10 and 8/10,
  // then 7/10 and 7/10: 28 of 40, 70 %; the repeats' errors are
  // sd(60, 80) / sqrt 2 = 10 and 0, their root mean square sqrt(50).
  // Size 2: 9, 8, 8, 9 of 10: 85 %, error 5 in both repeats (sd 7.07 over
  // sqrt 2).  Size 3: one fold without a rule, so no rate.
  std::vector<FoldOutcome> o = {outcome(0, 0, 1, 10, 6), outcome(0, 1, 1, 10, 8), outcome(1, 0, 1, 10, 7),
                                outcome(1, 1, 1, 10, 7), outcome(0, 0, 2, 10, 9), outcome(0, 1, 2, 10, 8),
                                outcome(1, 0, 2, 10, 8), outcome(1, 1, 2, 10, 9), outcome(0, 0, 3, 10, 9),
                                outcome(0, 1, 3, 10, 9), outcome(1, 0, 3, 10, 9), outcome(1, 1, 3, 10, 0, false)};
  const std::vector<SizeRate> r = validatedRates(o, 1, 3, 2, 2);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].defined);
  EXPECT_EQ(r[0].classified, 40u);
  EXPECT_EQ(r[0].hits, 28u);
  EXPECT_DOUBLE_EQ(r[0].percent, 70.0);
  EXPECT_DOUBLE_EQ(r[0].standardError, std::sqrt(50.0));
  EXPECT_DOUBLE_EQ(r[1].percent, 85.0);
  EXPECT_DOUBLE_EQ(r[1].standardError, 5.0);
  EXPECT_FALSE(r[2].defined);
  EXPECT_EQ(r[2].missing, 1);
  EXPECT_EQ(bestSize(r), 2);
  EXPECT_EQ(oneErrorSize(r), 2);
}

TEST(ValidatedRates, TheOneErrorRuleTakesTheSmallestSizeWithinAnErrorOfTheBest) {
  const auto rates = [](std::vector<double> percent, std::vector<double> errors) {
    std::vector<SizeRate> r;
    for (std::size_t k = 0; k < percent.size(); ++k) {
      SizeRate s;
      s.size = static_cast<int>(k) + 1;
      s.defined = percent[k] >= 0;
      s.percent = percent[k];
      s.standardError = errors[k];
      r.push_back(s);
    }
    return r;
  };
  struct Case {
    std::vector<double> percent, errors;
    int best, oneError;
  };
  for (const Case& c : std::vector<Case>{
           {{80, 90, 92, 91}, {2, 2, 2, 2}, 3, 2},    // 90 is within 2 of 92
           {{80, 90, 92, 91}, {2, 2, 1.5, 2}, 3, 3},  // 90 is not within 1.5 of 92, 91 is not smaller
           {{95, 95, 94}, {1, 1, 1}, 1, 1},           // equal rates: the smaller size is the best
           {{-1, 70, 75}, {0, 3, 6}, 3, 2},           // a size without a rate is passed over
           {{-1, -1}, {0, 0}, 0, 0},                  // no rate at all
       }) {
    const std::vector<SizeRate> r = rates(c.percent, c.errors);
    EXPECT_EQ(bestSize(r), c.best);
    EXPECT_EQ(oneErrorSize(r), c.oneError);
  }
}

}  // namespace
